// The coverage-dependent sections of a module class: state constants, coverage
// method declarations and previous-value members.

#include <gtest/gtest.h>

#include "codegen/coverage_instrumenter.hpp"
#include "codegen/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

TEST(CoverageSections, StateConstantsSkipDefaultAndEmptyMachines) {
    ModuleCodeGenerator gen;
    // "default" gets no constant and uses up no number, so RUN becomes 1 although it stands third
    // in the list. The machine without states must not leave even a heading behind.
    gen.fsm_infos = {{"state", {"IDLE", "default", "RUN"}}, {"none", {}}};
    EXPECT_EQ(gen.generate_fsm_state_constants(),
              "    // State constants for FSM: state\n"
              "    static constexpr uint32_t IDLE_ = 0;\n"
              "    static constexpr uint32_t RUN_ = 1;\n\n");
    ir::Module m("m");
    // Searches for one contiguous string, which pins the position too: the constants directly
    // follow the defaulted constructor in the public section.
    EXPECT_NE(gen.generate_header(m).find("public:\n    M() = default;\n\n"
                                          "    // FSM state constants (auto-generated from detected FSMs)\n"
                                          "    // State constants for FSM: state\n"),
              std::string::npos);
}

// Supplies a state machine, an assertion and an assigned output, which could each produce coverage
// code, so the empty results come from the unset instrumenter pointer alone.
TEST(CoverageSections, NothingWithoutAnInstrumenter) {
    ModuleCodeGenerator gen;
    gen.fsm_infos = {{"state", {"A"}}};
    gen.add_assertions({{"a0", "x", 3, "f.sv"}});
    ir::Module m("m");
    m.add_signal(signal("q", 1, SignalDirection::Output));
    add_process(m, "p", ir::ProcessKind::AlwaysComb).body.push_back(blocking("q", "a"));
    EXPECT_EQ(gen.generate_coverage_method_declarations(), "");
    EXPECT_EQ(gen.generate_toggle_prev_declarations(m), "");
    EXPECT_EQ(gen.generate_header(m).find("coverage_collector"), std::string::npos);
}

TEST(CoverageSections, DeclarationsFollowTheSwitches) {
    CoverageInstrumenter instrumenter;
    ModuleCodeGenerator gen;
    // The generator holds a pointer, so the switches changed further down take effect without
    // assigning it again. The instrumenter is declared first and therefore outlives the generator.
    gen.coverage_instrumenter = &instrumenter;
    gen.fsm_infos = {{"state", {"A"}}};
    gen.coverage_pragmas = {{"p0", "", 4, "f.sv"}};
    gen.add_assertions({{"a0", "x", 3, "f.sv"}});
    EXPECT_EQ(gen.generate_coverage_method_declarations(), "");
    instrumenter.fsm_enabled = true;
    instrumenter.functional_enabled = true;
    instrumenter.assertion_enabled = true;
    EXPECT_EQ(gen.generate_coverage_method_declarations(),
              "    void eval_fsm_coverage_state();\n"
              "    void eval_coverage_point_p0();\n"
              "    void eval_assertion_a0();\n");
    ir::Module m("m");
    EXPECT_NE(gen.generate_header(m).find("#include \"korvel/coverage/coverage_collector.hpp\"\n"),
              std::string::npos);
}

TEST(CoverageSections, PreviousValuesOfAssignedOutputsAndStateSignals) {
    CoverageInstrumenter instrumenter;
    instrumenter.toggle_enabled = true;
    instrumenter.fsm_enabled = true;
    ModuleCodeGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    // Covers three situations: "state" is an internal signal, "q" is also a toggled output, and
    // "missing" has no signal in the module.
    gen.fsm_infos = {{"state", {"A", "B"}}, {"q", {"X"}}, {"missing", {"Y"}}};
    ir::Module m("m");
    m.add_signal(signal("a", 1, SignalDirection::Input));
    m.add_signal(signal("q", 4, SignalDirection::Output));
    m.add_signal(signal("r", 1, SignalDirection::InOut));
    // Never assigned by the process, so this output must get no previous-value member.
    m.add_signal(signal("idle", 1, SignalDirection::Output));
    m.add_signal(signal("state", 3));
    auto& p = add_process(m, "p", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // Assigning one bit counts as assigning the signal, and the member still spans all 4 bits of
    // q.
    p.body.push_back(nba("q[1]", "a"));
    p.body.push_back(nba("r", "a"));
    p.body.push_back(nba("state", "a"));
    // Toggle members come first, then those for state machines. q appears once, since a second
    // member of the same name would not compile. The 1-bit r uses Logic4 while wider signals use
    // Value4 with their range, so 3 bits give [2:0]. The machine without a signal falls back to
    // uint32_t.
    const std::string expected =
        "    core::Value4 q__prev{4, 0};  // toggle tracking [3:0]\n"
        "    core::Logic4 r__prev{core::Logic4State::ZERO};  // toggle tracking\n"
        "    core::Value4 state__prev{3, 0};  // FSM state tracking [2:0]\n"
        "    uint32_t missing__prev{0};  // FSM state tracking\n";
    EXPECT_EQ(gen.generate_toggle_prev_declarations(m), expected);
    const std::string header = gen.generate_header(m);
    // The closing brace in the searched text shows that these members end the class.
    EXPECT_NE(header.find("\n    // Toggle coverage previous value tracking\n" + expected + "};\n"), std::string::npos)
        << header;
}

}  // namespace
}  // namespace korvel::codegen
