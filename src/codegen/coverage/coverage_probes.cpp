// The instrumenting operations of the coverage instrumenter: each creates the
// coverage points of one request and returns the probe text that counts them.

#include <cctype>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/expressions/expression_text.hpp"

namespace korvel::codegen {

namespace {

// Text placed in a generated // comment: line breaks would end the comment.
std::string comment(const std::string& text) {
    // Works on a copy and swaps each break for one space, so the original text stays intact for
    // the coverage point itself.
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// The id is baked into the generated code as a number; renumbering points after this text is made
// would count the wrong ones.
std::string increment(uint32_t id) {
    return "CoverageCollector::instance().increment(" + std::to_string(id) + ");";
}

// Writes one case per bit for a single direction. `ids` holds two entries per bit, rising first:
// bit 3 uses ids[6] for 0->1 and ids[7] for 1->0. This layout must match the push order in
// `instrument_toggle`.
std::string toggle_switch(const std::string& s, const std::vector<uint32_t>& ids, uint32_t width, bool rising) {
    std::string out;
    for (uint32_t b = 0; b < width; ++b) {
        out += "                    case " + std::to_string(b) + ": " + increment(ids[2 * b + (rising ? 0 : 1)]) +
               " break;  // " + comment(s) + "[" + std::to_string(b) + (rising ? "] 0->1\n" : "] 1->0\n");
    }
    return out;
}

}  // namespace

// Without a context nothing is excluded.
bool CoverageInstrumenter::is_excluded(const std::string& file, uint32_t line, const std::string& kind) const {
    return exclusion_context != nullptr && exclusion_context->is_line_excluded(file, line, kind);
}

// Counts refused requests, not points: a refused 8-bit toggle request raises its counter by one,
// although it would have made 16 points.
bool CoverageInstrumenter::admit(const std::string& file, uint32_t line, const char* kind,
                                 std::uint32_t& excluded_counter) {
    if (!is_excluded(file, line, kind)) return true;
    ++excluded_counter;
    return false;
}

uint32_t CoverageInstrumenter::add_point(CoveragePoint point) {
    // The id equals the point's index in `points` as long as both start empty and change only here
    // and in `reset`. Adding to the vector elsewhere would break the match between probes and
    // registration.
    const uint32_t id = next_id++;
    points.push_back(std::move(point));
    return id;
}

void CoverageInstrumenter::reset() {
    points.clear();
    // Numbering restarts at 0 together with the cleared list, so probe text made earlier no longer
    // fits the points made afterwards.
    next_id = 0;
    excluded_lines = excluded_branches = excluded_toggles = 0;
    excluded_fsms = excluded_functional = excluded_assertions = 0;
}

// "IDLE" becomes "IDLE_", while the literal "2'b01" becomes "state_2_b01_". Whoever declares the
// constants in the generated class must use the same names.
std::string CoverageInstrumenter::fsm_state_operand(const std::string& state) {
    if (text::is_identifier(state)) return state + "_";
    std::string out = "state_";
    // The cast is needed because `isalnum` has undefined behavior for negative char values.
    for (char c : state) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out + "_";
}

std::string CoverageInstrumenter::fsm_previous_member(const std::string& fsm_name) {
    return fsm_name + "__fsm_prev";
}

// Line points have no switch of their own, so only an exclusion region refuses them. Calling this
// twice for one line creates two points with separate ids.
std::string CoverageInstrumenter::instrument_line(const std::string& file, uint32_t line) {
    if (!admit(file, line, "LINE", excluded_lines)) return {};
    const uint32_t id = add_point({.source_file = file,
                                   .line_number = line,
                                   .type = CoverageType::LINE,
                                   .description = "Line " + std::to_string(line)});
    return "    " + increment(id) + "  // " + comment(file) + ":" + std::to_string(line) + "\n";
}

CoverageInstrumenter::IdAndText CoverageInstrumenter::instrument_branch(const std::string& file, uint32_t line,
                                                                        uint32_t block_id, uint32_t branch_id,
                                                                        const std::string& label) {
    // The switch is tested first, so a disabled kind leaves its excluded counter alone. A refusal
    // returns id 0, which is also the first valid id; callers can tell the two apart only by the
    // empty text.
    if (!branch_enabled || !admit(file, line, "BRANCH", excluded_branches)) return {};
    const uint32_t id = add_point({.source_file = file,
                                   .line_number = line,
                                   .type = CoverageType::BRANCH,
                                   .description = "Branch: " + label,
                                   .block_id = block_id,
                                   .branch_id = branch_id,
                                   .branch_label = label});
    return {id, "    " + increment(id) + "  // " + comment(file) + ":" + std::to_string(line) + " [" +
                    comment(label) + "]\n"};
}

// Creates two points per bit, then a probe that compares the signal with its shadow. The probe
// only reads the shadow, so surrounding generated code must keep the former value there until the
// probe has run and refresh it afterwards.
CoverageInstrumenter::IdsAndText CoverageInstrumenter::instrument_toggle(const std::string& file, uint32_t line,
                                                                         const std::string& signal, uint32_t width) {
    if (!toggle_enabled || !admit(file, line, "TOGGLE", excluded_toggles)) return {};
    std::vector<uint32_t> ids;
    for (uint32_t b = 0; b < width; ++b) {
        // The direction order fixes the id layout: rising at 2 * b, falling at 2 * b + 1.
        for (ToggleDirection direction : {ToggleDirection::ZERO_TO_ONE, ToggleDirection::ONE_TO_ZERO}) {
            const bool rising = direction == ToggleDirection::ZERO_TO_ONE;
            ids.push_back(add_point({.source_file = file,
                                     .line_number = line,
                                     .type = CoverageType::TOGGLE,
                                     .description = signal + "[" + std::to_string(b) + (rising ? "] 0->1" : "] 1->0"),
                                     .signal_name = signal,
                                     .bit_index = b,
                                     .toggle_direction = direction}));
        }
    }
    const std::string s = signal;
    std::string out = "    // Toggle coverage for " + comment(s) + " (" + std::to_string(width) + " bits)\n    {\n";
    // The XOR leaves a one at each bit that differs from the previous value. The enclosing braces
    // let several toggle probes in one function each declare their own `changed`.
    out += "        auto changed = " + s + " ^ " + s + "_prev;\n";
    // With a single bit no shifting or switch is needed: once it has changed, a current value of
    // one means it rose, and otherwise it is counted as a fall.
    if (width == 1) {
        out += "        if (changed.is_one()) {\n";
        out += "            if (" + s + ".is_one()) {\n";
        out += "                " + increment(ids[0]) + "  // " + comment(s) + "[0] 0->1\n";
        out += "            } else {\n";
        out += "                " + increment(ids[1]) + "  // " + comment(s) + "[0] 1->0\n";
        out += "            }\n        }\n";
    } else {
        // Wider signals are scanned bit by bit at run time. The switch then turns the run-time bit
        // number into the literal id, so with width 4 and bit 2 rising, case 2 increments ids[4].
        out += "        for (uint32_t bit = 0; bit < " + std::to_string(width) + "; ++bit) {\n";
        out += "            if (((changed >> bit) & 1).is_one()) {\n";
        out += "                bool prev_bit = ((" + s + "_prev >> bit) & 1).is_one();\n";
        out += "                bool curr_bit = ((" + s + " >> bit) & 1).is_one();\n";
        out += "                if (!prev_bit && curr_bit) {\n";
        out += "                    switch (bit) {\n" + toggle_switch(s, ids, width, true) + "                    }\n";
        // Reached only for a changed bit that did not go from 0 to 1, which is counted as 1->0.
        out += "                } else {\n";
        out += "                    switch (bit) {\n" + toggle_switch(s, ids, width, false) + "                    }\n";
        out += "                }\n            }\n        }\n";
    }
    return {std::move(ids), out + "    }\n"};
}

// One point and one unconditional increment: the count rises each time control reaches the place
// where the text is spliced in.
CoverageInstrumenter::IdAndText CoverageInstrumenter::instrument_functional(const CoveragePointPragma& point) {
    if (!functional_enabled || !admit(point.file, point.line, "FUNCTIONAL", excluded_functional)) return {};
    const uint32_t id = add_point({.source_file = point.file,
                                   .line_number = point.line,
                                   .type = CoverageType::FUNCTIONAL,
                                   .description = "Functional: " + point.name,
                                   .coverage_point_name = point.name,
                                   .coverage_point_desc = point.description});
    return {id, "    " + increment(id) + "  // coverage point: " + comment(point.name) + "\n"};
}

CoverageInstrumenter::IdsAndText CoverageInstrumenter::instrument_assertion(const AssertionInfo& assertion) {
    if (!assertion_enabled || !admit(assertion.file, assertion.line, "ASSERTION", excluded_assertions)) return {};
    std::vector<uint32_t> ids;
    // Pass is created before fail, so ids[0] and ids[1] below stand for those results in that
    // order.
    for (AssertionResult result : {AssertionResult::PASS, AssertionResult::FAIL}) {
        ids.push_back(add_point({.source_file = assertion.file,
                                 .line_number = assertion.line,
                                 .type = CoverageType::ASSERT_COUNT,
                                 .description = "Assertion " + assertion.name +
                                                (result == AssertionResult::PASS ? " pass" : " fail"),
                                 .assertion_name = assertion.name,
                                 .assertion_result = result}));
    }
    const std::string n = comment(assertion.name);
    std::string out = "    // Assertion coverage for " + n + "\n";
    // Each run of the probe evaluates the condition once and raises exactly one of the two counts.
    out += "    if (" + assertion.condition + ") {\n";
    out += "        " + increment(ids[0]) + "  // " + n + " pass\n";
    out += "    } else {\n";
    out += "        " + increment(ids[1]) + "  // " + n + " fail\n";
    out += "    }\n";
    return {std::move(ids), out};
}

// Creates one point per state and one per transition, then a probe testing the current and
// previous state members. The probe does not update the previous member; the code around it has to
// do that after the probe.
CoverageInstrumenter::IdsAndText CoverageInstrumenter::instrument_fsm(const FsmInfo& fsm) {
    // The exclusion test comes before the check for empty states, so an excluded machine without
    // states still raises the counter.
    if (!fsm_enabled || !admit(fsm.source_file, fsm.line, "FSM", excluded_fsms) || fsm.states.empty()) return {};
    std::vector<uint32_t> ids;
    // Fills the fields shared by both kinds of point; the loops below add the state names.
    auto point = [&](CoverageType type, std::string description) {
        CoveragePoint p{.source_file = fsm.source_file,
                        .line_number = fsm.line,
                        .type = type,
                        .description = std::move(description)};
        p.fsm_name = fsm.name;
        return p;
    };
    // States come first and transitions after them: with 3 states and 2 transitions, ids[0] to
    // ids[2] are states and ids[3] and ids[4] are transitions.
    for (const auto& s : fsm.states) {
        CoveragePoint p = point(CoverageType::FSM_STATE, fsm.name + " state: " + s);
        p.state_name = s;
        ids.push_back(add_point(std::move(p)));
    }
    for (const auto& t : fsm.transitions) {
        CoveragePoint p = point(CoverageType::FSM_TRANSITION, fsm.name + " transition: " + t.from_state + " -> " +
                                                                  t.to_state);
        p.from_state = t.from_state;
        p.to_state = t.to_state;
        ids.push_back(add_point(std::move(p)));
    }
    const std::string m = fsm.name;
    // The name is stored without the trailing underscore: "cs" is read through "cs_", and its
    // previous value through "cs__fsm_prev".
    const std::string current = m + "_";
    const std::string previous = fsm_previous_member(m);
    std::string out = "    // FSM coverage for " + comment(m) + " (" + std::to_string(fsm.states.size()) + " states, " +
                      std::to_string(fsm.transitions.size()) + " transitions)\n    {\n        // State coverage\n";
    // Runs on through both loops without a restart, so they must visit states and transitions in
    // the same order as the loops that created the ids.
    std::size_t next = 0;
    for (const auto& s : fsm.states) {
        // Separate tests, not an else chain, so each state is compared on its own, whatever the
        // others gave.
        out += "        if (" + current + " == " + fsm_state_operand(s) + ") {\n";
        out += "            " + increment(ids[next++]) + "  // " + comment(m) + " in state " + comment(s) + "\n";
        out += "        }\n";
    }
    if (!fsm.transitions.empty()) out += "        // Transition coverage\n";
    // A transition from a state to itself, if listed, is counted at each evaluation where the
    // state was held.
    for (const auto& t : fsm.transitions) {
        out += "        if (" + previous + " == " + fsm_state_operand(t.from_state) + " && " + current +
               " == " + fsm_state_operand(t.to_state) + ") {\n";
        out += "            " + increment(ids[next++]) + "  // " + comment(t.from_state) + " -> " +
               comment(t.to_state) + "\n";
        out += "        }\n";
    }
    return {std::move(ids), out + "    }\n"};
}

}  // namespace korvel::codegen
