// The helper functions of generated module code, called as ordinary C++.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/core/value4_expression.hpp"
#include "korvel/sim/sv_helpers.hpp"

namespace korvel::sim::helpers {
namespace {

using core::Logic4;
using core::Logic4State;
using core::Value4;

// A value from its bits written most significant first ("1x0z").
Value4 bits(const std::string& msb_first) {
    const auto width = static_cast<uint32_t>(msb_first.size());
    Value4 v(width, 0);
    for (uint32_t i = 0; i < width; ++i) {
        const char c = msb_first[width - 1 - i];
        v.set_bit(i, c == '1'   ? Logic4State::ONE
                     : c == 'x' ? Logic4State::X
                     : c == 'z' ? Logic4State::Z
                                : Logic4State::ZERO);
    }
    return v;
}

char state(Logic4 l) { return "01xz"[static_cast<int>(l.state())]; }

TEST(SvArrays, OutOfRangeAccessNeverTouchesTheElements) {
    SvArray arr(8, 4);
    EXPECT_EQ(arr[uint64_t{7}].to_uint64(), 0u);
    EXPECT_EQ(arr[uint64_t{7}].width(), 8u);
    arr[uint64_t{7}] = Value4(8, 0x55);
    arr[uint64_t{3}] = Value4(8, 0xAA);
    EXPECT_EQ(arr[uint64_t{3}].to_uint64(), 0xAAu);
    EXPECT_EQ(arr[uint64_t{7}].to_uint64(), 0u);  // the discarded write is gone
    for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(arr[i].to_uint64(), 0u) << i;
    const SvArray& read_only = arr;
    EXPECT_EQ(read_only[uint64_t{9}].to_uint64(), 0u);
    // An index with an unknown bit reads zero and writes nowhere.
    Value4 unknown(8, 1);
    unknown.set_bit(0, Logic4State::X);
    arr[unknown] = Value4(8, 0x11);
    EXPECT_EQ(read_only[unknown].to_uint64(), 0u);
    EXPECT_EQ(arr[uint64_t{1}].to_uint64(), 0u);
}

// Initial values of another width are cut or zero-extended to the element width, so
// the reads of generated code (which take an element of at most 64 bits from its
// inline planes) see the declared element.
TEST(SvArrays, InitialValuesTakeTheElementWidth) {
    Value4 wide(70, 0);
    wide.set_bit(69, Logic4State::ONE);
    wide.set_bit(3, Logic4State::X);
    wide.set_bit(1, Logic4State::ONE);
    const SvArray listed(8, {wide, bits("101"), Value4(8, 0xC3)});
    const SvArray filled(8, 2, wide);
    SvArray assigned(8, 3);
    assigned = {Value4(8, 1), wide, bits("1z")};
    for (const SvArray* a : {&listed, &filled, static_cast<const SvArray*>(&assigned)})
        for (size_t i = 0; i < a->size(); ++i) EXPECT_EQ(a->element_inside(i).width(), 8u) << i;
    EXPECT_EQ(listed.element_inside(0).to_binary_string(), "0000x010");
    EXPECT_EQ(filled.element_inside(1).to_binary_string(), "0000x010");
    EXPECT_EQ(assigned.element_inside(1).to_binary_string(), "0000x010");
    EXPECT_EQ(listed.element_inside(1).to_binary_string(), "00000101");
    EXPECT_EQ(assigned.element_inside(2).to_binary_string(), "0000001z");
    EXPECT_FALSE(core::ex::element_known_inside(listed, 0, 8));
    ASSERT_TRUE(core::ex::element_known_inside(listed, 2, 8));
    EXPECT_EQ(core::ex::element_word_inside(listed, 2, 8), 0xC3u);
    ASSERT_TRUE(core::ex::element_known(listed, 5, 4, 8));  // index 5 of a range starting at 4
    EXPECT_EQ(core::ex::element_word(listed, 5, 4, 8), 5u);
    EXPECT_FALSE(core::ex::element_known(listed, 7, 4, 8));  // past the end
}

// An assignment copies every element: narrow elements as a block, wide ones (and
// arrays of another size) element by element, with the destination's log noting
// the whole array either way.
TEST(SvArrays, AssignmentCopiesNarrowAndWideElements) {
    struct Case {
        const char* what;
        uint32_t width;
        size_t from_size;
    };
    for (const Case& c : {Case{"narrow", 32, 4}, Case{"narrow, another size", 32, 6}, Case{"wide", 65, 4},
                          Case{"one bit", 1, 4}}) {
        SvArray from(c.width, c.from_size);
        for (size_t i = 0; i < c.from_size; ++i) {
            from[i] = Value4(c.width, 0x5a5a5a5aULL + i);
            from[i].set_bit(0, i % 2 ? Logic4State::X : Logic4State::Z);
        }
        SvArray to(c.width, 4);
        const uint64_t seen = to.change_log().count();
        to = from;
        EXPECT_TRUE(to.change_log().all_since(seen)) << c.what;
        ASSERT_EQ(to.size(), c.from_size) << c.what;
        for (size_t i = 0; i < c.from_size; ++i) {
            EXPECT_EQ(to.data_[i].to_binary_string(), from.data_[i].to_binary_string()) << c.what << " " << i;
            from[i] = Value4(c.width, 7);  // the copy owns its planes
            EXPECT_NE(to.data_[i].to_binary_string(), from.data_[i].to_binary_string()) << c.what << " " << i;
        }
    }
}

// Writes of code that noted the whole array beforehand add no note of their own,
// while the whole-array note makes every reader of the log look at every element;
// a container without a log is written through the checked form.
TEST(SvArrays, WritesNotedBeforehandLeaveTheLogToTheWholeArrayNote) {
    for (const uint32_t width : {13u, 65u}) {
        SvArray a(width, 12);
        const uint64_t seen = a.change_log().count();
        core::ex::note_all_writes(a);
        const uint64_t noted = a.change_log().count();
        EXPECT_TRUE(a.change_log().all_since(seen)) << width;
        for (size_t i = 0; i < 12; ++i) *core::ex::at_inside_noted_before(&a, i) = Value4(width, i + 1);
        EXPECT_EQ(a.change_log().count(), noted) << width;
        EXPECT_FALSE(a.change_log().all_since(noted)) << width;
        for (size_t i = 0; i < 12; ++i) EXPECT_EQ(a.data_[i].to_uint64(), i + 1) << width << " " << i;
        EXPECT_EQ(a.data_[0].width(), width);

        std::vector<Value4> plain(3, Value4(width, 0));
        core::ex::note_all_writes(plain);
        *core::ex::at_inside_noted_before(&plain, 2) = Value4(width, 9);
        EXPECT_EQ(plain[2].to_uint64(), 9u) << width;
    }
}

TEST(SvArrays, AssociativeReadsInsertOnlyWhenMutable) {
    AssociativeArray assoc(16);
    EXPECT_EQ(assoc[uint64_t{42}].to_uint64(), 0u);  // mutable read inserts 42
    assoc[Value4(8, 5)] = Value4(16, 0x1234);
    const AssociativeArray& read_only = assoc;
    EXPECT_EQ(read_only[uint64_t{5}].to_uint64(), 0x1234u);
    EXPECT_EQ(read_only[uint64_t{7}].width(), 16u);
    EXPECT_EQ(read_only.data_.size(), 2u);
    EXPECT_EQ(read_only[Logic4(true)].to_uint64(), 0u);
}

TEST(SvArrays, QueriesAreIndexBased) {
    SvArray arr(8, 4);
    const std::vector<std::vector<Value4>> nested(2, std::vector<Value4>(3, Value4(4, 0)));
    EXPECT_EQ(sv_high(std::vector<Value4>(5, Value4(8, 0))), 4);
    EXPECT_EQ(sv_high(Value4(12, 0)), 11);
    EXPECT_EQ(sv_left(arr), 3);
    EXPECT_EQ(sv_size(arr), 4);
    EXPECT_EQ(sv_size(Value4(12, 0)), 12);
    EXPECT_EQ(sv_dimensions(std::vector<Value4>()), 2u);
    EXPECT_EQ(sv_dimensions(Value4(8, 0)), 1u);
    EXPECT_EQ(sv_unpacked_dimensions(nested), 2u);
    EXPECT_EQ(sv_unpacked_dimensions(Value4(8, 0)), 0u);
    EXPECT_EQ(sv_unpacked_dimensions(arr), 1u);
    EXPECT_EQ(sv_bits(arr), 32u);
    EXPECT_EQ(sv_bits(nested), 24u);
    EXPECT_EQ(sv_bits(SvArray(8, 0)), 0u);
}

TEST(SvScalars, CaseEqualityConversionsAndCounts) {
    EXPECT_TRUE(sv_case_eq(Value4(8, 5), Value4(16, 5)));
    Value4 with_x(8, 5);
    with_x.set_bit(2, Logic4State::X);
    EXPECT_FALSE(sv_case_eq(with_x, with_x));
    EXPECT_EQ(sv_countones(with_x), 1u);  // 8'b00000x01: x bits do not count
    EXPECT_EQ(sv_countones(Logic4(true)), 1u);
    EXPECT_DOUBLE_EQ(sv_to_real(Value4(8, 3)), 3.0);
    EXPECT_DOUBLE_EQ(sv_to_real(Value4(64, ~uint64_t{0})), -1.0);  // read as signed
    EXPECT_DOUBLE_EQ(sv_to_real(Logic4(true)), 1.0);
    const std::pair<uint64_t, uint32_t> clog2[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1ull << 40, 40}};
    for (const auto& [v, expected] : clog2) {
        EXPECT_EQ(sv_clog2(Value4(64, v)), expected) << v;
        EXPECT_EQ(sv_clog2(v), expected) << v;
    }
    EXPECT_EQ(__zext(-1, 40).to_binary_string(), std::string(8, '0') + std::string(32, '1'));
    EXPECT_EQ(__sext(-2, 36).to_binary_string(), std::string(35, '1') + "0");
    EXPECT_EQ(__zext(Logic4(true), 4).to_binary_string(), "0001");
    EXPECT_EQ(__sext(Logic4(true), 4).to_binary_string(), "1111");
}

TEST(SvScalars, EnumerationStepping) {
    const std::vector<int64_t> values = {1, 4, 9};
    const std::tuple<uint64_t, uint64_t, uint64_t> cases[] = {
        // from, next, prev
        {4, 9, 1},
        {9, 1, 4},
        {5, 9, 4},
        {1, 4, 9},
        {10, 1, 9},
    };
    for (const auto& [from, next, prev] : cases) {
        EXPECT_EQ(sv_enum_next(Value4(4, from), values).to_uint64(), next) << from;
        EXPECT_EQ(sv_enum_prev(Value4(4, from), values).to_uint64(), prev) << from;
    }
    EXPECT_EQ(sv_enum_next(Value4(2, 3)).to_uint64(), 0u);
    EXPECT_EQ(sv_enum_prev(Value4(2, 0)).to_uint64(), 3u);
    EXPECT_EQ(sv_enum_first(Value4(3, 5)).to_uint64(), 0u);
    EXPECT_EQ(sv_enum_last(Value4(3, 0)).to_uint64(), 7u);
    EXPECT_EQ(sv_enum_num(Value4(3, 0)).to_uint64(), 8u);
    EXPECT_EQ(sv_enum_num(Value4(40, 0)).width(), 41u);
}

TEST(SvScalars, StreamingReversesSlices) {
    EXPECT_EQ(sv_stream_reverse(Value4(32, 0x12345678u), 8).to_uint64(), 0x78563412u);
    // 10'b11_1010_0101 with slice 4: bits 0-3 (0101) move to 8-9 (only "01" fits),
    // bits 4-7 stay, bits 8-9 (11) move to 0-1, bits 2-3 become 0.
    EXPECT_EQ(sv_stream_reverse(Value4(10, 0x3A5u), 4).to_binary_string(), "0110100011");
    EXPECT_EQ(sv_stream_reverse(Value4(8, 0x81), 8).to_uint64(), 0x81u);
    EXPECT_EQ(sv_stream_reverse(Value4(8, 0x81), 0).to_uint64(), 0x81u);
    EXPECT_EQ(sv_stream_reverse(bits("1x0z"), 1).to_binary_string(), "z0x1");
    EXPECT_EQ(sv_stream_reverse(7, 1), 7);  // non-vector operands pass unchanged
}

// Each expectation is the result of case, casez and casex matching (IEEE 1800 12.5).
TEST(SvCaseMatch, FormsIgnoreTheirDontCareBits) {
    struct Case {
        const char* name;
        Value4 a;
        Value4 b;
        const char* expected;
    };
    const Case cases[] = {
        {"same x and z", bits("1x0z"), bits("1x0z"), "111"},
        {"z against 1", bits("1x0z"), bits("1x01"), "011"},
        {"x against 0", bits("1x0z"), bits("1001"), "001"},
        {"all z", bits("zzzz"), bits("1010"), "011"},
        {"x against z", bits("x"), bits("z"), "011"},
        {"known bit differs", bits("1x0z"), bits("0x0z"), "000"},
        {"zero extension", bits("101"), bits("00000101"), "111"},
        {"extension differs", bits("101"), bits("10000101"), "000"},
        {"narrow z", bits("z"), bits("00000001"), "011"},
        {"narrow x, high bit set", bits("x"), bits("10000000"), "000"},
        {"wide z on top", bits("z" + std::string(99, '0')), bits("1" + std::string(99, '0')), "011"},
        {"wide bit 70", bits(std::string(29, '0') + "1" + std::string(70, '0')), bits(std::string(100, '0')), "000"},
        {"wide x bit 70", bits(std::string(29, '0') + "x" + std::string(70, '0')), bits(std::string(100, '0')), "001"},
    };
    for (const Case& c : cases) {
        const std::string got = std::string(sv_case_match(c.a, c.b) ? "1" : "0") + (sv_casez_match(c.a, c.b) ? "1" : "0") +
                                (sv_casex_match(c.a, c.b) ? "1" : "0");
        EXPECT_EQ(got, c.expected) << c.name;
    }
    EXPECT_TRUE(sv_case_match(5, Value4(8, 5)));
    EXPECT_TRUE(sv_case_match(Logic4(Logic4State::X), bits("x")));
    EXPECT_TRUE(sv_case_match(Logic4(true), Value4(70, 1)));
    EXPECT_FALSE(sv_case_match(bits("z0")[1], Logic4(false)));
    EXPECT_TRUE(sv_casez_match(bits("z0")[1], Logic4(false)));
}

TEST(SvNetResolution, BitRulesAndVectors) {
    using S = Logic4State;
    struct Case {
        Logic4 (*resolve)(Logic4, Logic4);
        S a, b;
        char expected;
    };
    const Case cases[] = {
        {sv_tri_resolve, S::ZERO, S::Z, '0'},  {sv_tri_resolve, S::ZERO, S::ONE, 'x'},
        {sv_tri_resolve, S::Z, S::Z, 'z'},     {sv_tri0_resolve, S::Z, S::Z, '0'},
        {sv_tri1_resolve, S::Z, S::Z, '1'},    {sv_tri1_resolve, S::ZERO, S::Z, '0'},
        {sv_wand_resolve, S::ONE, S::ZERO, '0'}, {sv_wand_resolve, S::ONE, S::X, 'x'},
        {sv_wand_resolve, S::Z, S::ONE, '1'},  {sv_wor_resolve, S::ONE, S::ZERO, '1'},
        {sv_wor_resolve, S::ZERO, S::X, 'x'},  {sv_wor_resolve, S::Z, S::Z, 'z'},
    };
    for (const Case& c : cases) EXPECT_EQ(state(c.resolve(Logic4(c.a), Logic4(c.b))), c.expected);
    // msb first: bit0 z/1 -> 1, bit1 1/0 -> x, bit2 0/0 -> 0, bit3 0/z -> 0
    EXPECT_EQ(sv_tri_resolve(bits("001z"), bits("z001")).to_binary_string(), "00x1");
    // Bits the second operand lacks are undriven.
    EXPECT_EQ(sv_tri1_resolve(bits("zzzz"), bits("0")).to_binary_string(), "1110");
    EXPECT_EQ(sv_wand_resolve(bits("1z"), bits("01")).to_binary_string(), "01");
    EXPECT_EQ(sv_wor_resolve(bits("1z"), bits("01")).to_binary_string(), "11");
    EXPECT_EQ(sv_undriven(3).to_binary_string(), "zzz");
}

}  // namespace
}  // namespace korvel::sim::helpers

// Generated package code lives outside korvel::sim and reaches the helpers by
// their plain names.
namespace korvel::pkg::probe {
TEST(SvHelpersGlobalNames, ReachableFromAnyNamespace) {
    SvArray arr(4, 2);
    EXPECT_EQ(sv_size(arr), 2);
    EXPECT_EQ(sv_clog2(korvel::core::Value4(8, 5)), 3u);
    EXPECT_TRUE(sv_casez_match(korvel::core::Value4(4, 1), korvel::core::Value4(4, 1)));
    EXPECT_EQ(__zext(1, 8).width(), 8u);
}
}  // namespace korvel::pkg::probe
