// Loop-generate constructs: entries, their index values and genvar parameters, step forms,
// nesting, the iteration limit and the errors of misused genvars.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sv/symbols/generate_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// This finds a loop by its label. An unlabelled loop has an empty name, so tests for those collect
// the arrays from the members instead.
const GenerateBlockArraySymbol& array(Compiled& c, const Scope& scope, std::string_view name) {
    return c.member(scope, name).as<GenerateBlockArraySymbol>();
}

// The array_index values of the entries, in order.
std::vector<int64_t> indices(const GenerateBlockArraySymbol& arr) {
    // An entry without an index records a failure and is left out, which also shortens the result.
    // An index with no 64-bit integer value becomes -999999, a number no expected list contains,
    // so the comparison fails visibly.
    std::vector<int64_t> out;
    for (const GenerateBlockSymbol* e : arr.entries()) {
        EXPECT_NE(e->array_index(), nullptr);
        if (e->array_index()) out.push_back(e->array_index()->as_int64().value_or(-999999));
    }
    return out;
}

// Errors alone are kept, repeats included, so a test can demand that a mistake in a loop is
// reported a set number of times.
std::vector<std::string> codes_of(Compiled& c) {
    std::vector<std::string> out;
    for (const Diagnostic& d : c.comp.get_all_diagnostics())
        if (d.is_error()) out.emplace_back(to_string(d.code));
    return out;
}

// The range [i:0] depends on the genvar, so the entries differ in more than their index. That
// shows the body is elaborated anew with each value.
TEST(GenerateLoop, EntriesCarryTheirIndexAndAGenvarParameter) {
    Compiled c(R"(
module m;
  for (genvar i = 0; i < 4; i++) begin : g
    logic [i:0] v;
    assign v = '0;
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const auto& g = array(c, body, "g");
    EXPECT_EQ(g.external_name(), "g");
    EXPECT_EQ(indices(g), (std::vector<int64_t>{0, 1, 2, 3}));
    ASSERT_EQ(g.members().size(), 4u);
    for (uint32_t k = 0; k < g.entries().size(); ++k) {
        const GenerateBlockSymbol& e = *g.entries()[k];
        // The members of the array are the very entry objects, in the same order, not copies.
        EXPECT_EQ(g.members()[k], &e);
        EXPECT_EQ(e.name, "");
        EXPECT_EQ(e.external_name(), "");
        EXPECT_FALSE(e.is_uninstantiated());
        // In a loop the construct index is the position of the entry. It equals the genvar value
        // here because the loop starts at 0 and steps by 1.
        EXPECT_EQ(e.construct_index(), k);
        EXPECT_EQ(e.get_parent_scope(), &g);
        EXPECT_EQ(e.array_index()->get_bit_width(), 32u);
        EXPECT_TRUE(e.array_index()->is_signed());
        // The genvar is the entry's first member: a localparam of type integer.
        ASSERT_EQ(e.members().size(), 3u);
        const auto& p = e.members()[0]->as<ParameterSymbol>();
        EXPECT_EQ(p.name, "i");
        EXPECT_TRUE(p.is_local_param());
        EXPECT_EQ(p.get_type().name(), "integer");
        EXPECT_EQ(integer_text(p.get_value()), std::to_string(k));
        EXPECT_EQ(e.find("i"), &p);
        // Entry 0 has a 1-bit v, [0:0], and entry 3 a 4-bit one, [3:0].
        EXPECT_EQ(c.member(e, "v").as<VariableSymbol>().get_type().get_bit_width(), k + 1);
        EXPECT_EQ(e.members()[2]->kind, SymbolKind::ContinuousAssign);
    }
    // The genvar is not a member of the body and the array enters no other name.
    EXPECT_EQ(body.find("i"), nullptr);
}

// The expected values are those for which the condition held, not the value that ended the loop.
// The forms cover plain assignment, compound assignment and both prefix and postfix steps.
TEST(GenerateLoop, StepForms) {
    struct Case {
        const char* header;
        std::vector<int64_t> values;
    };
    // For i = i * 2 from 1, the values 1, 2, 4, 8 and 16 pass i < 20, and 32 ends the loop.
    // Counting down with i >= 0 needs signed values: after 0 comes -1, which stops it. With N = 8,
    // the row using N runs from 7 down to 4.
    const Case cases[] = {
        {"genvar i = 0; i < 8; i = i + 2", {0, 2, 4, 6}},
        {"genvar i = 1; i <= 10; i += 3", {1, 4, 7, 10}},
        {"genvar i = 3; i >= 0; i--", {3, 2, 1, 0}},
        {"genvar i = 3; i > 0; --i", {3, 2, 1}},
        {"genvar i = 0; i < 3; ++i", {0, 1, 2}},
        {"genvar i = 1; i < 20; i = i * 2", {1, 2, 4, 8, 16}},
        {"genvar i = 1; i < 100; i <<= 2", {1, 4, 16, 64}},
        {"genvar i = 64; i != 0; i >>= 1", {64, 32, 16, 8, 4, 2, 1}},
        {"genvar i = -2; i <= 1; i = i + 1", {-2, -1, 0, 1}},
        {"genvar i = 10; i > 0; i -= 4", {10, 6, 2}},
        {"genvar i = 0; i < 0; i++", {}},
        {"genvar i = N - 1; i >= N / 2; i--", {7, 6, 5, 4}},
        // A real bound value is converted to the integer genvar.
        {"genvar i = 0; i < 2.5; i++", {0, 1, 2}},
    };
    for (const Case& k : cases) {
        // The header is pasted into a module with a parameter N, so a row may use N in its bounds.
        Compiled c(std::string("module m #(parameter int N = 8);\n  for (") + k.header +
                   ") begin : g end\nendmodule\n");
        EXPECT_TRUE(c.errors().empty()) << k.header << ::testing::PrintToString(c.errors());
        // The array is looked up even for the row with no values: a loop that never runs still
        // leaves an array, with zero entries.
        EXPECT_EQ(indices(array(c, c.top("m"), "g")), k.values) << k.header;
    }
}

// The inner bound uses the outer genvar, so the rows have 1, 2 and 3 columns. ID packs both
// values: 21 is i = 2, j = 1.
TEST(GenerateLoop, NestedLoopsAndSharedGenvarDeclarations) {
    Compiled c(R"(
module m;
  genvar i, j;
  for (i = 0; i < 3; i = i + 1) begin : row
    for (j = 0; j <= i; j = j + 1) begin : col
      localparam int ID = i * 10 + j;
    end
  end
  // A genvar may index several loops one after the other.
  for (i = 5; i < 7; i = i + 1) begin : again end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const auto& row = array(c, body, "row");
    ASSERT_EQ(row.entries().size(), 3u);
    std::vector<std::string> ids;
    for (const GenerateBlockSymbol* r : row.entries()) {
        const auto& col = array(c, *r, "col");
        // Inside the inner entries both genvars are visible, each with its entry's value.
        for (const GenerateBlockSymbol* e : col.entries())
            ids.push_back(integer_text(c.member(*e, "ID").as<ParameterSymbol>().get_value()));
        EXPECT_EQ(col.get_parent_scope(), r);
        // Lookup from an inner entry climbs to the parameter i of the enclosing row entry, and
        // must give that same symbol and not the genvar declared in the module.
        EXPECT_EQ(col.entries().empty() ? nullptr : col.entries()[0]->lookup_name("i"), r->find("i"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "10", "11", "20", "21", "22"}));
    EXPECT_EQ(indices(array(c, body, "again")), (std::vector<int64_t>{5, 6}));
    // A genvar declared as an item of its own is a member of the body, unlike one declared in a
    // loop header.
    EXPECT_EQ(body.find("i")->kind, SymbolKind::Genvar);
}

// The first loop body is a single assign without begin and end. It must produce the same kind of
// entries as a full block.
TEST(GenerateLoop, UnnamedLoopsAndSingleItemBodies) {
    Compiled c(R"(
module m;
  wire [3:0] bus;
  for (genvar i = 0; i < 4; i++)
    assign bus[i] = 1'b0;
  for (genvar k = 0; k < 2; k++) begin
    logic q;
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    // Both loops have an empty name, so they are told apart by order and external name.
    std::vector<const GenerateBlockArraySymbol*> arrays;
    for (const Symbol* s : body.members())
        if (auto* a = s->as_if<GenerateBlockArraySymbol>()) arrays.push_back(a);
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[0]->name, "");
    EXPECT_EQ(arrays[0]->external_name(), "genblk1");
    EXPECT_EQ(arrays[1]->external_name(), "genblk2");
    ASSERT_EQ(arrays[0]->entries().size(), 4u);
    // The two members are the genvar parameter and the assign.
    EXPECT_EQ(arrays[0]->entries()[2]->members().size(), 2u);
    EXPECT_EQ(arrays[0]->entries()[2]->members()[1]->kind, SymbolKind::ContinuousAssign);
    EXPECT_NE(arrays[1]->entries()[1]->find("q"), nullptr);
}

TEST(GenerateLoop, IterationLimitIsAnErrorNotAHang) {
    {
        CompilationOptions opts;
        // A small limit keeps the test quick and gives an exact count to check.
        opts.limits.max_generate_steps = 50;
        Compiled c(R"(
module m;
  for (genvar i = 0; i >= 0; i++) begin : forever_loop end
endmodule
)", opts);
        EXPECT_EQ(codes_of(c), (std::vector<std::string>{"GenerateLoopLimit"}));
        // The entries built before the limit was reached stay in the array.
        EXPECT_EQ(array(c, c.top("m"), "forever_loop").entries().size(), 50u);
        // Exactly the limit is allowed.
        Compiled exact(R"(
module m;
  for (genvar i = 0; i < 50; i++) begin : g end
endmodule
)", opts);
        // The values 0 to 49 make 50 entries, and then the condition fails by itself.
        EXPECT_TRUE(exact.errors().empty()) << ::testing::PrintToString(exact.errors());
    }
    {
        // The default limit (131072) ends a loop whose condition never fails.
        auto start = std::chrono::steady_clock::now();
        Compiled c(R"(
module m;
  for (genvar i = 0; 1; i = i + 1) ;
endmodule
)");
        EXPECT_EQ(codes_of(c), (std::vector<std::string>{"GenerateLoopLimit"}));
        // The bound is loose on purpose: it catches runaway growth and is not a speed measurement.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

// In "stuck" the step gives 0 again at once. In "cycle" the values run 0, 1, and then (1 + 1) % 2
// is 0, which has been seen. Detection must therefore look at all earlier values and not just the
// previous one.
TEST(GenerateLoop, RepeatedGenvarValueIsAnError) {
    Compiled c(R"(
module m;
  for (genvar i = 0; i < 4; i = i) begin : stuck end
  for (genvar k = 0; k < 4; k = (k + 1) % 2) begin : cycle end
endmodule
)");
    // Each loop is reported once, and its entries from before the repeat are kept.
    EXPECT_EQ(codes_of(c), (std::vector<std::string>{"GenvarValueRepeated", "GenvarValueRepeated"}));
    EXPECT_EQ(indices(array(c, c.top("m"), "stuck")), (std::vector<int64_t>{0}));
    EXPECT_EQ(indices(array(c, c.top("m"), "cycle")), (std::vector<int64_t>{0, 1}));
}

// Each row names the complete list of errors, so follow-on errors count as failures. The
// undeclared k appears three times in its header yet gives one error, and the assignment to i in a
// two-pass loop is also listed once.
TEST(GenerateLoop, MisusedGenvarsAndBadBounds) {
    struct Case {
        const char* items;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        // The loop index must be a genvar ...
        {"logic x; for (x = 0; x < 2; x++) begin end", {"NotAGenvar"}},
        {"for (k = 0; k < 2; k++) begin end", {"UndeclaredIdentifier"}},
        // ... not the genvar of an enclosing loop ...
        {"genvar i; for (i = 0; i < 2; i++) begin : o for (i = 0; i < 2; i++) begin end end", {"GenvarNestedReuse"}},
        // ... and the step must assign it.
        {"genvar i, j; for (i = 0; i < 2; j = j + 1) begin end", {"GenvarStepInvalid"}},
        {"for (genvar i = 0; i < 2; i == 1) begin end", {"GenvarStepInvalid"}},
        // Genvar values are known integers.
        {"for (genvar i = 'x; i < 2; i++) begin end", {"ValueHasUnknownBits"}},
        {"for (genvar i = 0; i < 2; i = 'z) begin end", {"ValueHasUnknownBits"}},
        {"logic n; for (genvar i = 0; i < n; i++) begin end", {"ExpressionNotConstant"}},
        {"logic n; for (genvar i = n; i < 2; i++) begin end", {"ExpressionNotConstant"}},
        // The genvar inside an entry is a constant.
        {"logic [1:0] y; for (genvar i = 0; i < 2; i++) begin initial i = 1; end", {"AssignToConstant"}},
    };
    for (const Case& k : cases) {
        Compiled c(std::string("module m;\n  ") + k.items + "\nendmodule\n");
        EXPECT_EQ(codes_of(c), k.codes) << k.items << ::testing::PrintToString(c.errors());
    }
}

// The alternatives are chosen separately in each lane entry from its own i. In the other
// direction, "extra" runs N - 2 = 1 time inside the taken block.
TEST(GenerateLoop, LoopsInsideConditionalsAndConditionalsInsideLoops) {
    Compiled c(R"(
module m #(parameter int N = 3);
  for (genvar i = 0; i < N; i++) begin : lane
    if (i % 2 == 0) begin : even
      logic e;
    end else begin : odd
      logic o;
    end
  end
  if (N > 2) begin : big
    for (genvar i = 0; i < N - 2; i++) begin : extra end
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const auto& lane = array(c, body, "lane");
    ASSERT_EQ(lane.entries().size(), 3u);
    std::vector<std::string> taken;
    for (const GenerateBlockSymbol* e : lane.entries()) {
        // An entry also holds its genvar parameter and the alternative not taken, so both are
        // filtered out to leave one name per entry.
        for (const Symbol* s : e->members())
            if (auto* b = s->as_if<GenerateBlockSymbol>(); b && !b->is_uninstantiated()) taken.emplace_back(b->name);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"even", "odd", "even"}));
    const auto& big = c.member(body, "big").as<GenerateBlockSymbol>();
    EXPECT_EQ(indices(array(c, big, "extra")), (std::vector<int64_t>{0}));
}

// The parameter W is i + 1 and the slice bus[i:0] has the same width, so the port connection fits
// in each entry.
TEST(GenerateLoop, InstancesInsideEntriesSeeTheGenvar) {
    Compiled c(R"(
module leaf #(parameter int W = 1) (input logic [W-1:0] d);
endmodule
module m;
  logic [7:0] bus;
  for (genvar i = 0; i < 3; i++) begin : g
    leaf #(.W(i + 1)) u(.d(bus[i:0]));
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& g = array(c, c.top("m"), "g");
    ASSERT_EQ(g.entries().size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        // The three instances share the name u without a clash because each lies in the scope of
        // its own entry.
        const Symbol* u = g.entries()[k]->find("u");
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->kind, SymbolKind::Instance);
        const auto& w = c.member(u->as<InstanceSymbol>().body(), "W").as<ParameterSymbol>();
        EXPECT_EQ(integer_text(w.get_value()), std::to_string(k + 1));
    }
}

}  // namespace
}  // namespace korvel::sv::test
