// Illegal declarations and names: each gives its diagnostic code at the right place.
#include <gtest/gtest.h>

#include <algorithm>

#include "symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Compiles short broken SystemVerilog sources and checks which diagnostics come back, where they
// point and what they say. The table test builds a Compiled for each row, looks for the expected
// code in get_all_diagnostics, then compares its severity, position and text. The tests after it
// cover the note attached to a redefinition, follow-up errors that must stay absent, and the order
// of diagnostics across two trees. The last test feeds in badly cut or malformed text and also
// instantiates whatever definitions survive.
struct BadCase {
    const char* source;
    // Selects the diagnostic to check. Others that the same source produces are tolerated by the
    // table test, so a row does not claim that its error is the sole one.
    DiagCode code;
    const char* where;  // "line:column" of the diagnostic
    // Compared as a whole with format_message(), so a change to the wording of a message has to be
    // repeated in its rows.
    const char* message;
};

TEST(Diagnostics, IllegalDeclarationsAndNames) {
    const BadCase cases[] = {
        {"module m;\n  int a;\n  logic a;\nendmodule", DiagCode::Redefinition, "3:9", "redefinition of 'a'"},
        {"module m;\n  foo_t x;\nendmodule", DiagCode::UndeclaredType, "2:3", "unknown type 'foo_t'"},
        {"module m;\n  import nopkg::*;\nendmodule", DiagCode::UnknownPackage, "2:10", "unknown package 'nopkg'"},
        {"package p; endpackage\nmodule m;\n  import p::missing;\nendmodule", DiagCode::UnknownImportItem, "3:13",
         "package 'p' has no member named 'missing'"},
        {"module m;\n  localparam int P = nopkg::X;\nendmodule", DiagCode::UnknownPackage, "2:22",
         "unknown package 'nopkg'"},
        {"module m;\n  localparam int P = Q + 1;\nendmodule", DiagCode::UndeclaredIdentifier, "2:22",
         "use of undeclared identifier 'Q'"},
        {"module m;\n  localparam int P = v;\n  int v;\nendmodule", DiagCode::UsedBeforeDeclared, "2:22",
         "identifier 'v' used before its declaration"},
        {"module m;\n  int v;\n  v x;\nendmodule", DiagCode::NotAType, "3:3", "'v' is not a type"},
        {"module m; endmodule\nmodule m; endmodule", DiagCode::DuplicateDefinition, "2:8",
         "duplicate definition of module 'm'"},
        {"package p; endpackage\npackage p; endpackage", DiagCode::DuplicateDefinition, "2:9",
         "duplicate definition of package 'p'"},
        {"module m;\n  enum bit {A, B, C} e;\nendmodule", DiagCode::EnumValueOverflow, "2:19",
         "value of enum member 'C' overflows its base type"},
        {"module m;\n  enum {A = 1, B = 1} e;\nendmodule", DiagCode::EnumValueDuplicate, "2:16",
         "enum value 'B' has the same value as 'A'"},
        {"module m;\n  localparam A = B;\n  localparam B = A;\nendmodule", DiagCode::RecursiveDefinition, "2:14",
         "'A' recursively depends on its own value"},
        {"module m;\n  export \"DPI-C\" function nothere;\nendmodule", DiagCode::UndeclaredIdentifier, "2:27",
         "use of undeclared identifier 'nothere'"},
        {"module m;\n  int [3:0] x;\nendmodule", DiagCode::InvalidDimension, "2:7",
         "invalid dimension: packed dimensions are not allowed on this type"},
        {"module m;\n  logic [4'bx:0] x;\nendmodule", DiagCode::ValueHasUnknownBits, "2:10",
         "value must not contain x or z bits"},
        {"module m;\n  int x [0];\nendmodule", DiagCode::InvalidDimension, "2:10", "invalid dimension: size must be positive"},
        {"module m;\n  typedef fwd;\nendmodule", DiagCode::UndeclaredType, "2:11", "unknown type 'fwd'"},
        {"module m;\n  function int f(); endfunction\n  task f; endtask\nendmodule", DiagCode::Redefinition, "3:8",
         "redefinition of 'f'"},
        {"module m(a);\n  input a;\n  output b;\nendmodule", DiagCode::UnknownPort, "3:10", "'m' has no port named 'b'"},
        {"module m;\n  localparam int P = $random;\nendmodule", DiagCode::ExpressionNotConstant, "2:22",
         "expression is not constant"},
        {"module m;\n  typedef b_t a_t;\n  typedef a_t b_t;\n  a_t x;\nendmodule", DiagCode::RecursiveDefinition, "2:15",
         "'a_t' recursively depends on its own value"},
        {"module m;\n  parameter [P:0] P = 1;\nendmodule", DiagCode::RecursiveDefinition, "2:19",
         "'P' recursively depends on its own value"},
        {"module m;\n  virtual nobus v;\nendmodule", DiagCode::UnknownInterface, "2:11", "unknown interface 'nobus'"},
    };
    for (const BadCase& k : cases) {
        // Each row gets its own compilation. Nearly every source declares a module `m`, and
        // sharing one compilation would turn them into duplicate definitions.
        Compiled c(k.source);
        // Kept in a local because `found` points at one of its elements until the end of the
        // iteration.
        auto diags = c.comp.get_all_diagnostics();
        const Diagnostic* found = nullptr;
        for (const Diagnostic& d : diags) {
            // The first diagnostic with the code wins. If a source yields the same code twice, the
            // row must describe the earlier one.
            if (d.code == k.code && !found) found = &d;
        }
        // The checks below dereference `found`, so a miss has to stop here. It ends the whole
        // test, leaving later rows unrun, and prints the codes that were reported instead.
        ASSERT_NE(found, nullptr) << k.source << "\n got " << ::testing::PrintToString(c.codes());
        EXPECT_TRUE(found->is_error()) << k.source;
        EXPECT_EQ(c.where(found->location), k.where) << k.source;
        EXPECT_EQ(found->format_message(), k.message) << k.source;
    }
}

TEST(Diagnostics, RedefinitionCarriesANoteAtThePreviousDeclaration) {
    Compiled c("module m;\n  int a;\n  wire a;\nendmodule");
    // Asserting exactly one diagnostic shows that the clash between `int a` and `wire a` is
    // reported once, and makes index 0 valid below.
    ASSERT_EQ(c.comp.get_all_diagnostics().size(), 1u);
    const Diagnostic& d = c.comp.get_all_diagnostics()[0];
    ASSERT_EQ(d.notes.size(), 1u);
    EXPECT_EQ(c.where(d.notes[0].location), "2:7");
    // The first declaration stays the one names resolve to.
    EXPECT_EQ(c.member(c.top("m"), "a").kind, SymbolKind::Variable);
}

TEST(Diagnostics, OneBadDeclarationDoesNotCascade) {
    // An unknown type gives one error; declarations using the broken one stay quiet.
    Compiled c("module m;\n  typedef nope_t t1;\n  t1 a;\n  t1 b [4];\n  localparam int W = $bits(a);\nendmodule");
    // Counts a single code rather than the total, so the test pins down how often `nope_t` is
    // reported across t1, a, b and the $bits call.
    int unknown = 0;
    for (const Diagnostic& d : c.comp.get_all_diagnostics()) {
        if (d.code == DiagCode::UndeclaredType) ++unknown;
    }
    EXPECT_EQ(unknown, 1);
    // The error type passes through the typedef t1 and the dimension `[4]`, so `b` reports an
    // error type as well.
    EXPECT_TRUE(c.member(c.top("m"), "b").as<VariableSymbol>().get_type().is_error());
}

TEST(Diagnostics, AreSortedByTreeAndOffsetWithParseErrorsIncluded) {
    Compiled c(std::vector<std::string>{"module a;\n  undeclared_t x;\n  int y = ;\nendmodule\n",
                                        "module b;\n  also_t z;\nendmodule\n"});
    auto diags = c.comp.get_all_diagnostics();
    ASSERT_GE(diags.size(), 3u);
    std::vector<std::string> where;
    for (const Diagnostic& d : diags) where.push_back(std::string(c.sources.get_file_name(d.location)) + ":" + c.where(d.location));
    // The keys are compared as text, which matches source order only while the numbers have
    // equally many digits: "3:10" sorts before "3:9". Keep that in mind when lengthening these
    // snippets.
    EXPECT_TRUE(std::is_sorted(where.begin(), where.end())) << ::testing::PrintToString(where);
    EXPECT_EQ(where.front(), "t0.sv:2:3");
    EXPECT_EQ(where.back(), "t1.sv:2:3");
}

// Broken source never crashes the symbol layer: every snippet compiles to a result with errors.
TEST(Diagnostics, MalformedSourcesGiveErrorsWithoutCrashing) {
    // The rows mix text that breaks off early, missing names or operands, and input that parses
    // but has unusable values. The range `[31'h7fffffff:0]` would need 2147483647 + 1 = 2147483648
    // bits, one more than a signed 32-bit integer can hold.
    const char* sources[] = {
        "module",
        "module m(",
        "module m #(parameter",
        "module m; int [; endmodule",
        "module m; typedef enum {A = } e; endmodule",
        "module m; function int f(input); endfunction endmodule",
        "module m; import ::*; endmodule",
        "module m; logic [1:] x; endmodule",
        "package; endpackage",
        "module m; struct packed {} s; endmodule",
        "module m; localparam P = 4'bx1; logic [P:0] x; endmodule",
        "module m; enum {A[0]} e; endmodule",
        "module m; logic [31'h7fffffff:0] big; endmodule",
        "module m(input a, output a); endmodule",
        "module m; assign = 1; and (); endmodule",
        "module m; modport mp(input nothere); endmodule",
        "module m; import \"DPI-C\" function void; export \"DPI-C\" task; endmodule",
    };
    for (const char* text : sources) {
        Compiled c(text);
        bool has_error = false;
        // Warnings alone do not satisfy the test; at least one diagnostic must be an error.
        for (const Diagnostic& d : c.comp.get_all_diagnostics()) has_error |= d.is_error();
        EXPECT_TRUE(has_error) << text;
        // The returned instance is ignored. What matters is that building one from a damaged
        // definition completes.
        for (const DefinitionSymbol* def : c.comp.get_definitions()) c.comp.create_default_instance(*def);
    }
}

}  // namespace
}  // namespace korvel::sv::test
