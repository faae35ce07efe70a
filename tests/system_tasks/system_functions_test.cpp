// $typename texts, $bits widths, the random generators from known seeds and the
// scaling of $time and $realtime.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system_tasks/bits_function.hpp"
#include "system_tasks/random_function.hpp"
#include "system_tasks/realtime_function.hpp"
#include "system_tasks/time_function.hpp"
#include "system_tasks/typename_function.hpp"
#include "system_tasks/urandom_range_function.hpp"

namespace korvel::system_tasks {
namespace {

// The cast takes any number, so tests can walk the kinds in a loop and also hand over numbers that
// no kind has, such as -4.
DataTypeKind kind(int number) { return static_cast<DataTypeKind>(number); }

TEST(TypenameFunction, NamesByKind) {
    const std::vector<std::string> names = {
        "bit",     "byte",  "shortint", "int",      "longint", "logic",    "reg",     "integer", "time",    "real",
        "shortreal", "string", "void",  "wire",     "tri",     "wand",     "wor",     "tri0",    "tri1",    "triand",
        "trior",   "supply0", "supply1", "<vector>", "<array>", "<struct>", "<union>", "<enum>"};
    for (int i = 0; i < static_cast<int>(names.size()); ++i) EXPECT_EQ(TypenameFunction::get_typename(kind(i)), names[i]);
    // The 28 names fill numbers 0 to 27, so 28 is the first number past the table and -1 the last
    // one before it.
    EXPECT_EQ(TypenameFunction::get_typename(kind(28)), "<unknown>");
    EXPECT_EQ(TypenameFunction::get_typename(kind(-1)), "<unknown>");
}

TEST(TypenameFunction, CompositeTexts) {
    using T = TypenameFunction;
    EXPECT_EQ(T::get_typename_vector(DataTypeKind::Logic, 7, 0), "logic[7:0]");
    EXPECT_EQ(T::get_typename_vector(DataTypeKind::Bit, -1, 2), "bit[-1:2]");
    EXPECT_EQ(T::get_typename_vector(DataTypeKind::Int, 3, 0), "int[3:0]");
    EXPECT_EQ(T::get_typename_unpacked_array("int", 0, 3), "int$[0:3]");
    EXPECT_EQ(T::get_typename_multidim_array("byte", {}), "byte");
    // A single $ separates the element type from the dimensions, however many follow; with no
    // dimensions, as above, it is left out.
    EXPECT_EQ(T::get_typename_multidim_array("byte", {{0, 1}, {7, -2}}), "byte$[0:1][7:-2]");
    const std::vector<T::StructMember> members = {{"logic[3:0]", "a"}, {"bit", "b"}};
    // Each member ends in a semicolon, the last one included. The flag adds "packed" to a struct
    // and "tagged" to a union.
    EXPECT_EQ(T::get_typename_struct(members, true), "struct packed{logic[3:0] a;bit b;}");
    EXPECT_EQ(T::get_typename_struct(members, false), "struct{logic[3:0] a;bit b;}");
    EXPECT_EQ(T::get_typename_union(members, true), "union tagged{logic[3:0] a;bit b;}");
    EXPECT_EQ(T::get_typename_union({}, false), "union{}");
    EXPECT_EQ(T::get_typename_enum({"A", "B"}, "T"), "enum{A,B}T");
    EXPECT_EQ(T::get_typename_enum({}, "T"), "enum{T}");
    EXPECT_EQ(T::get_typename_user_defined("my_t"), "my_t");
}

TEST(BitsFunction, WidthsByKind) {
    const std::uint32_t widths[] = {1, 1, 1, 8, 16, 32, 32, 64, 64, 64, 32, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(BitsFunction::get_bits(kind(i)), widths[i]) << i;
        EXPECT_EQ(BitsFunction::default_width(kind(i)), widths[i]) << i;
        EXPECT_EQ(BitsFunction::is_vectorable(kind(i)), i <= 2) << i;
        EXPECT_EQ(BitsFunction::get_bits(kind(i), 12), i <= 2 ? 12u : widths[i]) << i;
    }
    EXPECT_EQ(BitsFunction::get_bits(kind(-4)), 0u);
    EXPECT_FALSE(BitsFunction::is_vectorable(kind(-4)));
    EXPECT_EQ(BitsFunction::get_bits_array(8, 4), 32u);
    EXPECT_EQ(BitsFunction::get_bits_array(0x10000, 0x10000), 0u);  // modulo 2^32
    const std::uint32_t members[] = {8, 32, 16};
    EXPECT_EQ(BitsFunction::get_bits_union(members, 3), 32u);
    // A struct adds its members, 8 + 32 + 16 = 56, whereas the union above takes the widest one,
    // 32.
    EXPECT_EQ(BitsFunction::get_bits_struct(members, 3), 56u);
    EXPECT_EQ(BitsFunction::get_bits_struct(members, 0), 0u);
    EXPECT_EQ(BitsFunction::get_bits_union(members, 0), 0u);
    // A null list counts as empty even with a count of 3, so the pointer must be tested before the
    // members are read.
    EXPECT_EQ(BitsFunction::get_bits_struct(nullptr, 3), 0u);
    EXPECT_EQ(BitsFunction::get_bits_union(nullptr, 3), 0u);
    const std::uint32_t huge[] = {0xFFFFFFFFu, 2};
    // The sum wraps like the array product: 0xFFFFFFFF + 2 = 2^32 + 1, which leaves 1.
    EXPECT_EQ(BitsFunction::get_bits_struct(huge, 2), 1u);
}

// Sequences of R = S * 1103515245 + 12345 (mod 2^32), the state keeping R's low 31
// bits, worked out independently of the code under test.
TEST(RandomFunctions, KnownSequencesFromSeeds) {
    // Without a seed the state starts at 1, as 1 * 1103515245 + 12345 = 1103527590 shows. Values
    // are signed, so the second draw, 2524885223, reads as -1770082073.
    RandomFunction from_default;
    const std::int32_t expected_default[] = {1103527590, -1770082073, -1484659564, -999580867, 2035015474};
    for (std::int32_t value : expected_default) EXPECT_EQ(from_default.get_random(), value);

    // The seed enters with all 32 bits: -7 * 1103515245 + 12345 modulo 2^32 is 865340222. Cutting
    // it to 31 bits first would add 2^31 to this draw.
    UrandomRangeFunction raw(-7);
    for (std::uint32_t value : {865340222u, 2171198879u, 2744385260u}) EXPECT_EQ(raw.get_raw_urandom(), value);

    // The bounds come in high first and are put in order. The first draw, 3554416254, is a
    // multiple of the span 6, so the result is the minimum, 5.
    UrandomRangeFunction ranged(12345);
    for (std::uint32_t value : {5u, 10u, 9u, 6u}) EXPECT_EQ(ranged.get_urandom_range(10, 5), value);
}

TEST(RandomFunctions, SameSeedSameSequence) {
    RandomFunction a(99), b(99);
    UrandomRangeFunction c(99);
    for (int i = 0; i < 100; ++i) {
        const std::int32_t value = a.get_random();
        EXPECT_EQ(b.get_random(), value);
        EXPECT_EQ(static_cast<std::int32_t>(c.get_raw_urandom()), value);
    }
    UrandomRangeFunction d(99), e(99);
    for (int i = 0; i < 100; ++i) {
        // Both generators must use the same number of draws per call, whichever order the bounds
        // come in, or their sequences would drift apart.
        const std::uint32_t x = d.get_urandom_range(5, 10);
        EXPECT_EQ(e.get_urandom_range(10, 5), x);
        EXPECT_GE(x, 5u);
        EXPECT_LE(x, 10u);
    }
}

TEST(RandomFunctions, RangeEdges) {
    UrandomRangeFunction equal(3), reference(3);
    EXPECT_EQ(equal.get_urandom_range(7, 7), 7u);
    reference.get_raw_urandom();
    EXPECT_EQ(equal.state(), reference.state());  // the state still advanced

    UrandomRangeFunction full(3), raw(3);
    // The span is 2^32, which does not fit in 32 bits and would wrap to 0 as a divisor, so the
    // draw must come back unchanged.
    EXPECT_EQ(full.get_urandom_range(0, 0xFFFFFFFFu), raw.get_raw_urandom());
    UrandomRangeFunction top(3);
    // The minimum plus the largest offset, 0xFFFFFFF0 + 15, just reaches 0xFFFFFFFF without
    // wrapping.
    for (int i = 0; i < 50; ++i) EXPECT_GE(top.get_urandom_range(0xFFFFFFFFu, 0xFFFFFFF0u), 0xFFFFFFF0u);
}

TEST(TimeFunctions, ScaleTheTimeGiven) {
    struct Case {
        std::uint64_t time_ps;
        double unit;
        std::int64_t time;
        double realtime;
    };
    // Halves round up and not to even: 1500 ps is 1.5 ns and gives 2, 2500 ps gives 3, while 1499
    // ps gives 1. The real value keeps the fraction.
    const Case cases[] = {
        {1500, 1e-9, 2, 1.5},       {1499, 1e-9, 1, 1.499},  {2500, 1e-9, 3, 2.5},  {0, 1e-9, 0, 0.0},
        {123456, 1e-12, 123456, 123456.0}, {7000000, 1e-6, 7, 7.0}, {250, 1e-10, 3, 2.5},
    };
    for (const Case& c : cases) {
        TimeFunction time(c.time_ps, c.unit, 1e-12);
        RealtimeFunction realtime(c.time_ps, c.unit, 1e-12);
        EXPECT_EQ(time.get_scaled_time(), c.time) << c.time_ps << " ps in " << c.unit;
        EXPECT_DOUBLE_EQ(realtime.get_scaled_realtime(), c.realtime) << c.time_ps << " ps in " << c.unit;
        // The getters return the constructor's arguments untouched by scaling, hence the exact
        // comparison.
        EXPECT_EQ(time.current_time(), c.time_ps);
        EXPECT_EQ(time.time_precision(), 1e-12);
    }
    // Without a unit the time reads in seconds.
    EXPECT_EQ(TimeFunction(3000000000000ull).get_scaled_time(), 3);
    EXPECT_DOUBLE_EQ(RealtimeFunction(500000000000ull).get_scaled_realtime(), 0.5);
    EXPECT_EQ(TimeFunction().get_scaled_time(), 0);
    EXPECT_EQ(TimeFunction().time_unit(), 1.0);
}

}  // namespace
}  // namespace korvel::system_tasks
