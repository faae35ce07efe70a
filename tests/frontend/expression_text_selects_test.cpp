// Expression text of selects, concatenation, replication, streaming and struct member access,
// from SystemVerilog snippets bound through the language library.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/printed_text.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

using sv::test::BindFixture;

// A row of the tables below: `expr` is bound against the declarations in `decls`, and its
// rendering must equal `expected` character for character, blanks and parentheses included. Rows
// flow through `check_table`, so a new form of select usually needs just another row, not another
// test.
struct Case {
    std::string decls;
    std::string expr;
    std::string expected;
};

// Binds each row in a fixture of its own, so rows may declare the same name with different ranges,
// such as `w`, `p` or `s`. The checks are non-fatal: a row that fails to bind is reported and the
// remaining rows still run.
void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        BindFixture f;
        const sv::Expression& e = f.bind(c.decls, c.expr);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << ": " << f.all_messages();
        EXPECT_EQ(expression_to_string(context, e), c.expected) << c.decls << " / " << c.expr;
        // The second rendering goes through the expression tree and has to agree with the direct
        // text. It may yield nothing, and then the row is covered by the direct comparison alone.
        if (auto printed = test::printed_value_text(context, e))
            EXPECT_EQ(*printed, c.expected) << "printed from the tree: " << c.decls << " / " << c.expr;
    }
}

const char* const kVec = "logic [7:0] v; int i, j, k;";

// Constant indices are moved at rendering time, variable ones in the text: with `[8:1]`, `w[3]`
// becomes `w[2]` while `w[i]` keeps a written subtraction. A constant index also loses its size
// prefix, so `3'd3` is written as `3`.
TEST(ExpressionTextSelects, BitAndPartSelects) {
    check_table({
        {kVec, "v[i]", "v[i]"},
        {kVec, "v[3]", "v[3]"},
        {kVec, "v[3'd3]", "v[3]"},
        {kVec, "v[7:4]", "v[7:4]"},
        {kVec, "v[i+:4]", "v[i+:4]"},
        {kVec, "v[i-:4]", "v[i-:4]"},
        {kVec, "v[2+:4]", "v[2+:4]"},
        {kVec, "v[i+1]", "v[(i + 1)]"},
        {"logic [8:1] w; int i;", "w[i]", "w[((i) - 1)]"},
        {"logic [8:1] w; int i;", "w[3]", "w[2]"},
        {"logic [11:4] x;", "x[7:4]", "x[3:0]"},
    });
}

// Ranges that do not end at 0 or that ascend: every select names storage positions (the
// rightmost bound is position 0), on either side of an assignment.
TEST(ExpressionTextSelects, OffsetAndAscendingRanges) {
    // Descending range with low bound 1: position is index minus 1. `w[8-:2]` covers indices 8 and
    // 7, positions 7 and 6, and is written upward from the lowest, `w[6+:2]`.
    const char* down = "logic [8:1] w; int i;";
    const char* mid = "logic [4:2] m; int i;";
    // Ascending range: position is 15 minus index, so a growing index moves down in storage.
    // `u[2+:4]` covers indices 2 to 5, positions 13 to 10, and `u[5-:4]` names the same bits; both
    // become `u[10+:4]`. With a variable start, `+:` therefore subtracts width minus 1 and `-:`
    // does not.
    const char* up = "logic [0:15] u; int i;";
    check_table({
        {down, "w[8:5]", "w[7:4]"},
        {down, "w[2+:2]", "w[1+:2]"},
        {down, "w[8-:2]", "w[6+:2]"},
        {down, "w[i+:3]", "w[((i) - 1)+:3]"},
        {down, "w[i-:3]", "w[(((i) - 1) - 2)+:3]"},
        {mid, "m[4:3]", "m[2:1]"},
        {mid, "m[3]", "m[1]"},
        {up, "u[0]", "u[15]"},
        {up, "u[i]", "u[(15 - (i))]"},
        {up, "u[0:3]", "u[15:12]"},
        {up, "u[12:15]", "u[3:0]"},
        {up, "u[2+:4]", "u[10+:4]"},
        {up, "u[i+:4]", "u[((15 - (i)) - 3)+:4]"},
        {up, "u[5-:4]", "u[10+:4]"},
        {up, "u[i-:4]", "u[(15 - (i))+:4]"},
        {"logic [4:1][7:0] p; int i;", "p[i+:2]", "p[(((i) - 1)) * 8 +: 16]"},
        {"logic [4:1][7:0] p;", "p[3:2]", "p[23:8]"},
        // A narrow index is widened before it is moved, so the move cannot wrap around.
        {"logic [8:1] w; logic [2:0] s;", "w[s]", "w[((__zext(s, 32)) - 1)]"},
        {"logic [0:15] u; logic signed [3:0] s;", "u[s+:2]", "u[((15 - (__sext(s, 32))) - 1)+:2]"},
    });
}

// Elements count from the lower bound even when the range ascends: `mem[5]` in `[4:7]` is element
// 1, where a packed range would give position 2. Ranges starting at 0, dynamic arrays and queues
// need no shift.
TEST(ExpressionTextSelects, UnpackedArrayElements) {
    check_table({
        {"int mem [4:7]; int i;", "mem[i]", "mem[((i) - 4)]"},
        {"int mem [4:7];", "mem[5]", "mem[1]"},
        {"int m2 [0:15]; int i;", "m2[i]", "m2[i]"},
        {"int m2 [0:15];", "m2[3]", "m2[3]"},
        {"int m3 [8]; int i;", "m3[i]", "m3[i]"},
        {"int dyn []; int i;", "dyn[i]", "dyn[i]"},
        {"int q [$]; int i;", "q[i]", "q[i]"},
    });
}

// Packed elements become part selects scaled by the element width. Two levels merge into one
// offset, as in `i * 32 + j * 8`, but a final single-bit select stays a separate `[j]`. A constant
// element index keeps its product, `2 * 8`, whereas a constant range is folded: elements 2 to 1 of
// 8 bits are bits 23 to 8.
TEST(ExpressionTextSelects, PackedArrayElements) {
    check_table({
        {"logic [3:0][7:0] p; int i;", "p[i]", "p[i * 8 +: 8]"},
        {"logic [3:0][7:0] p;", "p[2]", "p[2 * 8 +: 8]"},
        {"logic [3:0][7:0] p;", "p[2:1]", "p[23:8]"},
        {"logic [1:0][3:0][7:0] q; int i, j;", "q[i][j]", "q[i * 32 + j * 8 +: 8]"},
        {"logic [3:0][1:0] r; int i, j;", "r[i][j]", "r[i * 2 +: 2][j]"},
        // An unpacked array of packed arrays: only the packed levels become a part select.
        {"logic [3:0][7:0] mp [2]; int i;", "mp[1][i]", "mp[1][i * 8 +: 8]"},
        {"logic [7:0] m [4:7]; int i, j;", "m[i][j]", "m[((i) - 4)][j]"},
        {"logic [7:0] m [4:7];", "m[5][3]", "m[1][3]"},
    });
}

// Constant ranges of a parameter fold to a sized number: 8'hA5 is 1010 0101, so bits 3:0 give 5
// and bits 7:4 give 10. A single-bit select is left unfolded even with a constant index, and an
// unpacked array parameter is spelled as a vector that is then indexed.
TEST(ExpressionTextSelects, ParameterSelects) {
    const char* decls = "parameter logic [7:0] P = 8'hA5; int i;";
    check_table({
        {decls, "P[3:0]", "4'd5"},
        {decls, "P[7:4]", "4'd10"},
        {"parameter logic [15:8] Q = 8'hA5;", "Q[3:0]", "4'd5"},
        {decls, "P[i]", "8'ha5[i]"},
        {decls, "P[2]", "8'ha5[2]"},
        {decls, "P[i+:4]", "8'ha5[i+:4]"},
        {"parameter int T [4] = '{1, 2, 3, 4}; int i;", "T[i]",
         "std::vector<int>(std::initializer_list<int>{1, 2, 3, 4})[i]"},
        {"parameter int T [4] = '{-1, 2, 3, 4};", "T[1]",
         "std::vector<int>(std::initializer_list<int>{-1, 2, 3, 4})[1]"},
    });
}

// A constant slice that lies outside the parameter has no bits to fold: it is written as a
// select of the parameter's text, never folded from bits that do not exist.
TEST(ExpressionTextSelects, ParameterSliceOutsideValue) {
    BindFixture f;
    const sv::Expression& e = f.bind("parameter logic [7:0] P = 8'hA5;", "P[9:6]");
    // Bind errors are not asserted in this test, because the select lies outside the declared
    // range. The messages are attached to the comparison to help when it fails.
    if (e.kind != sv::ExpressionKind::RangeSelect) GTEST_SKIP() << "the library rejects the select";
    EXPECT_EQ(expression_to_string(context, e), "8'ha5[9:6]") << f.all_messages();
}

// The unpacked struct is laid out with its first member lowest: `b` takes bits 31:0 and `a` starts
// at 32. Element 2 then starts at 32 + 2 * 32 = 96, giving `s[127:96]`; a lower bound of 1 is
// subtracted before scaling.
TEST(ExpressionTextSelects, ArrayFieldsOfStructs) {
    check_table({
        {"typedef struct { int b; int a [0:3]; } s_t; s_t s;", "s.a[2]", "s[127:96]"},
        {"typedef struct { int b; int a [0:3]; } s_t; s_t s; int k;", "s.a[k]", "s[32 + k * 32 +: 32]"},
        {"typedef struct { int b; int a [1:4]; } s_t; s_t s; int k;", "s.a[k]", "s[32 + (k - 1) * 32 +: 32]"},
    });
}

// Operand widths decide the width of a concatenation, so literals keep their size here, 32-bit
// ones included. Replication counts are folded to bare numbers: with `N` equal to 2, `N + 1` is
// written as 3.
TEST(ExpressionTextSelects, Concatenations) {
    const char* decls = "logic [7:0] a, b; parameter N = 2; int i;";
    check_table({
        {decls, "{a, b}", "{a, b}"},
        {decls, "{a, 1'b0}", "{a, 1'd0}"},
        {decls, "{a, 32'd7}", "{a, 32'd7}"},
        {decls, "{a, 4'(3)}", "{a, 4'd3}"},
        {decls, "{a, b[3:0], a[i]}", "{a, b[3:0], a[i]}"},
        {decls, "{4{a}}", "{4{a}}"},
        {decls, "{N{a, b}}", "{2{a, b}}"},
        {decls, "{(N + 1){a}}", "{3{a}}"},
        {decls, "{2{{a, b}}}", "{2{{a, b}}}"},
        {decls, "{2{a, 1'b1}}", "{2{a, 1'd1}}"},
    });
}

// A left stream without a slice size is written with the default of 1 spelled out, and a type used
// as slice size becomes its bit count, 8 for `byte`. The right stream is written without a size.
TEST(ExpressionTextSelects, Streaming) {
    const char* decls = "logic [7:0] a, b; byte arr [4]; int i;";
    check_table({
        {decls, "{<< 8 {a, b}}", "{<<8{a, b}}"},
        {decls, "{<< {a}}", "{<<1{a}}"},
        {decls, "{>> {a, b}}", "{>>{a, b}}"},
        {decls, "{<< byte {a, b}}", "{<<8{a, b}}"},
        {decls, "{>> {arr with [1:2]}}", "{>>{arr with [1:2]}}"},
        {decls, "{<< 8 {arr with [i+:2]}}", "{<<8{arr with [i+:2]}}"},
        {decls, "{>> {arr with [i]}}", "{>>{arr with [i]}}"},
    });
}

TEST(ExpressionTextSelects, Members) {
    // In a packed struct the last field sits at bit 0: `lo` is 3:0, `f` is 7:4 and `hi` is 15:8.
    // The unpacked `us_t` row below runs the other way, so its second member is the upper half.
    const char* packed = "typedef struct packed { logic [7:0] hi; logic [3:0] f; logic [3:0] lo; } s_t; s_t s;";
    // Nested member offsets add up to one select: `inner` starts at bit 8 and `g` at bit 4 within
    // it, so `s.inner.g` is `s[15:12]`.
    const char* nested =
        "typedef struct packed { logic [3:0] g; logic [3:0] h; } in_t;"
        "typedef struct packed { in_t inner; logic [7:0] low; } out_t; out_t s;";
    // Both union members cover the whole value, so the access needs no select at all.
    const char* unions = "typedef union packed { logic [7:0] x; logic [7:0] y; } u_t; u_t u;";
    const char* array = "typedef struct packed { logic [3:0] h; logic [3:0] g; } e_t; e_t [3:0] ps; int i;";
    check_table({
        {packed, "s.f", "s[7:4]"},
        {packed, "s.lo", "s[3:0]"},
        {packed, "s.hi", "s[15:8]"},
        {nested, "s.inner.g", "s[15:12]"},
        {nested, "s.inner", "s[15:8]"},
        {unions, "u.x", "u"},
        {array, "ps[i].g", "ps[i * 8 +: 8][3:0]"},
        {array, "ps[0].g", "ps[0 * 8 +: 8][3:0]"},
        {"typedef struct { int a; int b; } us_t; us_t s;", "s.b", "s[63:32]"},
        // Fields without a bit-stream width keep their names.
        {"typedef struct { int d []; int b; } ds_t; ds_t s;", "s.d", "s.d"},
        {"typedef struct { string n [2]; } ns_t; ns_t s;", "s.n[1]", "s.n[1]"},
    });
}

}  // namespace
}  // namespace korvel::frontend
