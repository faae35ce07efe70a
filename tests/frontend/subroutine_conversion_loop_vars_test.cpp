// Loop-variable names that the subroutine and process conversions leave out of bodies: the
// variables declared by for and foreach loops, found through lists, blocks, conditionals, case
// items and repeat/while/do-while bodies, but not inside forever loops or timing controls.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "frontend/conversion_state.hpp"
#include "sv/binding/statement.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"

namespace korvel::frontend {
namespace {

// The loop-variable names of the body of task `t`, declared with `body` in module `top`.
std::set<std::string> loop_vars_of(const std::string& declarations, const std::string& body) {
    sv::Compilation compilation;
    compilation.add_syntax_tree(sv::SyntaxTree::from_text(
        "module top;\n" + declarations + "\ntask automatic t();\n" + body + "\nendtask\nendmodule\n", "t.sv"));
    const sv::RootSymbol& root = compilation.get_root();
    for (const sv::Diagnostic& d : compilation.get_all_diagnostics()) {
        EXPECT_FALSE(d.is_error()) << d.format_message();
    }
    const auto& task = root.top_instances()[0]->body().find("t")->as<sv::SubroutineSymbol>();
    std::set<std::string> names;
    if (const sv::Statement* statement = task.get_body()) collect_for_loop_var_names(*statement, names);
    return names;
}

using Names = std::set<std::string>;

TEST(LoopVariableNames, NestedForAndForeach) {
    EXPECT_EQ(loop_vars_of("int m [2][3];",
                           "for (int i = 0; i < 2; i++) begin foreach (m[j, k]) m[j][k] = i; end"),
              (Names{"i", "j", "k"}));
}

TEST(LoopVariableNames, SkippedForeachDimensionAddsNothing) {
    EXPECT_EQ(loop_vars_of("int m [2][3];", "foreach (m[, k]) m[0][k] = 0;"), (Names{"k"}));
}

TEST(LoopVariableNames, ForeverLoopsAndTimingControlsAreNotEntered) {
    EXPECT_EQ(loop_vars_of("logic clk; int x;",
                           "forever begin for (int i = 0; i < 2; i++) x = i; end\n"
                           "@(posedge clk) for (int j = 0; j < 2; j++) x = j;"),
              Names{});
}

TEST(LoopVariableNames, ConditionalCaseAndOtherLoopsAreEntered) {
    EXPECT_EQ(loop_vars_of("int x; logic c;",
                           "if (c) for (int a = 0; a < 1; a++) x = a; else for (int b = 0; b < 1; b++) x = b;\n"
                           "case (x) 1: for (int d = 0; d < 1; d++) x = d; default: for (int e = 0; e < 1; e++) x = e; endcase\n"
                           "repeat (2) for (int f = 0; f < 1; f++) x = f;\n"
                           "while (c) for (int g = 0; g < 1; g++) x = g;\n"
                           "do for (int h = 0; h < 1; h++) x = h; while (c);\n"
                           "for (int a = 0; a < 1; a++) x = a;"),
              (Names{"a", "b", "d", "e", "f", "g", "h"}));
}

}  // namespace
}  // namespace korvel::frontend
