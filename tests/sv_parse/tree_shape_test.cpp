// Facts about the tree shapes of key constructs.
#include <gtest/gtest.h>

#include "parse_test_support.hpp"

namespace korvel::sv::test {
namespace {

// Parses text under the name shape.sv and records a failure if there is any diagnostic at all, not
// just an error. The check is an EXPECT because a fatal gtest assertion cannot be used in a
// function that returns a value, so the caller's own checks still run on the returned tree.
std::shared_ptr<SyntaxTree> parse_clean(std::string_view text) {
    auto tree = SyntaxTree::from_text(text, "shape.sv");
    EXPECT_TRUE(tree->diagnostics().empty()) << format_diagnostics(*tree);
    return tree;
}

// The expression of `x = <expr>;` inside an initial block.
const SyntaxNode& assigned_expression(const SyntaxTree& tree) {
    // The text must hold at least one blocking assignment, since the result is dereferenced below.
    // Where there are several, only the first match is reachable through this helper; nonblocking
    // assignments have a kind of their own and are not found.
    const auto* assign = find_first(tree.root(), SyntaxKind::AssignmentExpression);
    EXPECT_NE(assign, nullptr);
    return *assign->as<AssignmentExpressionSyntax>().right();
}

// Needed because a node's to_string() includes the trivia in front of its first token. For " b *
// c", first is 1 and last is 5, so five characters are kept: "b * c". Text of nothing but
// whitespace makes both searches return npos, and the result is an empty string.
std::string trimmed(std::string s) {
    auto first = s.find_first_not_of(" \t\r\n");
    auto last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

TEST(TreeShape, ModuleHeaderPartsAndMembers) {
    auto tree = parse_clean(
        "module m import p::*; #(parameter int W = 8, N = 2, parameter type T = bit) (input logic [W-1:0] a, b, output o);\n"
        "  wire w; assign o = a[0];\nendmodule : m\n");
    const auto& unit = tree->root();
    // Counts are checked with ASSERT throughout these tests, as the element_node() calls that
    // follow rely on the index being in range.
    ASSERT_EQ(unit.members()->element_count(), 1u);
    const auto& module = unit.members()->element_node(0)->as<ModuleDeclarationSyntax>();
    EXPECT_EQ(module.kind(), SyntaxKind::ModuleDeclaration);
    const auto& header = module.header()->as<ModuleHeaderSyntax>();
    EXPECT_EQ(header.name()->raw_text(), "m");
    EXPECT_EQ(header.imports()->element_count(), 1u);
    const auto& params = header.parameters()->as<ParameterPortListSyntax>();
    ASSERT_EQ(params.declarations()->element_count(), 2u);  // "W = 8, N = 2" is one declaration
    const auto& first = params.declarations()->element_node(0)->as<ParameterDeclarationSyntax>();
    EXPECT_EQ(first.declarators()->element_count(), 2u);
    // A repeated `parameter` keyword opens a new declaration, and the `type` after it gives that
    // declaration a different kind.
    EXPECT_EQ(params.declarations()->element_node(1)->kind(), SyntaxKind::TypeParameterDeclaration);
    const auto& ports = header.ports()->as<AnsiPortListSyntax>();
    EXPECT_EQ(ports.kind(), SyntaxKind::AnsiPortList);
    // Ports are split at every comma, so a, b and o give three elements, unlike the parameters W
    // and N above, which share one declaration.
    ASSERT_EQ(ports.ports()->element_count(), 3u);
    const auto& port_b = ports.ports()->element_node(1)->as<ImplicitAnsiPortSyntax>();
    EXPECT_EQ(port_b.header(), nullptr);  // inherits "input logic [W-1:0]"
    EXPECT_EQ(port_b.declarator()->as<DeclaratorSyntax>().name()->raw_text(), "b");
    ASSERT_EQ(module.members()->element_count(), 2u);
    EXPECT_EQ(module.members()->element_node(0)->kind(), SyntaxKind::NetDeclaration);
    EXPECT_EQ(module.members()->element_node(1)->kind(), SyntaxKind::ContinuousAssign);
    EXPECT_EQ(module.end_label()->as<NamedLabelSyntax>().name()->raw_text(), "m");
    // The parent of a member is the list that holds it, not the compilation unit, so code that
    // walks upwards meets list nodes as well.
    EXPECT_EQ(module.parent(), unit.members());
}

// Puts six kinds of design unit into one text and compares the whole vector of kinds, so a
// missing, additional or misplaced member fails the test.
TEST(TreeShape, DesignUnitKinds) {
    auto tree = parse_clean(
        "interface i; endinterface\nprogram p; endprogram\npackage k; endpackage\nmodule m; endmodule\n"
        "primitive u(o, a); output o; input a; table 0 : 1; 1 : 0; endtable endprimitive\nclass c; endclass\n");
    const auto& members = *tree->root().members();
    std::vector<SyntaxKind> kinds;
    for (std::size_t i = 0; i < members.element_count(); ++i) kinds.push_back(members.element_node(i)->kind());
    EXPECT_EQ(kinds, (std::vector<SyntaxKind>{SyntaxKind::InterfaceDeclaration, SyntaxKind::ProgramDeclaration,
                                              SyntaxKind::PackageDeclaration, SyntaxKind::ModuleDeclaration,
                                              SyntaxKind::UdpDeclaration, SyntaxKind::ClassDeclaration}));
}

TEST(TreeShape, NonAnsiPortsAndDeclarations) {
    auto tree = parse_clean("module m(a, .b(c[1:0]), {d, e}, ); input a; output reg [1:0] c; inout d, e; endmodule");
    // AnsiPortListSyntax is the class for both port list styles; kind() is what tells
    // NonAnsiPortList from AnsiPortList. The single ports differ in class as well as kind.
    const auto& ports = find_first(tree->root(), SyntaxKind::NonAnsiPortList)->as<AnsiPortListSyntax>();
    ASSERT_EQ(ports.ports()->element_count(), 4u);
    EXPECT_EQ(ports.ports()->element_node(0)->kind(), SyntaxKind::ImplicitNonAnsiPort);
    EXPECT_EQ(ports.ports()->element_node(1)->kind(), SyntaxKind::ExplicitNonAnsiPort);
    EXPECT_EQ(ports.ports()->element_node(2)->as<ImplicitNonAnsiPortSyntax>().expr()->kind(),
              SyntaxKind::ConcatenationExpression);
    // The comma after {d, e} leaves a fourth, empty port, which is an implicit port with a null
    // expr().
    EXPECT_EQ(ports.ports()->element_node(3)->as<ImplicitNonAnsiPortSyntax>().expr(), nullptr);
    // One declaration is made per direction keyword, so `inout d, e` counts once and the total is
    // three, although four names are declared.
    EXPECT_EQ(count_kind(tree->root(), SyntaxKind::PortDeclaration), 3u);
    // Only the output declaration spells out a data type, so the search can land on nothing but
    // `reg [1:0]`.
    const auto* reg = find_first(tree->root(), SyntaxKind::IntegerVectorType);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->as<IntegerTypeSyntax>().keyword()->raw_text(), "reg");
}

// Each row is parsed as the right side of an assignment. The operator at the top of the tree is
// the one that binds loosest, and the text of its right operand shows how the remainder was
// grouped.
TEST(TreeShape, BinaryOperatorPrecedenceAndAssociativity) {
    struct Case {
        const char* expr;
        const char* top_operator;
        const char* right_text;  // text of the right operand of the top node
    };
    // Equal operators group to the left: "a - b - c" has just "c" on the right, meaning (a - b) -
    // c. The same goes for "**", so "2 ** 3 ** 2" is (2 ** 3) ** 2, which is 64 and not 512. In "a
    // & b == c" the comparison binds tighter than the bitwise operator, as in C.
    const Case cases[] = {
        {"a + b * c", "+", "b * c"},
        {"a * b + c", "+", "c"},
        {"a || b && c", "||", "b && c"},
        {"a | b ^ c & d", "|", "b ^ c & d"},
        {"a == b < c", "==", "b < c"},
        {"a << 1 + 2", "<<", "1 + 2"},
        {"a - b - c", "-", "c"},
        {"2 ** 3 ** 2", "**", "2"},
        {"a & b == c", "&", "b == c"},
        {"a -> b || c", "->", "b || c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        auto tree = parse_clean(std::string("module m; initial x = ") + c.expr + "; endmodule");
        const auto& expr = assigned_expression(*tree);
        // The kind is checked before the cast, so a row that parses to some other expression stops
        // here.
        ASSERT_EQ(expr.kind(), SyntaxKind::BinaryExpression);
        const auto& binary = expr.as<BinaryExpressionSyntax>();
        EXPECT_EQ(binary.op()->raw_text(), c.top_operator);
        EXPECT_EQ(trimmed(binary.right()->to_string()), c.right_text);
    }
}

TEST(TreeShape, ConditionalIsRightAssociativeAndUnaryBindsTight) {
    auto tree = parse_clean("module m; initial x = a ? b : c ? d : e; initial y = -a ** 2; endmodule");
    const auto& cond = assigned_expression(*tree).as<ConditionalExpressionSyntax>();
    // The nested conditional is the false branch, a ? b : (c ? d : e). Grouping to the left would
    // have put a conditional in the predicate instead, which the next check rules out.
    EXPECT_EQ(cond.right()->kind(), SyntaxKind::ConditionalExpression);
    EXPECT_EQ(trimmed(cond.predicate()->to_string()), "a");

    // The second assignment of the text above cannot be reached through assigned_expression(),
    // which takes the first match, so it is parsed again on its own.
    auto tree2 = parse_clean("module m; initial y = -a ** 2; endmodule");
    const auto& power = assigned_expression(*tree2).as<BinaryExpressionSyntax>();
    EXPECT_EQ(power.op()->raw_text(), "**");
    // The sign belongs to the left operand: the tree means (-a) ** 2, not -(a ** 2).
    EXPECT_EQ(power.left()->kind(), SyntaxKind::PrefixUnaryExpression);
}

TEST(TreeShape, CallArgumentsKeepTheirForms) {
    auto tree = parse_clean("module m; initial x = f(a + 1, , .n(b), .e()); endmodule");
    const auto& call = assigned_expression(*tree).as<InvocationExpressionSyntax>();
    EXPECT_EQ(trimmed(call.left()->to_string()), "f");
    const auto& args = *call.arguments()->as<ArgumentListSyntax>().parameters();
    ASSERT_EQ(args.element_count(), 4u);
    EXPECT_EQ(args.element_node(0)->kind(), SyntaxKind::OrderedArgument);
    EXPECT_EQ(trimmed(args.element_node(0)->to_string()), "a + 1");
    // A blank between two commas still takes up a slot, so the index of an argument equals the
    // number of commas before it.
    EXPECT_EQ(args.element_node(1)->kind(), SyntaxKind::EmptyArgument);
    EXPECT_EQ(args.element_node(2)->kind(), SyntaxKind::NamedArgument);
    EXPECT_EQ(args.element_node(2)->as<NamedArgumentSyntax>().name()->raw_text(), "n");
    // `.e()` stays a NamedArgument whose expr() is null; it does not turn into an EmptyArgument.
    EXPECT_EQ(args.element_node(3)->as<NamedArgumentSyntax>().expr(), nullptr);
    // A trailing comma leaves an empty last argument.
    auto tree2 = parse_clean("module m; initial $display(a,); endmodule");
    const auto* list = find_first(tree2->root(), SyntaxKind::ArgumentList);
    EXPECT_EQ(list->as<ArgumentListSyntax>().parameters()->element_count(), 2u);
}

TEST(TreeShape, DpiExportTokens) {
    auto tree = parse_clean(
        "module m; export \"DPI-C\" function f; export \"DPI-C\" c_t = task t; "
        "import \"DPI-C\" context function int g(input int a); endmodule");
    const auto& members = *find_first(tree->root(), SyntaxKind::ModuleDeclaration)->as<ModuleDeclarationSyntax>().members();
    ASSERT_EQ(members.element_count(), 3u);
    const auto& plain = members.element_node(0)->as<DpiExportSyntax>();
    EXPECT_EQ(plain.kind(), SyntaxKind::DPIExport);
    EXPECT_EQ(plain.name()->raw_text(), "f");
    // A null C identifier marks the short export form; the second export has `c_t =` and fills it
    // in.
    EXPECT_EQ(plain.c_identifier(), nullptr);
    EXPECT_EQ(plain.function_or_task()->kind(), TokenKind::FunctionKeyword);
    const auto& named = members.element_node(1)->as<DpiExportSyntax>();
    EXPECT_EQ(named.c_identifier()->raw_text(), "c_t");
    EXPECT_EQ(named.function_or_task()->kind(), TokenKind::TaskKeyword);
    const auto& import = members.element_node(2)->as<DpiImportSyntax>();
    EXPECT_EQ(import.property()->raw_text(), "context");
    // name() of a prototype is a node, and its to_string() includes leading trivia, hence the
    // blank before g. The names compared through raw_text() elsewhere are bare token text.
    EXPECT_EQ(import.prototype()->as<FunctionPrototypeSyntax>().name()->to_string(), " g");
}

TEST(TreeShape, InstancesAndConnections) {
    auto tree = parse_clean("module m; sub #(.W(8), 4) u1 (.a(x), .b, .*, ), u2 [1:0] (x, , y); and g (o, a, b); endmodule");
    const auto& inst = find_first(tree->root(), SyntaxKind::HierarchyInstantiation)->as<HierarchyInstantiationSyntax>();
    EXPECT_EQ(inst.type()->raw_text(), "sub");
    // The named `.W(8)` and the positional 4 are both accepted in one list and counted alike.
    EXPECT_EQ(inst.parameters()->as<ParameterValueAssignmentSyntax>().parameters()->element_count(), 2u);
    ASSERT_EQ(inst.instances()->element_count(), 2u);
    const auto& u1 = inst.instances()->element_node(0)->as<HierarchicalInstanceSyntax>();
    const auto& conns = *u1.connections();
    ASSERT_EQ(conns.element_count(), 4u);
    EXPECT_EQ(conns.element_node(0)->kind(), SyntaxKind::NamedPortConnection);
    // A missing open parenthesis is what separates the implicit `.b` form from an explicit `.b()`.
    EXPECT_EQ(conns.element_node(1)->as<NamedPortConnectionSyntax>().open(), nullptr);  // .b
    EXPECT_EQ(conns.element_node(2)->kind(), SyntaxKind::WildcardPortConnection);
    // The trailing comma adds a fourth connection, an ordered one without an expression, after the
    // wildcard.
    EXPECT_EQ(conns.element_node(3)->as<OrderedPortConnectionSyntax>().expr(), nullptr);
    const auto& u2 = inst.instances()->element_node(1)->as<HierarchicalInstanceSyntax>();
    EXPECT_EQ(u2.dimensions()->element_count(), 1u);
    // The gap in (x, , y) counts as a connection, so y keeps position 2.
    EXPECT_EQ(u2.connections()->element_count(), 3u);
    // `and` is a gate keyword, so this instance gets its own node kind instead of
    // HierarchyInstantiation.
    EXPECT_NE(find_first(tree->root(), SyntaxKind::PrimitiveInstantiation), nullptr);
}

// Several items begin with a plain identifier, so the first token cannot decide between
// declaration and statement. `pkg::t [1:0] y` and `x[0] = 1` both continue with brackets, and only
// what follows these tells them apart: a name makes a declaration, an operator a statement. `int z
// = 3` shows that a declaration is also accepted after statements, without a diagnostic.
TEST(TreeShape, DeclarationsVersusStatementsInBlocks) {
    auto tree = parse_clean(
        "module m; initial begin my_t x; pkg::t [1:0] y; x = 1; x[0] = 1; f(); x.y = 2; int z = 3; end endmodule");
    const auto& block = find_first(tree->root(), SyntaxKind::SequentialBlockStatement)->as<BlockStatementSyntax>();
    std::vector<SyntaxKind> kinds;
    for (std::size_t i = 0; i < block.items()->element_count(); ++i) kinds.push_back(block.items()->element_node(i)->kind());
    EXPECT_EQ(kinds, (std::vector<SyntaxKind>{SyntaxKind::DataDeclaration, SyntaxKind::DataDeclaration,
                                              SyntaxKind::ExpressionStatement, SyntaxKind::ExpressionStatement,
                                              SyntaxKind::ExpressionStatement, SyntaxKind::ExpressionStatement,
                                              SyntaxKind::DataDeclaration}));
}

TEST(TreeShape, NonblockingAssignmentWithIntraAssignmentDelay) {
    auto tree = parse_clean("module m; always @(posedge clk) q <= #2 d; endmodule");
    const auto* nb = find_first(tree->root(), SyntaxKind::NonblockingAssignmentExpression);
    ASSERT_NE(nb, nullptr);
    // The `#2` after `<=` is stored in the assignment as its timing(), so the delay does not
    // become part of the right-hand expression.
    EXPECT_EQ(nb->as<AssignmentExpressionSyntax>().timing()->kind(), SyntaxKind::DelayControl);
    const auto* event = find_first(tree->root(), SyntaxKind::SignalEventExpression);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->as<SignalEventExpressionSyntax>().edge()->kind(), TokenKind::PosEdgeKeyword);
}

TEST(TreeShape, GenerateConstructs) {
    auto tree = parse_clean(
        "module m; for (genvar i = 0; i < 2; i++) begin : g wire w; end if (P) begin : a end else begin : b end "
        "case (P) 0: begin end default: ; endcase generate begin : region end endgenerate endmodule");
    const auto& loop = find_first(tree->root(), SyntaxKind::LoopGenerate)->as<LoopGenerateSyntax>();
    // The token is present only because the loop header declares its variable inline with
    // `genvar`.
    EXPECT_NE(loop.genvar_keyword(), nullptr);
    EXPECT_EQ(loop.identifier()->raw_text(), "i");
    EXPECT_EQ(loop.iteration()->kind(), SyntaxKind::PostfixUnaryExpression);
    const auto& block = loop.block()->as<GenerateBlockSyntax>();
    // The label follows `begin` after a colon and is a NamedLabel node, so the bare name is one
    // level further down.
    EXPECT_EQ(block.begin_name()->as<NamedLabelSyntax>().name()->raw_text(), "g");
    EXPECT_NE(find_first(tree->root(), SyntaxKind::IfGenerate)->as<IfGenerateSyntax>().else_clause(), nullptr);
    EXPECT_NE(find_first(tree->root(), SyntaxKind::CaseGenerate), nullptr);
    // The loop, if and case above stand directly in the module; the region node comes from the
    // explicit `generate ... endgenerate` pair.
    EXPECT_NE(find_first(tree->root(), SyntaxKind::GenerateRegion), nullptr);
}

TEST(TreeShape, TypedefOfEnumWithNamedBaseIsNotAForwardDeclaration) {
    // "typedef enum NAME" starts a forward declaration only when ";" follows the name; else
    // NAME is the enum's base type.
    auto tree = parse_clean(
        "module m; typedef logic [1:0] u2_t; typedef enum u2_t {A, B} e_t; typedef enum p::t_t {C} f_t;\n"
        "typedef enum later_t; typedef struct s_t; endmodule");
    // The two are later_t and s_t, each followed directly by ";". The enums based on u2_t and
    // p::t_t must not be counted.
    EXPECT_EQ(count_kind(tree->root(), SyntaxKind::ForwardTypedefDeclaration), 2u);
    const auto& members = *find_first(tree->root(), SyntaxKind::ModuleDeclaration)->as<ModuleDeclarationSyntax>().members();
    ASSERT_EQ(members.element_count(), 5u);
    const char* bases[] = {"u2_t", "p::t_t"};
    // Index 0 is the typedef of u2_t itself, so the enums sit at i + 1: e_t at 1 pairs with
    // "u2_t", and f_t at 2 with "p::t_t".
    for (size_t i = 0; i < 2; ++i) {
        const auto& decl = members.element_node(i + 1)->as<TypedefDeclarationSyntax>();
        const auto& type = decl.type()->as<EnumTypeSyntax>();
        ASSERT_NE(type.base_type(), nullptr);
        EXPECT_EQ(type.base_type()->kind(), SyntaxKind::NamedType);
        EXPECT_EQ(trimmed(type.base_type()->to_string()), bases[i]);
    }
}

TEST(TreeShape, ToStringKeepsLeadingTriviaAndExpansions) {
    auto tree = parse_clean("`define ONE 1\nmodule m; initial x = /* c */ `ONE + y; endmodule");
    const auto& expr = assigned_expression(*tree);
    // to_string() prints the tokens after expansion, so `ONE appears as 1. to_original_text() uses
    // the source manager to give back the macro use as it was written. Both keep the blank and the
    // comment in front of the expression.
    EXPECT_EQ(expr.to_string(), " /* c */ 1 + y");
    EXPECT_EQ(expr.to_original_text(tree->source_manager()), " /* c */ `ONE + y");
}

TEST(TreeShape, SourceRangeCoversTheNodeTokens) {
    auto tree = parse_clean("module m;\n  assign a = b + c;\nendmodule\n");
    const auto* assign = find_first(tree->root(), SyntaxKind::ContinuousAssign);
    // The range starts at the first token itself, so the line break and indentation before
    // `assign` are left out even though to_string() would include them.
    SourceRange range = assign->source_range();
    const auto& sm = tree->source_manager();
    EXPECT_EQ(sm.get_line_number(range.start), 2u);
    // Lines and columns count from 1: two blanks of indentation put `assign` in column 3.
    EXPECT_EQ(sm.get_column_number(range.start), 3u);
    // The statement is 17 characters long and the difference must be exactly that, so range.end is
    // one past the semicolon.
    EXPECT_EQ(range.end.offset - range.start.offset, std::string("assign a = b + c;").size());
}

TEST(TreeShape, TokenWalkSeesCommentsAndEndOfFile) {
    auto tree = parse_clean("// head\nmodule m; /* mid */ endmodule\n// tail\n");
    std::vector<std::string> comments;
    bool saw_eof = false;
    // Comments are not tokens; they are reached as trivia of the token that follows them. "//
    // tail" comes after the last keyword and hangs on the end-of-file token, so the walk has to
    // visit that token too.
    tree->root().for_each_token([&](const Token& t) {
        for (const Trivia& tr : t.trivia())
            if (tr.is_comment()) comments.emplace_back(tr.raw_text());
        saw_eof = saw_eof || t.kind() == TokenKind::EndOfFile;
    });
    EXPECT_EQ(comments, (std::vector<std::string>{"// head", "/* mid */", "// tail"}));
    EXPECT_TRUE(saw_eof);
}

TEST(TreeShape, VerificationConstructsParseWithoutErrors) {
    auto tree = parse_clean(
        "class c #(type T = int) extends b #(T); rand int x; constraint k { x < 4; } "
        "extern function void f(); endclass\n"
        "module m; property p; a |-> b; endproperty a1: assert property (p) else $error(\"x\"); "
        "covergroup g; endgroup clocking cb @(posedge clk); endclocking endmodule");
    EXPECT_NE(find_first(tree->root(), SyntaxKind::ClassMethodPrototype), nullptr);
    EXPECT_NE(find_first(tree->root(), SyntaxKind::ConstraintDeclaration), nullptr);
    const auto* property = find_first(tree->root(), SyntaxKind::PropertyDeclaration);
    ASSERT_NE(property, nullptr);
    // NamedBlockDeclarationSyntax serves both the property and the covergroup, so a cast to it
    // does not prove which construct was found; the search by kind does.
    EXPECT_EQ(property->as<NamedBlockDeclarationSyntax>().name()->raw_text(), "p");
    const auto* assertion = find_first(tree->root(), SyntaxKind::AssertPropertyStatement);
    ASSERT_NE(assertion, nullptr);
    EXPECT_EQ(assertion->as<ConcurrentAssertionStatementSyntax>().label()->as<StatementLabelSyntax>().name()->raw_text(),
              "a1");
    EXPECT_EQ(find_first(tree->root(), SyntaxKind::CovergroupDeclaration)->as<NamedBlockDeclarationSyntax>().name()->raw_text(),
              "g");
    EXPECT_NE(find_first(tree->root(), SyntaxKind::ClockingDeclaration), nullptr);
}

TEST(TreeShape, ClockingBlocks) {
    auto tree = parse_clean(
        "module m; default clocking cb @(posedge clk); default input #1step output #2; input a, b; "
        "output negedge c; input #1 output #2 d; inout e; property p; a; endproperty endclocking : cb "
        "default clocking cb; global clocking @(posedge clk); endclocking endmodule");
    // The text holds two clocking declarations, and the first match is the default one with the
    // items.
    const auto& block = find_first(tree->root(), SyntaxKind::ClockingDeclaration)->as<ClockingDeclarationSyntax>();
    EXPECT_EQ(block.global_or_default()->kind(), TokenKind::DefaultKeyword);
    EXPECT_EQ(block.name()->raw_text(), "cb");
    EXPECT_EQ(block.event()->kind(), SyntaxKind::EventControl);
    std::vector<SyntaxKind> kinds;
    for (std::size_t i = 0; i < block.items()->element_count(); ++i) kinds.push_back(block.items()->element_node(i)->kind());
    // Items are grouped by direction, not by signal: `input a, b` is a single ClockingItem with
    // two declarators. A property inside the block keeps its ordinary kind.
    EXPECT_EQ(kinds, (std::vector<SyntaxKind>{SyntaxKind::DefaultSkewItem, SyntaxKind::ClockingItem,
                                              SyntaxKind::ClockingItem, SyntaxKind::ClockingItem,
                                              SyntaxKind::ClockingItem, SyntaxKind::PropertyDeclaration}));
    // Index 3 is `input #1 output #2 d`, the one item that gives a skew for both directions.
    const auto& both = block.items()->element_node(3)->as<ClockingItemSyntax>();
    EXPECT_NE(both.input_skew(), nullptr);
    EXPECT_NE(both.output_skew(), nullptr);
    EXPECT_EQ(block.items()->element_node(1)->as<ClockingItemSyntax>().declarators()->element_count(), 2u);
    // `default clocking cb;` has no body and only refers to a block, so it has its own kind and
    // does not raise the declaration count below, which covers cb and the global block.
    EXPECT_NE(find_first(tree->root(), SyntaxKind::DefaultClockingReference), nullptr);
    EXPECT_EQ(count_kind(tree->root(), SyntaxKind::ClockingDeclaration), 2u);
}

TEST(TreeShape, UnmodelledConstructsAreReportedUnsupported) {
    const char* cases[] = {
        "config cfg; design lib.top; endconfig\n",
        "module m; bind m checker_mod u (.a(a)); endmodule\n",
        "extern module e(input a);\n",
        "module m; wire a, b; alias a = b; endmodule\n",
        "library work \"*.sv\";\n",
    };
    // These texts skip parse_clean(), because here a diagnostic is the expected outcome.
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto tree = SyntaxTree::from_text(text, "unsupported.sv");
        // Exactly one diagnostic is required: the parser must get past the whole construct without
        // raising follow-up errors for its remaining tokens.
        ASSERT_EQ(tree->diagnostics().size(), 1u) << format_diagnostics(*tree);
        const Diagnostic& d = tree->diagnostics()[0];
        EXPECT_EQ(d.code, DiagCode::UnsupportedConstruct);
        // rfind() with position 0 can match only at the start, so this is a prefix test; any other
        // message gives npos.
        EXPECT_EQ(d.format_message().rfind("unsupported: ", 0), 0u);
        EXPECT_TRUE(d.location.valid());
        // Even a construct without a tree shape of its own has to keep all its text, or printing
        // back would lose it.
        EXPECT_EQ(tree->to_original_text(), text);
    }
}

}  // namespace
}  // namespace korvel::sv::test
