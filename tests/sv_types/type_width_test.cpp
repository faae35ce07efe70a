// Widths, bit-stream widths, fixed ranges and the classifying predicates.

#include <limits>
#include <string>

#include "type_test_support.hpp"

namespace korvel::sv::test {
namespace {

// Table-driven checks of what the type model answers about a type or a range. A test builds types
// through the fixture's factory `f` and its helpers, lists them next to the expected answers, and
// one loop asks every row the same questions. Rows hold pointers to the types, not copies, so the
// tables also rely on the factory's objects staying alive for the whole test. SCOPED_TRACE puts
// the row's label into a failure message, and the EXPECT checks let the remaining rows run after a
// mismatch. The ConstantRange tests need no types and so run without the fixture.
struct WidthRow {
    std::string label;
    const Type* type;
    // Zero for a type that is not one packed or real value: `int [0:3]` has no bit width, though
    // its bit stream is 128 bits long.
    uint32_t bit_width;
    // 64 bits wide because unpacked dimensions multiply the element width. Strings, handles and
    // dynamically sized arrays count as 0, since their type fixes no size.
    uint64_t bitstream_width;
};

TEST_F(TypeTest, BitAndBitstreamWidths) {
    // from_size can come back empty, so the dereference relies on 4 being a valid size. The range
    // is [0:3], giving 4 * 8 = 32 stream bits.
    const Type& byte_array4 = f.fixed_unpacked_array(logic_vec(7, 0), *ConstantRange::from_size(4));
    // Built from the inside out: the inner call makes the three-element dimension, the outer one
    // wraps two of those. That is `int [2][3]`, 2 * 3 * 32 = 192 bits.
    const Type& int2x3 = unpacked(unpacked(f.int_type(), 0, 2), 0, 1);
    // Packed members add up: 8 + 1 = 9 bits, and the packed array of two such structs further down
    // has 18.
    const Type& pstruct = packed_struct({{"a", &logic_vec(7, 0)}, {"b", &f.bit_type()}});
    // The string member adds nothing to the stream, so the sum is 32 + 32 + 0 + 64 = 128 while the
    // plain bit width stays 0.
    const Type& ustruct =
        unpacked_struct({{"a", &f.int_type()}, {"b", &byte_array4}, {"s", &f.string_type()}, {"r", &f.real_type()}});
    // A union is as wide as its widest member, here the 64 bits of longint, not the sum of 104.
    const Type& uunion = unpacked_union({{"a", &f.int_type()}, {"b", &f.longint_type()}, {"c", &f.byte_type()}});
    // An enum takes the width of its base type, so four of these in a packed array make 4 * 2 = 8
    // bits.
    const Type& state = enumeration(logic_vec(1, 0), {"IDLE", "RUN"});
    const Type& alias = f.type_alias("word_t", bit_vec(15, 0));

    const WidthRow rows[] = {
        {"bit", &f.bit_type(), 1, 1},
        {"logic", &f.logic_type(), 1, 1},
        {"reg", &f.reg_type(), 1, 1},
        {"byte", &f.byte_type(), 8, 8},
        {"shortint", &f.shortint_type(), 16, 16},
        {"int", &f.int_type(), 32, 32},
        {"longint", &f.longint_type(), 64, 64},
        {"integer", &f.integer_type(), 32, 32},
        {"time", &f.time_type(), 64, 64},
        {"real", &f.real_type(), 64, 64},
        {"realtime", &f.realtime_type(), 64, 64},
        {"shortreal", &f.shortreal_type(), 32, 32},
        {"string", &f.string_type(), 0, 0},
        {"chandle", &f.chandle_type(), 0, 0},
        {"event", &f.event_type(), 0, 0},
        {"void", &f.void_type(), 0, 0},
        {"logic[7:0]", &logic_vec(7, 0), 8, 8},
        {"logic[0:0]", &logic_vec(0, 0), 1, 1},
        {"logic[-4:3]", &logic_vec(-4, 3), 8, 8},
        {"bit[3:0][7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}), 32, 32},
        {"enum[3:0] packed", &f.packed_array(state, ConstantRange{3, 0}), 8, 8},
        {"struct[1:0] packed", &f.packed_array(pstruct, ConstantRange{1, 0}), 18, 18},
        {"int [0:3]", &unpacked(f.int_type(), 0, 3), 0, 128},
        {"logic[7:0] [4]", &byte_array4, 0, 32},
        {"int [2][3]", &int2x3, 0, 192},
        {"real [0:1]", &unpacked(f.real_type(), 0, 1), 0, 128},
        {"string [0:1]", &unpacked(f.string_type(), 0, 1), 0, 0},
        {"int []", &f.dynamic_array(f.int_type()), 0, 0},
        {"int [$]", &f.queue(f.int_type()), 0, 0},
        {"int [string]", &f.associative_array(f.int_type(), &f.string_type()), 0, 0},
        {"packed struct", &pstruct, 9, 9},
        {"unpacked struct", &ustruct, 0, 32 + 32 + 0 + 64},
        {"unpacked union", &uunion, 0, 64},
        {"enum logic[1:0]", &state, 2, 2},
        {"enum int", &enumeration(f.int_type(), {"A"}), 32, 32},
        {"alias word_t", &alias, 16, 16},
        {"virtual interface", &f.virtual_interface({"bus_if", ""}), 0, 0},
        {"class", &f.class_type("Packet"), 0, 0},
        {"error", &f.error_type(), 0, 0},
    };
    for (const WidthRow& row : rows) {
        SCOPED_TRACE(row.label);
        // A type that could not be built comes back as the error type, whose widths are both 0.
        // Without this check it would pass unnoticed in rows that expect 0, such as `int []`. The
        // row labelled "error" asks for that type on purpose and is let through.
        ASSERT_FALSE(row.type->is_error() && row.label != "error") << f.last_error();
        EXPECT_EQ(row.type->get_bit_width(), row.bit_width);
        EXPECT_EQ(row.type->get_bitstream_width(), row.bitstream_width);
    }
}

// Covers both places where a 64-bit total can overflow: multiplying by an element count and adding
// up struct members.
TEST_F(TypeTest, BitstreamWidthSaturatesInsteadOfOverflowing) {
    // The bounds are signed 32-bit values, hence the cast. The range [kMaxIntegralWidth-1:0] gives
    // the widest vector allowed.
    const Type& wide = bit_vec(static_cast<int32_t>(kMaxIntegralWidth) - 1, 0);
    // The full int32_t range holds 2^32 elements, so this product is large but still has to come
    // out exact.
    const Type& huge = unpacked(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // A second dimension of 2^32 elements brings the product to a multiple of 2^64. Plain unsigned
    // arithmetic would wrap it to exactly 0, which looks like an unsized type.
    const Type& huger = unpacked(huge, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(huge.get_bitstream_width(), (uint64_t{1} << 32) * kMaxIntegralWidth);
    EXPECT_EQ(huger.get_bitstream_width(), std::numeric_limits<uint64_t>::max());
    // Adding the one bit of `b` to an already saturated member would wrap to 0 as well, so the sum
    // has to stay at the maximum.
    const Type& s = unpacked_struct({{"a", &huger}, {"b", &f.bit_type()}});
    EXPECT_EQ(s.get_bitstream_width(), std::numeric_limits<uint64_t>::max());
}

// is_numeric has no column because the loop derives it from the others. Signedness is kept apart
// from integral: real is signed but not integral.
struct PredicateRow {
    std::string label;
    const Type* type;
    bool integral;
    bool is_signed;
    bool four_state;
};

TEST_F(TypeTest, IntegralSignedAndFourState) {
    // One four-state member is enough to make the whole struct four-state, even beside a `bit`.
    const Type& member_logic = packed_struct({{"a", &f.bit_type()}, {"b", &f.logic_type()}});
    const Type& member_bit = packed_struct({{"a", &f.bit_type()}, {"b", &f.byte_type()}}, true);
    // A packed array has its own sign, whatever its element's, but takes four-state from the
    // element. Unpacked arrays, queues and structs are neither integral nor signed, yet still
    // report four-state when something inside them is.
    const PredicateRow rows[] = {
        {"bit", &f.bit_type(), true, false, false},
        {"bit signed", &f.scalar(ScalarKind::Bit, true), true, true, false},
        {"logic", &f.logic_type(), true, false, true},
        {"reg", &f.reg_type(), true, false, true},
        {"byte", &f.byte_type(), true, true, false},
        {"int", &f.int_type(), true, true, false},
        {"int unsigned", &int_unsigned(), true, false, false},
        {"integer", &f.integer_type(), true, true, true},
        {"time", &f.time_type(), true, false, true},
        {"time signed", &f.predefined_integer(PredefinedIntegerKind::Time, true), true, true, true},
        {"real", &f.real_type(), false, true, false},
        {"logic signed[7:0]", &logic_vec(7, 0, true), true, true, true},
        {"bit[7:0]", &bit_vec(7, 0), true, false, false},
        {"logic signed[3:0] of bit[7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}, true), true, true,
         false},
        {"packed struct with logic", &member_logic, true, false, true},
        {"packed signed struct of bits", &member_bit, true, true, false},
        {"enum logic[1:0]", &enumeration(logic_vec(1, 0), {"A"}), true, false, true},
        {"enum int", &enumeration(f.int_type(), {"A"}), true, true, false},
        {"enum int unsigned", &enumeration(int_unsigned(), {"A"}), true, false, false},
        {"logic [0:3] unpacked", &unpacked(f.logic_type(), 0, 3), false, false, true},
        {"bit [0:3] unpacked", &unpacked(f.bit_type(), 0, 3), false, false, false},
        {"queue of integer", &f.queue(f.integer_type()), false, false, true},
        {"unpacked struct with logic", &unpacked_struct({{"a", &f.int_type()}, {"b", &f.logic_type()}}), false,
         false, true},
        {"string", &f.string_type(), false, false, false},
        {"alias of integer", &f.type_alias("i_t", f.integer_type()), true, true, true},
    };
    for (const PredicateRow& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.type->is_integral(), row.integral);
        EXPECT_EQ(row.type->is_signed(), row.is_signed);
        EXPECT_EQ(row.type->is_four_state(), row.four_state);
        EXPECT_EQ(row.type->is_numeric(), row.integral || row.type->is_floating());
    }
}

struct RangeRow {
    std::string label;
    const Type* type;
    bool has_range;
    // Compared even when has_range is false: a type without a fixed range must return {0, 0}. That
    // equals the real range of `bit`, so a caller has to ask has_fixed_range() to tell the two
    // apart.
    ConstantRange range;
};

TEST_F(TypeTest, FixedRanges) {
    // A packed struct is indexed like one vector over all its members: 9 bits give [8:0].
    const Type& pstruct = packed_struct({{"a", &logic_vec(7, 0)}, {"b", &f.bit_type()}});
    const Type& punion = packed_union({{"a", &f.int_type()}, {"b", &bit_vec(31, 0)}});
    // Multi-dimensional arrays answer with their outermost dimension, so `int [1:2][0:9]` gives
    // [1:2]. Bounds are kept as declared: an enum on logic[3:1] stays [3:1] and is not shifted
    // down to [2:0].
    const RangeRow rows[] = {
        {"int", &f.int_type(), true, {31, 0}},
        {"byte", &f.byte_type(), true, {7, 0}},
        {"longint", &f.longint_type(), true, {63, 0}},
        {"bit", &f.bit_type(), true, {0, 0}},
        {"logic[7:0]", &logic_vec(7, 0), true, {7, 0}},
        {"logic[0:7]", &logic_vec(0, 7), true, {0, 7}},
        {"bit[3:0][7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}), true, {3, 0}},
        {"int [4]", &f.fixed_unpacked_array(f.int_type(), *ConstantRange::from_size(4)), true, {0, 3}},
        {"int [3:0] unpacked", &unpacked(f.int_type(), 3, 0), true, {3, 0}},
        {"int [1:2][0:9] unpacked", &unpacked(unpacked(f.int_type(), 0, 9), 1, 2), true, {1, 2}},
        {"enum logic[3:1]", &enumeration(logic_vec(3, 1), {"A"}), true, {3, 1}},
        {"enum int", &enumeration(f.int_type(), {"A"}), true, {31, 0}},
        {"packed struct", &pstruct, true, {8, 0}},
        {"packed union", &punion, true, {31, 0}},
        {"alias of int [0:3]", &f.type_alias("arr_t", unpacked(f.int_type(), 0, 3)), true, {0, 3}},
        {"real", &f.real_type(), false, {0, 0}},
        {"string", &f.string_type(), false, {0, 0}},
        {"int []", &f.dynamic_array(f.int_type()), false, {0, 0}},
        {"int [$]", &f.queue(f.int_type()), false, {0, 0}},
        {"int [*]", &f.associative_array(f.int_type(), nullptr), false, {0, 0}},
        {"unpacked struct", &unpacked_struct({{"a", &f.int_type()}}), false, {0, 0}},
    };
    for (const RangeRow& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.type->has_fixed_range(), row.has_range);
        EXPECT_EQ(row.type->get_fixed_range(), row.range);
    }
}

TEST(ConstantRangeTest, BoundsWidthAndDirection) {
    struct Row {
        ConstantRange range;
        int32_t lower, upper;
        // Needs 64 bits, since the full int32_t range has 2^32 positions, one more than uint32_t
        // can hold.
        uint64_t width;
        bool little_endian;
    };
    // The width is upper - lower + 1, so {-2, 3} has 3 + 2 + 1 = 6 positions. A single position
    // such as {5, 5} counts as little endian. The last row holds the extremes, where 32-bit
    // arithmetic would overflow.
    const Row rows[] = {
        {{7, 0}, 0, 7, 8, true},
        {{0, 7}, 0, 7, 8, false},
        {{-2, 3}, -2, 3, 6, false},
        {{5, 5}, 5, 5, 1, true},
        {{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
         std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max(),
         uint64_t{1} << 32,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range.to_string());
        EXPECT_EQ(row.range.lower(), row.lower);
        EXPECT_EQ(row.range.upper(), row.upper);
        EXPECT_EQ(row.range.width(), row.width);
        EXPECT_EQ(row.range.is_little_endian(), row.little_endian);
        EXPECT_TRUE(row.range.contains(row.lower));
        EXPECT_TRUE(row.range.contains(row.upper));
        // Widened before adding, because the last row's upper bound is the largest int32_t and
        // adding 1 to it in 32 bits would overflow.
        EXPECT_FALSE(row.range.contains(int64_t{row.upper} + 1));
        EXPECT_EQ(row.range.reversed().reversed(), row.range);
    }
    EXPECT_EQ(ConstantRange({7, 0}).to_string(), "[7:0]");
    EXPECT_EQ(ConstantRange({-1, 2}).to_string(), "[-1:2]");
}

// A size n becomes [0:n-1], and the result is empty when n is below 1 or its last index does not
// fit in int32_t. The extra parentheses keep the comma inside the braces from splitting the
// macro's arguments.
TEST(ConstantRangeTest, FromSize) {
    EXPECT_EQ(ConstantRange::from_size(4), (ConstantRange{0, 3}));
    EXPECT_EQ(ConstantRange::from_size(1), (ConstantRange{0, 0}));
    // The largest accepted size: 2^31 elements end at index 2^31 - 1, the greatest int32_t. One
    // element more is refused below.
    EXPECT_EQ(ConstantRange::from_size(int64_t{1} << 31), (ConstantRange{0, std::numeric_limits<int32_t>::max()}));
    EXPECT_FALSE(ConstantRange::from_size(0));
    EXPECT_FALSE(ConstantRange::from_size(-3));
    EXPECT_FALSE(ConstantRange::from_size((int64_t{1} << 31) + 1));
}

TEST_F(TypeTest, ArrayKindsAndElements) {
    struct Row {
        std::string label;
        const Type* type;
        bool unpacked_array, fixed_size, packed_array;
        // Compared by address, so a type has to hand back the very element object it was built
        // from; nullptr for types that are not arrays.
        const Type* element;
    };
    const Type& byte_vec = logic_vec(7, 0);
    // A DPI open array has an element type but is neither packed, unpacked nor fixed in size. The
    // struct holding a queue still counts as fixed in size, because its member is not looked into.
    const Row rows[] = {
        {"logic[7:0]", &byte_vec, false, true, true, &f.logic_type()},
        {"fixed", &unpacked(byte_vec, 0, 3), true, true, false, &byte_vec},
        {"dynamic", &f.dynamic_array(byte_vec), true, false, false, &byte_vec},
        {"queue", &f.queue(byte_vec), true, false, false, &byte_vec},
        {"associative", &f.associative_array(byte_vec, &f.int_type()), true, false, false, &byte_vec},
        {"dpi open", &f.dpi_open_array(byte_vec, false), false, false, false, &byte_vec},
        {"int", &f.int_type(), false, true, false, nullptr},
        {"string", &f.string_type(), false, true, false, nullptr},
        {"unpacked struct", &unpacked_struct({{"q", &f.queue(f.int_type())}}), false, true, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.type->is_unpacked_array(), row.unpacked_array);
        EXPECT_EQ(row.type->is_fixed_size(), row.fixed_size);
        EXPECT_EQ(row.type->is_packed_array(), row.packed_array);
        EXPECT_EQ(row.type->get_array_element_type(), row.element);
        // Being aggregate follows from the other answers: unpacked arrays and unpacked structs
        // are, and whatever is not aggregate must be singular.
        EXPECT_EQ(row.type->is_aggregate(), row.unpacked_array || row.type->is_unpacked_struct());
        EXPECT_EQ(row.type->is_singular(), !row.type->is_aggregate());
    }
    // A null index type stands for the wildcard index `[*]`.
    const auto& assoc = f.associative_array(f.int_type(), nullptr).as<AssociativeArrayType>();
    EXPECT_TRUE(assoc.has_wildcard_index());
    EXPECT_EQ(f.queue(f.int_type(), 15).as<QueueType>().max_bound(), 15u);
}

// Being integral is not enough: predefined integers and one-dimensional packed arrays of scalars
// qualify, also through an alias, while a lone bit, a second packed dimension, a packed struct and
// an enum do not.
TEST_F(TypeTest, SimpleBitVectors) {
    struct Row {
        std::string label;
        const Type* type;
        bool simple;
    };
    const Row rows[] = {
        {"int", &f.int_type(), true},
        {"time", &f.time_type(), true},
        {"logic[7:0]", &logic_vec(7, 0), true},
        {"alias of bit[3:0]", &f.type_alias("nib_t", bit_vec(3, 0)), true},
        {"bit", &f.bit_type(), false},
        {"bit[3:0][7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}), false},
        {"packed struct", &packed_struct({{"a", &f.bit_type()}}), false},
        {"enum", &enumeration(logic_vec(1, 0), {"A"}), false},
        {"real", &f.real_type(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.type->is_simple_bit_vector(), row.simple);
    }
}

}  // namespace
}  // namespace korvel::sv::test
