// Multiple-driver checks (IEEE 1800 9.2.2.2-9.2.2.4 and 6.5) reported by get_all_diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Checks which combinations of processes, continuous assignments and gates may drive the same
// variable or net. Each row of kCases is one module with the driver diagnostic it should give, or
// none for legal code. The parameterized test compiles the row and splits the result in two:
// driver_diags keeps the driver codes with their lines, while other_errors keeps the remaining
// errors, which must be empty. A separate test looks at the message, the note and repeated
// requests.
struct DriverCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and consist
    // of letters, digits and underscores.
    const char* name;
    const char* source;
    const char* code;  // empty: no driver diagnostic
    // Line of the later of the two conflicting drivers. It is not read when the row expects no
    // diagnostic.
    int line;
};

// Driver diagnostics as "Code@line".
std::vector<std::string> driver_diags(Compiled& c) {
    std::vector<std::string> out;
    for (const Diagnostic& d : c.comp.get_all_diagnostics()) {
        std::string code(to_string(d.code));
        // These four codes must stay in step with the prefixes tested in other_errors. A driver
        // code missing here would go unseen, or show up there as an unrelated error.
        if (code == "MultipleAlwaysDrivers" || code == "MixedContinuousProcedural" ||
            code == "MultipleContinuousDrivers" || code == "MultipleUWireDrivers")
            out.push_back(code + "@" + std::to_string(c.sources.get_line_number(d.location)));
    }
    return out;
}

// Each string from errors() starts with its code, so find() returning 0 means the prefix matches
// and the entry is dropped. "MultipleUWireDrivers: ..." is left out, for example, while an entry
// without either prefix gives npos and is kept.
std::vector<std::string> other_errors(Compiled& c) {
    std::vector<std::string> out;
    for (const std::string& e : c.errors())
        if (e.find("Multiple") != 0 && e.find("MixedContinuous") != 0) out.push_back(e);
    return out;
}

const DriverCase kCases[] = {
    {"comb_and_assign", "module m; logic a, b;\nalways_comb a = b;\nassign a = 1'b0;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"two_always_ff", "module m(input logic clk, d); logic q;\nalways_ff @(posedge clk) q <= d;\n"
                      "always_ff @(posedge clk) q <= ~d;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"latch_and_initial", "module m; logic q, en, d;\ninitial q = 0;\nalways_latch if (en) q <= d;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"comb_same_bits", "module m; logic [7:0] v; logic x;\nalways_comb v[3:0] = {4{x}};\n"
                       "always_comb v[2] = x;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"comb_variable_index", "module m; logic [7:0] v; logic [2:0] i; logic x;\nalways_comb v[0] = x;\n"
                            "always_comb v[i] = x;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"two_assigns_var", "module m; logic a, b;\nassign a = b;\nassign a = ~b;\nendmodule\n",
     "MultipleContinuousDrivers", 3},
    {"assign_and_always", "module m; logic a, b;\nalways @(b) a = b;\nassign a = b;\nendmodule\n",
     "MixedContinuousProcedural", 3},
    {"assign_then_initial", "module m; logic a, b;\nassign a = b;\ninitial a = 0;\nendmodule\n",
     "MixedContinuousProcedural", 3},
    {"uwire_two_assigns", "module m; uwire w; logic a, b;\nassign w = a;\nassign w = b;\nendmodule\n",
     "MultipleUWireDrivers", 3},
    {"uwire_assign_and_gate", "module m; uwire w; logic a, b;\nassign w = a;\nand g(w, a, b);\nendmodule\n",
     "MultipleUWireDrivers", 3},
    {"output_argument", "module m; logic a, b;\ntask automatic t(output logic o); o = 1; endtask\n"
                        "always_comb a = b;\ninitial t(a);\nendmodule\n",
     "MultipleAlwaysDrivers", 4},
    {"concat_lvalue", "module m; logic a, b, c;\nalways_comb {a, b} = 2'b01;\nassign b = c;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"procedural_assign_statement", "module m; logic a, b;\nalways_ff @(b) a <= b;\ninitial assign a = 0;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    {"increment_in_two_processes", "module m; int n; logic b;\nalways_comb n = 0;\ninitial n++;\nendmodule\n",
     "MultipleAlwaysDrivers", 3},
    // Legal cases.
    {"two_assigns_wire", "module m; wire w; logic a, b;\nassign w = a;\nassign w = b;\nendmodule\n", "", 0},
    {"comb_disjoint_bits", "module m; logic [7:0] v; logic x;\nalways_comb v[3:0] = {4{x}};\n"
                           "always_comb v[7:4] = {4{~x}};\nendmodule\n",
     "", 0},
    {"comb_disjoint_indexed", "module m; logic [7:0] v; logic x;\nalways_comb v[0+:4] = {4{x}};\n"
                              "always_comb v[7-:4] = {4{~x}};\nendmodule\n",
     "", 0},
    {"one_always_ff", "module m(input logic clk, d); logic q;\nalways_ff @(posedge clk) begin q <= d; q <= ~d; end\n"
                      "endmodule\n",
     "", 0},
    {"task_from_two_processes", "module m; logic a, b;\ntask automatic t; a = b; endtask\n"
                                "always @(b) t();\ninitial t();\nendmodule\n",
     "", 0},
    {"variable_in_two_plain_processes", "module m; logic a;\ninitial a = 0;\nalways #5 a = ~a;\nendmodule\n", "", 0},
    {"single_assign", "module m; logic a, b;\nassign a = b;\nendmodule\n", "", 0},
    {"struct_members", "module m; typedef struct packed { logic x; logic y; } s_t; s_t s; logic b;\n"
                       "always_comb s.x = b;\nalways_comb s.y = ~b;\nendmodule\n",
     "", 0},
};

class DriverChecks : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverChecks, ReportsExpectedDriverDiagnostic) {
    const DriverCase& tc = GetParam();
    Compiled c(tc.source);
    // A snippet with a typo or another error fails here under its own message. As this is an
    // EXPECT, the driver comparison still runs afterwards.
    EXPECT_EQ(other_errors(c), std::vector<std::string>{}) << tc.name;
    std::vector<std::string> expected;
    // Builds the same form that driver_diags returns, such as "MultipleAlwaysDrivers@3". Legal
    // rows leave the list empty.
    if (*tc.code) expected.push_back(std::string(tc.code) + "@" + std::to_string(tc.line));
    // Comparing whole lists also rejects extra or repeated driver diagnostics, not just missing
    // ones.
    EXPECT_EQ(driver_diags(c), expected) << tc.name;
}

// The lambda replaces the default numeric suffix with the row's name, so one case can be picked
// out with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, DriverChecks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriverChecksMessage, NamesVariableAndProcessAndIsReportedOnce) {
    Compiled c("module m; logic a, b;\nalways_comb a = b;\nassign a = b;\nassign a = ~b;\nendmodule\n");
    auto diags = c.comp.get_all_diagnostics();
    std::vector<std::string> messages;
    for (const Diagnostic& d : diags)
        if (d.code == DiagCode::MultipleAlwaysDrivers) messages.push_back(d.format_message());
    // Stops the test unless there is exactly one message, which also makes messages[0] valid
    // below.
    ASSERT_EQ(messages.size(), 1u);
    // The note points at the earlier driver it conflicts with.
    for (const Diagnostic& d : diags) {
        if (d.code != DiagCode::MultipleAlwaysDrivers) continue;
        EXPECT_EQ(c.sources.get_line_number(d.location), 3u);
        ASSERT_EQ(d.notes.size(), 1u);
        EXPECT_EQ(d.notes[0].code, DiagCode::NoteOtherDriver);
        EXPECT_EQ(c.sources.get_line_number(d.notes[0].location), 2u);
    }
    // Just the variable's name and the kind of process are required, which leaves the rest of the
    // wording free to change.
    EXPECT_NE(messages[0].find("'a'"), std::string::npos);
    EXPECT_NE(messages[0].find("always_comb"), std::string::npos);
    // A second request does not report again.
    EXPECT_EQ(c.comp.get_all_diagnostics().size(), diags.size());
}

}  // namespace
}  // namespace korvel::sv::test
