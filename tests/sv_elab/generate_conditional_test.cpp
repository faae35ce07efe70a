// If-generate and case-generate constructs: taken and untaken branches, direct nesting of
// else-if chains, genblkN names, the constants the conditions see, names inside blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// One text per generate member of `scope`: the external name, "!" for an uninstantiated block,
// "[]" for a loop array.
std::vector<std::string> blocks_of(const Scope& scope) {
    // Members of other kinds are skipped, so nets, parameters and assigns in the scope do not
    // disturb an expected list. Members keep their order, which makes the position of a block part
    // of what the tests check: a two-way if whose first branch is taken gives {"fast", "slow!"}.
    std::vector<std::string> out;
    for (const Symbol* m : scope.members()) {
        if (auto* b = m->as_if<GenerateBlockSymbol>()) {
            out.push_back(std::string(b->external_name()) + (b->is_uninstantiated() ? "!" : ""));
        } else if (auto* a = m->as_if<GenerateBlockArraySymbol>()) {
            out.push_back(std::string(a->external_name()) + "[]");
        }
    }
    return out;
}

// The instantiated generate block of that external name.
const GenerateBlockSymbol& block(const Scope& scope, std::string_view external_name) {
    // Alternatives of one construct can carry the same external name, as in "genblk1!" followed by
    // "genblk1". The name alone is therefore ambiguous, and uninstantiated candidates are passed
    // over.
    for (const Symbol* m : scope.members()) {
        auto* b = m->as_if<GenerateBlockSymbol>();
        if (b && b->external_name() == external_name && !b->is_uninstantiated()) return *b;
    }
    // ADD_FAILURE records the message but lets execution go on. The throw is what ends the lookup,
    // since a function returning a reference has nothing to hand back when no block matches.
    ADD_FAILURE() << "no instantiated block " << external_name;
    throw std::runtime_error("missing block");
}

// Member names in order; unnamed members by their kind.
std::vector<std::string> member_names(const Scope& scope) {
    // The fallback to the kind keeps unnamed members visible in the list: a continuous assignment
    // appears as "ContinuousAssign", so its position among the declarations can be compared too.
    std::vector<std::string> out;
    for (const Symbol* m : scope.members())
        out.emplace_back(m->name.empty() ? std::string(to_string(m->kind)) : std::string(m->name));
    return out;
}

// Diagnostics that are not errors are dropped. Callers compare the whole vector, so a duplicate,
// an extra error or a different order fails the test just as a missing error does.
std::vector<std::string> codes_of(Compiled& c) {
    std::vector<std::string> out;
    for (const Diagnostic& d : c.comp.get_all_diagnostics())
        if (d.is_error()) out.emplace_back(to_string(d.code));
    return out;
}

// MODE keeps its default of 1, so the first branch is the one built. The other branch still leaves
// a block symbol behind, and the test pins down what that symbol does and does not hold.
TEST(GenerateIf, TakenBranchIsBuiltAndUntakenBranchHasNoMembers) {
    Compiled c(R"(
module m #(parameter int MODE = 1);
  if (MODE == 1) begin : fast
    logic [3:0] a;
    assign a = 4'd1;
  end else begin : slow
    logic [7:0] b;
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    EXPECT_EQ(blocks_of(body), (std::vector<std::string>{"fast", "slow!"}));
    const auto& fast = block(body, "fast");
    EXPECT_EQ(member_names(fast), (std::vector<std::string>{"a", "ContinuousAssign"}));
    // The construct index is the position of the alternative within its if, counted from 0: "fast"
    // has 0 and "slow" has 1, whichever of them is taken.
    EXPECT_EQ(fast.construct_index(), 0u);
    // An array index belongs to the entries of a loop, so a conditional block has a null one.
    EXPECT_EQ(fast.array_index(), nullptr);
    EXPECT_EQ(fast.get_parent_scope(), &body);
    EXPECT_EQ(body.find("fast"), &fast);
    // The members are searched directly because block() rejects uninstantiated blocks and would
    // fail here.
    auto slow = std::find_if(body.members().begin(), body.members().end(),
                             [](const Symbol* s) { return s->name == "slow"; });
    ASSERT_NE(slow, body.members().end());
    // The source declares b in this branch, yet the symbol is empty: the body of an untaken branch
    // is not turned into members.
    EXPECT_TRUE((*slow)->as<GenerateBlockSymbol>().members().empty());
    EXPECT_EQ((*slow)->as<GenerateBlockSymbol>().construct_index(), 1u);
}

// The same source is compiled once per row with a different SEL. The third alternative has neither
// begin nor a label, so it takes the number of its construct and becomes genblk1. The separate if
// below the chain is the second construct and becomes genblk2.
TEST(GenerateIf, ElseIfChainIsOneConstructSelectedByOverriddenParameter) {
    const char* source = R"(
module m #(parameter int SEL = 0);
  if (SEL == 0) begin : a logic x; end
  else if (SEL == 1) begin : b logic y; end
  else if (SEL == 2) logic z;
  else begin : d end
  if (SEL > 1) logic w;
endmodule
)";
    struct Case {
        std::vector<std::string> overrides;
        std::vector<std::string> blocks;
    };
    // With SEL=2 the first two conditions fail and the third holds, and 2 > 1 also takes the
    // second construct, hence both "genblk1" and "genblk2" without a mark. SEL=7 matches no
    // condition in the chain and falls through to "d".
    const Case cases[] = {
        {{}, {"a", "b!", "genblk1!", "d!", "genblk2!"}},
        {{"SEL=1"}, {"a!", "b", "genblk1!", "d!", "genblk2!"}},
        {{"SEL=2"}, {"a!", "b!", "genblk1", "d!", "genblk2"}},
        {{"SEL=7"}, {"a!", "b!", "genblk1!", "d", "genblk2"}},
    };
    for (const Case& k : cases) {
        CompilationOptions opts;
        // An empty list leaves SEL at its declared default of 0, which is the first row.
        opts.param_overrides = k.overrides;
        Compiled c(source, opts);
        const std::string label = k.overrides.empty() ? "default" : k.overrides[0];
        EXPECT_TRUE(c.errors().empty()) << label << ::testing::PrintToString(c.errors());
        const auto& body = c.top("m");
        EXPECT_EQ(blocks_of(body), k.blocks) << label;
        // The chain's blocks are direct members of the body, numbered as one construct.
        std::vector<uint32_t> indices, numbers;
        for (const Symbol* s : body.members()) {
            if (auto* b = s->as_if<GenerateBlockSymbol>()) {
                indices.push_back(b->construct_index());
                numbers.push_back(b->construct_number());
            }
        }
        // The index restarts at 0 for the separate if, while the construct number moves from 1 to
        // 2. Had the else-if parts been nested as constructs of their own, the first four entries
        // would not read 0, 1, 2, 3 under a single number.
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3, 0})) << label;
        EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 1, 1, 1, 2})) << label;
    }
}

// The parameter already owns the name genblk2, so the second construct becomes genblk02. A named
// construct still uses up a number: g1 is the third, which is why the unnamed loop after it is
// genblk4 and not genblk3.
TEST(GenerateIf, UnnamedBlocksAreNumberedPerScopeWithLeadingZerosOnClashes) {
    // The numbering example of IEEE 1800 27.6.
    Compiled c(R"(
module top;
  parameter genblk2 = 0;
  genvar i;
  if (genblk2) logic a;
  else logic b;
  if (genblk2) logic a;
  else logic b;
  for (i = 0; i < 1; i = i + 1) begin : g1
    if (1) logic a;
  end
  for (i = 0; i < 1; i = i + 1)
    if (1) logic a;
  if (1) logic a;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("top");
    // The parameter is 0, so both of the first two ifs take their else. Each contributes two
    // entries with one shared name, the untaken alternative first.
    EXPECT_EQ(blocks_of(body), (std::vector<std::string>{"genblk1!", "genblk1", "genblk02!", "genblk02", "g1[]",
                                                         "genblk4[]", "genblk5"}));
    EXPECT_EQ(member_names(block(body, "genblk1")), (std::vector<std::string>{"b"}));
    // Inside a loop entry the numbering starts again: genblk4[0].genblk1.a
    const auto& arr = body.members()[body.members().size() - 2]->as<GenerateBlockArraySymbol>();
    ASSERT_EQ(arr.entries().size(), 1u);
    EXPECT_EQ(blocks_of(*arr.entries()[0]), (std::vector<std::string>{"genblk1"}));
    EXPECT_EQ(arr.entries()[0]->external_name(), "");
    EXPECT_EQ(member_names(block(*arr.entries()[0], "genblk1")), (std::vector<std::string>{"a"}));
    // Block names never contain brackets.
    EXPECT_EQ(body.find("g1")->name, "g1");

    // Unnamed constructs are found by their external names.
    EXPECT_EQ(find_generate_scope(body, "genblk4"), &arr);
    // Two members have the external name genblk02, and the lookup has to give the instantiated
    // one.
    EXPECT_EQ(find_generate_scope(body, "genblk02"), &block(body, "genblk02"));
    // In this scope genblk2 is the parameter, which is not a generate scope, so the search yields
    // null.
    EXPECT_EQ(find_generate_scope(body, "genblk2"), nullptr);
    EXPECT_EQ(find_generate_scope(body, "g1"), body.find("g1"));
}

// The module instantiates itself with DEPTH - 1 from the else branch. Elaboration ends because at
// DEPTH 0 that branch is not built, so no further instance is created. Widths fit at each level:
// for DEPTH 3, sub has 3 bits and the added 1'b0 makes the 4 bits of leaves.
TEST(GenerateIf, RecursionThroughInstancesEndsAtTheCondition) {
    Compiled c(R"(
module tree #(parameter int DEPTH = 3) (output logic [DEPTH:0] leaves);
  if (DEPTH == 0) begin : leaf
    assign leaves = 1'b1;
  end else begin : node
    logic [DEPTH-1:0] sub;
    tree #(.DEPTH(DEPTH - 1)) child(.leaves(sub));
    assign leaves = {sub, 1'b0};
  end
endmodule
module top;
  logic [3:0] l;
  tree #(.DEPTH(3)) t(.leaves(l));
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    // Follow node.child down to the leaf: three levels of nodes, then the leaf block.
    const InstanceBodySymbol* body = &c.member(c.top("top"), "t").as<InstanceSymbol>().body();
    std::vector<std::string> path;
    // The guard caps the walk at ten levels, so a hierarchy that goes too deep fails the
    // comparison below instead of running on.
    for (int guard = 0; guard < 10 && body; ++guard) {
        // Both alternatives must be present as members, the leaf block first, for the indexing to
        // be valid.
        path.push_back(blocks_of(*body)[0] + "/" + blocks_of(*body)[1]);
        const Symbol* node = body->find("node");
        // At the leaf level the untaken node block has no child in it, so the pointer becomes null
        // and the loop ends after four steps.
        const Symbol* child = node ? node->as<GenerateBlockSymbol>().find("child") : nullptr;
        body = child ? &child->as<InstanceSymbol>().body() : nullptr;
    }
    EXPECT_EQ(path, (std::vector<std::string>{"leaf!/node", "leaf!/node", "leaf!/node", "leaf/node!"}));
}

// A lone semicolon as an alternative still makes a block and uses a number. The constructs here
// number 1 to 4, and the case gives two blocks named genblk3: item 1 does not equal 2, so its
// block is unbuilt and the default is taken.
TEST(GenerateIf, NullAlternativesStillCountAsConstructs) {
    Compiled c(R"(
module m;
  if (0) ;
  if (1) logic a;
  case (2) 1: ; default: ; endcase
  if (1) logic b;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    EXPECT_EQ(blocks_of(body), (std::vector<std::string>{"genblk1!", "genblk2", "genblk3!", "genblk3", "genblk4"}));
    // The taken default is a null item, so its block is instantiated and yet empty.
    EXPECT_TRUE(block(body, "genblk3").members().empty());
    EXPECT_NE(block(body, "genblk4").find("b"), nullptr);
}

// Nearly every item in the untaken branch would be an error if elaborated: undeclared names, an
// $error call, an unknown module, a loop bound that does not exist. The text must still parse; the
// test is about name lookup, constant evaluation and elaboration tasks being held back.
TEST(GenerateIf, UntakenBranchesReportNothing) {
    Compiled c(R"(
module m;
  localparam bit ON = 0;
  if (ON) begin : broken
    assign missing_net = undeclared_thing;
    $error("never elaborated");
    if (not_a_constant) begin end
    unknown_module u_x(.a(1));
    for (genvar k = 0; k < nowhere; k++) begin end
  end else begin : fine
    logic ok;
  end
  case (ON)
    1: begin : bad_case
      $fatal(1, "not taken");
    end
    default: ;
  endcase
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    // ON is 0, so the case passes over item 1 and takes the null default. That block is unnamed in
    // the second construct, hence genblk2.
    EXPECT_EQ(blocks_of(body), (std::vector<std::string>{"broken!", "fine", "bad_case!", "genblk2"}));
}

TEST(GenerateIf, TakenBranchesAreFullyElaborated) {
    // Errors inside a taken branch are reported: the whole block is built and checked.
    Compiled c(R"(
module m;
  if (1) begin : on
    logic [3:0] v;
    assign v = undeclared_thing;
    $error("taken branch");
  end
endmodule
)");
    // An undeclared name on the right of the assign is an error, not an implicit net, and the
    // $error call shows up as a diagnostic of its own.
    EXPECT_EQ(codes_of(c), (std::vector<std::string>{"UndeclaredIdentifier", "ErrorTask"}));
}

TEST(GenerateIf, ConditionsThatAreNotConstantOrUnknown) {
    {
        Compiled c(R"(
module m;
  logic sel;
  if (sel) begin : a logic x; end else begin : b logic y; end
endmodule
)");
        // One error is expected for the condition, and nothing further follows from the two
        // branches that were not chosen.
        EXPECT_EQ(codes_of(c), (std::vector<std::string>{"ExpressionNotConstant"}));
        // Neither branch is taken when the condition has no value.
        EXPECT_EQ(blocks_of(c.top("m")), (std::vector<std::string>{"a!", "b!"}));
    }
    {
        // x is false (IEEE 1800 12.4): the else branch is taken.
        Compiled c(R"(
module m;
  localparam logic [1:0] P = 2'bx1;
  if (P[1]) begin : a end else begin : b end
endmodule
)");
        EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
        // P[1] is the x bit of 2'bx1. Unlike the case above, the condition is constant, so this is
        // no error and a branch is selected.
        EXPECT_EQ(blocks_of(c.top("m")), (std::vector<std::string>{"a!", "b"}));
    }
}

// The default stands second in the source but is considered after the other items have failed: K=4
// selects "four", which comes later. One item with several expressions makes one block, so "5, 6"
// adds a single genblk1. The second case has no default and may select nothing.
TEST(GenerateCase, ItemsDefaultAndMultipleExpressions) {
    const char* source = R"(
module m #(parameter logic [2:0] K = 3'd0);
  case (K)
    3'd0, 3'd1: begin : low logic l; end
    default: begin : other logic o; end
    3'd4: begin : four logic f; end
    5, 6: logic mid;
  endcase
  case (K)
    3'd3: begin : only_three end
  endcase
endmodule
)";
    struct Case {
        std::string override_text;
        std::vector<std::string> blocks;
    };
    // The lists stay in source order whatever is selected. K=3 matches no item of the first case
    // and takes "other", while the second case takes "only_three"; K=7 also takes "other" but
    // matches nothing in the second.
    const Case cases[] = {
        {"K=0", {"low", "other!", "four!", "genblk1!", "only_three!"}},
        {"K=1", {"low", "other!", "four!", "genblk1!", "only_three!"}},
        {"K=4", {"low!", "other!", "four", "genblk1!", "only_three!"}},
        // 32-bit 6 against the 3-bit selector: compared at the common width.
        {"K=6", {"low!", "other!", "four!", "genblk1", "only_three!"}},
        {"K=3", {"low!", "other", "four!", "genblk1!", "only_three"}},
        {"K=7", {"low!", "other", "four!", "genblk1!", "only_three!"}},
    };
    for (const Case& k : cases) {
        CompilationOptions opts;
        opts.param_overrides = {k.override_text};
        Compiled c(source, opts);
        EXPECT_TRUE(c.errors().empty()) << k.override_text << ::testing::PrintToString(c.errors());
        const auto& body = c.top("m");
        EXPECT_EQ(blocks_of(body), k.blocks) << k.override_text;
    }
}

// Three matching rules are covered. -1 and 32'hFFFF_FFFF are the same 32 bits, so they match. An x
// matches an x exactly, so 4'b10x0 skips 4'b1000. When several items match, the first wins: NEG <
// 0 gives 1, so the later item 1 is not reached.
TEST(GenerateCase, SignedAndUnknownSelectors) {
    Compiled c(R"(
module m;
  localparam int NEG = -1;
  localparam logic [3:0] XS = 4'b10x0;
  case (NEG)
    32'hFFFF_FFFF: begin : wide_match end
    default: begin : no_match end
  endcase
  case (XS)
    4'b1000: begin : zero_bit end
    4'b10x0: begin : exact_x end
  endcase
  case (1)
    NEG < 0: begin : first_true end
    1: begin : later_true end
  endcase
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_EQ(blocks_of(c.top("m")), (std::vector<std::string>{"wide_match", "no_match!", "zero_bit!", "exact_x",
                                                               "first_true", "later_true!"}));
}

TEST(GenerateNames, CollisionsAreReportedExceptBetweenAlternatives) {
    {
        // Alternatives of one construct may share a name: only one exists.
        Compiled c(R"(
module m #(parameter bit P = 1);
  if (P) begin : blk logic a; end else begin : blk logic b; end
endmodule
)");
        EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
        // Both alternatives are called "blk", and lookup by name must reach the built one. P is 1,
        // so its member is a and not b.
        EXPECT_EQ(member_names(c.member(c.top("m"), "blk").as<GenerateBlockSymbol>()), (std::vector<std::string>{"a"}));
    }
    {
        Compiled c(R"(
module m;
  logic blk;
  if (1) begin : blk end
  if (1) begin : twice end
  if (1) begin : twice end
endmodule
)");
        // One error comes from the block that clashes with the variable blk, the other from the
        // second "twice". Separate ifs are separate constructs, so the allowance for alternatives
        // does not apply to them.
        EXPECT_EQ(codes_of(c), (std::vector<std::string>{"Redefinition", "Redefinition"}));
    }
}

// With W = 4, HALF is 2, so both nested conditions hold and "deeper" is declared as [2:0]. The
// name "part" exists in two sibling blocks on purpose, to show which one each scope sees.
TEST(GenerateNames, LookupInsideAndAcrossBlocks) {
    Compiled c(R"(
module m #(parameter int W = 4);
  logic [W-1:0] top_sig;
  if (W > 2) begin : outer
    localparam int HALF = W / 2;
    logic [HALF-1:0] part;
    assign part = top_sig[HALF-1:0];
    if (HALF == 2) begin : inner
      logic [HALF:0] deeper;
      assign deeper = {part, 1'b0};
    end
  end
  if (1) begin : other
    logic part;
  end
  logic [2:0] probe;
  assign probe = outer.inner.deeper;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const auto& outer = c.member(body, "outer").as<GenerateBlockSymbol>();
    const auto& inner = c.member(outer, "inner").as<GenerateBlockSymbol>();
    const auto& other = c.member(body, "other").as<GenerateBlockSymbol>();
    EXPECT_EQ(member_names(outer), (std::vector<std::string>{"HALF", "part", "ContinuousAssign", "inner"}));
    EXPECT_EQ(integer_text(c.member(outer, "HALF").as<ParameterSymbol>().get_value()), "2");
    EXPECT_EQ(c.member(inner, "deeper").as<VariableSymbol>().get_type().get_bit_width(), 3u);

    // From inside: the block's own members first, then the enclosing scopes.
    EXPECT_EQ(inner.lookup_name("part"), outer.find("part"));
    // This lookup climbs two levels, from inner through outer to the module body.
    EXPECT_EQ(inner.lookup_name("top_sig"), body.find("top_sig"));
    // Siblings do not see each other: "other" finds its own part and not the one in outer, and
    // HALF stays unknown to it. The body does not see into its blocks by simple name either.
    EXPECT_EQ(other.lookup_name("part"), other.find("part"));
    EXPECT_EQ(body.lookup_name("part"), nullptr);
    EXPECT_EQ(other.lookup_name("HALF"), nullptr);

    // Hierarchical names reach into blocks from outside.
    const auto* cross = body.members().back()->as<ContinuousAssignSymbol>().get_assignment();
    // The assignment was taken from the last member of the body, so the assign to probe must stay
    // the final item of the module source.
    ASSERT_NE(cross, nullptr);
    const Expression* right = &cross->as<AssignmentExpression>().right();
    while (right->kind == ExpressionKind::Conversion) right = &right->as<ConversionExpression>().operand();
    // Conversion nodes around the value have been peeled off first, since they would hide the kind
    // of the reference underneath.
    ASSERT_EQ(right->kind, ExpressionKind::HierarchicalValue);
    EXPECT_EQ(right->as<HierarchicalValueExpression>().symbol(), inner.find("deeper"));

    // The continuous assignments bind to the block-local names.
    const auto* assign = inner.members()[1]->as<ContinuousAssignSymbol>().get_assignment();
    // Index 1 is the assign because "deeper" is declared before it in the block.
    ASSERT_NE(assign, nullptr);
    const auto& left = assign->as<AssignmentExpression>().left();
    ASSERT_EQ(left.kind, ExpressionKind::NamedValue);
    EXPECT_EQ(left.as<NamedValueExpression>().symbol(), inner.find("deeper"));
}

// Kinds are mixed deliberately so that a grouping by kind would show. always_comb and initial both
// appear as "ProceduralBlock", the assign by its kind, and the loop once under its array name, not
// once per entry.
TEST(GenerateNames, MemberOrderInsideBlocks) {
    Compiled c(R"(
module m;
  if (1) begin : blk
    typedef logic [1:0] pair_t;
    pair_t p;
    wire w;
    function automatic int f(int a); return a + 1; endfunction
    always_comb p = 2'(f(1));
    localparam int L = 3;
    if (L == 3) begin : nested end
    initial begin end
    for (genvar g = 0; g < 2; g++) begin : loop end
    assign w = 1'b1;
  end
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_EQ(member_names(c.member(c.top("m"), "blk").as<GenerateBlockSymbol>()),
              (std::vector<std::string>{"pair_t", "p", "w", "f", "ProceduralBlock", "L", "nested", "ProceduralBlock",
                                        "loop", "ContinuousAssign"}));
}

TEST(GenerateNames, ParametersInsideBlocksAreLocal) {
    // IEEE 1800 6.20.1: `parameter` in a generate block is a localparam; a "NAME=VALUE"
    // override therefore cannot reach it.
    CompilationOptions opts;
    // The override does reach P in the module header. Q is then computed from it as 5 * 2, which
    // gives the 10 checked below.
    opts.param_overrides = {"P=5"};
    Compiled c(R"(
module m #(parameter int P = 1);
  if (1) begin : blk
    parameter int Q = P * 2;
  end
endmodule
)", opts);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& q = c.member(c.member(c.top("m"), "blk").as<GenerateBlockSymbol>(), "Q").as<ParameterSymbol>();
    EXPECT_TRUE(q.is_local_param());
    EXPECT_EQ(integer_text(q.get_value()), "10");
}

}  // namespace
}  // namespace korvel::sv::test
