// Comparisons behind eval()'s settling loops and input checks: four-state
// identity, so that X equals X and a loop holding an X settles.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "korvel/core/settle.hpp"
#include "korvel/sim/sv_arrays.hpp"

namespace korvel::core {
namespace {

struct ElementArray {  // an array class over its element vector, like the models' arrays
    std::vector<Value4> data_;
};

TEST(Settle, FourStateIdentity) {
    EXPECT_TRUE(same_value(Value4(8u), Value4(8u)));  // X stays equal to X
    EXPECT_FALSE(same_value(Value4(8u), Value4(8u, 0)));
    EXPECT_FALSE(same_value(Value4(8u, 3), Value4(9u, 3)));
    Value4 wide_a(100u, 5), wide_b(100u, 5);
    wide_b.set_bit(90, Logic4State::Z);
    EXPECT_FALSE(same_value(wide_a, wide_b));
    // Equal wide values hold their planes in different blocks: compared by value.
    EXPECT_TRUE(same_value(wide_a, Value4(100u, 5)));
    EXPECT_TRUE(same_value(wide_b, wide_b));
    EXPECT_TRUE(same_value(Value4(64u, ~0ULL), Value4(64u, ~0ULL)));
    EXPECT_FALSE(same_value(Value4(64u, 1ULL << 63), Value4(64u, 0)));
    EXPECT_TRUE(same_value(Logic4(Logic4State::X), Logic4(Logic4State::X)));
    EXPECT_FALSE(same_value(Logic4(Logic4State::Z), Logic4(Logic4State::X)));
    EXPECT_TRUE(same_value(std::string("a"), std::string("a")));
    EXPECT_FALSE(same_value(1.5, 2.5));
}

// One entry of a level event list: the first look counts as a change, later
// looks only when the value differs, X and Z bits and widths included.
TEST(Settle, EventValueNotesChanges) {
    EventValue kept;
    Value4 with_z(8u, 5);
    with_z.set_bit(7, Logic4State::Z);
    const struct {
        Value4 now;
        bool changed;
    } looks[] = {{Value4(8u, 5), true}, {Value4(8u, 5), false}, {Value4(8u, 6), true},
                 {Value4(8u), true},    {Value4(8u), false},    {Value4(8u, 5), true},
                 {with_z, true},        {with_z, false},        {Value4(Logic4(Logic4State::ONE)), true},
                 {Value4(8u, 1), true}, {Value4(8u, 1), false}};
    for (size_t i = 0; i < std::size(looks); ++i)
        EXPECT_EQ(kept.note(looks[i].now), looks[i].changed) << "look " << i;

    EventValue bit;
    EXPECT_TRUE(bit.note(Logic4(Logic4State::X)));
    EXPECT_FALSE(bit.note(Logic4(Logic4State::X)));
    EXPECT_TRUE(bit.note(Logic4(Logic4State::Z)));

    // Reals and arrays are kept as copies.
    EventValue real;
    EXPECT_TRUE(real.note(1.5));
    EXPECT_FALSE(real.note(1.5));
    EXPECT_TRUE(real.note(-1.5));
    EventValue array;
    ElementArray elements{{Value4(4u, 1), Value4(4u)}};
    EXPECT_TRUE(array.note(elements));
    EXPECT_FALSE(array.note(elements));
    elements.data_[1] = Value4(4u, 0);
    EXPECT_TRUE(array.note(elements));
    EXPECT_FALSE(array.note(elements));
}

TEST(Settle, ArraysAndSavedTuples) {
    std::vector<Value4> v{Value4(4u, 1), Value4(4u)};
    ElementArray e{v};
    Value4 x(4u, 2);
    const auto saved = std::make_tuple(v, e, x);
    EXPECT_TRUE(same_values(saved, std::tie(v, e, x)));
    e.data_[1] = Value4(4u, 0);
    EXPECT_FALSE(same_values(saved, std::tie(v, e, x)));
    e.data_[1] = Value4(4u);
    v.push_back(Value4(4u, 0));
    EXPECT_FALSE(same_values(saved, std::tie(v, e, x)));
}

// Arrays of values are first compared as bytes: equal bytes must mean equal values,
// and values stored apart (wider than 64 bits) or differing only in width must
// still be compared as values.
TEST(Settle, ValueArraysComparedAsBytesOrValues) {
    struct Row {
        const char* name;
        std::vector<Value4> saved, now;
        bool same;
    };
    Value4 wide_z(100u, 5);
    wide_z.set_bit(90, Logic4State::Z);
    const std::vector<Row> rows = {
        {"small_equal", {Value4(32u, 7), Value4(32u)}, {Value4(32u, 7), Value4(32u)}, true},
        {"small_value_differs", {Value4(32u, 7), Value4(32u, 1)}, {Value4(32u, 7), Value4(32u, 2)}, false},
        {"x_against_zero", {Value4(32u)}, {Value4(32u, 0)}, false},
        {"width_differs", {Value4(8u, 3)}, {Value4(9u, 3)}, false},
        {"wide_equal", {Value4(100u, 5), Value4(8u, 1)}, {Value4(100u, 5), Value4(8u, 1)}, true},
        {"wide_differs", {Value4(100u, 5)}, {wide_z}, false},
        {"size_differs", {Value4(4u, 1)}, {Value4(4u, 1), Value4(4u, 1)}, false},
        {"empty", {}, {}, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(same_value(row.saved, row.now), row.same) << row.name;
        EXPECT_EQ(same_value(ElementArray{row.saved}, ElementArray{row.now}), row.same) << row.name;
    }
    // A value whose planes were rewritten to the same bits compares equal to its copy.
    std::vector<Value4> v{Value4(64u, ~0ULL), Value4(16u, 0x1234)};
    const std::vector<Value4> saved = v;
    v[0] = Value4(64u, 0);
    v[0] = Value4(64u, ~0ULL);
    v[1].set_bit(3, Logic4State::X);
    v[1].set_bit(3, Logic4State::ZERO);
    EXPECT_TRUE(same_value(saved, v));
}

// An array watch reports a change after every write the array's log counts
// (code writing element storage through its address notes the element there)
// and after none other; the watch of an array without a log compares values.
TEST(Settle, ArrayWatchSeesWrites) {
    using sim::helpers::SvArray;
    struct Row {
        const char* name;
        void (*write)(SvArray&);
        bool logged;  // the log counts it
    };
    const std::vector<Row> rows = {
        {"element_write", [](SvArray& a) { a[2] = Value4(8u, 9); }, true},
        {"same_value_written", [](SvArray& a) { a[1] = Value4(8u, 0); }, true},
        {"whole_assignment", [](SvArray& a) { a = SvArray(8, 4, Value4(8u, 3)); }, true},
        {"filled_by_other_code", [](SvArray& a) { a.written_data()[0] = Value4(8u, 1); }, true},
        {"written_through_address",
         [](SvArray& a) {
             a.data_[3] = Value4(8u, 5);
             a.log_of_direct_writes().note(3);
         },
         true},
        {"read_only", [](SvArray& a) { (void)std::as_const(a)[3]; }, false},
        {"out_of_range_write", [](SvArray& a) { a[7] = Value4(8u, 1); }, false},
    };
    for (const Row& row : rows) {
        SvArray array(8, 4, Value4(8u, 0));
        ArrayWatch<SvArray> watch;
        EXPECT_TRUE(watch.changed(array)) << row.name;  // never taken yet
        watch.take(array);
        EXPECT_FALSE(watch.changed(array)) << row.name;
        row.write(array);
        EXPECT_EQ(watch.changed(array), row.logged) << row.name;
        watch.take(array);
        EXPECT_FALSE(watch.changed(array)) << row.name;
    }
    // An array type without a log is compared by value.
    std::vector<Value4> plain{Value4(4u, 1), Value4(4u, 2)};
    ArrayWatch<std::vector<Value4>> plain_watch;
    plain_watch.take(plain);
    EXPECT_FALSE(plain_watch.changed(plain));
    plain[1] = Value4(4u, 3);
    EXPECT_TRUE(plain_watch.changed(plain));
}

// A word watch reports every change of a value's four-state planes (a bit turning
// X or Z, the top bit of a 64-bit value, a one-bit value) and nothing else, and
// reports a change before anything was taken, whatever the values.
TEST(Settle, WordWatchSeesEveryPlaneChange) {
    struct Inputs {
        Value4 narrow{4u, 5};
        Value4 full{64u, 0};
        Logic4 bit{Logic4State::ZERO};
        int count = 0;
    };
    struct Row {
        const char* name;
        void (*change)(Inputs&);
        bool changed;
    };
    const std::vector<Row> rows = {
        {"same_value_written", [](Inputs& in) { in.narrow = Value4(4u, 5); }, false},
        {"low_bit", [](Inputs& in) { in.narrow = Value4(4u, 4); }, true},
        {"one_turns_z", [](Inputs& in) { in.narrow.set_bit(2, Logic4State::Z); }, true},  // only bval changes
        {"top_bit_of_64", [](Inputs& in) { in.full = Value4(64u, 1ULL << 63); }, true},
        {"all_x_from_zero", [](Inputs& in) { in.full = Value4(64u); }, true},
        {"bit_to_z", [](Inputs& in) { in.bit = Logic4(Logic4State::Z); }, true},
        {"integer", [](Inputs& in) { in.count = -1; }, true},
    };
    for (const Row& row : rows) {
        Inputs in;
        WordWatch<4> watch;
        EXPECT_TRUE(watch.changed(in.narrow, in.full, in.bit, in.count)) << row.name;  // never taken yet
        watch.take(in.narrow, in.full, in.bit, in.count);
        EXPECT_FALSE(watch.changed(in.narrow, in.full, in.bit, in.count)) << row.name;
        row.change(in);
        EXPECT_EQ(watch.changed(in.narrow, in.full, in.bit, in.count), row.changed) << row.name;
        watch.take(in.narrow, in.full, in.bit, in.count);
        EXPECT_FALSE(watch.changed(in.narrow, in.full, in.bit, in.count)) << row.name;
    }
    // Values whose planes are all zero or all ones are still told from "nothing taken".
    Value4 z(64u, ~0ULL);
    z = Value4::bit_not(Value4(64u, 0));
    WordWatch<1> first;
    EXPECT_TRUE(first.changed(z));
    first.take(z);
    EXPECT_FALSE(first.changed(z));
}

}  // namespace
}  // namespace korvel::core
