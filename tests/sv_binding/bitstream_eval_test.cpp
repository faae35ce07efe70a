// Constant bit-stream casts between fixed-size types of equal stream width (IEEE 1800 6.24.3):
// the source is packed first element / first member at the most significant end and the
// target is filled in the same order.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

const char* kTypes = R"(
typedef byte bytes3_t [3];
typedef struct { byte a; shortint b; } s_t;
typedef struct { int hi; int lo; } halves_t;
typedef struct { byte x [2]; bit [7:0] y; } nested_t;
typedef logic [23:0] w24_t;
typedef bit [15:0] w16_t;
typedef shortint pair_t [2];
)";

struct CastCase {
    const char* expr;
    const char* value;
};

class BitstreamCasts : public ::testing::TestWithParam<CastCase> {};

TEST_P(BitstreamCasts, EvaluateToTheUnpackedOrPackedValue) {
    const CastCase& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kTypes, c.expr, BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
    EXPECT_EQ(constant(e), c.value) << c.expr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitstreamCasts,
    ::testing::Values(
        // Integral into an unpacked array: the first element takes the most significant byte.
        CastCase{"bytes3_t'(24'hA1B2C3)", "'{-95, -78, -61}"},
        // Into a struct: members in declaration order from the most significant end.
        CastCase{"s_t'(24'h010203)", "'{1, 515}"},
        // Back from a struct into a vector.
        CastCase{"w24_t'(s_t'{a: 8'h12, b: 16'h3456})", "1193046"},
        // Round trip through an array.
        CastCase{"w24_t'(bytes3_t'(24'h123456))", "1193046"},
        // Nested aggregates keep the order at every level.
        CastCase{"nested_t'(24'h010203)", "'{'{1, 2}, 3}"},
        // A real's IEEE 754 bits.
        CastCase{"halves_t'(1.0)", "'{1072693248, 0}"}));

TEST(BitstreamCasts, ArrayOfOtherElementWidth) {
    BindFixture f;
    const Expression& e = f.bind(kTypes, "w16_t'(pair_t'(32'h00010002)[1])", BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    EXPECT_EQ(constant(e), "2");
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// A stream narrower than its integral target is left-justified, zero-filled on the right
// (IEEE 1800 11.4.14.1); a stream into an unpacked target fills elements in order.
TEST(StreamingTargets, NarrowStreamIsLeftJustifiedInAWiderTarget) {
    struct Case {
        const char* decl;
        const char* value;
    } cases[] = {
        {"localparam logic [23:0] P = {>>{8'hAB}};", "11206656"},
        {"localparam logic [15:0] P = {<<8{8'h12, 4'h3}};", "8976"},
        {"localparam logic [11:0] P = {>>{8'h12, 4'h3}};", "291"},
        {"localparam byte P [2] = {>>{16'h0102}};", "'{1, 2}"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const Expression& e = f.bind(c.decl, "P", BindFlags::Constant);
        EXPECT_TRUE(f.error_codes().empty()) << c.decl << "\n" << f.all_messages();
        EXPECT_EQ(constant(e), c.value) << c.decl;
    }
}

}  // namespace
}  // namespace korvel::sv::test
