// UnsupportedConstructChecker: each kind of warning from a small design, with its location and
// text; nesting order; what is not reported, including a compilation without sources.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/unsupported_construct_checker.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::frontend {
namespace {

// "<kind>@line:column <message>" of every warning for a design text in "design.sv".
std::vector<std::string> warnings_of(const std::string& text) {
    // Declared before the compilation and so destroyed after it, because the syntax tree added
    // below is built with this manager's address.
    sv::SourceManager sources;
    sv::Compilation compilation;
    compilation.add_syntax_tree(sv::SyntaxTree::from_text(text, "design.sv", {}, &sources));
    std::vector<std::string> out;
    // Compile errors are looked for before the checker runs, so a typo in a design text shows up
    // as its own failure and is not mistaken for a missing warning. ADD_FAILURE does not leave the
    // function, so the warnings are still collected and compared.
    for (const auto& d : compilation.get_all_diagnostics())
        if (d.is_error()) ADD_FAILURE() << "design does not compile: " << d.format_message();
    for (const UnsupportedConstructWarning& w : UnsupportedConstructChecker().check(compilation)) {
        // The returned text leaves the file out, so it is compared here for each warning. A
        // mismatch is not fatal and the remaining warnings are still collected.
        EXPECT_EQ(w.file, "design.sv");
        out.push_back(std::string(to_string(w.type)) + "@" + std::to_string(w.line) + ":" + std::to_string(w.column) +
                      " " + w.message);
    }
    return out;
}

struct KindCase {
    const char* name;
    std::string body;  // module items of `module top(input logic clk);`, starting on line 2
    std::vector<std::string> expected;
};

// Lines and columns count from 1. Statements, blocks and assertions are located at their first
// character: after two spaces of indentation that is column 3. Classes and variable-sized arrays
// are located at their name instead: in "  int dyn[];" the name starts in column 7, which gives
// 2:7.
TEST(UnsupportedConstructChecker, EachKindWithLocationAndText) {
    // Some rows also fix what adds no warning of its own: the always block around a statement, an
    // event control such as @(posedge clk), and the assignments inside a fork. The cycle delay row
    // declares a default clocking because SystemVerilog needs one for ##2, and it expects the same
    // text as #5. The three join forms share one text too.
    const std::vector<KindCase> cases = {
        {"initial block", "  logic x;\n  initial x = 1;\n",
         {"initial block@3:3 initial block will be ignored (not supported in synthesizable RTL)"}},
        {"delay", "  logic x;\n  always begin\n    #5 x = 1;\n  end\n",
         {"delay statement@4:5 delay statement will be ignored (use VPI for timed stimulus)"}},
        {"cycle delay", "  default clocking cb @(posedge clk); endclocking\n  always begin\n    ##2 ;\n  end\n",
         {"delay statement@4:5 delay statement will be ignored (use VPI for timed stimulus)"}},
        {"fork kinds",
         "  logic x;\n  always begin\n    fork x = 1; join\n    fork x = 0; join_any\n    fork x = 1; join_none\n  end\n",
         {"fork/join@4:5 fork/join will be ignored (not supported)",
          "fork/join@5:5 fork/join will be ignored (not supported)",
          "fork/join@6:5 fork/join will be ignored (not supported)"}},
        {"class", "  class Packet;\n  endclass\n",
         {"class definition@2:9 class definition will be ignored (not supported in synthesizable RTL)"}},
        {"immediate assertion", "  always_comb begin\n    assert (clk);\n  end\n",
         {"assertion@3:5 immediate assertion will be ignored (not supported in synthesizable RTL)"}},
        {"concurrent assertions",
         "  assert property (@(posedge clk) clk);\n  always begin\n    assert property (@(posedge clk) clk);\n  end\n",
         {"assertion@2:3 concurrent assertion will be ignored (not supported in synthesizable RTL)",
          "assertion@4:5 concurrent assertion will be ignored (not supported in synthesizable RTL)"}},
        {"variable-sized arrays", "  int dyn[];\n  int table_[string];\n  byte fifo[$];\n",
         {"dynamic array@2:7 dynamic array 'dyn' will be ignored (not supported in synthesizable RTL)",
          "associative array@3:7 associative array 'table_' will be ignored (not supported in synthesizable RTL)",
          "queue@4:8 queue 'fifo' will be ignored (not supported in synthesizable RTL)"}},
        {"queue argument and block-local queue",
         "  function automatic int first(int items[$]);\n    int seen[$];\n    return 0;\n  endfunction\n",
         {"queue@2:36 queue 'items' will be ignored (not supported in synthesizable RTL)",
          "queue@3:9 queue 'seen' will be ignored (not supported in synthesizable RTL)"}},
        {"event triggers", "  event ev;\n  always @(posedge clk) begin\n    -> ev;\n    ->> ev;\n  end\n",
         {"event trigger@4:5 event trigger (->) will be ignored (not supported in synthesizable RTL)",
          "event trigger@5:5 nonblocking event trigger (->>) will be ignored (not supported in synthesizable RTL)"}},
        {"waits", "  event a, b;\n  always begin\n    wait (clk);\n    wait fork;\n    wait_order (a, b);\n  end\n",
         {"wait statement@4:5 wait statement will be ignored (not supported in synthesizable RTL)",
          "wait statement@5:5 wait fork statement will be ignored (not supported in synthesizable RTL)",
          "wait statement@6:5 wait_order statement will be ignored (not supported in synthesizable RTL)"}},
    };
    for (const KindCase& c : cases) {
        // All rows fail on the same source line, so the row's name is added to the failure message
        // to tell them apart.
        SCOPED_TRACE(c.name);
        // Whole vectors are compared, so an extra, missing or reordered warning fails the row just
        // as wrong text does.
        EXPECT_EQ(warnings_of("module top(input logic clk);\n" + c.body + "endmodule\n"), c.expected);
    }
}

// Guards against false alarms with constructs close to the reported ones: an unpacked array of
// fixed size, nonblocking assignments, a variable local to a named block, and a final block, which
// is not treated like an initial block.
TEST(UnsupportedConstructChecker, SynthesizableDesignGivesNoWarnings) {
    EXPECT_TRUE(warnings_of("module top(input logic clk, input logic [7:0] d, output logic [7:0] q);\n"
                            "  typedef int fifo_t[$];\n"  // an alias of a queue type is not looked through
                            "  fifo_t aliased;\n"
                            "  logic [7:0] mem [0:3];\n"
                            "  always @(posedge clk) begin q <= d; mem[0] <= d; end\n"
                            "  always_comb begin : comb int i; i = 0; end\n"
                            "  final $display(\"done\");\n"
                            "endmodule\n")
                    .empty());
    // No syntax trees, hence no source manager.
    sv::Compilation empty;
    // With no sources there is nothing to look a location up in, so the checker has to come back
    // with an empty list and not depend on a source manager.
    EXPECT_TRUE(UnsupportedConstructChecker().check(empty).empty());
}

TEST(UnsupportedConstructChecker, NestedConstructsFollowTheirEnclosingOne) {
    EXPECT_EQ(warnings_of("module top;\n"
                          "  logic x;\n"
                          "  initial begin\n"
                          "    fork\n"
                          "      #1 x = 1;\n"
                          "    join\n"
                          "  end\n"
                          "endmodule\n"),
              (std::vector<std::string>{
                  "initial block@3:3 initial block will be ignored (not supported in synthesizable RTL)",
                  "fork/join@4:5 fork/join will be ignored (not supported)",
                  "delay statement@5:7 delay statement will be ignored (use VPI for timed stimulus)",
              }));
    // A class member of a queue type is reported after its class.
    EXPECT_EQ(warnings_of("module top;\n  class C;\n    int items[$];\n  endclass\nendmodule\n"),
              (std::vector<std::string>{
                  "class definition@2:9 class definition will be ignored (not supported in synthesizable RTL)",
                  "queue@3:9 queue 'items' will be ignored (not supported in synthesizable RTL)",
              }));
}

// The class is written once but reported three times: for the generic class and for its int and
// byte specializations. The member of type T and the variables a and b add nothing.
TEST(UnsupportedConstructChecker, GenericClassAndEachSpecialization) {
    std::vector<std::string> warnings = warnings_of("module top;\n"
                                                    "  class Box #(type T = int);\n"
                                                    "    T item;\n"
                                                    "  endclass\n"
                                                    "  Box #(int) a;\n"
                                                    "  Box #(byte) b;\n"
                                                    "endmodule\n");
    // All three warnings point at the name Box in the one declaration, so they are identical and
    // only their number tells them apart.
    const std::string text = "class definition@2:9 class definition will be ignored (not supported in synthesizable RTL)";
    EXPECT_EQ(warnings, (std::vector<std::string>{text, text, text}));
}

// These names are the part before the @ in the texts above, so changing one also changes the
// expected lists there.
TEST(UnsupportedConstructChecker, DisplayNames) {
    EXPECT_STREQ(to_string(UnsupportedConstructType::InitialBlock), "initial block");
    EXPECT_STREQ(to_string(UnsupportedConstructType::ForkJoin), "fork/join");
    EXPECT_STREQ(to_string(UnsupportedConstructType::WaitStatement), "wait statement");
    // A value outside the enumeration must still give a printable name. The table above uses ten
    // display names, so with enumerators counted from zero, 10 is the first value past them; a new
    // enumerator may require a larger number here.
    EXPECT_STREQ(to_string(static_cast<UnsupportedConstructType>(10)), "unknown");
}

}  // namespace
}  // namespace korvel::frontend
