// Coverage points and probe texts of the instrumenter: ids in creation order,
// switches, exclusion regions, and the probe forms of each kind.

#include <gtest/gtest.h>

#include <filesystem>

#include "codegen/coverage/coverage_instrumenter.hpp"

namespace korvel::codegen {
namespace {

// Pins down the ids and the probe text that a CoverageInstrumenter hands back for each request,
// mostly by exact string comparison. all_kinds() switches on the five kinds that are off by
// default, and machine() supplies a small FSM that several tests change before use. Ids and points
// pile up inside one instrumenter, so each test builds its own, and the literal ids it expects
// depend on the order of the calls before them. Adding or moving a request in a test shifts every
// later id.
CoverageInstrumenter all_kinds() {
    CoverageInstrumenter i;
    i.branch_enabled = i.toggle_enabled = i.fsm_enabled = i.functional_enabled = i.assertion_enabled = true;
    return i;
}

// "2'b0" is not a C++ identifier while "RUN" is, so the two states exercise both ways of naming a
// state constant in the probe text.
FsmInfo machine() {
    return {.name = "st", .source_file = "f.sv", .line = 9, .states = {"2'b0", "RUN"},
            .transitions = {{"2'b0", "RUN", ""}}};
}

TEST(CoverageInstrumenter, SwitchedOffKindsCreateNothing) {
    CoverageInstrumenter i;  // line coverage only
    // A refused branch returns id 0, which is also the first valid id, so only the empty text
    // tells the two apart.
    EXPECT_EQ(i.instrument_branch("f.sv", 1, 0, 0, "true"), (CoverageInstrumenter::IdAndText{0, ""}));
    EXPECT_TRUE(i.instrument_toggle("f.sv", 1, "q_", 4).second.empty());
    EXPECT_TRUE(i.instrument_functional({"p", "", 2, "f.sv"}).second.empty());
    EXPECT_TRUE(i.instrument_assertion({"a", "x", 3, "f.sv"}).first.empty());
    EXPECT_TRUE(i.instrument_fsm(machine()).second.empty());
    EXPECT_EQ(i.next_id, 0u);
    // Getting id 0 here shows that the five refused requests above consumed nothing.
    EXPECT_EQ(i.instrument_line("f.sv", 5), "    CoverageCollector::instance().increment(0);  // f.sv:5\n");
    EXPECT_EQ(i.get_point_count(), 1u);
    EXPECT_EQ(i.points[0].description, "Line 5");
}

// Ids run across all kinds in creation order and equal the point's index.
TEST(CoverageInstrumenter, PointsOfEachKindInIdOrder) {
    CoverageInstrumenter i = all_kinds();
    i.instrument_line("f.sv", 1);
    EXPECT_EQ(i.instrument_branch("f.sv", 2, 7, 1, "false").first, 1u);
    // Each bit takes two ids, rise before fall, so a 2-bit signal starting at id 2 takes 2 and 3
    // for bit 0, then 4 and 5 for bit 1.
    const auto toggle = i.instrument_toggle("f.sv", 3, "q_", 2);
    EXPECT_EQ(toggle.first, (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(i.instrument_functional({"hit", "some text", 4, "f.sv"}).first, 6u);
    // An assertion takes two ids, pass first and then fail.
    EXPECT_EQ(i.instrument_assertion({"a0", "x", 5, "f.sv"}).first, (std::vector<uint32_t>{7, 8}));
    // States get their ids before transitions: 9 and 10 for the two states, 11 for the single
    // move.
    EXPECT_EQ(i.instrument_fsm(machine()).first, (std::vector<uint32_t>{9, 10, 11}));
    ASSERT_EQ(i.get_point_count(), 12u);
    EXPECT_EQ(i.next_id, 12u);
    const auto& p = i.get_coverage_points();
    struct Row {
        size_t id;
        CoverageType type;
        std::string description;
    };
    // Ids double as indexes into the point list, which is why p[r.id] reaches the right point
    // without a search.
    const std::vector<Row> rows = {
        {1, CoverageType::BRANCH, "Branch: false"},       {2, CoverageType::TOGGLE, "q_[0] 0->1"},
        {5, CoverageType::TOGGLE, "q_[1] 1->0"},          {6, CoverageType::FUNCTIONAL, "Functional: hit"},
        {7, CoverageType::ASSERT_COUNT, "Assertion a0 pass"}, {8, CoverageType::ASSERT_COUNT, "Assertion a0 fail"},
        {9, CoverageType::FSM_STATE, "st state: 2'b0"},   {11, CoverageType::FSM_TRANSITION, "st transition: 2'b0 -> RUN"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(p[r.id].type, r.type) << r.id;
        EXPECT_EQ(p[r.id].description, r.description) << r.id;
    }
    EXPECT_EQ(p[1].block_id, 7u);
    EXPECT_EQ(p[1].branch_id, 1u);
    // Id 4 is the rise of bit 1: the toggle ids start at 2, and bit 0 used up 2 and 3.
    EXPECT_EQ(p[4].bit_index, 1u);
    EXPECT_EQ(p[4].toggle_direction, ToggleDirection::ZERO_TO_ONE);
    EXPECT_EQ(p[6].coverage_point_desc, "some text");
    EXPECT_EQ(p[8].assertion_result, AssertionResult::FAIL);
    EXPECT_EQ(p[10].state_name, "RUN");
    EXPECT_EQ(p[11].from_state, "2'b0");
    EXPECT_EQ(p[11].to_state, "RUN");
    // A transition's point carries the line of the machine it belongs to.
    EXPECT_EQ(p[11].line_number, 9u);
    // reset() drops the points and restarts the ids but leaves the kind switches as they were set.
    i.reset();
    EXPECT_EQ(i.get_point_count(), 0u);
    EXPECT_EQ(i.next_id, 0u);
    EXPECT_TRUE(i.branch_enabled);
}

// A refused request uses no id; only "ALL" regions refuse the kinds that have
// no region word of their own.
TEST(CoverageInstrumenter, ExclusionRegionsRefuseRequests) {
    coverage::ExclusionContext ctx;
    ctx.add_region({10, 12, "f.sv", "LINE"});
    ctx.add_region({20, 20, "f.sv", "ALL"});
    CoverageInstrumenter i = all_kinds();
    // The instrumenter is given the address of ctx, so ctx has to stay alive for as long as
    // requests are made.
    i.exclusion_context = &ctx;
    EXPECT_EQ(i.instrument_line("f.sv", 11), "");
    EXPECT_NE(i.instrument_branch("f.sv", 11, 0, 0, "true").second, "");
    EXPECT_EQ(i.instrument_branch("f.sv", 20, 0, 0, "true").second, "");
    EXPECT_NE(i.instrument_functional({"p", "", 11, "f.sv"}).second, "");
    EXPECT_EQ(i.instrument_functional({"p", "", 20, "f.sv"}).second, "");
    FsmInfo excluded = machine();
    excluded.line = 20;
    EXPECT_EQ(i.instrument_fsm(excluded).second, "");
    EXPECT_EQ(i.instrument_assertion({"a", "x", 20, "f.sv"}).second, "");
    EXPECT_EQ(i.instrument_toggle("f.sv", 20, "q_", 1).second, "");
    // The same line number in another file is not excluded. Id 2 follows directly on the two
    // granted requests, so the refusals in between left no gaps.
    EXPECT_EQ(i.instrument_line("other.sv", 11), "    CoverageCollector::instance().increment(2);  // other.sv:11\n");
    // The counters count refused requests, not lost points: the 1-bit toggle would have made two
    // points and the machine three, yet each adds 1.
    EXPECT_EQ(i.excluded_lines, 1u);
    EXPECT_EQ(i.excluded_branches, 1u);
    EXPECT_EQ(i.excluded_functional, 1u);
    EXPECT_EQ(i.excluded_fsms, 1u);
    EXPECT_EQ(i.excluded_assertions, 1u);
    EXPECT_EQ(i.excluded_toggles, 1u);
    EXPECT_TRUE(i.is_excluded("f.sv", 12, "LINE"));
    EXPECT_FALSE(i.is_excluded("f.sv", 13, "LINE"));
}

TEST(CoverageInstrumenter, ToggleProbeForms) {
    CoverageInstrumenter i = all_kinds();
    // A 1-bit signal needs no loop over bits: the XOR with the previous value shows a change, and
    // the new value then picks rise or fall. The signal name is used as given, with "_prev"
    // appended for the old value.
    EXPECT_EQ(i.instrument_toggle("f.sv", 1, "b_", 1).second,
              "    // Toggle coverage for b_ (1 bits)\n"
              "    {\n"
              "        auto changed = b_ ^ b__prev;\n"
              "        if (changed.is_one()) {\n"
              "            if (b_.is_one()) {\n"
              "                CoverageCollector::instance().increment(0);  // b_[0] 0->1\n"
              "            } else {\n"
              "                CoverageCollector::instance().increment(1);  // b_[0] 1->0\n"
              "            }\n"
              "        }\n"
              "    }\n");
    // Ids 0 and 1 went to b_, so bit b of q_ rises on id 2 + 2b and falls on 3 + 2b; bit 2 has 6
    // and 7.
    const std::string wide = i.instrument_toggle("f.sv", 1, "q_", 3).second;
    EXPECT_NE(wide.find("        for (uint32_t bit = 0; bit < 3; ++bit) {\n"), std::string::npos) << wide;
    for (uint32_t b = 0; b < 3; ++b) {
        const std::string rise = "                    case " + std::to_string(b) +
                                 ": CoverageCollector::instance().increment(" + std::to_string(2 + 2 * b) +
                                 "); break;  // q_[" + std::to_string(b) + "] 0->1\n";
        const std::string fall = "                    case " + std::to_string(b) +
                                 ": CoverageCollector::instance().increment(" + std::to_string(3 + 2 * b) +
                                 "); break;  // q_[" + std::to_string(b) + "] 1->0\n";
        EXPECT_NE(wide.find(rise), std::string::npos) << rise;
        // The probe holds one switch for rises and one for falls, so a case's position relative to
        // the else shows which direction it counts.
        EXPECT_LT(wide.find(rise), wide.find("} else {")) << rise;
        EXPECT_GT(wide.find(fall), wide.find("} else {")) << fall;
    }
}

TEST(CoverageInstrumenter, FsmFunctionalAndAssertionProbes) {
    CoverageInstrumenter i = all_kinds();
    // The state 2'b0 becomes the constant state_2_b0_, while the generated comments keep the
    // source spelling. Unlike a toggle's signal, the machine's name gets its trailing underscore
    // added here. A transition counts only when both the previous and the current state match.
    EXPECT_EQ(i.instrument_fsm(machine()).second,
              "    // FSM coverage for st (2 states, 1 transitions)\n"
              "    {\n"
              "        // State coverage\n"
              "        if (st_ == state_2_b0_) {\n"
              "            CoverageCollector::instance().increment(0);  // st in state 2'b0\n"
              "        }\n"
              "        if (st_ == RUN_) {\n"
              "            CoverageCollector::instance().increment(1);  // st in state RUN\n"
              "        }\n"
              "        // Transition coverage\n"
              "        if (st__fsm_prev == state_2_b0_ && st_ == RUN_) {\n"
              "            CoverageCollector::instance().increment(2);  // 2'b0 -> RUN\n"
              "        }\n"
              "    }\n");
    // Without transitions the heading of that section is left out too, but the two states still
    // take ids 3 and 4.
    FsmInfo still = machine();
    still.transitions.clear();
    const std::string no_moves = i.instrument_fsm(still).second;
    EXPECT_NE(no_moves.find("(2 states, 0 transitions)"), std::string::npos);
    EXPECT_EQ(no_moves.find("Transition coverage"), std::string::npos);
    // A machine without states yields no points even though its transition is still listed, so the
    // next id stays 5.
    FsmInfo empty = machine();
    empty.states.clear();
    EXPECT_TRUE(i.instrument_fsm(empty).first.empty());
    EXPECT_EQ(i.instrument_functional({"hit", "", 3, "f.sv"}).second,
              "    CoverageCollector::instance().increment(5);  // coverage point: hit\n");
    // The condition text is pasted unchanged inside the if's own parentheses, hence the doubled
    // pair.
    EXPECT_EQ(i.instrument_assertion({"a0", "(x_ == 1)", 4, "f.sv"}).second,
              "    // Assertion coverage for a0\n"
              "    if ((x_ == 1)) {\n"
              "        CoverageCollector::instance().increment(6);  // a0 pass\n"
              "    } else {\n"
              "        CoverageCollector::instance().increment(7);  // a0 fail\n"
              "    }\n");
}

TEST(CoverageInstrumenter, RegistrationAndWriteCall) {
    CoverageInstrumenter i = all_kinds();
    // With no points there is no registration function at all, not an empty one.
    EXPECT_EQ(i.generate_registration_code("m"), "");
    // Quotes in the path must come out escaped, or the generated string literal would end early.
    i.instrument_line("dir/a \"b\".sv", 3);
    i.instrument_toggle("f.sv", 4, "q_", 1);
    const std::string code = i.generate_registration_code("");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the line point, created first, must also be registered first.
    EXPECT_EQ(code.rfind("// Coverage point registration\nstatic inline void register_coverage_points() {\n"
                         "    auto& collector = CoverageCollector::instance();\n\n"
                         "    (void)collector.register_point({\n"
                         "        .source_file = \"dir/a \\\"b\\\".sv\",\n"
                         "        .line_number = 3,\n"
                         "        .type = CoverageType::LINE,\n"
                         "        .description = \"Line 3\"\n"
                         "    });\n",
                         0),
              0u)
        << code;
    // The closing brace in the pattern ties this to the last point registered, the fall of q_,
    // created after its rise.
    EXPECT_NE(code.find("        .signal_name = \"q_\",\n        .bit_index = 0,\n"
                        "        .toggle_direction = ToggleDirection::ONE_TO_ZERO\n    });\n}\n"),
              std::string::npos)
        << code;
    EXPECT_EQ(i.generate_coverage_write_call("cov.info"),
              "    CoverageCollector::instance().write_coverage(\"cov.info\");\n");
    coverage::ExclusionContext ctx;
    // The region's end is the largest uint32_t value, which must be printed in full as an unsigned
    // number.
    ctx.add_region({5, 4294967295u, "/a/f.sv", "ALL"});
    i.exclusion_context = &ctx;
    // The generated program rebuilds the regions itself and hands them to the collector before the
    // write. The inner braces keep excl_ctx local to that step.
    EXPECT_EQ(i.generate_coverage_write_call("cov.info"),
              "    {\n        coverage::ExclusionContext excl_ctx;\n"
              "        excl_ctx.add_region({5, 4294967295, \"/a/f.sv\", \"ALL\"});\n"
              "        CoverageCollector::instance().set_exclusion_context(excl_ctx);\n    }\n"
              "    CoverageCollector::instance().write_coverage(\"cov.info\");\n");
}

TEST(CoverageInstrumenter, SourcePathsAreAbsoluteAndNormal) {
    const std::string cwd = std::filesystem::current_path().string();
    // A relative path is resolved against the working directory of the test process, so the
    // expected text is built from it at run time.
    EXPECT_EQ(CoverageInstrumenter::source_path("rtl/./a.sv"), cwd + "/rtl/a.sv");
    EXPECT_EQ(CoverageInstrumenter::source_path("/x/y/../a.sv"), "/x/a.sv");
    // An empty path stays empty instead of turning into the working directory.
    EXPECT_EQ(CoverageInstrumenter::source_path(""), "");
    ir::Module m("m");
    m.source_file = "a.sv";
    // With only source_file set, that name is made absolute; once source_path is set below, it
    // wins.
    EXPECT_EQ(CoverageInstrumenter::source_path_of(m), cwd + "/a.sv");
    m.source_path = "/src/lib/a.sv";
    EXPECT_EQ(CoverageInstrumenter::source_path_of(m), "/src/lib/a.sv");
}

}  // namespace
}  // namespace korvel::codegen
