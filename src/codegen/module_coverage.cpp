/*
 * Generates the coverage parts of a module's C++ class as text: state constants, members that hold
 * previous values, and methods that run the probes. The pieces meet through names: a member called
 * name__prev is declared by one method here, and the FSM method emitted by another updates it from
 * name_. Without an instrumenter everything but the state constants comes out empty, and each
 * coverage kind is also switched separately.
 */
#include "codegen/module_code_generator.hpp"

namespace korvel::codegen {

std::string ModuleCodeGenerator::generate_fsm_state_constants() const {
    std::string out;
    for (const auto& fsm : fsm_infos) {
        if (fsm.states.empty()) continue;
        out += "    // State constants for FSM: " + fsm.name + "\n";
        // Numbering restarts for each FSM, and "default" uses up no number: the states IDLE,
        // default, RUN give IDLE_ = 0 and RUN_ = 1.
        uint32_t index = 0;
        for (const auto& state : fsm.states) {
            if (state == "default") continue;
            out += "    static constexpr uint32_t " + state + "_ = " + std::to_string(index++) + ";\n";
        }
        out += "\n";
    }
    return out;
}

// The names built here must match those in generate_coverage_methods, which emits the bodies.
std::string ModuleCodeGenerator::generate_coverage_method_declarations() const {
    if (coverage_instrumenter == nullptr) return {};
    std::string out;
    if (coverage_hooks::fsm_enabled(*coverage_instrumenter))
        for (const auto& fsm : fsm_infos) out += "    void eval_fsm_coverage_" + fsm.name + "();\n";
    if (coverage_hooks::functional_enabled(*coverage_instrumenter))
        for (const auto& point : coverage_pragmas) out += "    void eval_coverage_point_" + point.name + "();\n";
    if (coverage_hooks::assertion_enabled(*coverage_instrumenter))
        for (const auto& a : assertions) out += "    void eval_assertion_" + a.name + "();\n";
    return out;
}

std::string ModuleCodeGenerator::generate_toggle_prev_declarations(const ir::Module& module) const {
    if (coverage_instrumenter == nullptr) return {};
    std::string out;
    // Shared by the toggle and FSM sections, so a signal that belongs to both gets a single __prev
    // member.
    std::set<std::string> declared;
    // One-bit signals use a Logic4 and other widths a Value4: width 8 gives name__prev{8, 0} with
    // the range [7:0] in its comment.
    auto shadow = [](const std::string& name, int32_t width, const char* what) {
        if (width == 1) return "    core::Logic4 " + name + "__prev{core::Logic4State::ZERO};  // " + what + "\n";
        return "    core::Value4 " + name + "__prev{" + std::to_string(width) + ", 0};  // " + what + " [" +
               std::to_string(width - 1) + ":0]\n";
    };
    if (coverage_hooks::toggle_enabled(*coverage_instrumenter)) {
        // Toggle shadows are limited to outputs and inouts that some process body assigns. Null
        // processes are skipped.
        std::set<std::string> assigned;
        for (const auto& p : module.processes)
            if (p) collect_assigned_signals_recursive(p->body, assigned);
        for (const auto& s : module.signals) {
            if (s.direction != ir::SignalDirection::Output && s.direction != ir::SignalDirection::InOut) continue;
            // The assignment test comes first so that an unassigned name is not marked as
            // declared; an FSM of that name can then still get its member below.
            if (!assigned.count(s.name) || !declared.insert(s.name).second) continue;
            out += shadow(s.name, s.width, "toggle tracking");
        }
    }
    if (coverage_hooks::fsm_enabled(*coverage_instrumenter)) {
        for (const auto& fsm : fsm_infos) {
            if (!declared.insert(fsm.name).second) continue;
            const ir::Signal* s = module.find_signal(fsm.name);
            // An FSM whose name matches no signal of the module has no width to go by, so it falls
            // back to a plain uint32_t.
            if (s == nullptr) out += "    uint32_t " + fsm.name + "__prev{0};  // FSM state tracking\n";
            else out += shadow(fsm.name, s->width, "FSM state tracking");
        }
    }
    return out;
}

std::string ModuleCodeGenerator::generate_coverage_methods() const {
    if (coverage_instrumenter == nullptr) return {};
    std::string out;
    if (coverage_hooks::fsm_enabled(*coverage_instrumenter)) {
        for (const auto& fsm : fsm_infos) {
            const std::string probe = coverage_hooks::fsm_probe(*coverage_instrumenter, fsm);
            // An empty probe produces no method body at all.
            if (probe.empty()) continue;
            out += "\n    // FSM coverage evaluation method for " + fsm.name + "\n";
            out += "    void eval_fsm_coverage_" + fsm.name + "() {\n" + probe;
            out += "        // Update previous state for next transition detection\n";
            // The update stands after the probe, which would otherwise find the previous state
            // already overwritten by the current one.
            out += "        " + fsm.name + "__prev = " + fsm.name + "_;\n    }\n";
        }
    }
    if (coverage_hooks::functional_enabled(*coverage_instrumenter)) {
        for (const auto& point : coverage_pragmas) {
            const std::string probe = coverage_hooks::functional_probe(*coverage_instrumenter, point);
            if (probe.empty()) continue;
            out += "\n    // Functional coverage point: " + point.name + "\n";
            out += "    // (Instrumented at line " + std::to_string(point.line) + ")\n";
            out += "    void eval_coverage_point_" + point.name + "() {\n" + probe + "    }\n";
        }
    }
    if (coverage_hooks::assertion_enabled(*coverage_instrumenter)) {
        for (const auto& a : assertions) {
            const std::string probe = coverage_hooks::assertion_probe(*coverage_instrumenter, a);
            if (probe.empty()) continue;
            // The condition is copied into a line comment, so it has to be a single line of text.
            out += "\n    // Assertion coverage: " + a.name + "\n    // Condition: " + a.condition + "\n";
            out += "    // (Instrumented at line " + std::to_string(a.line) + ")\n";
            out += "    void eval_assertion_" + a.name + "() {\n" + probe + "    }\n";
        }
    }
    return out;
}

}  // namespace korvel::codegen
