// The coverage-dependent sections of a module class: state constants, coverage
// method declarations and definitions, previous-value members, where the
// coverage methods are called, and the module's share of the state machines
// and coverage point comments.

#include <gtest/gtest.h>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statements.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

FsmInfo fsm(const std::string& name, std::vector<std::string> states, std::vector<FsmTransition> transitions = {}) {
    return {.name = name, .source_file = "f.sv", .line = 3, .states = std::move(states),
            .transitions = std::move(transitions)};
}

std::unique_ptr<ir::Statement> at_line(std::unique_ptr<ir::Statement> s, uint32_t line) {
    s->line = line;
    return s;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// States are compared by their encoding: a literal state's constant holds its
// value, whatever its place in the sorted state list; identifiers (signals of
// the module) need no constant, and a literal shared by two machines is
// declared once.
TEST(CoverageSections, StateConstantsCarryTheStateEncoding) {
    ModuleCodeGenerator gen;
    gen.fsm_infos = {fsm("state", {"2'b0", "2'b10", "2'b11", "other"}), fsm("mode", {"2'b11", "8'hA5"}),
                     fsm("none", {})};
    EXPECT_EQ(gen.generate_fsm_state_constants(),
              "    // State constants for FSM: state\n"
              "    static constexpr uint64_t state_2_b0_ = 0ULL;  // 2'b0\n"
              "    static constexpr uint64_t state_2_b10_ = 2ULL;  // 2'b10\n"
              "    static constexpr uint64_t state_2_b11_ = 3ULL;  // 2'b11\n\n"
              "    // State constants for FSM: mode\n"
              "    static constexpr uint64_t state_8_hA5_ = 165ULL;  // 8'hA5\n\n");
    ir::Module m("m");
    EXPECT_NE(gen.generate_header(m).find("public:\n    M() = default;\n\n"
                                          "    // FSM state constants (auto-generated from detected FSMs)\n"
                                          "    // State constants for FSM: state\n"),
              std::string::npos);
}

TEST(CoverageSections, NothingWithoutAnInstrumenter) {
    ModuleCodeGenerator gen;
    gen.fsm_infos = {fsm("state", {"A"})};
    gen.add_assertions({{"a0", "x", 3, "f.sv"}});
    ir::Module m("m");
    m.add_signal(signal("q", 1, SignalDirection::Output));
    add_process(m, "p", ir::ProcessKind::AlwaysComb).body.push_back(blocking("q", "a"));
    EXPECT_EQ(gen.generate_coverage_method_declarations(), "");
    EXPECT_EQ(gen.generate_toggle_prev_declarations(m), "");
    EXPECT_EQ(gen.generate_coverage_sampling_calls(), "");
    EXPECT_EQ(gen.generate_header(m).find("coverage_collector"), std::string::npos);
}

TEST(CoverageSections, DeclarationsFollowTheSwitches) {
    CoverageInstrumenter instrumenter;
    ModuleCodeGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    gen.fsm_infos = {fsm("state", {"A"})};
    gen.coverage_pragmas = {{"p0", "", 4, "f.sv"}, {"p-1", "", 5, "f.sv"}, {"p0", "", 6, "f.sv"}};
    gen.add_assertions({{"a0", "x", 3, "f.sv"}});
    EXPECT_EQ(gen.generate_coverage_method_declarations(), "");
    instrumenter.fsm_enabled = true;
    instrumenter.functional_enabled = true;
    instrumenter.assertion_enabled = true;
    // Point names become valid, distinct method names.
    EXPECT_EQ(gen.generate_coverage_method_declarations(),
              "    void eval_fsm_coverage_state();\n"
              "    void eval_coverage_point_p0();\n"
              "    void eval_coverage_point_p_1();\n"
              "    void eval_coverage_point_p0_2();\n"
              "    void eval_assertion_a0();\n");
    ir::Module m("m");
    instrumenter.instrument_line("f.sv", 1);
    const std::string header = gen.generate_header(m);
    EXPECT_NE(header.find("#include \"korvel/coverage/coverage_collector.hpp\"\n"), std::string::npos);
    // Points are registered once, by the main program, in id order: module
    // headers register none, so a point's id stays its collector index.
    EXPECT_EQ(header.find("register_coverage_points"), std::string::npos) << header;
    EXPECT_EQ(header.find("register_point"), std::string::npos) << header;
}

TEST(CoverageSections, PreviousValuesOfAssignedOutputsAndStateSignals) {
    CoverageInstrumenter instrumenter;
    instrumenter.toggle_enabled = true;
    instrumenter.fsm_enabled = true;
    ModuleCodeGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    gen.fsm_infos = {fsm("state", {"A", "B"}), fsm("q", {"X"}), fsm("missing", {"Y"})};
    ir::Module m("m");
    m.add_signal(signal("a", 1, SignalDirection::Input));
    m.add_signal(signal("q", 4, SignalDirection::Output));
    m.add_signal(signal("r", 1, SignalDirection::InOut));
    m.add_signal(signal("idle", 1, SignalDirection::Output));
    m.add_signal(signal("state", 3));
    auto& p = add_process(m, "p", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    p.body.push_back(nba("q[1]", "a"));
    p.body.push_back(nba("r", "a"));
    p.body.push_back(nba("state", "a"));
    // A state signal that is also a toggled output keeps a separate shadow, so
    // the toggle check and the transition check do not update each other's.
    const std::string expected =
        "    core::Value4 q__prev{4, 0};  // toggle tracking [3:0]\n"
        "    core::Logic4 r__prev{core::Logic4State::ZERO};  // toggle tracking\n"
        "    core::Value4 state__fsm_prev{3, 0};  // FSM state tracking [2:0]\n"
        "    core::Value4 q__fsm_prev{4, 0};  // FSM state tracking [3:0]\n"
        "    uint32_t missing__fsm_prev{0};  // FSM state tracking\n";
    EXPECT_EQ(gen.generate_toggle_prev_declarations(m), expected);
    const std::string header = gen.generate_header(m);
    EXPECT_NE(header.find("\n    // Toggle coverage previous value tracking\n" + expected + "};\n"), std::string::npos)
        << header;
}

// The evaluation methods are called: state machines at each active clock edge
// of the module (from eval_ff), functional points by the statement that follows
// their comment. Every declared method is defined, an excluded one with an
// empty body, so that its calls always link.
TEST(CoverageSections, CoverageMethodsAreDefinedAndCalled) {
    CoverageInstrumenter instrumenter;
    instrumenter.fsm_enabled = true;
    instrumenter.functional_enabled = true;
    instrumenter.assertion_enabled = true;
    coverage::ExclusionContext exclusions;
    exclusions.add_region({20, 20, "f.sv", "ALL"});
    instrumenter.exclusion_context = &exclusions;
    ModuleCodeGenerator gen;
    gen.coverage_instrumenter = &instrumenter;
    gen.fsm_infos = {fsm("state", {"2'b0", "2'b11"}, {{"2'b0", "2'b11", ""}})};
    gen.coverage_pragmas = {{"go_seen", "", 11, "f.sv"}, {"never", "", 20, "f.sv"}, {"late", "", 90, "f.sv"}};
    gen.add_assertions({{"a0", "(q_ == 1)", 20, "f.sv"}});
    ir::Module m("m");
    m.add_signal(signal("state", 2));
    m.add_signal(signal("q", 1));
    auto& p = add_process(m, "p", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    const ir::ExprPtr state = tree::var("state", 2), q = tree::var("q", 1);
    p.body.push_back(at_line(nba(state, tree::num(2, 3)), 10));
    std::vector<std::unique_ptr<ir::Statement>> then_body;
    then_body.push_back(at_line(nba(q, tree::num(1, 1)), 12));
    auto branch = std::make_unique<ir::IfStatement>();
    branch->line = 11;
    branch->condition = "go";
    branch->condition_tree = tree::var("go", 1);
    branch->then_body = std::move(then_body);
    p.body.push_back(std::move(branch));
    p.body.push_back(at_line(nba(q, tree::num(1, 0)), 21));

    const std::string methods = gen.generate_process_methods(m);
    // The comment on line 11 belongs to the if statement of line 11; the one on
    // line 20 to the statement of line 21; nothing follows line 90.
    EXPECT_EQ(occurrences(methods, "    eval_coverage_point_go_seen();\n"), 1u) << methods;
    EXPECT_EQ(occurrences(methods, "    eval_coverage_point_never();\n"), 1u) << methods;
    EXPECT_EQ(occurrences(methods, "eval_coverage_point_late();"), 0u) << methods;
    EXPECT_LT(methods.find("eval_coverage_point_go_seen();"), methods.find("if (go"));
    EXPECT_NE(methods.find("    void eval_coverage_point_never() {\n    }\n"), std::string::npos) << methods;
    EXPECT_NE(methods.find("        if (state_ == state_2_b11_) {\n"), std::string::npos) << methods;
    EXPECT_NE(methods.find("        if (state__fsm_prev == state_2_b0_ && state_ == state_2_b11_) {\n"),
              std::string::npos)
        << methods;
    EXPECT_NE(methods.find("        state__fsm_prev = state_;\n    }\n"), std::string::npos);
    EXPECT_NE(methods.find("    void eval_assertion_a0() {\n    }\n"), std::string::npos) << methods;
    EXPECT_EQ(instrumenter.excluded_functional, 1u);
    EXPECT_EQ(instrumenter.excluded_assertions, 1u);
    // Points: one per line, then the machine (two states, one transition) and
    // the two functional points that are not excluded.
    EXPECT_EQ(instrumenter.get_point_count(), 4u + 3u + 2u);

    const std::string eval_ff = gen.generate_eval_ff_method(m);
    EXPECT_NE(eval_ff.find("        if (edge_fired_) {\n"
                           "            // Coverage sampled at the module's active clock edges\n"
                           "            eval_fsm_coverage_state();\n"
                           "            eval_assertion_a0();\n"
                           "        }\n"),
              std::string::npos)
        << eval_ff;
    EXPECT_LT(eval_ff.find("eval_ff_p();"), eval_ff.find("eval_fsm_coverage_state();"));
}

// A module keeps the coverage point comments of its own lines only: from its
// first line up to the first line of the next module of the same file.
TEST(CoverageSections, ModulesKeepTheCommentsOfTheirOwnLines) {
    ir::Design design;
    auto first = std::make_unique<ir::Module>("first");
    first->source_path = "dir/a.sv";
    first->source_line = 1;
    auto second = std::make_unique<ir::Module>("second");
    second->source_path = "dir/a.sv";
    second->source_line = 20;
    auto elsewhere = std::make_unique<ir::Module>("elsewhere");
    elsewhere->source_path = "other/a.sv";
    elsewhere->source_line = 10;
    const ir::Module& m1 = *first;
    const ir::Module& m2 = *second;
    design.add_module(std::move(first));
    design.add_module(std::move(second));
    design.add_module(std::move(elsewhere));
    ModuleCodeGenerator gen;
    gen.design = &design;
    const std::string text = "module first;\n// coverage point: one\n" + std::string(17, '\n') +
                             "module second;\n// coverage point: two\n";
    gen.set_source_for_pragma_parsing(text, "/abs/dir/a.sv");
    gen.select_module_pragmas(m1);
    ASSERT_EQ(gen.coverage_pragmas.size(), 1u);
    EXPECT_EQ(gen.coverage_pragmas[0].name, "one");
    EXPECT_EQ(gen.coverage_pragmas[0].line, 2u);
    EXPECT_EQ(gen.coverage_pragmas[0].file, "/abs/dir/a.sv");
    gen.set_source_for_pragma_parsing(text, "/abs/dir/a.sv");
    gen.select_module_pragmas(m2);
    ASSERT_EQ(gen.coverage_pragmas.size(), 1u);
    EXPECT_EQ(gen.coverage_pragmas[0].name, "two");
    EXPECT_EQ(gen.coverage_pragmas[0].line, 21u);
}

// Detected machines keep only what generated code can compare: a state signal
// of the module, and states that are its signals or literals of known value.
TEST(CoverageSections, DetectedMachinesKeepComparableStates) {
    ir::Module m("m");
    m.source_path = "rtl/m.sv";
    m.add_signal(signal("state", 2));
    m.add_signal(signal("spare", 2));
    auto& p = add_process(m, "p", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    auto cs = std::make_unique<ir::CaseStatement>();
    cs->line = 7;
    cs->selector = "state";
    ir::CaseItem idle;
    idle.labels = {"2'b0"};
    idle.body.push_back(nba("state", "go ? 2'b1x : spare"));
    ir::CaseItem run;
    run.labels = {"2'b01"};
    run.body.push_back(nba("state", "lookup(2'b0)"));
    cs->items.push_back(std::move(idle));
    cs->items.push_back(std::move(run));
    p.body.push_back(std::move(cs));
    // A second case on the same state signal adds no second machine.
    auto again = std::make_unique<ir::CaseStatement>();
    again->selector = "state";
    ir::CaseItem hold;
    hold.labels = {"2'b11"};
    hold.body.push_back(nba("state", "2'b11"));
    again->items.push_back(std::move(hold));
    p.body.push_back(std::move(again));

    ModuleCodeGenerator gen;
    gen.detect_fsms(m);
    ASSERT_EQ(gen.fsm_infos.size(), 1u);
    const FsmInfo& info = gen.fsm_infos[0];
    EXPECT_EQ(info.states, (std::vector<std::string>{"2'b0", "2'b01", "spare"}));
    ASSERT_EQ(info.transitions.size(), 2u);
    EXPECT_EQ(info.transitions[0], (FsmTransition{"2'b0", "spare", ""}));
    EXPECT_EQ(info.transitions[1], (FsmTransition{"2'b01", "2'b0", ""}));
    EXPECT_EQ(info.source_file, CoverageInstrumenter::source_path("rtl/m.sv"));
    EXPECT_EQ(info.line, 7u);
}

}  // namespace
}  // namespace korvel::codegen
