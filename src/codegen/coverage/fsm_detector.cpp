/*
 * Walks the processes of an IR module and turns state-machine-like case statements into FsmInfo
 * records. Control runs from the module to each always_comb or always_ff process, then to the case
 * statements directly in its body; is_fsm_pattern decides whether a case qualifies, and
 * extract_fsm_info then collects its states and transitions. Both steps work on signal names and
 * right-hand sides as plain text, so a state is just a name or a literal found there. The detector
 * keeps no state between calls: results are returned or appended to a vector the caller passes in.
 */
#include "codegen/coverage/fsm_detector.hpp"

#include <regex>
#include <set>
#include <unordered_set>

namespace korvel::codegen {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Rule A: a "current" selector and a "next" target; rule B: both name a state.
bool naming_rule(const std::string& target, const std::string& selector) {
    // Plain case-sensitive substring tests. Selector "current_state" with target "next_state"
    // meets both rules, "current" with "next" only rule A, and "state" with "state_n" only rule B.
    return (contains(selector, "current") && contains(target, "next")) ||
           (contains(selector, "state") && contains(target, "state"));
}

// Target and right-hand side of a blocking or non-blocking assignment, or null.
const ir::BlockingAssignment* as_blocking(const ir::Statement& s) {
    // The kind test is what makes the static_cast valid, since no runtime type check follows.
    return s.kind() == ir::StatementKind::BlockingAssignment ? static_cast<const ir::BlockingAssignment*>(&s)
                                                             : nullptr;
}
const ir::NonblockingAssignment* as_nonblocking(const ir::Statement& s) {
    return s.kind() == ir::StatementKind::NonblockingAssignment ? static_cast<const ir::NonblockingAssignment*>(&s)
                                                                : nullptr;
}
// On success the two pointers refer to strings inside the statement, so they may be used only
// while the statement lives. On false they are left untouched, which is why callers start them at
// null.
bool assignment_parts(const ir::Statement& s, const std::string*& lhs, const std::string*& rhs) {
    if (const auto* b = as_blocking(s)) {
        lhs = &b->lhs;
        rhs = &b->rhs;
        return true;
    }
    if (const auto* n = as_nonblocking(s)) {
        lhs = &n->lhs;
        rhs = &n->rhs;
        return true;
    }
    return false;
}

// Built once on first use and compared case-sensitively, so "else" is filtered while "ELSE" would
// pass as a state name.
const std::unordered_set<std::string>& non_states() {
    static const std::unordered_set<std::string> words = {
        "if", "else", "case", "default", "begin", "end", "posedge", "negedge",
        "and", "or", "not", "xor", "true", "false", "null"};
    return words;
}

// Names that usually stand in the condition of a ?: expression; without this filter they would be
// reported as target states.
const std::unordered_set<std::string>& condition_vars() {
    static const std::unordered_set<std::string> words = {"cond",  "condition", "go",    "done", "start", "enable",
                                                          "valid", "ready",     "ack",   "req",  "en"};
    return words;
}

}  // namespace

std::vector<FsmInfo> FsmDetector::detect_fsms(const ir::Module& module) const {
    std::vector<FsmInfo> out;
    for (const auto& process : module.processes) {
        if (!process) continue;
        // The returned vector lives until the loop ends, so its elements can be moved out rather
        // than copied.
        for (auto& fsm : detect_fsms_in_process(*process, module.name, module.source_file)) out.push_back(std::move(fsm));
    }
    return out;
}

std::vector<FsmInfo> FsmDetector::detect_fsms_in_process(const ir::Process& process, const std::string& module_name,
                                                         const std::string& source_file) const {
    std::vector<FsmInfo> out;
    if (process.kind != ir::ProcessKind::AlwaysComb && process.kind != ir::ProcessKind::AlwaysFF) return out;
    for (const auto& statement : process.body) {
        // Looks only at direct children of the process body; a case nested inside an if is passed
        // over.
        if (!statement || statement->kind() != ir::StatementKind::Case) continue;
        const auto& cs = static_cast<const ir::CaseStatement&>(*statement);
        if (is_fsm_pattern(cs)) out.push_back(extract_fsm_info(cs, module_name, source_file));
    }
    return out;
}

// Works in two passes. An assignment to the selector itself, in an item or the default body, is
// enough without looking at names. Failing that, a pair of signals accepted by naming_rule counts,
// provided the right-hand side yields at least one state name.
bool FsmDetector::is_fsm_pattern(const ir::CaseStatement& cs) const {
    const std::string& selector = cs.selector;
    for (const auto& item : cs.items)
        if (assigns_to_signal(item.body, selector)) return true;
    if (!cs.default_body.empty() && assigns_to_signal(cs.default_body, selector)) return true;
    // An empty selector has no name for the second pass to judge.
    if (selector.empty()) return false;
    for (const auto& item : cs.items) {
        for (const auto& statement : item.body) {
            const std::string *lhs = nullptr, *rhs = nullptr;
            // This pass reads the direct statements of an item and does not descend into ifs,
            // unlike assigns_to_signal.
            if (!statement || !assignment_parts(*statement, lhs, rhs)) continue;
            if (naming_rule(*lhs, selector) && !extract_states_from_rhs(*rhs).empty()) return true;
        }
    }
    return false;
}

FsmInfo FsmDetector::extract_fsm_info(const ir::CaseStatement& cs, const std::string& module_name,
                                      const std::string& source_file) const {
    FsmInfo info;
    info.name = cs.selector;
    info.module_name = module_name;
    info.source_file = source_file;
    info.line = cs.line;
    info.has_default = !cs.default_body.empty();
    // The set removes duplicates and gives the sorted order that FsmInfo::states promises.
    std::set<std::string> states;
    for (const auto& item : cs.items) {
        states.insert(item.labels.begin(), item.labels.end());
        // All labels of an item become states, but transitions start from the first one only: an
        // item labelled A, B that assigns C adds states A, B and C and the single transition A to
        // C.
        const std::string first = item.labels.empty() ? std::string() : item.labels.front();
        extract_transitions_from_statements(item.body, first, info.name, info.transitions);
    }
    if (!cs.default_body.empty())
        extract_transitions_from_statements(cs.default_body, "default", info.name, info.transitions);
    // Adds targets that have no case item of their own, so that each non-empty transition target
    // also appears in the state list.
    for (const auto& t : info.transitions)
        if (!t.to_state.empty()) states.insert(t.to_state);
    info.states.assign(states.begin(), states.end());
    return info;
}

// Searches depth first through both branches of nested ifs and stops at the first match. The name
// must equal the whole left-hand side; other nested statement kinds are not entered.
bool FsmDetector::assigns_to_signal(const Body& body, const std::string& signal) const {
    for (const auto& statement : body) {
        if (!statement) continue;
        const std::string *lhs = nullptr, *rhs = nullptr;
        if (assignment_parts(*statement, lhs, rhs)) {
            if (*lhs == signal) return true;
        } else if (statement->kind() == ir::StatementKind::If) {
            const auto& s = static_cast<const ir::IfStatement&>(*statement);
            if (assigns_to_signal(s.then_body, signal)) return true;
            if (!s.else_body.empty() && assigns_to_signal(s.else_body, signal)) return true;
        }
    }
    return false;
}

std::vector<std::string> FsmDetector::extract_states_from_rhs(const std::string& rhs) const {
    // Matches an identifier or a sized literal; a plain number such as 3 gives no token. The
    // literal is consumed whole, so the b01 in 2'b01 is not found again as an identifier. From "go
    // ? RUN : 2'b01" the result is RUN and 2'b01, as go is a condition name.
    static const std::regex token(R"(\b([A-Za-z_][A-Za-z0-9_]*|\d+'[bBhHdDoO][0-9a-fA-FxXzZ_]+)\b)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(rhs.begin(), rhs.end(), token); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        if (non_states().count(name)) continue;
        if (name.find('\'') == std::string::npos) {
            if (condition_vars().count(name)) continue;
            // A single character counts as a state only if it is an uppercase letter; lowercase
            // letters and "_" are dropped.
            if (name.size() == 1 && !(name[0] >= 'A' && name[0] <= 'Z')) continue;
        }
        bool seen = false;
        // A linear search instead of a set, because the result must keep the order of first
        // appearance.
        for (const auto& s : out) seen = seen || s == name;
        if (!seen) out.push_back(name);
    }
    return out;
}

// Appends to the caller's list, which extract_fsm_info shares between all items of one case. Both
// branches of an if are followed with the same from_state, and the if condition is not recorded.
void FsmDetector::extract_transitions_from_statements(const Body& body, const std::string& from_state,
                                                      const std::string& state_signal,
                                                      std::vector<FsmTransition>& transitions) const {
    for (const auto& statement : body) {
        if (!statement) continue;
        if (statement->kind() == ir::StatementKind::If) {
            const auto& s = static_cast<const ir::IfStatement&>(*statement);
            extract_transitions_from_statements(s.then_body, from_state, state_signal, transitions);
            if (!s.else_body.empty())
                extract_transitions_from_statements(s.else_body, from_state, state_signal, transitions);
            continue;
        }
        const std::string *lhs = nullptr, *rhs = nullptr;
        if (!assignment_parts(*statement, lhs, rhs)) continue;
        const std::string& target = *lhs;
        // Narrower than naming_rule: for a "current" and "next" pair the target must also contain
        // "state". A direct assignment to the selector needs no particular name.
        const bool qualifies =
            target == state_signal ||
            (!state_signal.empty() && contains(state_signal, "current") && contains(target, "next") &&
             contains(target, "state")) ||
            (contains(state_signal, "state") && contains(target, "state"));
        if (!qualifies) continue;
        for (const auto& name : extract_states_from_rhs(*rhs)) {
            FsmTransition t{from_state, name, {}};
            bool known = false;
            // Equality ignores the condition, so the same pair of states reached through two
            // branches is stored once.
            for (const auto& existing : transitions) known = known || existing == t;
            if (!known) transitions.push_back(std::move(t));
        }
    }
}

}  // namespace korvel::codegen
