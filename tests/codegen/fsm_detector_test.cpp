// State machine detection over IR processes: which case statements are state
// machines, their states and transitions, and the state names of right-hand sides.

#include <gtest/gtest.h>

#include "codegen/coverage/fsm_detector.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {
namespace {

using Body = std::vector<std::unique_ptr<ir::Statement>>;

std::unique_ptr<ir::Statement> assign(const std::string& lhs, const std::string& rhs, bool blocking = false) {
    if (blocking) return std::make_unique<ir::BlockingAssignment>(lhs, rhs);
    return std::make_unique<ir::NonblockingAssignment>(lhs, rhs);
}

// The condition is always go. The transitions expected below keep an empty third field even for
// assignments under it.
std::unique_ptr<ir::Statement> if_then(Body then_body, Body else_body = {}) {
    auto s = std::make_unique<ir::IfStatement>();
    s->condition = "go";
    s->then_body = std::move(then_body);
    s->else_body = std::move(else_body);
    return s;
}

// A body owns its statements through unique_ptr, which a braced list cannot supply because its
// elements can only be copied. The fold moves the arguments in one by one from left to right, so
// statement order is argument order.
template <typename... S>
Body body(S... statements) {
    Body out;
    (out.push_back(std::move(statements)), ...);
    return out;
}

// The labels may be empty; the transitions of such an item start from an empty state name.
ir::CaseItem item(std::vector<std::string> labels, Body b) {
    ir::CaseItem i;
    i.labels = std::move(labels);
    i.body = std::move(b);
    return i;
}

// Returns the concrete type so that a test can hand the case straight to is_fsm_pattern; the
// pointer still converts to a Statement pointer when moved into a body.
std::unique_ptr<ir::CaseStatement> case_of(const std::string& selector, std::vector<ir::CaseItem> items,
                                           Body default_body = {}) {
    auto cs = std::make_unique<ir::CaseStatement>();
    cs->selector = selector;
    // A fixed value that NamingRulesAndTransitions reads back through info.line.
    cs->line = 12;
    cs->items = std::move(items);
    cs->default_body = std::move(default_body);
    return cs;
}

ir::Process process(ir::ProcessKind kind, std::unique_ptr<ir::Statement> statement) {
    ir::Process p("p", kind);
    p.body.push_back(std::move(statement));
    return p;
}

TEST(FsmDetector, OnlyTopLevelCasesOfCombAndFfProcesses) {
    const FsmDetector detector;
    // Each call builds a new tree because process() takes ownership of it. The assignment sits
    // inside an if, so finding it takes a search below the item's top level.
    auto make = [] {
        std::vector<ir::CaseItem> items;
        items.push_back(item({"IDLE"}, body(if_then(body(assign("state", "RUN"))))));
        return case_of("state", std::move(items));
    };
    EXPECT_EQ(detector.detect_fsms_in_process(process(ir::ProcessKind::AlwaysFF, make()), "m", "m.sv").size(), 1u);
    EXPECT_EQ(detector.detect_fsms_in_process(process(ir::ProcessKind::AlwaysComb, make()), "m", "m.sv").size(), 1u);
    EXPECT_TRUE(detector.detect_fsms_in_process(process(ir::ProcessKind::Always, make()), "m", "m.sv").empty());
    EXPECT_TRUE(detector.detect_fsms_in_process(process(ir::ProcessKind::Initial, make()), "m", "m.sv").empty());
    // A case nested inside another statement is not looked at.
    Body nested;
    nested.push_back(make());
    // AlwaysFF is accepted above, so the empty result here comes from the if around the case.
    EXPECT_TRUE(
        detector.detect_fsms_in_process(process(ir::ProcessKind::AlwaysFF, if_then(std::move(nested))), "m", "m.sv")
            .empty());
}

TEST(FsmDetector, NamingRulesAndTransitions) {
    const FsmDetector detector;
    // Rule A: a "current" selector assigning a "next_state" target.
    std::vector<ir::CaseItem> a;
    // Two labels share this body, yet only the first is a source of transitions: IDLE leads to RUN
    // and IDLE, while WAIT appears just in the state list.
    a.push_back(item({"IDLE", "WAIT"}, body(if_then(body(assign("next_state", "RUN", true)),
                                                    body(assign("next_state", "IDLE", true))))));
    // One assignment with two outcomes gives two transitions, RUN to DONE_X and RUN to RUN; go is
    // not taken as a state.
    a.push_back(item({"RUN"}, body(assign("next_state", "(go ? DONE_X : RUN)", true))));
    a.push_back(item({}, body(assign("next_state", "IDLE", true))));
    auto current = case_of("current_state", std::move(a), body(assign("next_state", "IDLE", true)));
    ASSERT_TRUE(detector.is_fsm_pattern(*current));
    const FsmInfo info = detector.extract_fsm_info(*current, "m", "m.sv");
    EXPECT_EQ(info.name, "current_state");
    EXPECT_EQ(info.line, 12u);
    EXPECT_TRUE(info.has_default);
    // Labels and targets are merged, sorted and stripped of duplicates. DONE_X is listed although
    // it is only a target, but the default and empty sources are not.
    EXPECT_EQ(info.states, (std::vector<std::string>{"DONE_X", "IDLE", "RUN", "WAIT"}));
    const std::vector<FsmTransition> expected = {{"IDLE", "RUN", ""}, {"IDLE", "IDLE", ""}, {"RUN", "DONE_X", ""},
                                                 {"RUN", "RUN", ""},  {"", "IDLE", ""},     {"default", "IDLE", ""}};
    EXPECT_EQ(info.transitions, expected);

    // Rule A without "state" in the target is detected, but records no transitions.
    std::vector<ir::CaseItem> mode;
    mode.push_back(item({"IDLE"}, body(assign("next_mode", "IDLE", true))));
    auto modes = case_of("current_mode", std::move(mode));
    ASSERT_TRUE(detector.is_fsm_pattern(*modes));
    EXPECT_TRUE(detector.extract_fsm_info(*modes, "m", "m.sv").transitions.empty());

    // No assignment that the rules tie to the selector: no state machine.
    std::vector<ir::CaseItem> other;
    other.push_back(item({"1"}, body(assign("y", "A"))));
    EXPECT_FALSE(detector.is_fsm_pattern(*case_of("sel", std::move(other))));
}

// States come in order of first appearance without duplicates, so NEXT : NEXT gives one entry,
// while 8'hFF and 8'hff differ as text and both stay. In (a ? B : c) the lower-case c is dropped,
// but with no ternary lookup and mode are kept. A sized literal counts as a state, a bare 1 does
// not.
TEST(FsmDetector, StatesOfRightHandSides) {
    const FsmDetector detector;
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"(go ? RUN : IDLE)", {"RUN", "IDLE"}},
        {"(a ? B : c)", {"B"}},
        {"2'b01", {"2'b01"}},
        {"1", {}},
        {"begin case true default null", {}},
        {"lookup(mode, 8'hFF) + lookup(mode, 8'hff)", {"lookup", "mode", "8'hFF", "8'hff"}},
        {"valid && ready ? NEXT : NEXT", {"NEXT"}},
    };
    for (const auto& [rhs, states] : cases) EXPECT_EQ(detector.extract_states_from_rhs(rhs), states) << rhs;
}

TEST(FsmDetector, ModuleMachinesInProcessOrder) {
    ir::Module m("m");
    m.source_file = "m.sv";
    std::vector<ir::CaseItem> first;
    first.push_back(item({"A"}, body(assign("state", "B"))));
    // The vector holds pointers, so p1 stays valid when the second emplace_back makes the vector
    // grow.
    auto& p1 = *m.processes.emplace_back(std::make_unique<ir::Process>("p1", ir::ProcessKind::AlwaysFF));
    p1.body.push_back(case_of("state", std::move(first)));
    std::vector<ir::CaseItem> second;
    // The target need not repeat the selector's name: other_state assigned under my_state is still
    // a state machine.
    second.push_back(item({"X"}, body(assign("other_state", "Y", true))));
    auto& p2 = *m.processes.emplace_back(std::make_unique<ir::Process>("p2", ir::ProcessKind::AlwaysComb));
    // An unrelated statement ahead of the case must not hide it.
    p2.body.push_back(assign("y", "0", true));
    p2.body.push_back(case_of("my_state", std::move(second)));
    const auto machines = FsmDetector().detect_fsms(m);
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].name, "state");
    EXPECT_EQ(machines[0].module_name, "m");
    EXPECT_EQ(machines[0].source_file, "m.sv");
    EXPECT_EQ(machines[1].name, "my_state");
    EXPECT_EQ(machines[1].states, (std::vector<std::string>{"X", "Y"}));
}

}  // namespace
}  // namespace korvel::codegen
