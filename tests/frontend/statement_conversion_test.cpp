// Statement conversion: assignments, calls, declarations, conditionals, case statements and the
// statements that are dropped, from SystemVerilog compiled through the language library.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/statement_converter.hpp"
#include "korvel/ir/ir_text.hpp"
#include "statement_test_fixture.hpp"

namespace korvel::frontend::test {
namespace {

// The conversion state the renderings of these tests run in (no source manager, so no lines).
ConversionContext context(nullptr);

// The widths and signs matter to the expected texts: a and b are unsigned 8-bit vectors, s is
// signed, x is a single bit, and i and n are 32-bit signed integers, i two-state and n four-state.
const char* kDecls = "logic [7:0] a, b; logic signed [7:0] s; logic x; int i; integer n;";

// Gives the target and value texts of either assignment kind. Another kind of statement, or a null
// pointer, gives the marker text, so the comparison fails with a readable message instead of a
// crash.
std::pair<std::string, std::string> assignment(const std::unique_ptr<ir::Statement>& s) {
    if (auto* b = dynamic_cast<const ir::BlockingAssignment*>(s.get())) return {b->lhs, b->rhs};
    if (auto* n = dynamic_cast<const ir::NonblockingAssignment*>(s.get())) return {n->lhs, n->rhs};
    return {"<not an assignment>", ""};
}

TEST(StatementConversion, PlainAndNonblockingAssignments) {
    // The delays stand to the right of the operator, so the assignment is kept without them. A
    // delay in front of a statement drops the statement, as StatementsThatAreNotConverted shows.
    ir::Process p = body_of(kDecls, "a = b;\na <= b;\na <= #2 b;\nb = #1 a;");
    ASSERT_EQ(p.body.size(), 4u);
    EXPECT_EQ(p.body[0]->kind(), ir::StatementKind::BlockingAssignment);
    EXPECT_EQ(assignment(p.body[0]), std::make_pair(std::string("a"), std::string("b")));
    EXPECT_EQ(p.body[1]->kind(), ir::StatementKind::NonblockingAssignment);
    EXPECT_EQ(assignment(p.body[1]), std::make_pair(std::string("a"), std::string("b")));
    // An intra-assignment delay is not represented.
    EXPECT_EQ(p.body[2]->kind(), ir::StatementKind::NonblockingAssignment);
    EXPECT_EQ(assignment(p.body[2]), std::make_pair(std::string("a"), std::string("b")));
    EXPECT_EQ(p.body[3]->kind(), ir::StatementKind::BlockingAssignment);
}

TEST(StatementConversion, CompoundAssignmentsExpandToTheirOperator) {
    struct Case {
        std::string statement, lhs, rhs;
    };
    // Each compound form is rendered as the target's text, the plain operator and the right side,
    // without parentheses. a and s take the same >>>= operator and differ only in sign, which
    // decides between >> and >>>.
    const std::vector<Case> cases = {
        {"a += 1;", "a", "a + 1"},
        {"a -= b;", "a", "a - b"},
        {"a *= b;", "a", "a * b"},
        {"a /= b;", "a", "a / b"},
        {"a %= b;", "a", "a % b"},
        {"a &= b;", "a", "a & b"},
        {"a |= b;", "a", "a | b"},
        {"a ^= b;", "a", "a ^ b"},
        {"a <<= 2;", "a", "a << 2"},
        {"a >>= 2;", "a", "a >> 2"},
        {"a <<<= 2;", "a", "a <<< 2"},
        // An arithmetic right shift of an unsigned target is a logical one.
        {"a >>>= 2;", "a", "a >> 2"},
        {"s >>>= 2;", "s", "s >>> 2"},
        {"i += 1;", "i", "i + 1"},
        // The target keeps its select; the value is rendered once.
        {"a[3:0] += 1;", "a[3:0]", "a[3:0] + 1"},
    };
    // One context serves all the rows and hides the one at namespace scope, so target text left
    // behind by the last row would show in the check after the loop.
    ConversionContext context(nullptr);
    for (const Case& c : cases) {
        ir::Process p = body_of(kDecls, c.statement, &context);
        ASSERT_EQ(p.body.size(), 1u) << c.statement;
        EXPECT_EQ(assignment(p.body[0]), std::make_pair(c.lhs, c.rhs)) << c.statement;
    }
    // The target text is only in force while the right side is rendered.
    EXPECT_EQ(context.current_lvalue_name, "");
}

TEST(StatementConversion, CompoundAssignmentKeepsOuterTargetText) {
    ConversionContext context(nullptr);
    // Starting from a non-empty value tells restoring from clearing, which the empty start in the
    // test above cannot. The value a + 1, and not outer + 1, shows that the statement's own target
    // was in force.
    context.current_lvalue_name = "outer";
    ir::Process p = body_of(kDecls, "a += 1;", &context);
    EXPECT_EQ(context.current_lvalue_name, "outer");
    ASSERT_EQ(p.body.size(), 1u);
    EXPECT_EQ(assignment(p.body[0]).second, "a + 1");
}

TEST(StatementConversion, ExpressionStatementsWithoutRuleAreDropped) {
    const std::string decls = std::string(kDecls) + " function int f(int v); return v; endfunction";
    // The void cast discards the result and the whole statement goes with it, whereas a bare f(1);
    // is kept as a function call statement.
    ir::Process p = body_of(decls, "void'(f(1));\n$display(\"x=%0d\", a);\n$finish;\na = 1;");
    ASSERT_EQ(p.body.size(), 1u);
    EXPECT_EQ(assignment(p.body[0]), std::make_pair(std::string("a"), std::string("1")));
}

// An assignment's texts are printed from its trees: one source for the generated code and for
// the text; a tree that does not spell its text (a lowering) leaves the text to the bound
// expression.
TEST(StatementConversion, AssignmentTextsComeFromTheirTrees) {
    struct Case {
        std::string statement, lhs, rhs;
    };
    // The declarations make positions need converting: w starts at bit 1, so w[3] is position 3 -
    // 1 = 2, and p has 8-bit elements, so p[i] starts at i * 8. W is an int, which makes b + W a
    // 32-bit sum.
    const std::string decls = std::string(kDecls) +
                              " logic [8:1] w; logic [3:0][7:0] p; typedef enum logic [1:0] {A, B, C} e_t; e_t e;"
                              " parameter int W = 8;";
    // In the conditional, the unsized 7 is 32 bits wide, so 8'd5 is extended to match; the
    // narrowing back to a's 8 bits leaves no trace in the text. s * s is signed and uses __smul,
    // and 1'b1 is printed in decimal as 1'd1.
    const std::vector<Case> cases = {
        // The sum is narrowed to the target: a narrowing keeps its operand's text.
        {"a = b + W;", "a", "(__zext(b, 32) + 32'h8)"},
        {"w[3] = x;", "w[2]", "x"},
        {"p[i] = s * s;", "p[i * 8 +: 8]", "(s __smul s)"},
        {"a = (b < s) ? 8'd5 : 7;", "a", "(core::Logic4(b < s) ? __zext(8'd5, 32) : core::Value4(32, 7))"},
        {"{x, a} = {b, 1'b1};", "{x, a}", "{b, 1'd1}"},
    };
    for (const Case& c : cases) {
        ir::Process p = body_of(decls, c.statement);
        ASSERT_EQ(p.body.size(), 1u) << c.statement;
        const auto& statement = as<ir::BlockingAssignment>(p.body[0]);
        ASSERT_TRUE(statement.lhs_tree && statement.rhs_tree) << c.statement;
        EXPECT_EQ(statement.lhs, c.lhs) << c.statement;
        EXPECT_EQ(statement.rhs, c.rhs) << c.statement;
        // Comparing with a fresh rendering ties the stored texts to their trees, so the two cannot
        // drift apart unnoticed. A target has a printer of its own.
        EXPECT_EQ(statement.lhs, ir::to_ir_target_text(*statement.lhs_tree)) << c.statement;
        EXPECT_EQ(statement.rhs, ir::to_ir_text(*statement.rhs_tree)) << c.statement;
    }
    // This is the lowering case: the tree exists but has no text of its own, so rhs comes from the
    // bound expression. The list 0, 1, 2 holds the values of A, B and C, which the enum assigns in
    // order from 0.
    ir::Process p = body_of(decls, "e = e.next();");
    ASSERT_EQ(p.body.size(), 1u);
    const auto& next = as<ir::BlockingAssignment>(p.body[0]);
    ASSERT_TRUE(next.rhs_tree);
    EXPECT_FALSE(ir::has_ir_text(*next.rhs_tree));
    EXPECT_EQ(next.rhs, "sv_enum_next(e,  std::initializer_list<int64_t>{0, 1, 2})");
}

TEST(StatementConversion, IncrementStatementsBecomeAssignments) {
    struct Case {
        std::string statement, lhs, rhs;
    };
    // Prefix and postfix give the same assignment because the statement discards the value. The
    // step takes the target's width: 8'd1 for a, 1'd1 for x and 4'd1 for the four-bit select, but
    // a plain 1 for the int i. Unlike compound assignments, the result is parenthesised.
    const std::vector<Case> cases = {
        {"i++;", "i", "(i + 1)"},           {"++i;", "i", "(i + 1)"},
        {"i--;", "i", "(i - 1)"},           {"--i;", "i", "(i - 1)"},
        {"a++;", "a", "(a + 8'd1)"},        {"x--;", "x", "(x - 1'd1)"},
        {"a[3:0]++;", "a[3:0]", "(a[3:0] + 4'd1)"},
    };
    for (const Case& c : cases) {
        ir::Process p = body_of(kDecls, c.statement);
        ASSERT_EQ(p.body.size(), 1u) << c.statement;
        EXPECT_EQ(p.body[0]->kind(), ir::StatementKind::BlockingAssignment) << c.statement;
        EXPECT_EQ(assignment(p.body[0]), std::make_pair(c.lhs, c.rhs)) << c.statement;
    }
}

TEST(StatementConversion, MemoryFileTasks) {
    const std::string decls = "logic [7:0] mem [0:15];";
    ir::Process p = body_of(decls,
                            "$readmemh(\"data.hex\", mem);\n$readmemb(\"d.bin\", mem, 0, 3);\n"
                            "$writememh(\"out.hex\", mem);\n$writememb(\"out.bin\", mem);");
    ASSERT_EQ(p.body.size(), 4u);
    const auto& readh = as<ir::TaskCallStatement>(p.body[0]);
    EXPECT_EQ(readh.name, "$readmemh");
    EXPECT_EQ(readh.args, (std::vector<std::string>{"\"data.hex\"", "mem"}));
    const auto& readb = as<ir::TaskCallStatement>(p.body[1]);
    EXPECT_EQ(readb.name, "$readmemb");
    EXPECT_EQ(readb.args, (std::vector<std::string>{"\"d.bin\"", "mem", "0", "3"}));
    EXPECT_EQ(as<ir::TaskCallStatement>(p.body[2]).name, "$writememh");
    EXPECT_EQ(as<ir::TaskCallStatement>(p.body[3]).name, "$writememb");
    // The arguments as trees: the file name a string, the memory and the addresses as written.
    const auto trees = [](const ir::TaskCallStatement& call) {
        std::vector<std::string> out;
        // A null value becomes "-", so a missing tree shows as a mismatch rather than a null
        // dereference.
        for (const ir::CallArgument& arg : call.arg_trees) out.push_back(arg.value ? ir::to_text(*arg.value) : "-");
        return out;
    };
    EXPECT_EQ(trees(readh), (std::vector<std::string>{"\"data.hex\"", "mem"}));
    EXPECT_EQ(trees(readb), (std::vector<std::string>{"\"d.bin\"", "mem", "0", "3"}));
    EXPECT_EQ(as<ir::TaskCallStatement>(p.body[0]).arg_trees[0].value->type, ir::ValueType::String);
}

TEST(StatementConversion, UserTaskAndFunctionCallsCarryArgumentSourceText) {
    const std::string decls = std::string(kDecls) +
                              " task automatic t(input logic [7:0] p, input logic [7:0] q); endtask"
                              " function automatic void v(input int p); endfunction"
                              " function automatic int f(input int p, input int q = 3); return p; endfunction"
                              " task automatic none(); endtask";
    // The calls vary in how they are written: v( i ) has spaces that must not reach the text, f
    // names its arguments in reverse order, f(1) relies on a default, and the last call has no
    // parentheses.
    ir::Process p = body_of(decls, "t(a + 1, b);\nv( i );\nf(.q(2), .p(1));\nf(1);\nnone();\nnone;");
    ASSERT_EQ(p.body.size(), 6u);
    const auto& task = as<ir::TaskCallStatement>(p.body[0]);
    EXPECT_EQ(task.name, "t");
    EXPECT_EQ(task.args, (std::vector<std::string>{"a + 1", "b"}));
    // A function whose result is discarded, void or not, is a function call statement.
    const auto& void_call = as<ir::FunctionCallStatement>(p.body[1]);
    EXPECT_EQ(void_call.name, "v");
    EXPECT_EQ(void_call.args, (std::vector<std::string>{"i"}));
    // Named arguments are carried as written, in the written order.
    const auto& named = as<ir::FunctionCallStatement>(p.body[2]);
    EXPECT_EQ(named.args, (std::vector<std::string>{".q(2)", ".p(1)"}));
    // Only the written arguments: the default of q is not filled in.
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[3]).args, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(as<ir::TaskCallStatement>(p.body[4]).args.empty());
    EXPECT_EQ(as<ir::TaskCallStatement>(p.body[5]).name, "none");
    EXPECT_TRUE(as<ir::TaskCallStatement>(p.body[5]).args.empty());
}

TEST(StatementConversion, PackageSubroutinesArePrefixed) {
    // pkg::f(1) names the package and f(2) comes in through the import; both must give pkg_f, so
    // the prefix depends on where the subroutine is declared and not on how it is called.
    CompiledDesign design(
        "package pkg; function automatic void f(input int v); endfunction\n"
        "task automatic t(); endtask endpackage\n"
        "module m; import pkg::*; initial begin pkg::f(1); f(2); t(); end endmodule");
    ASSERT_EQ(design.errors(), "");
    ir::Process p = design.process();
    ASSERT_EQ(p.body.size(), 3u);
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[0]).name, "pkg_f");
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[1]).name, "pkg_f");
    EXPECT_EQ(as<ir::TaskCallStatement>(p.body[2]).name, "pkg_t");
}

TEST(StatementConversion, DpiImportArgumentsGetTheirCSuffix) {
    const std::string decls = std::string(kDecls) +
                              " logic [127:0] wide; bit [7:0] bv; byte by;"
                              " import \"DPI-C\" function void c_fn(input logic [31:0] p, output logic [7:0] q);"
                              " import \"DPI-C\" function void c_bit(input logic p);"
                              " import \"DPI-C\" function void c_any(input logic [127:0] p, input bit [7:0] q,"
                              " input byte r, input int s);"
                              " import \"DPI-C\" task c_task(input logic [7:0] p);";
    // The two calls of c_fn differ in their first argument: a + 1 needs parentheses so that the
    // suffix covers the sum, while the bare a takes it directly. The single bit x gets
    // .to_svLogic() and the narrow four-state vectors get .to_uint64().
    ir::Process p = body_of(decls, "c_fn(a + 1, b);\nc_bit(x);\nc_any(wide, bv, by, 5);\nc_task(a);\nc_fn(a, b);");
    ASSERT_EQ(p.body.size(), 5u);
    // An input gets the suffix of its value's type; the output is carried as written. A suffix
    // applies to the whole written argument.
    const auto& fn = as<ir::FunctionCallStatement>(p.body[0]);
    EXPECT_EQ(fn.name, "c_fn");
    EXPECT_EQ(fn.args, (std::vector<std::string>{"(a + 1).to_uint64()", "b"}));
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[1]).args, (std::vector<std::string>{"x.to_svLogic()"}));
    // Wider than 64 bits, two-state vectors, byte and literals get nothing.
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[2]).args,
              (std::vector<std::string>{"wide", "bv", "by", "5"}));
    const auto& task = as<ir::TaskCallStatement>(p.body[3]);
    EXPECT_EQ(task.name, "c_task");
    EXPECT_EQ(task.args, (std::vector<std::string>{"a.to_uint64()"}));
    EXPECT_EQ(as<ir::FunctionCallStatement>(p.body[4]).args, (std::vector<std::string>{"a.to_uint64()", "b"}));
}

TEST(StatementConversion, VariableDeclarations) {
    struct Case {
        // The signed 32-bit types become int whether two-state or four-state; the unsigned bit
        // [31:0] stays a core::Value4.
        std::string decl, name, type;
        int32_t width;
        // The text of the initial value, empty when there is none. Hex beef is printed as 48879,
        // {2{4'h9}} folds to hex 99, which is 153, and {3'd1, 3'd2} to binary 001010, which is 10.
        std::string init;
        bool is_static;
    };
    // For the fixed arrays of 8-bit elements, width holds the element width plus 65536 times the
    // number of elements: arr is 8 + 4 * 65536 = 262152, and grid has 2 * 3 = 6 elements. bits,
    // with one-bit elements, carries just the count 4. The queue, the dynamic and the associative
    // array are recorded with their element's type and width.
    const std::vector<Case> cases = {
        {"automatic logic [7:0] arr [4];", "arr", "std::vector<core::Value4>", 262152, "", false},
        {"automatic logic bits [4];", "bits", "std::vector<core::Logic4>", 4, "", false},
        {"automatic logic [7:0] grid [2][3];", "grid", "std::vector<std::vector<core::Value4>>", 8 + 6 * 65536, "", false},
        {"automatic int q [$];", "q", "core::Value4", 32, "", false},
        {"automatic int dyn [];", "dyn", "core::Value4", 32, "", false},
        {"automatic int aa [int];", "aa", "core::Value4", 32, "", false},
        {"automatic integer k = 5;", "k", "int", 32, "5", false},
        {"automatic int c;", "c", "int", 32, "", false},
        {"automatic logic signed [31:0] sv;", "sv", "int", 32, "", false},
        {"automatic bit [31:0] u;", "u", "core::Value4", 32, "", false},
        {"automatic logic [15:0] h = 16'hbeef;", "h", "core::Value4", 16, "16'd48879", false},
        {"automatic logic f;", "f", "core::Logic4", 1, "", false},
        {"automatic real r;", "r", "double", 0, "", false},
        {"automatic shortreal sr;", "sr", "double", 0, "", false},
        // A string local is a C++ string (it was a 32-bit vector that string values could not be stored in).
        {"automatic string str;", "str", "std::string", 0, "", false},
        {"static int st = 1;", "st", "int", 32, "1", true},
        // Constant initialisers are folded to one literal of the declared width.
        {"automatic logic [7:0] rep = {2{4'h9}};", "rep", "core::Value4", 8, "8'd153", false},
        {"automatic logic [5:0] cat = {3'd1, 3'd2};", "cat", "core::Value4", 6, "6'd10", false},
    };
    for (const Case& c : cases) {
        CompiledDesign design("module m; initial begin : blk\n" + c.decl + "\nend endmodule");
        ASSERT_EQ(design.errors(), "") << c.decl;
        ir::Process p = design.process();
        ASSERT_EQ(p.body.size(), 1u) << c.decl;
        const auto& decl = as<ir::VariableDeclStatement>(p.body[0]);
        EXPECT_EQ(decl.name, c.name) << c.decl;
        EXPECT_EQ(decl.type, c.type) << c.decl;
        EXPECT_EQ(decl.width, c.width) << c.decl;
        EXPECT_EQ(decl.init, c.init) << c.decl;
        EXPECT_EQ(decl.is_static, c.is_static) << c.decl;
        // Only an array of several unpacked dimensions records them.
        const std::vector<uint32_t> dims = c.name == "grid" ? std::vector<uint32_t>{2, 3} : std::vector<uint32_t>{};
        // grid is the one row with recorded dimensions, 2 and 3; the product in its width alone
        // could not tell [2][3] from [3][2].
        EXPECT_EQ(decl.dims, dims) << c.decl;
    }
}

TEST(StatementConversion, OversizedLocalArrayIsAnError) {
    // At 65536 per element, 70000 elements would make a width of more than 4.5 billion, beyond
    // int32_t. The text itself compiles without errors, so the exception comes from the
    // conversion.
    CompiledDesign design("module m; initial begin automatic logic [7:0] big [70000]; end endmodule");
    ASSERT_EQ(design.errors(), "");
    EXPECT_THROW(design.process(), std::runtime_error);
}

TEST(StatementConversion, ConditionalStatements) {
    ir::Process p = body_of(kDecls, "if (a == b) a = 1;\nif (x) begin a = 1; b = 2; end else b = 3;");
    ASSERT_EQ(p.body.size(), 2u);
    const auto& first = as<ir::IfStatement>(p.body[0]);
    EXPECT_EQ(first.condition, "core::Logic4(a == b)");
    ASSERT_EQ(first.then_body.size(), 1u);
    EXPECT_TRUE(first.else_body.empty());
    const auto& second = as<ir::IfStatement>(p.body[1]);
    EXPECT_EQ(second.condition, "x");
    ASSERT_EQ(second.then_body.size(), 2u);
    EXPECT_EQ(assignment(second.then_body[1]).first, "b");
    ASSERT_EQ(second.else_body.size(), 1u);
    EXPECT_EQ(assignment(second.else_body[0]).second, "3");
    // Nested statements carry their own lines.
    EXPECT_EQ(second.then_body[0]->line, 5u);
    EXPECT_EQ(second.else_body[0]->line, 5u);
}

TEST(StatementConversion, CaseSelectorAndLabelsTakeTheCommonWidth) {
    // Unsized labels make the comparison 32 bits wide (IEEE 1800 12.5.1).
    ir::Process p = body_of(kDecls, "case (a) 1, 2: b = 1; endcase");
    const auto& c = as<ir::CaseStatement>(p.body[0]);
    // a is 8 bits and the labels are 32, so the selector is extended; the sized 8'd labels in the
    // next test leave it as plain a. The labels already have the common width and stay as written.
    EXPECT_EQ(c.selector, "__zext(a, 32)");
    EXPECT_EQ(c.items[0].labels, (std::vector<std::string>{"1", "2"}));
}

TEST(StatementConversion, CaseStatementsRecordTheirForm) {
    const std::string items = "(a) 8'd1, 8'd2: b = 1; 8'd3: begin b = 2; b = 3; end default: b = 0; endcase";
    const std::vector<std::pair<std::string, ir::CaseForm>> forms = {
        {"case", ir::CaseForm::Case}, {"casez", ir::CaseForm::Casez}, {"casex", ir::CaseForm::Casex}};
    for (const auto& [keyword, form] : forms) {
        ir::Process p = body_of(kDecls, keyword + " " + items);
        ASSERT_EQ(p.body.size(), 1u) << keyword;
        const auto& c = as<ir::CaseStatement>(p.body[0]);
        EXPECT_EQ(c.form, form) << keyword;
        EXPECT_EQ(c.selector, "a") << keyword;
        // Three alternatives are written but two items result: default is kept apart in
        // default_body.
        ASSERT_EQ(c.items.size(), 2u) << keyword;
        EXPECT_EQ(c.items[0].labels, (std::vector<std::string>{"8'd1", "8'd2"})) << keyword;
        EXPECT_EQ(c.items[0].body.size(), 1u);
        EXPECT_EQ(c.items[1].labels, (std::vector<std::string>{"8'd3"})) << keyword;
        EXPECT_EQ(c.items[1].body.size(), 2u);
        ASSERT_EQ(c.default_body.size(), 1u);
        EXPECT_EQ(assignment(c.default_body[0]).second, "0");
    }
    // ? is another way to write z in a number, so the label comes out as 8'b1zzzzzzz: one 1 and
    // seven z digits, without the underscore.
    ir::Process wildcard = body_of(kDecls, "casez (a) 8'b1???_????: b = 1; endcase");
    const auto& c = as<ir::CaseStatement>(wildcard.body[0]);
    EXPECT_EQ(c.form, ir::CaseForm::Casez);
    EXPECT_EQ(c.items[0].labels, (std::vector<std::string>{"8'b1zzzzzzz"}));
    EXPECT_TRUE(c.default_body.empty());
}

TEST(StatementConversion, BranchBodiesLeaveOutDeclarationsOfLoopVariableNames) {
    // Each declaration that is left out has the name of a loop variable used in the other branch:
    // k is declared in the then branch and looped over in the else branch, j is declared in the
    // first case item and used by foreach in the default. t is no loop variable and keeps its
    // declaration.
    ir::Process p = body_of(kDecls,
                            "if (x) begin automatic int k = 1; automatic int t = 2; a = k + t; end\n"
                            "else for (int k = 0; k < 2; k++) a = a + 1;\n"
                            "case (x) 1'b0: begin automatic int j = 0; b = j; end\n"
                            "default: foreach (a[j]) b = j; endcase");
    ASSERT_EQ(p.body.size(), 2u);
    const auto& branch = as<ir::IfStatement>(p.body[0]);
    ASSERT_EQ(branch.then_body.size(), 2u);
    EXPECT_EQ(as<ir::VariableDeclStatement>(branch.then_body[0]).name, "t");
    ASSERT_EQ(branch.else_body.size(), 1u);
    EXPECT_EQ(as<ir::ForLoopStatement>(branch.else_body[0]).loop_var, "k");
    const auto& c = as<ir::CaseStatement>(p.body[1]);
    ASSERT_EQ(c.items.size(), 1u);
    ASSERT_EQ(c.items[0].body.size(), 1u);
    EXPECT_EQ(c.items[0].body[0]->kind(), ir::StatementKind::BlockingAssignment);
    ASSERT_EQ(c.default_body.size(), 1u);
    EXPECT_EQ(c.default_body[0]->kind(), ir::StatementKind::ForeachLoop);
}

TEST(StatementConversion, StatementsThatAreNotConverted) {
    const std::string decls = std::string(kDecls) + " event ev;";
    // A statement goes together with what it controls: the assignments after wait, #5 and
    // @(posedge x) disappear as well. The named block holds only a disable and leaves nothing
    // behind. The final b = 4 shows that conversion carries on past the dropped statements.
    ir::Process p = body_of(decls,
                            "wait (x) a = 1;\n-> ev;\nassert (a == b);\n#5 a = 2;\n@(posedge x) a = 3;\n"
                            "begin : named disable named; end\nforce a = 1;\nrelease a;\n;\nb = 4;");
    ASSERT_EQ(p.body.size(), 1u);
    EXPECT_EQ(assignment(p.body[0]), std::make_pair(std::string("b"), std::string("4")));
}

TEST(StatementConversion, BlockHandedOverDirectlyGivesItsFirstStatement) {
    CompiledDesign design(
        "module m; logic [7:0] a, b, c;\n"
        "initial begin\n a = 1;\n b = 2;\n c = 3;\n end\n"
        "initial begin end\n"
        "initial fork a = 4; b = 5; join\n"
        "endmodule");
    ASSERT_EQ(design.errors(), "");
    auto blocks = design.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    ConversionContext context(&design.sources());
    // convert_statement_impl returns at most one statement, so a block given to it directly is
    // reduced to its first one; the assignments to b and c are not in the result.
    std::unique_ptr<ir::Statement> first = convert_statement_impl(context, *blocks[0]->get_body());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(assignment(first), std::make_pair(std::string("a"), std::string("1")));
    EXPECT_EQ(first->line, 3u);
    // An empty block has no first statement and gives null, so callers must check the result
    // before using it.
    EXPECT_EQ(convert_statement_impl(context, *blocks[1]->get_body()), nullptr);
    // fork and join are treated like begin and end here: the first branch is returned and b = 5 is
    // not.
    std::unique_ptr<ir::Statement> fork = convert_statement_impl(context, *blocks[2]->get_body());
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(assignment(fork), std::make_pair(std::string("a"), std::string("4")));
}

TEST(StatementConversion, ReturnBreakAndContinue) {
    CompiledDesign design(
        "module m; logic [7:0] a;\n"
        "function automatic int f(input int v);\n"
        "  for (int k = 0; k < 4; k++) begin if (k == v) break; if (k == 2) continue; end\n"
        "  if (v == 0) return 0;\n"
        "  return v + 1;\n"
        "endfunction\n"
        "task automatic t(); return; endtask\n"
        "initial a = f(1);\n"
        "endmodule");
    ASSERT_EQ(design.errors(), "");
    const sv::Symbol* f = design.top().find("f");
    ASSERT_NE(f, nullptr);
    const sv::Statement* body = f->as<sv::SubroutineSymbol>().get_body();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->kind, sv::StatementKind::List);
    std::vector<std::unique_ptr<ir::Statement>> converted;
    // The statements are converted one at a time, since convert_statement_impl returns a single
    // statement. The context is the one at namespace scope, without line information.
    for (const sv::Statement* s : body->as<sv::StatementList>().list())
        converted.push_back(convert_statement_impl(context, *s));
    ASSERT_EQ(converted.size(), 3u);
    const auto& loop = as<ir::ForLoopStatement>(converted[0]);
    // The loop's begin block is dissolved: its two if statements stand directly in the loop body.
    ASSERT_EQ(loop.body.size(), 2u);
    EXPECT_EQ(as<ir::IfStatement>(loop.body[0]).then_body[0]->kind(), ir::StatementKind::Break);
    EXPECT_EQ(as<ir::IfStatement>(loop.body[1]).then_body[0]->kind(), ir::StatementKind::Continue);
    EXPECT_EQ(as<ir::ReturnStatement>(as<ir::IfStatement>(converted[1]).then_body[0]).value, "0");
    EXPECT_EQ(as<ir::ReturnStatement>(converted[2]).value, "(v + 1)");

    const sv::Statement* task_body = design.top().find("t")->as<sv::SubroutineSymbol>().get_body();
    ASSERT_NE(task_body, nullptr);
    // The body may come as a list of one or as the bare statement; both paths leave the return
    // statement in task_body. as_if gives null when the body is not a list.
    if (auto* list = task_body->as_if<sv::StatementList>()) {
        ASSERT_EQ(list->list().size(), 1u);
        task_body = list->list().front();
    }
    std::unique_ptr<ir::Statement> plain = convert_statement_impl(context, *task_body);
    ASSERT_NE(plain, nullptr);
    // A return without a value is marked by empty text, not by a missing statement.
    EXPECT_EQ(as<ir::ReturnStatement>(plain).value, "");
}

}  // namespace
}  // namespace korvel::frontend::test
