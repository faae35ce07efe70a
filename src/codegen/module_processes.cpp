/*
 * Writes the C++ text of a module class's process methods, their declarations, and the eval() and
 * initial() methods that call them. Process bodies come from a ProcessCodeGenerator, whose
 * statement generator is first given tables of array shapes, signal widths and function arguments
 * drawn from the module, its interfaces and the packages. Definitions, declarations and calls are
 * produced separately and meet only through the method names, so the naming rules must agree
 * between them. Null entries in the process list are skipped throughout.
 */
#include <set>

#include "codegen/module_assign_support.hpp"
#include "codegen/module_code_generator.hpp"
#include "codegen/process_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// An Always process counts only when it has no clock, so the plain method name eval() emits for it
// is the one method_name() declares.
bool is_combinational(const ir::Process& p) {
    if (p.kind == ir::ProcessKind::AlwaysComb || p.kind == ir::ProcessKind::AlwaysLatch) return true;
    return p.kind == ir::ProcessKind::Always && !ProcessCodeGenerator::is_clocked(p);
}

std::string method_name(const ir::Process& p) {
    return ProcessCodeGenerator::is_clocked(p) ? ProcessCodeGenerator::make_ff_method_name(p.name)
                                               : ProcessCodeGenerator::make_method_name(p.name);
}

void register_array(StatementCodeGenerator& gen, const std::string& name, const ir::Signal& s) {
    gen.array_signals.insert(name);
    gen.array_dims[name] = s.unpacked_dims;
    if (!s.dim_ascending.empty()) gen.array_flags[name] = s.dim_ascending;
}

// Array members of the interface behind a port or instance, under their own name
// and under "port.member".
void register_interface_members(StatementCodeGenerator& gen, const ir::Design& design, const std::string& port,
                                const std::string& type) {
    const std::string name = strip_modport(type);
    const std::vector<ir::Signal>* signals = nullptr;
    for (const auto& m : design.modules) {
        if (!m) continue;
        // The size test keeps the index of the character after the prefix in range. A type named
        // bus_8 matches a module named bus, since an underscore follows the prefix; a type named
        // busy does not.
        const bool prefix = m->name.size() < name.size() && name.compare(0, m->name.size(), m->name) == 0 &&
                            name[m->name.size()] == '_';
        if (m->name == name || prefix) {
            signals = &m->signals;
            break;
        }
    }
    if (signals == nullptr) {
        const ir::Interface* iface = find_interface_fuzzy(&design, name);
        if (iface == nullptr) return;
        signals = &iface->signals;
    }
    for (const auto& s : *signals) {
        if (s.unpacked_dims.empty()) continue;
        register_array(gen, s.name, s);
        // Two ports can share a member name, and then the plain entry holds the shape from the
        // later call; the entry with the port in front stays separate.
        register_array(gen, port + "." + s.name, s);
    }
}

void register_interface_arrays(StatementCodeGenerator& gen, const std::vector<std::pair<std::string, std::string>>& list,
                               const std::vector<uint32_t>& counts) {
    for (const auto& entry : list) {
        // A count is looked up at the first position where the name occurs, so a repeated name
        // takes its first count. The search must end, because the entry itself is in the list.
        size_t first = 0;
        while (list[first].first != entry.first) ++first;
        // The count list may be shorter than the port list, and a count of zero registers nothing;
        // a count of 4 gives the name the single dimension {4}.
        if (first < counts.size() && counts[first] != 0) {
            gen.array_signals.insert(entry.first);
            gen.array_dims[entry.first] = {counts[first]};
        }
    }
}

void register_function(StatementCodeGenerator& gen, const ir::Function& f, const std::string& key) {
    std::vector<uint32_t> widths;
    std::vector<int32_t> dirs;
    for (const auto& arg : f.arguments) {
        // Floating arguments get width 0. Both vectors are indexed by argument position, so an
        // entry is pushed even for these.
        const bool floating = arg.type == "real" || arg.type == "shortreal" || arg.type == "realtime";
        widths.push_back(floating ? 0u : static_cast<uint32_t>(arg.width));
        dirs.push_back(arg.direction);
    }
    gen.module_function_arg_widths[key] = widths;
    gen.module_function_arg_dirs[key] = dirs;
}

void load_tables(StatementCodeGenerator& gen, const ir::Module& module, const ir::Design* design) {
    for (const auto& s : module.signals) {
        if (!s.unpacked_dims.empty()) register_array(gen, s.name, s);
        if (s.is_associative) gen.array_signals.insert(s.name);
    }
    if (design != nullptr) {
        for (const auto& [port, type] : module.interface_ports) register_interface_members(gen, *design, port, type);
        for (const auto& [inst, type] : module.interface_instances) register_interface_members(gen, *design, inst, type);
    }
    register_interface_arrays(gen, module.interface_ports, module.interface_port_counts);
    register_interface_arrays(gen, module.interface_instances, module.interface_instance_counts);
    for (const auto& s : module.signals) gen.signal_widths[s.name] = static_cast<uint32_t>(s.width);
    assign_support::register_dpi_imports(gen, module, design);
    for (const auto& f : module.functions)
        if (f) register_function(gen, *f, f->name);
    if (design == nullptr) return;
    for (const auto& f : design->functions)
        if (f) register_function(gen, *f, f->name);
    for (const auto& pkg : design->packages) {
        if (!pkg) continue;
        for (const auto& f : pkg->functions) {
            if (!f) continue;
            register_function(gen, *f, f->name);
            // A function clog2 in package math is stored as clog2 and as math_clog2; the bare key
            // is replaced when a later package has a function of the same name.
            register_function(gen, *f, pkg->name + "_" + f->name);
        }
    }
}

// Lowest assignment index of every target, ascending.
std::vector<size_t> called_assign_indices(const ir::Module& module) {
    std::set<size_t> called;
    // With target groups {2, 5} and {0} the set yields 0, 2, so eval() calls eval_assign_0 and
    // eval_assign_2 and emits no call for index 5. A group must not be empty, as front() requires
    // an element.
    for (const auto& [target, indices] : assign_support::group_drivers(module)) called.insert(indices.front());
    return {called.begin(), called.end()};
}

}  // namespace

std::string ModuleCodeGenerator::generate_process_methods(const ir::Module& module) const {
    if (module.processes.empty()) return generate_coverage_methods();
    ProcessCodeGenerator pg;
    pg.coverage_instrumenter = coverage_instrumenter;
    pg.stmt_gen.coverage_instrumenter = coverage_instrumenter;
    const auto functional_calls = functional_point_calls(module);
    // The generator keeps a pointer to this local result, so it must stay alive until the last
    // generate() call.
    pg.stmt_gen.functional_point_calls = &functional_calls;
    load_tables(pg.stmt_gen, module, design);
    std::string out;
    for (const auto& p : module.processes) {
        if (!p) continue;
        out += (coverage_instrumenter != nullptr ? pg.generate(*p, module, 1) : pg.generate(*p, 1)) + "\n";
    }
    return out + generate_coverage_methods();
}

std::string ModuleCodeGenerator::generate_process_declarations(const ir::Module& module) const {
    std::string out;
    for (const auto& p : module.processes)
        if (p) out += "    void " + method_name(*p) + "();\n";
    return out;
}

std::string ModuleCodeGenerator::generate_eval_method(const ir::Module& module) const {
    std::string out =
        "    /**\n"
        "     * @brief Evaluate all combinational logic\n"
        "     *\n"
        "     * Calls all always_comb/always_latch process methods,\n"
        "     * continuous assignment methods, and child module eval().\n"
        "     */\n"
        "    void eval() {\n";
    for (const auto& p : module.processes)
        if (p && is_combinational(*p)) out += "        " + ProcessCodeGenerator::make_method_name(p->name) + "();\n";
    std::string assigns;
    for (size_t i : called_assign_indices(module)) assigns += "        eval_assign_" + std::to_string(i) + "();\n";
    out += assigns;
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        out += "        " + instance + "_.eval();\n";
    // An assign that reads a child output sees the old value in the first pass; the same calls are
    // repeated after the children so that it picks up the new one.
    if (!module.continuous_assigns.empty()) out += "        // Pass 2: propagate child outputs through assigns\n" + assigns;
    return out + "    }\n";
}

bool ModuleCodeGenerator::needs_initial_method(const ir::Module& module) const {
    for (const auto& p : module.processes)
        if (p && p->kind == ir::ProcessKind::Initial) return true;
    // Without a design the children cannot be looked up, so only the module's own processes
    // decide.
    if (design == nullptr) return false;
    if (bodies().has_initial_below(module.definition_name)) return true;
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        if (bodies().has_initial_below(definition)) return true;
    return false;
}

std::string ModuleCodeGenerator::generate_initial_method(const ir::Module& module) const {
    if (!needs_initial_method(module)) return {};
    std::string out = "    void initial() {\n";
    for (const auto& p : module.processes) {
        if (!p || p->kind != ir::ProcessKind::Initial) continue;
        // Both warnings are text inside the generated method and print when it runs, not during
        // generation. The doubled backslash leaves a newline escape in the emitted string literal.
        // In either case the call to the process method follows.
        if (p->has_fork)
            out += "        std::cerr << \"Korvel Warning: fork/join in module '" + module.name +
                   "' is not synthesizable and will be ignored (fork semantics dropped)\\n\";\n";
        else
            out += "        std::cerr << \"Korvel Warning: initial block in module '" + module.name +
                   "' is not synthesizable and will only execute once at time 0\\n\";\n";
        out += "        " + ProcessCodeGenerator::make_method_name(p->name) + "();\n";
    }
    if (design != nullptr) {
        // The module's own initial processes run before those of its children. A child with no
        // initial process in its subtree may have no initial() method at all, so a call to it
        // would not compile.
        for (const auto& [instance, definition] : collect_merged_child_instances(module))
            if (bodies().has_initial_below(definition)) out += "        " + instance + "_.initial();\n";
    }
    return out + "    }\n";
}

void ModuleCodeGenerator::collect_assigned_signals_recursive(const ir::StatementList& statements,
                                                             std::set<std::string>& names) const {
    ProcessCodeGenerator().collect_assigned_signals(statements, names);
}

void ModuleCodeGenerator::collect_assigned_signals_from_process(const ir::Process& process,
                                                                std::set<std::string>& names) const {
    collect_assigned_signals_recursive(process.body, names);
}

}  // namespace korvel::codegen
