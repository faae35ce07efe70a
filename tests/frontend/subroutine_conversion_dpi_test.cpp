// Subroutine and DPI conversion: functions and tasks with their arguments and bodies, DPI imports
// with purity, argument types and open arrays, DPI exports with their C names.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/subroutine_conversion.hpp"
#include "korvel/ir/statements.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::frontend {
namespace {

// Elaborates `items` as the body of module `top` and looks its subroutines up.
class Subroutines {
public:
    explicit Subroutines(const std::string& items, const std::string& prelude = "") {
        // The text is registered in `sources_`, the same source manager that `context` receives,
        // so that conversions can turn locations in this text into line numbers.
        compilation_.add_syntax_tree(
            sv::SyntaxTree::from_text(prelude + "module top;\n" + items + "\nendmodule\n", "t.sv", {}, &sources_));
        compilation_.get_root();
    }

    // Warnings and notes are left out, so an empty result means only that there are no errors.
    // Tests compare it with "" rather than test a flag, which puts the messages in the failure
    // output.
    std::string errors() {
        std::string out;
        for (const sv::Diagnostic& d : compilation_.get_all_diagnostics()) {
            if (d.is_error()) out += d.format_message() + "\n";
        }
        return out;
    }
    // Takes the first top instance whatever its name, so the text must elaborate to at least one.
    // A prelude that declared another top-level module could change which body the tests look at.
    const sv::InstanceBodySymbol& body() { return compilation_.get_root().top_instances()[0]->body(); }
    // A missing name and a name of another kind of symbol both throw, so a mistyped name in a test
    // fails with that name in the message instead of reaching the cast.
    const sv::SubroutineSymbol& get(const std::string& name) {
        const sv::Symbol* symbol = body().find(name);
        if (symbol == nullptr || symbol->kind != sv::SymbolKind::Subroutine) throw std::runtime_error("no " + name);
        return symbol->as<sv::SubroutineSymbol>();
    }
    // The DPI export declarations written in module `top`, converted in order.
    std::vector<ir::DPIExport> exports() {
        // Exports are found by walking the syntax of the module definition, not its symbols. The
        // body is passed along as the scope in which the exported subroutine's name is looked up.
        std::vector<ir::DPIExport> out;
        const auto& decl = body().get_definition().get_syntax()->as<sv::ModuleDeclarationSyntax>();
        for (const sv::SyntaxNode* member : sv::nodes_of(decl.members())) {
            if (member != nullptr && member->kind() == sv::SyntaxKind::DPIExport) {
                // A declaration that converts to nothing is skipped without a message, and later
                // ones move up one index. This is why the export test asserts the size before it
                // reads any element.
                if (auto e = convert_dpi_export_syntax(member->as<sv::DpiExportSyntax>(), body())) out.push_back(*e);
            }
        }
        return out;
    }

private:
    // The order of these members matters: the compilation's syntax tree and `context` are both
    // given a pointer to `sources_`. Declared first, it is constructed before them and destroyed
    // after them.
    sv::SourceManager sources_;
    sv::Compilation compilation_;

public:
    // The conversion's state, with this design's source manager.
    ConversionContext context{&sources_};
};

// Puts an argument into one string so that a single comparison covers its fields. An `output byte
// b` reads "b:byte/8 dir1"; the directions are 0 for input, 1 for output, 2 for inout and 3 for
// ref. The open-array and interface parts appear only when their flag is set, so a flag set by
// mistake also breaks the comparison. `unpacked_dims` is not included and needs checks of its own.
std::string describe(const ir::FunctionArgument& a) {
    return a.name + ":" + a.type + "/" + std::to_string(a.width) + " dir" + std::to_string(a.direction) +
           (a.is_open_array ? " open(" + a.element_type + "/" + std::to_string(a.element_width) + " x" +
                                  std::to_string(a.open_dims) + (a.is_packed_open ? " packed" : "") + ")"
                            : "") +
           (a.is_virtual_interface ? " vif(" + a.interface_name + ")" : "");
}

// Keeps the order of the formals, so comparing the whole vector checks their number and positions
// too.
std::vector<std::string> describe_all(const std::vector<ir::FunctionArgument>& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(describe(a));
    return out;
}

TEST(DpiImportConversion, PurityKindAndArguments) {
    Subroutines s(
        "import \"DPI-C\" pure function int f_pure(input int a);\n"
        "import \"DPI-C\" context function void f_ctx(output byte b, inout logic [3:0] c);\n"
        "import \"DPI-C\" function shortint f_none(ref bit d);\n"
        "import \"DPI-C\" task t_task(input longint e);\n"
        "function int plain(); return 1; endfunction\n");
    ASSERT_EQ(s.errors(), "");

    // The conversion returns null for a subroutine that is not an import, so the pointer is
    // asserted before its fields are read.
    auto pure = convert_subroutine_to_dpi_import(s.get("f_pure"));
    ASSERT_NE(pure, nullptr);
    EXPECT_EQ(pure->name, "f_pure");
    // The declaration gives no C name, so the SystemVerilog name serves as both.
    EXPECT_EQ(pure->c_name, "f_pure");
    EXPECT_EQ(pure->purity, ir::DPIPurity::Pure);
    EXPECT_EQ(pure->kind, ir::DPISubroutineKind::Function);
    EXPECT_EQ(pure->return_type, "int");
    EXPECT_EQ(pure->return_width, 32);
    EXPECT_EQ(describe_all(pure->arguments), std::vector<std::string>{"a:int/32 dir0"});

    auto ctx = convert_subroutine_to_dpi_import(s.get("f_ctx"));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->purity, ir::DPIPurity::Context);
    EXPECT_EQ(ctx->return_type, "void");
    // Width 0 goes with `void`; a one-bit result would have width 1.
    EXPECT_EQ(ctx->return_width, 0);
    EXPECT_EQ(describe_all(ctx->arguments), (std::vector<std::string>{"b:byte/8 dir1", "c:logic/4 dir2"}));

    auto none = convert_subroutine_to_dpi_import(s.get("f_none"));
    ASSERT_NE(none, nullptr);
    // An import with neither `pure` nor `context` gets a purity value of its own and is not
    // treated as either.
    EXPECT_EQ(none->purity, ir::DPIPurity::None);
    EXPECT_EQ(none->return_type, "shortint");
    EXPECT_EQ(none->return_width, 16);
    EXPECT_EQ(describe_all(none->arguments), std::vector<std::string>{"d:bit/1 dir3"});

    auto task = convert_subroutine_to_dpi_import(s.get("t_task"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->kind, ir::DPISubroutineKind::Task);
    // An imported task is told from a void function by its kind alone, since its return type is
    // also "void".
    EXPECT_EQ(task->return_type, "void");
    EXPECT_EQ(describe_all(task->arguments), std::vector<std::string>{"e:longint/64 dir0"});

    // An ordinary function with a body yields null rather than an import with default fields, so
    // callers can use the result to tell the two apart.
    EXPECT_EQ(convert_subroutine_to_dpi_import(s.get("plain")), nullptr);
}

TEST(DpiImportConversion, ReturnAndArgumentTypeTexts) {
    Subroutines s(
        "typedef logic [11:0] word_t;\n"
        "typedef enum int {E0, E1} ie_t;\n"
        "typedef enum bit [2:0] {S0, S1} se_t;\n"
        "import \"DPI-C\" function string f_str(input string s);\n"
        "import \"DPI-C\" function chandle f_handle(input chandle h);\n"
        "import \"DPI-C\" function real f_real(input real r, input word_t w);\n"
        "import \"DPI-C\" function void f_enum(input ie_t i, output se_t o, input bit [4:0] b);\n");
    ASSERT_EQ(s.errors(), "");
    auto str = convert_subroutine_to_dpi_import(s.get("f_str"));
    EXPECT_EQ(str->return_type, "string");
    // A string has no fixed bit width and is given as 0 here. The conversion of ordinary functions
    // reports 1 for a string formal, so the two widths are not interchangeable.
    EXPECT_EQ(str->return_width, 0);
    EXPECT_EQ(describe_all(str->arguments), std::vector<std::string>{"s:string/0 dir0"});
    auto handle = convert_subroutine_to_dpi_import(s.get("f_handle"));
    EXPECT_EQ(handle->return_type, "chandle");
    EXPECT_EQ(handle->return_width, 64);
    auto real = convert_subroutine_to_dpi_import(s.get("f_real"));
    EXPECT_EQ(real->return_type, "real");
    // The width of a real is 1, not its 64 bits of storage; code that needs the size must go by
    // the type text.
    EXPECT_EQ(real->return_width, 1);
    // Integral types are named by their keyword or, for packed vectors and
    // typedefs of them, by their two- or four-state base; enums by their base type.
    EXPECT_EQ(describe_all(real->arguments), (std::vector<std::string>{"r:real/1 dir0", "w:logic/12 dir0"}));
    auto enums = convert_subroutine_to_dpi_import(s.get("f_enum"));
    // `ie_t` has base `int` and keeps that keyword with width 32. `se_t` has base `bit [2:0]`, so
    // it becomes "bit" with width 3, the same form as the plain vector `b` with its 5 bits.
    EXPECT_EQ(describe_all(enums->arguments),
              (std::vector<std::string>{"i:int/32 dir0", "o:bit/3 dir1", "b:bit/5 dir0"}));
}

// For an open array the formal's own width is 1 and its type text gets one "[]" per open
// dimension; the real element type and width are kept separately. So `output int b [][]` reads
// "int[][]/1" with "int/32 x2". The `reg` and typedef elements both come out as "logic" with width
// 4, while `integer` keeps its keyword.
TEST(DpiImportConversion, OpenArrays) {
    Subroutines s(
        "import \"DPI-C\" function void f_open(input bit [7:0] a [], output int b [][], input bit c [],\n"
        "                                        inout logic [69:0] d [][][], input reg [3:0] e [],\n"
        "                                        input nib_t f [], input integer g []);\n",
        "typedef logic [3:0] nib_t;\n");
    ASSERT_EQ(s.errors(), "");
    auto import = convert_subroutine_to_dpi_import(s.get("f_open"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(describe_all(import->arguments),
              (std::vector<std::string>{"a:bit[]/1 dir0 open(bit/8 x1)", "b:int[][]/1 dir1 open(int/32 x2)",
                                        "c:bit[]/1 dir0 open(bit/1 x1)", "d:logic[][][]/1 dir2 open(logic/70 x3)",
                                        "e:logic[]/1 dir0 open(logic/4 x1)", "f:logic[]/1 dir0 open(logic/4 x1)",
                                        "g:integer[]/1 dir0 open(integer/32 x1)"}));
}

// Output and inout open-array formals take the shape of the array passed, so
// the copy back needs no conversion; an array of another element type is still
// refused.
TEST(DpiImportConversion, OutputAndInoutOpenArraysAcceptMatchingArrays) {
    // The actuals have the same element types as the formals and as many unpacked dimensions as
    // these have open ones: one for `l`, three for `c`. The sizes 3 and 2, 3, 2 come from the
    // caller's arrays.
    Subroutines ok(
        "import \"DPI-C\" function void fill(output logic [3:0] a [], inout bit [69:0] b [][][]);\n"
        "logic [3:0] l [3];\n"
        "bit [69:0] c [2][3][2];\n"
        "initial fill(l, c);\n");
    EXPECT_EQ(ok.errors(), "");
    Subroutines bad(
        "import \"DPI-C\" function void fill(output logic [3:0] a []);\n"
        "logic [7:0] w [3];\n"
        "initial fill(w);\n");
    // The elements of `w` are 8 bits wide and those of the formal 4, so the call must be an error.
    // Only a part of the message is matched, which leaves the rest of its wording free to change.
    EXPECT_NE(bad.errors().find("cannot be assigned"), std::string::npos) << bad.errors();
}

TEST(DpiExportConversion, NamesKindAndSignature) {
    Subroutines s(
        "function automatic int f(input int a, output logic [7:0] b); b = 0; return a; endfunction\n"
        "task t(input bit x); endtask\n"
        "export \"DPI-C\" c_f = function f;\n"
        "export \"DPI-C\" function f;\n"
        "export \"DPI-C\" task t;\n"
        "export \"DPI-C\" f = function f;\n");
    ASSERT_EQ(s.errors(), "");
    std::vector<ir::DPIExport> exports = s.exports();
    // One entry per declaration, in source order: `f` is exported three times and the entries are
    // not merged, even where the C names are equal.
    ASSERT_EQ(exports.size(), 4u);
    EXPECT_EQ(exports[0].name, "f");
    EXPECT_EQ(exports[0].c_name, "c_f");
    EXPECT_EQ(exports[0].kind, ir::DPISubroutineKind::Function);
    EXPECT_EQ(exports[0].return_type, "int");
    EXPECT_EQ(exports[0].return_width, 32);
    // The export declaration itself has no argument list, so these come from the function that it
    // names.
    EXPECT_EQ(describe_all(exports[0].arguments), (std::vector<std::string>{"a:int/32 dir0", "b:logic/8 dir1"}));
    EXPECT_EQ(exports[1].c_name, "f");
    EXPECT_EQ(exports[2].name, "t");
    EXPECT_EQ(exports[2].kind, ir::DPISubroutineKind::Task);
    EXPECT_EQ(exports[2].return_type, "void");
    EXPECT_EQ(describe_all(exports[2].arguments), std::vector<std::string>{"x:bit/1 dir0"});
    // Writing the C name out as `f` gives the same result as leaving it out, as in the second
    // export.
    EXPECT_EQ(exports[3].c_name, "f");
}

TEST(FunctionConversion, ReturnTypesArgumentsAndLifetime) {
    Subroutines s(
        "typedef struct packed { logic [3:0] a; logic b; } pk_t;\n"
        "function automatic logic [5:0] f_vec(input int a, inout pk_t p, ref real r); return 0; endfunction\n"
        "function void f_void(output string s); endfunction\n"
        "function static real f_real(); return 1.0; endfunction\n"
        "function pk_t f_typedef(); return 0; endfunction\n"
        "task automatic t_task(input bit x); endtask\n");
    ASSERT_EQ(s.errors(), "");
    auto vec = convert_subroutine_to_function(s.context, s.get("f_vec"));
    EXPECT_EQ(vec->name, "f_vec");
    // A plain packed vector has an empty type text and is described by its width alone. A typedef
    // of a packed struct keeps its name instead, as `pk_t` does below with width 4 + 1 = 5.
    EXPECT_EQ(vec->return_type, "");
    EXPECT_EQ(vec->return_width, 6);
    EXPECT_TRUE(vec->is_automatic);
    EXPECT_EQ(describe_all(vec->arguments),
              (std::vector<std::string>{"a:int/32 dir0", "p:pk_t/5 dir2", "r:real/1 dir3"}));
    auto v = convert_subroutine_to_function(s.context, s.get("f_void"));
    EXPECT_EQ(v->return_type, "void");
    EXPECT_EQ(v->return_width, 0);
    // No lifetime is written here, and a subroutine in a module is static by default. `f_real`
    // says `static` outright and must give the same flag.
    EXPECT_FALSE(v->is_automatic);
    EXPECT_EQ(describe_all(v->arguments), std::vector<std::string>{"s:string/1 dir1"});
    auto real = convert_subroutine_to_function(s.context, s.get("f_real"));
    EXPECT_EQ(real->return_type, "real");
    EXPECT_EQ(real->return_width, 1);
    EXPECT_FALSE(real->is_automatic);
    auto td = convert_subroutine_to_function(s.context, s.get("f_typedef"));
    EXPECT_EQ(td->return_type, "pk_t");
    EXPECT_EQ(td->return_width, 5);
    auto task = convert_subroutine_to_function(s.context, s.get("t_task"));
    // There is no separate class for tasks here: a task becomes a function that returns void with
    // width 0.
    EXPECT_EQ(task->return_type, "void");
    EXPECT_EQ(task->return_width, 0);
    EXPECT_TRUE(task->is_automatic);
}

// Functions, arguments, locals and loop variables named like C++ keywords or runtime
// namespaces take the "_kw" suffix, in their declarations and in every reference; signals keep
// their names (the generated code gives them a suffix of its own), and so do ordinary names.
TEST(FunctionConversion, NamesThatAreCppWordsAreMangled) {
    Subroutines s(
        "logic [7:0] core;\n"
        "function automatic logic [7:0] delete(input logic [7:0] friend, input logic [7:0] x);\n"
        "  logic [7:0] mutable;\n"
        "  mutable = friend ^ core;\n"
        "  for (int goto = 0; goto < 2; goto++) mutable = mutable + x;\n"
        "  delete = mutable;\n"
        "endfunction\n"
        "function automatic logic [7:0] g(input logic [7:0] v); return delete(v, v); endfunction\n");
    ASSERT_EQ(s.errors(), "");
    // The lookup uses the name as written in the source; the suffix exists only in the converted
    // function.
    auto f = convert_subroutine_to_function(s.context, s.get("delete"));
    EXPECT_EQ(f->name, "delete_kw");
    EXPECT_EQ(describe_all(f->arguments),
              (std::vector<std::string>{"friend_kw:/8 dir0", "x:/8 dir0"}));
    // The four statements are the declaration, the first assignment, the loop and the final
    // assignment. The casts below are unchecked and rely on this count and order.
    ASSERT_EQ(f->body.size(), 4u);
    EXPECT_EQ(static_cast<const ir::VariableDeclStatement&>(*f->body[0]).name, "mutable_kw");
    const auto& assign = static_cast<const ir::BlockingAssignment&>(*f->body[1]);
    EXPECT_EQ(assign.lhs, "mutable_kw");
    // Both rules meet in one expression: the formal `friend` takes the suffix and the signal
    // `core` does not.
    EXPECT_EQ(assign.rhs, "(friend_kw ^ core)");
    const auto& loop = static_cast<const ir::ForLoopStatement&>(*f->body[2]);
    EXPECT_EQ(loop.loop_var, "goto_kw");
    EXPECT_EQ(loop.step, "goto_kw++");
    // Assigning to the function's own name sets its return value, so this target must take the
    // same suffix as the function's name.
    EXPECT_EQ(static_cast<const ir::BlockingAssignment&>(*f->body[3]).lhs, "delete_kw");
    auto g = convert_subroutine_to_function(s.context, s.get("g"));
    ASSERT_EQ(g->body.size(), 1u);
    // The call is converted with its caller, apart from the definition, yet must spell the name
    // exactly as `f->name` does above. The ordinary name `v` stays as it is.
    EXPECT_EQ(static_cast<const ir::ReturnStatement&>(*g->body[0]).value, "delete_kw(v, v)");
}

TEST(FunctionConversion, VirtualInterfaceArgument) {
    Subroutines s("function automatic void drive(virtual bus_if.mst vif); endfunction\n",
                  "interface bus_if; logic v; modport mst(output v); endinterface\n");
    ASSERT_EQ(s.errors(), "");
    auto f = convert_subroutine_to_function(s.context, s.get("drive"));
    ASSERT_EQ(f->arguments.size(), 1u);
    EXPECT_TRUE(f->arguments[0].is_virtual_interface);
    // Only the interface's name is kept; the modport `mst` from the formal's type is not part of
    // it.
    EXPECT_EQ(f->arguments[0].interface_name, "bus_if");
    EXPECT_FALSE(f->arguments[0].is_open_array);
}

// A ref formal of an unpacked array of integral elements carries the array's dimensions and
// the element's width (the caller's array is passed), and so does a formal of an array of
// integral or real elements passed by value (a real element as its 64- or 32-bit pattern); a
// ref formal of an array of reals and formals of other types carry none.
TEST(FunctionConversion, RefArrayArgumentsCarryTheirDimensions) {
    Subroutines s(
        "function automatic void f(ref logic [7:0] a [4], ref logic b [0:1][3], input logic [7:0] c [2],\n"
        "                          ref real r [2], ref logic [7:0] v, output real o [3][2],\n"
        "                          inout shortreal h [5]); endfunction\n");
    ASSERT_EQ(s.errors(), "");
    auto f = convert_subroutine_to_function(s.context, s.get("f"));
    ASSERT_EQ(f->arguments.size(), 7u);
    // Dimensions and width per formal, in order. A range counts by its length, so `[0:1][3]` gives
    // {2, 3}, leftmost first. The fourth entry, `ref real r [2]`, has no dimensions and the usual
    // width 1 of a real, whereas `o` and `h`, passed by value, carry 64 and 32.
    const std::vector<std::pair<std::vector<uint32_t>, int32_t>> expected = {
        {{4}, 8}, {{2, 3}, 1}, {{2}, 8}, {{}, 1}, {{}, 8}, {{3, 2}, 64}, {{5}, 32}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // The formal's name is added to the failure message because the index alone would not show
        // which case broke.
        EXPECT_EQ(f->arguments[i].unpacked_dims, expected[i].first) << f->arguments[i].name;
        EXPECT_EQ(f->arguments[i].width, expected[i].second) << f->arguments[i].name;
    }
}

// Statements of nested blocks are flattened in order, each with its source line; declarations
// of loop variables are left out, other declarations stay.
TEST(FunctionConversion, BodyIsFlattenedWithLines) {
    Subroutines s(
        "function automatic int sum(input int n);\n"   // line 2
        "  int acc;\n"                                 // line 3
        "  int i;\n"                                   // line 4
        "  acc = 0;\n"                                 // line 5
        "  begin\n"
        "    acc = acc + 1;\n"                         // line 7
        "    begin acc = acc + 2; end\n"               // line 8
        "  end\n"
        "  for (int i = 0; i < n; i++) acc = acc + i;\n"  // line 10
        "  return acc;\n"                              // line 11
        "endfunction\n");
    ASSERT_EQ(s.errors(), "");
    auto f = convert_subroutine_to_function(s.context, s.get("sum"));
    std::vector<std::pair<ir::StatementKind, uint32_t>> got;
    // Only the top level of the body is listed, so the assignment inside the `for` loop does not
    // appear as an entry of its own.
    for (const auto& st : f->body) got.emplace_back(st->kind(), st->line);
    using K = ir::StatementKind;
    EXPECT_EQ(got, (std::vector<std::pair<K, uint32_t>>{{K::VariableDecl, 3},
                                                        {K::BlockingAssignment, 5},
                                                        {K::BlockingAssignment, 7},
                                                        {K::BlockingAssignment, 8},
                                                        {K::ForLoop, 10},
                                                        {K::Return, 11}}));
}

}  // namespace
}  // namespace korvel::frontend
