// The coverage sections of a module class: state constants of detected state
// machines, previous-value members, the coverage evaluation methods and where
// they are called (state machines and assertions at each active clock edge of
// the module, functional points at the statement that follows their comment).

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statement_walk.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// The value of a sized literal such as 2'b10, 8'hff or 3'd5; none for x or z
// digits, for values wider than 64 bits and for any other text.
std::optional<uint64_t> literal_value(const std::string& text) {
    const std::size_t quote = text.find('\'');
    // Requires at least one character before the quote and a base letter after it. In "2'" the
    // quote is at 1 and the size is 2, so 3 > 2 gives none. The size prefix itself is not
    // evaluated.
    if (quote == std::string::npos || quote == 0 || quote + 2 > text.size()) return std::nullopt;
    unsigned base = 0;
    switch (std::tolower(static_cast<unsigned char>(text[quote + 1]))) {
    case 'b': base = 2; break;
    case 'o': base = 8; break;
    case 'd': base = 10; break;
    case 'h': base = 16; break;
    default: return std::nullopt;
    }
    uint64_t value = 0;
    bool any = false;
    for (std::size_t i = quote + 2; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // Underscores only group digits: 4'b10_01 reads as 9.
        if (c == '_') continue;
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        // Tests for overflow before multiplying, since the wrapped result could not be recognised
        // afterwards. The first part refuses digits outside the base, such as a 2 in a binary
        // literal.
        if (digit >= base || value > (UINT64_MAX - digit) / base) return std::nullopt;
        // For 2'b10 the value goes 0, 1, 2; for 8'hff it goes 0, 15, 255.
        value = value * base + digit;
        any = true;
    }
    // Tells a literal without digits, such as 4'b_, from a real zero.
    return any ? std::optional(value) : std::nullopt;
}

// A state the generated code can compare the state member with: a signal of
// the module (compared with its member) or a literal with a known value.
bool is_comparable_state(const ir::Module& module, const std::string& state) {
    if (text::is_identifier(state)) return module.find_signal(state) != nullptr;
    return literal_value(state).has_value();
}

// The statement with the smallest source line at or after `line`, or null.
void first_statement_from(const ir::StatementList& body, uint32_t line, const ir::Statement*& best) {
    // The strict comparison keeps the statement visited first when lines are equal. Because `best`
    // is carried in and out, a caller can run this over several bodies and end with the closest
    // statement of them all.
    ir::for_each_statement(body, [&](const ir::Statement& s) {
        if (s.line >= line && (best == nullptr || s.line < best->line)) best = &s;
    });
}

}  // namespace

// Replaces the whole list with the points of the complete source text; select_module_pragmas then
// narrows it to one module, so parsing has to come first.
void ModuleCodeGenerator::set_source_for_pragma_parsing(const std::string& source, const std::string& file_name) {
    coverage_pragmas = pragma_parser.parse(source, file_name);
}

void ModuleCodeGenerator::select_module_pragmas(const ir::Module& module) {
    // The module's lines run from its own first line to the first line of the
    // next module of the same source file.
    const uint32_t first = module.source_line > 0 ? static_cast<uint32_t>(module.source_line) : 0;
    // Stays at the maximum when no later module exists in the file, which leaves the range
    // practically open at the end.
    uint32_t next = UINT32_MAX;
    if (design != nullptr) {
        for (const auto& other : design->modules) {
            // Line numbers can be compared only within one source file, so modules from elsewhere
            // must not limit the range.
            if (other->source_path != module.source_path || other->source_file != module.source_file) continue;
            const auto start = static_cast<uint32_t>(std::max(other->source_line, 0));
            if (start > first && start < next) next = start;
        }
    }
    // Erases from the member list itself, so selecting for another module needs a freshly parsed
    // list.
    std::erase_if(coverage_pragmas, [&](const CoveragePointPragma& p) { return p.line < first || p.line >= next; });
}

// Rebuilds fsm_infos from the detector's raw findings, keeping only what generated code can
// express. The other generators here read that list and rely on each machine being named after an
// existing signal, appearing once and having at least one state.
void ModuleCodeGenerator::detect_fsms(const ir::Module& module) {
    fsm_infos.clear();
    const std::string file = CoverageInstrumenter::source_path_of(module);
    for (FsmInfo& fsm : fsm_detector.detect_fsms(module)) {
        // The name becomes part of a method name and of a member access, so a selector that is an
        // expression cannot be used.
        if (!text::is_identifier(fsm.name) || module.find_signal(fsm.name) == nullptr) continue;
        // One machine per state signal: its methods and shadow are named after it.
        const bool known = std::any_of(fsm_infos.begin(), fsm_infos.end(),
                                       [&](const FsmInfo& other) { return other.name == fsm.name; });
        // The first case statement on a selector wins; states and transitions of later ones are
        // not merged in.
        if (known) continue;
        std::erase_if(fsm.states, [&](const std::string& s) { return !is_comparable_state(module, s); });
        // Both ends must be comparable. The from_state "default" is no literal, so such a
        // transition stays only if the module has a signal of that name.
        std::erase_if(fsm.transitions, [&](const FsmTransition& t) {
            return !is_comparable_state(module, t.from_state) || !is_comparable_state(module, t.to_state);
        });
        if (fsm.states.empty()) continue;
        fsm.source_file = file;
        fsm_infos.push_back(std::move(fsm));
    }
}

// Emits constants for literal states only; a state that is a signal is compared through its member
// and needs none. For 2'b10 the line ends in "= 2ULL;  // 2'b10".
std::string ModuleCodeGenerator::generate_fsm_state_constants() const {
    std::string out;
    // Shared by all machines, because two of them may use the same literal and the class can
    // declare the constant only once. It appears under the first machine that uses it.
    std::set<std::string> declared;
    for (const auto& fsm : fsm_infos) {
        std::string lines;
        for (const auto& state : fsm.states) {
            const std::optional<uint64_t> value = literal_value(state);
            const std::string name = CoverageInstrumenter::fsm_state_operand(state);
            // The value is tested first, so that a state without a constant does not reserve a
            // name.
            if (!value || !declared.insert(name).second) continue;
            lines += "    static constexpr uint64_t " + name + " = " + std::to_string(*value) + "ULL;  // " + state +
                     "\n";
        }
        if (!lines.empty()) out += "    // State constants for FSM: " + fsm.name + "\n" + lines + "\n";
    }
    return out;
}

std::vector<std::string> ModuleCodeGenerator::functional_method_names() const {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const auto& point : coverage_pragmas) {
        std::string base = "eval_coverage_point_";
        for (char c : point.name) base += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        std::string name = base;
        // The insert both tests and reserves a name. Points "fifo-full" and "fifo.full" share the
        // base eval_coverage_point_fifo_full, so the second gets the suffix _2.
        for (int n = 2; !used.insert(name).second; ++n) name = base + "_" + std::to_string(n);
        names.push_back(name);
    }
    return names;
}

// Maps a statement to the call text that belongs to it. The keys are addresses inside the module's
// IR, so the map is useful only while that IR is alive and unchanged.
std::map<const ir::Statement*, std::string> ModuleCodeGenerator::functional_point_calls(
    const ir::Module& module) const {
    std::map<const ir::Statement*, std::string> calls;
    if (coverage_instrumenter == nullptr || !coverage_instrumenter->functional_enabled) return calls;
    const std::vector<std::string> names = functional_method_names();
    for (std::size_t i = 0; i < coverage_pragmas.size(); ++i) {
        const ir::Statement* target = nullptr;
        for (const auto& p : module.processes)
            if (p) first_statement_from(p->body, coverage_pragmas[i].line, target);
        if (target != nullptr) calls[target] += "    " + names[i] + "();\n";
    }
    return calls;
}

// Uses the same enable flags and lists as generate_coverage_methods. The two must change together,
// or the class would declare methods it does not define, or the reverse.
std::string ModuleCodeGenerator::generate_coverage_method_declarations() const {
    if (coverage_instrumenter == nullptr) return {};
    std::string out;
    if (coverage_instrumenter->fsm_enabled)
        for (const auto& fsm : fsm_infos) out += "    void eval_fsm_coverage_" + fsm.name + "();\n";
    if (coverage_instrumenter->functional_enabled)
        for (const auto& name : functional_method_names()) out += "    void " + name + "();\n";
    if (coverage_instrumenter->assertion_enabled)
        for (const auto& a : assertions) out += "    void eval_assertion_" + a.name + "();\n";
    return out;
}

std::string ModuleCodeGenerator::generate_coverage_sampling_calls() const {
    if (coverage_instrumenter == nullptr) return {};
    std::string calls;
    if (coverage_instrumenter->fsm_enabled)
        for (const auto& fsm : fsm_infos) calls += "            eval_fsm_coverage_" + fsm.name + "();\n";
    if (coverage_instrumenter->assertion_enabled)
        for (const auto& a : assertions) calls += "            eval_assertion_" + a.name + "();\n";
    // Avoids emitting an empty edge block when there is nothing to sample. Functional points are
    // absent here because functional_point_calls places them at statements.
    if (calls.empty()) return {};
    return "        if (edge_fired_) {\n            // Coverage sampled at the module's active clock edges\n" + calls +
           "        }\n";
}

std::string ModuleCodeGenerator::generate_toggle_prev_declarations(const ir::Module& module) const {
    if (coverage_instrumenter == nullptr) return {};
    std::string out;
    // Chooses the shadow's type from the signal's width: one bit gives a Logic4, anything else a
    // Value4 of that width, and a name without a signal a uint32_t. An 8-bit signal x yields
    // "core::Value4 x__prev{8, 0};  // toggle tracking [7:0]".
    auto shadow = [&module](const std::string& name, const std::string& member, const char* what) {
        const ir::Signal* s = module.find_signal(name);
        if (s == nullptr) return "    uint32_t " + member + "{0};  // " + what + "\n";
        const int32_t width = s->width;
        if (width == 1) return "    core::Logic4 " + member + "{core::Logic4State::ZERO};  // " + what + "\n";
        return "    core::Value4 " + member + "{" + std::to_string(width) + ", 0};  // " + what + " [" +
               std::to_string(width - 1) + ":0]\n";
    };
    if (coverage_instrumenter->toggle_enabled) {
        std::set<std::string> assigned;
        for (const auto& p : module.processes)
            if (p) collect_assigned_signals_recursive(p->body, assigned);
        std::set<std::string> declared;
        for (const auto& s : module.signals) {
            if (s.direction != ir::SignalDirection::Output && s.direction != ir::SignalDirection::InOut) continue;
            // Only output and inout ports that some process assigns get a toggle shadow, once per
            // name.
            if (!assigned.count(s.name) || !declared.insert(s.name).second) continue;
            out += shadow(s.name, s.name + "__prev", "toggle tracking");
        }
    }
    if (coverage_instrumenter->fsm_enabled) {
        std::set<std::string> declared;
        for (const auto& fsm : fsm_infos) {
            if (!declared.insert(fsm.name).second) continue;
            out += shadow(fsm.name, CoverageInstrumenter::fsm_previous_member(fsm.name), "FSM state tracking");
        }
    }
    return out;
}

std::string ModuleCodeGenerator::generate_coverage_methods() const {
    if (coverage_instrumenter == nullptr) return {};
    CoverageInstrumenter& instrumenter = *coverage_instrumenter;
    // Every declared method is defined, also when its points are excluded (with
    // an empty body then), so that its callers need not know.
    std::string out;
    if (instrumenter.fsm_enabled) {
        for (const auto& fsm : fsm_infos) {
            const std::string probe = instrumenter.instrument_fsm(fsm).second;
            out += "\n    // FSM coverage evaluation method for " + fsm.name + "\n";
            out += "    void eval_fsm_coverage_" + fsm.name + "() {\n" + probe;
            out += "        // Update previous state for next transition detection\n";
            // Has to follow the probe: with the update first, the previous state would already
            // equal the current one and no transition could be seen.
            out += "        " + CoverageInstrumenter::fsm_previous_member(fsm.name) + " = " + fsm.name + "_;\n    }\n";
        }
    }
    if (instrumenter.functional_enabled) {
        const std::vector<std::string> names = functional_method_names();
        for (std::size_t i = 0; i < coverage_pragmas.size(); ++i) {
            const auto& point = coverage_pragmas[i];
            const std::string probe = instrumenter.instrument_functional(point).second;
            out += "\n    // Functional coverage point: " + point.name + "\n";
            out += "    // (Instrumented at line " + std::to_string(point.line) + ")\n";
            out += "    void " + names[i] + "() {\n" + probe + "    }\n";
        }
    }
    if (instrumenter.assertion_enabled) {
        for (const auto& a : assertions) {
            const std::string probe = instrumenter.instrument_assertion(a).second;
            out += "\n    // Assertion coverage: " + a.name + "\n    // Condition: " + a.condition + "\n";
            out += "    // (Instrumented at line " + std::to_string(a.line) + ")\n";
            // Unlike point names, assertion names are inserted unchanged, so they must already be
            // unique and usable within a C++ identifier.
            out += "    void eval_assertion_" + a.name + "() {\n" + probe + "    }\n";
        }
    }
    return out;
}

}  // namespace korvel::codegen
