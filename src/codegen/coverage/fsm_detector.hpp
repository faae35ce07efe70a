#pragma once
// Finds finite state machines in a module's IR by the shape of its case
// statements and the names of the signals they assign, so that state and
// transition coverage can be generated for them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

struct FsmTransition {
    std::string from_state;  // first label of the case item ("default" for the default item)
    std::string to_state;    // a name taken from a right-hand side
    std::string condition;   // left empty

    bool operator==(const FsmTransition& other) const {
        return from_state == other.from_state && to_state == other.to_state;
    }
};

struct FsmInfo {
    std::string name;  // the case selector, normally the state signal
    std::string module_name;
    std::string source_file;
    uint32_t line = 0;
    std::vector<std::string> states;  // sorted by byte value, no duplicates
    std::vector<FsmTransition> transitions;  // in order of discovery, no duplicates
    bool has_default = false;
};

class FsmDetector {
public:
    using Body = std::vector<std::unique_ptr<ir::Statement>>;

    std::vector<FsmInfo> detect_fsms(const ir::Module& module) const;
    std::vector<FsmInfo> detect_fsms_in_process(const ir::Process& process, const std::string& module_name,
                                                const std::string& source_file) const;
    bool is_fsm_pattern(const ir::CaseStatement& cs) const;
    FsmInfo extract_fsm_info(const ir::CaseStatement& cs, const std::string& module_name,
                             const std::string& source_file) const;
    bool assigns_to_signal(const Body& body, const std::string& signal) const;
    // State names on a right-hand side: identifiers that are no keywords or
    // handshake names, and sized literals, in order of first appearance.
    std::vector<std::string> extract_states_from_rhs(const std::string& rhs) const;
    void extract_transitions_from_statements(const Body& body, const std::string& from_state,
                                             const std::string& state_signal,
                                             std::vector<FsmTransition>& transitions) const;
};

}  // namespace korvel::codegen
