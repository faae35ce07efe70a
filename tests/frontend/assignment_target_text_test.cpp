// Lvalue text of assignment targets, from assignments written in an initial block and
// converted through the statement conversion.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/assignment_target_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "statement_test_fixture.hpp"
#include "sv_binding/bind_fixture.hpp"

namespace korvel::frontend::test {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

struct TargetCase {
    std::string decls;
    std::string assignment;
    std::string expected;
};

std::string target_of(const std::string& decls, const std::string& assignment) {
    ir::Process process = body_of(decls, assignment);
    if (process.body.empty()) return "<no statement>";
    const ir::Statement* s = process.body.front().get();
    if (auto* b = dynamic_cast<const ir::BlockingAssignment*>(s)) return b->lhs;
    if (auto* n = dynamic_cast<const ir::NonblockingAssignment*>(s)) return n->lhs;
    return "<not an assignment>";
}

void check_targets(const std::vector<TargetCase>& cases) {
    for (const TargetCase& c : cases) EXPECT_EQ(target_of(c.decls, c.assignment), c.expected) << c.assignment;
}

TEST(AssignmentTargetText, NamesAndPartSelects) {
    check_targets({
        {"logic [7:0] v;", "v = 1;", "v"},
        {"logic [7:0] v; int i;", "v[7:4] = 1;", "v[7:4]"},
        {"logic [7:0] v; int i;", "v[i +: 4] = 1;", "v[i+:4]"},
        {"logic [7:0] v; int i;", "v[i -: 4] = 1;", "v[i-:4]"},
        // Bounds of a declared range that does not start at 0 move to storage positions.
        {"logic [11:4] x;", "x[7:4] = 1;", "x[3:0]"},
        {"logic [15:8] x; int i;", "x[i +: 4] = 1;", "x[((i) - 8)+:4]"},
        {"logic [0:7] x; int i;", "{x[0:1], x[i -: 2]} = 1;", "{x[7:6], x[(7 - (i))+:2]}"},
        // Several elements of a packed array: the bits they cover.
        {"logic [3:0][7:0] p;", "p[2:1] = 0;", "p[23:8]"},
        // Constant bounds written as expressions are written as numbers.
        {"logic [7:0] v; localparam int H = 7;", "v[H:H-3] = 1;", "v[7:4]"},
        // A parameter inside an index is rendered as expression text, never replaced in the target.
        {"logic [7:0] v;", "v[3] = 1'b1;", "v[3]"},
    });
}

TEST(AssignmentTargetText, BitAndElementSelects) {
    check_targets({
        {"logic [7:0] v; int i;", "v[i] = 1'b1;", "v[i]"},
        {"logic [8:1] v; int i;", "v[i] = 1'b1;", "v[((i) - 1)]"},
        {"logic [8:1] v;", "v[3] = 1'b1;", "v[2]"},
        {"logic [7:0] mem [0:15]; int i;", "mem[i] = 0;", "mem[i]"},
        {"logic [7:0] mem [15:0]; int i;", "mem[i] = 0;", "mem[i]"},
        {"logic [7:0] mem [1:16]; int i;", "mem[i] = 0;", "mem[((i) - 1)]"},
        {"logic [7:0] mem [1:16];", "mem[4] = 0;", "mem[3]"},
        {"int mem [4:7];", "mem[5] = 0;", "mem[1]"},
        {"logic [3:0][7:0] p; int i;", "p[i] = 0;", "p[i * 8 +: 8]"},
        {"logic [3:0][7:0] p;", "p[2] = 0;", "p[2 * 8 +: 8]"},
        {"logic [3:0][3:0][7:0] p;", "p[2][1] = 0;", "p[2 * 32 + 1 * 8 +: 8]"},
        {"logic [1:0][3:0][7:0] q; int i, j;", "q[i][j] = 0;", "q[i * 32 + j * 8 +: 8]"},
        // A bit of a packed element: the element as an indexed part select, then the bit.
        {"logic [3:0][1:0] r; int i, j;", "r[i][j] = 0;", "r[i * 2 +: 2][j]"},
        // An element of an unpacked array of vectors, then a bit of that vector.
        {"logic [7:0] mem [0:3]; int i;", "mem[1][i] = 1'b1;", "mem[1][i]"},
        // Dynamic arrays and queues are indexed unchanged.
        {"int q[$]; int i;", "q[i] = 0;", "q[i]"},
    });
}

TEST(AssignmentTargetText, StructMembers) {
    const std::string packed =
        "typedef struct packed { logic [3:0] f; logic [3:0] g; } s_t; s_t s;"
        "typedef struct packed { logic [7:0] hi; s_t inner; logic [7:0] lo; } o_t; o_t o;";
    check_targets({
        {packed, "s.f = 0;", "s[7:4]"},
        {packed, "s.g = 0;", "s[3:0]"},
        // A member of a member folds into one range of the base.
        {packed, "o.inner.f = 0;", "o[15:12]"},
        {packed, "o.lo = 0;", "o[7:0]"},
    });
    const std::string unpacked =
        "typedef struct { logic [7:0] arr [0:3]; } u_t; u_t s; int i;"
        "typedef struct { int x; int a [1:4]; } v_t; v_t t; int k;";
    check_targets({
        {unpacked, "s.arr[2] = 0;", "s[23:16]"},
        {unpacked, "s.arr[i] = 0;", "s[0 + i * 8 +: 8]"},
        {unpacked, "t.a[k] = 0;", "t[32 + (k - 1) * 32 +: 32]"},
        {unpacked, "t.a[2] = 0;", "t[95:64]"},
    });
    const std::string arrays =
        "typedef struct packed { logic [3:0] f; logic [3:0] g; } s_t; s_t [3:0] ps; int i;";
    check_targets({
        // The base ends in a bracket group that is not a constant range: a second group.
        {arrays, "ps[i].g = 0;", "ps[i * 8 +: 8][3:0]"},
        {arrays, "ps[0].f = 0;", "ps[0 * 8 +: 8][7:4]"},
    });
    const std::string unions =
        "typedef union packed { logic [7:0] whole; logic [7:0] other; } w_t; w_t w;";
    check_targets({
        // A member spanning the whole packed union is the union itself.
        {unions, "w.whole = 0;", "w"},
    });
}

TEST(AssignmentTargetText, OtherKindsUseExpressionText) {
    check_targets({
        {"logic [3:0] a, b;", "{a, b} = 8'hff;", "{a, b}"},
        {"logic [3:0] a; logic [7:0] v;", "{a, v[3:0]} = 0;", "{a, v[3:0]}"},
    });
}

TEST(AssignmentTargetText, ConversionsAreTransparent) {
    sv::test::BindFixture f;
    const sv::Expression& e = f.bind("logic [7:0] v; logic [3:0][7:0] p; int i;", "int'(v[5:2])");
    ASSERT_EQ(e.kind, sv::ExpressionKind::Conversion);
    EXPECT_EQ(get_lhs_name(context, e), "v[5:2]");
    sv::test::BindFixture g;
    const sv::Expression& nested = g.bind("logic [3:0][7:0] p; int i;", "32'(p[i])");
    EXPECT_EQ(get_lhs_name(context, nested), "p[i * 8 +: 8]");
}

TEST(AssignmentTargetText, HierarchicalTargetsUseTheirExpressionText) {
    CompiledDesign design(
        "module child; logic [7:0] r; endmodule\n"
        "module top; child u(); initial u.r[3:0] = 4'd1; initial u.r = 0; endmodule");
    ASSERT_EQ(design.errors(), "");
    auto blocks = design.blocks("top");
    ASSERT_EQ(blocks.size(), 2u);
    ConversionContext context(&design.sources());
    ir::Process select("p", ir::ProcessKind::Initial);
    extract_process_statements(context, select, *blocks[0]->get_body());
    ASSERT_EQ(select.body.size(), 1u);
    EXPECT_EQ(as<ir::BlockingAssignment>(select.body[0]).lhs, "u.r[3:0]");
    ir::Process whole("p", ir::ProcessKind::Initial);
    extract_process_statements(context, whole, *blocks[1]->get_body());
    ASSERT_EQ(whole.body.size(), 1u);
    EXPECT_EQ(as<ir::BlockingAssignment>(whole.body[0]).lhs, "u.r");
}

TEST(AssignmentTargetText, GenerateReplacementNames) {
    CompiledDesign design("module m; logic [7:0] x; initial x[3:0] = 1; endmodule");
    ASSERT_EQ(design.errors(), "");
    // Resolve the target through the statement conversion with a replacement registered for x.
    const sv::Symbol* x = design.top().find("x");
    ASSERT_NE(x, nullptr);
    ConversionContext context(&design.sources());
    context.gen_symbol_names[x] = "gen_2__x";
    ir::Process process = design.process(context);
    ASSERT_EQ(process.body.size(), 1u);
    EXPECT_EQ(as<ir::BlockingAssignment>(process.body[0]).lhs, "gen_2__x[3:0]");
}

}  // namespace
}  // namespace korvel::frontend::test
