// Next-state buffers of variables: the commit copies a buffer only when a
// nonblocking assignment wrote it since the last commit.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "korvel/core/next_state_value.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"

namespace korvel::core {
namespace {

// A value written into the variable by other means (a blocking write, a VPI
// put) survives commits of an unwritten buffer; a written buffer wins.
TEST(NextStateValue, CommitCopiesOnlyAWrittenBuffer) {
    Value4 current(8u, 5);
    NextStateValue<Value4> next(8u, 0ULL);
    next.load_from(current);
    EXPECT_TRUE(next.nothing_pending());

    current = Value4(8u, 0x40);  // put between commits
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0x40u);
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0x40u);

    next = Value4(8u, 0x41);
    EXPECT_FALSE(next.nothing_pending());
    next.commit_to(current);
    EXPECT_TRUE(next.nothing_pending());
    EXPECT_EQ(current.to_uint64(), 0x41u);
}

// Every way the generated code writes a buffer marks it written: whole
// assignment, bit and range writes, and a reference handed to a task's output.
TEST(NextStateValue, EveryWriteFormMarksTheBuffer) {
    auto through_reference = [](Value4& out) { out = Value4(8u, 0x0f); };
    struct Case {
        const char* name;
        void (*write)(NextStateValue<Value4>&);
        uint64_t expected;
    };
    const Case cases[] = {
        {"assign", [](NextStateValue<Value4>& n) { n = Value4(8u, 0x99); }, 0x99},
        {"set_bit", [](NextStateValue<Value4>& n) { n.set_bit(7, Logic4(Logic4State::ONE)); }, 0x83},
        {"set_slice", [](NextStateValue<Value4>& n) { n.set_slice(7, 4, Value4(4u, 0xa)); }, 0xa3},
    };
    for (const auto& c : cases) {
        Value4 current(8u, 0x03);
        NextStateValue<Value4> next(8u, 0ULL);
        next.load_from(current);
        c.write(next);
        next.commit_to(current);
        EXPECT_EQ(current.to_uint64(), c.expected) << c.name;
    }
    Value4 current(8u, 0x03);
    NextStateValue<Value4> next(8u, 0ULL);
    next.load_from(current);
    through_reference(next);
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0x0fu);
}

// An unwritten buffer takes the variable's value at the commit, so a later
// write of a few bits keeps the bits a put changed before that commit.
TEST(NextStateValue, BitWriteAfterAPutKeepsThePutBits) {
    Value4 current(8u, 0);
    NextStateValue<Value4> next(8u, 0ULL);
    next.load_from(current);
    current = Value4(8u, 0xf0);  // put
    next.commit_to(current);     // a step with no nonblocking write
    next.set_bit(0, Logic4(Logic4State::ONE));
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0xf1u);
}

// A bit write made in the same time step as a blocking write of the variable,
// after it: the synchronisation before the bit write makes the other bits commit
// with the blocking write's value; a buffer already written keeps its writes.
TEST(NextStateValue, SyncBeforeABitWriteTakesTheStepsBlockingWrite) {
    Value4 current(8u, 0);
    NextStateValue<Value4> next(8u, 0ULL);
    next.load_from(current);
    current = Value4(8u, 0x5a);  // blocking write in this step
    ex::sync_unwritten(next, current);
    next.set_slice(3, 0, Value4(4u, 0x3));
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0x53u);

    next.set_slice(7, 4, Value4(4u, 0xc));  // an earlier write of this step
    current = Value4(8u, 0xff);
    ex::sync_unwritten(next, current);
    next.set_slice(3, 0, Value4(4u, 0x1));
    next.commit_to(current);
    EXPECT_EQ(current.to_uint64(), 0xc1u);

    Value4 plain(8u, 0x11);  // a buffer without write tracking is left alone
    ex::sync_unwritten(plain, current);
    EXPECT_EQ(plain.to_uint64(), 0x11u);
}

// The word commit of a buffer of at most 64 bits has the effect of commit_to():
// the same steps (puts, unwritten commits, writes holding X and Z, bit writes)
// through both leave the same four-state values, at every width class.
TEST(NextStateValue, NarrowCommitMatchesTheCommit) {
    for (uint32_t width : {2u, 13u, 32u, 33u, 64u}) {
        struct Pair {
            Value4 current;
            NextStateValue<Value4> next;
        };
        Pair plain{Value4(width), NextStateValue<Value4>(width, 0ULL)};
        Pair narrow{Value4(width), NextStateValue<Value4>(width, 0ULL)};
        Value4 with_x(width, ~0ULL);
        with_x.set_bit(width - 1, Logic4State::X);
        with_x.set_bit(0, Logic4State::Z);
        const std::vector<void (*)(Pair&, const Value4&)> steps = {
            [](Pair& p, const Value4&) { p.next.load_from(p.current); },
            [](Pair& p, const Value4&) { p.current = Value4(p.current.width(), 0x1234567890abcdefULL); },  // put
            [](Pair& p, const Value4& x) { p.next = x; },
            [](Pair& p, const Value4&) { p.next.set_bit(1, Logic4(Logic4State::ONE)); },
            [](Pair& p, const Value4&) { p.next = Value4(p.current.width(), 7); },
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i](plain, with_x);
            steps[i](narrow, with_x);
            plain.next.commit_to(plain.current);
            narrow.next.commit_narrow_to(narrow.current);
            EXPECT_TRUE(plain.current.case_eq(narrow.current)) << width << " step " << i;
            EXPECT_EQ(narrow.next.nothing_pending(), true) << width << " step " << i;
            // The buffer now holds the variable's value: a later bit write starts from it.
            EXPECT_TRUE(static_cast<const Value4&>(std::as_const(narrow.next)).case_eq(narrow.current)) << width << " step " << i;
        }
    }
    // Other buffer kinds commit as before.
    Logic4 bit(Logic4State::ZERO);
    NextStateValue<Logic4> bit_next(Logic4State::ZERO);
    bit_next = Logic4(Logic4State::X);
    bit_next.commit_narrow_to(bit);
    EXPECT_EQ(bit.state(), Logic4State::X);
}

}  // namespace
}  // namespace korvel::core
