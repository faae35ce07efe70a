#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "codegen/modules/combinational_order.hpp"
#include "codegen/generated_text.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/process_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

bool is_combinational(const ir::Process& p) {
    if (p.kind == ir::ProcessKind::AlwaysComb || p.kind == ir::ProcessKind::AlwaysLatch) return true;
    return p.kind == ir::ProcessKind::Always && !ProcessCodeGenerator::is_clocked(p);
}

std::string method_name(const ir::Process& p) {
    return ProcessCodeGenerator::is_clocked(p) ? ProcessCodeGenerator::make_ff_method_name(p.name)
                                               : ProcessCodeGenerator::make_method_name(p.name);
}

void register_array(StatementCodeGenerator& gen, const std::string& name, const ir::Signal& s) {
    gen.tables.array_signals.insert(name);
    gen.tables.array_dims[name] = s.unpacked_dims;
    if (!s.dim_ascending.empty()) gen.tables.array_flags[name] = s.dim_ascending;
}

// Array members of the interface behind a port or instance, under their own name
// and under "port.member".
void register_interface_members(StatementCodeGenerator& gen, const ir::Design& design, const std::string& port,
                                const std::string& type) {
    const std::string name = strip_modport(type);
    const std::vector<ir::Signal>* signals = nullptr;
    for (const auto& m : design.modules) {
        if (!m) continue;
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
        register_array(gen, port + "." + s.name, s);
    }
}

void register_interface_arrays(StatementCodeGenerator& gen, const std::vector<std::pair<std::string, std::string>>& list,
                               const std::vector<uint32_t>& counts) {
    for (const auto& entry : list) {
        size_t first = 0;
        while (list[first].first != entry.first) ++first;
        if (first < counts.size() && counts[first] != 0) {
            gen.tables.array_signals.insert(entry.first);
            gen.tables.array_dims[entry.first] = {counts[first]};
        }
    }
}

}  // namespace

void load_statement_tables(StatementCodeGenerator& gen, const ir::Module& module, const ir::Design* design) {
    for (const auto& s : module.signals) {
        if (!s.unpacked_dims.empty()) register_array(gen, s.name, s);
        if (s.is_associative) gen.tables.array_signals.insert(s.name);
    }
    if (design != nullptr) {
        for (const auto& [port, type] : module.interface_ports) register_interface_members(gen, *design, port, type);
        for (const auto& [inst, type] : module.interface_instances) register_interface_members(gen, *design, inst, type);
    }
    register_interface_arrays(gen, module.interface_ports, module.interface_port_counts);
    register_interface_arrays(gen, module.interface_instances, module.interface_instance_counts);
    for (const auto& s : module.signals) gen.tables.signal_widths[s.name] = static_cast<uint32_t>(s.width);
    assign_support::register_dpi_imports(gen.tables, module, design);
    assign_support::for_each_function(module, design, [&gen](const std::string& name, std::vector<uint32_t> widths,
                                                             std::vector<int32_t> dirs) {
        gen.tables.module_function_arg_widths[name] = std::move(widths);
        gen.tables.module_function_arg_dirs[name] = std::move(dirs);
    });
}

namespace {

// Lowest assignment index of every target, ascending.
std::vector<size_t> called_assign_indices(const ir::Module& module) {
    std::set<size_t> called;
    for (const auto& [target, indices] : assign_support::group_drivers(module)) called.insert(indices.front());
    return {called.begin(), called.end()};
}

}  // namespace

std::string ModuleCodeGenerator::generate_process_methods(const ir::Module& module) const {
    if (module.processes.empty()) return generate_coverage_methods();
    ProcessCodeGenerator pg;
    pg.coverage_instrumenter = coverage_instrumenter;
    pg.stmt_gen.tables.coverage_instrumenter = coverage_instrumenter;
    const auto functional_calls = functional_point_calls(module);
    pg.stmt_gen.tables.functional_point_calls = &functional_calls;
    load_statement_tables(pg.stmt_gen, module, design);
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

namespace {

const char* const kEvalHead =
    "    /**\n"
    "     * @brief Evaluate all combinational logic\n"
    "     *\n"
    "     * Calls all always_comb/always_latch process methods,\n"
    "     * continuous assignment methods, and child module eval().\n"
    "     */\n"
    "    void eval() {\n";

// The member list whose values decide whether a process or continuous
// assignment runs: every value it reads, when it has no other effect and reads
// only a few signals of the module (arrays up to a small number of elements);
// else empty (it runs on every eval()). Comparing the inputs must stay cheaper
// than running: an assignment reads one element of an array it names, so it is
// gated only when it reads no array.
constexpr uint64_t kMaxGateElements = 256;

// The number of stored values of the module's signals `names` (array elements
// counted one by one), or nothing when one is not a plain signal of the module
// whose value can be kept and compared.
std::optional<uint64_t> gate_elements(const ir::Module& module, const std::set<std::string>& names, bool arrays) {
    uint64_t elements = 0;
    for (const auto& name : names) {
        const ir::Signal* s = module.find_signal(name);
        if (s == nullptr || s->is_associative || (!arrays && !s->unpacked_dims.empty())) return std::nullopt;
        uint64_t count = 1;
        for (uint32_t size : s->unpacked_dims) count *= size;
        elements += count;
    }
    return elements;
}

std::string member_list(const std::set<std::string>& names) {
    std::string members;
    for (const auto& name : names) members += (members.empty() ? "" : ", ") + member_access(name);
    return members;
}

bool is_array(const ir::Module& module, const std::string& name) {
    const ir::Signal* s = module.find_signal(name);
    return s != nullptr && !s->unpacked_dims.empty();
}

std::set<std::string> gate_inputs(const ir::Module& module, const CombinationalUnit& unit, bool arrays) {
    constexpr size_t kMaxGateInputs = 8;
    if (!unit.pure || unit.reads.empty() || unit.reads.size() > kMaxGateInputs) return {};
    const std::optional<uint64_t> elements = gate_elements(module, unit.reads, arrays);
    if (!elements || *elements > kMaxGateElements) return {};
    return unit.reads;
}

// The combinational units of a module in source order (processes, assignment
// methods, child instances), with what each reads and writes. Empty when a unit
// is opaque or the dependencies through children cannot be seen; the module
// then keeps the fixed evaluation passes.
std::vector<CombinationalUnit> combinational_units(const ir::Module& module,
                                                   const std::vector<std::pair<std::string, std::string>>& children) {
    if (!children.empty() && (!module.interface_ports.empty() || !module.interface_instances.empty())) return {};
    std::vector<CombinationalUnit> units;
    for (const auto& p : module.processes) {
        if (!p || !is_combinational(*p)) continue;
        CombinationalUnit unit;
        unit.call = ProcessCodeGenerator::make_method_name(p->name) + "();";
        unit.label = "process " + (p->name.empty() ? std::string("(anonymous)") : p->name);
        collect_body_names(p->body, module, unit);
        // A process waiting on level events also runs when a listed value changes.
        if (ProcessCodeGenerator::waits_on_level_events(*p))
            for (const auto& item : p->sensitivity) expression_names(item.signal, unit.reads);
        unit.gate_inputs = gate_inputs(module, unit, true);
        units.push_back(std::move(unit));
    }
    std::vector<std::vector<size_t>> groups;
    for (const auto& [target, indices] : assign_support::group_drivers(module)) groups.push_back(indices);
    std::sort(groups.begin(), groups.end());  // by first driver: source order
    for (const auto& indices : groups) {
        CombinationalUnit unit;
        unit.call = "eval_assign_" + std::to_string(indices.front()) + "();";
        unit.label = "assign " + module.continuous_assigns[indices.front()].lhs;
        for (size_t i : indices)
            collect_assignment_names(module.continuous_assigns[i].lhs, module.continuous_assigns[i].rhs, module, unit);
        for (const auto& r : unit.reads)
            if (unit.writes.count(r)) unit.self_loop = true;
        unit.gate_inputs = gate_inputs(module, unit, false);
        units.push_back(std::move(unit));
    }
    const size_t first_child = units.size();
    for (const auto& [instance, definition] : children) {
        CombinationalUnit unit;
        unit.call = instance + "_.eval();";
        unit.label = "instance " + instance;
        const std::string prefix = instance + ".";
        for (size_t u = 0; u < first_child; ++u) {
            for (const auto& w : units[u].writes)
                if (w.rfind(prefix, 0) == 0) unit.reads.insert(w);
            for (const auto& r : units[u].reads)
                if (r.rfind(prefix, 0) == 0) unit.writes.insert(r);
        }
        // A child whose connections are not visible keeps the fixed passes.
        if (unit.reads.empty() && unit.writes.empty()) return {};
        units.push_back(std::move(unit));
    }
    for (const auto& unit : units)
        if (unit.opaque) return {};
    return units;
}

// A loop group: repeated until the values it writes stop changing, at most a
// bounded number of passes; a loop that does not settle is reported once.
std::string loop_group_text(const ir::Module& module, const std::vector<CombinationalUnit>& units,
                            const std::vector<size_t>& group) {
    std::set<std::string> written;
    std::string calls, names;
    for (size_t u : group) {
        written.insert(units[u].writes.begin(), units[u].writes.end());
        calls += "            " + units[u].call + "\n";
        names += (names.empty() ? "" : ", ") + units[u].label;
    }
    std::string members;
    for (const auto& w : written) members += (members.empty() ? "" : ", ") + member_access(w);
    const std::string limit = std::to_string(100 + group.size());
    std::string out = "        // Combinational loop through " + names + ": repeated until its values settle\n";
    out += "        for (int pass_ = 1;; ++pass_) {\n";
    out += "            const auto before_ = std::make_tuple(" + members + ");\n";
    out += calls;
    out += "            if (core::same_values(before_, std::tie(" + members + "))) break;\n";
    out += "            if (pass_ == " + limit + ") {\n";
    out += "                static bool reported_ = false;\n";
    out += "                if (!reported_) {\n";
    out += "                    reported_ = true;\n";
    const std::string message = "Korvel Warning: combinational loop in module '" + module.name + "' through " + names +
                                " did not settle after " + limit + " passes at time ";
    out += "                    std::cerr << \"" + generated_text::escape_c_string(message) + "\" << sim_time << \"\\n\";\n";
    out += "                }\n";
    out += "                break;\n";
    out += "            }\n";
    out += "        }\n";
    return out;
}

// One step of eval(): a loop group, one unit, or a run of consecutive units
// that run together.
struct EvalStep {
    std::vector<size_t> units;  // indices into the units, in evaluation order
    bool loop = false;
    // Signals whose values decide whether the step runs; empty when it runs
    // every time.
    std::set<std::string> gate_inputs;
    std::string inputs_member;  // where their values at the last run are kept
    std::string comment;        // what the kept values are
};

// A unit that may join a run: no gate of its own (it reads arrays or many
// values), no other effect than its writes, no loop, and only signals of the
// module read.
bool joins_runs(const ir::Module& module, const CombinationalUnit& unit) {
    return unit.gate_inputs.empty() && unit.pure && !unit.self_loop && !unit.reads.empty() &&
           gate_elements(module, unit.reads, true).has_value();
}

// Consecutive side-effect-free units without gates of their own run together,
// and only when a value one of them reads changed since their last run: one
// comparison of everything they read replaces running each of them (an array
// they read is compared once for all instead of on every read, so a long run of
// assignments over arrays is skipped while the arrays hold still). A run is
// gated when it reads at most a few values per unit.
std::vector<EvalStep> eval_steps(const ir::Module& module, const std::vector<CombinationalUnit>& units) {
    constexpr uint64_t kRunElementsPerUnit = 4;
    std::vector<EvalStep> steps;
    std::vector<size_t> run;
    auto flush_run = [&]() {
        if (run.empty()) return;
        std::set<std::string> reads;
        for (size_t u : run) reads.insert(units[u].reads.begin(), units[u].reads.end());
        const uint64_t elements = gate_elements(module, reads, true).value_or(UINT64_MAX);
        if (run.size() > 1 && elements <= std::max<uint64_t>(kMaxGateElements, kRunElementsPerUnit * run.size())) {
            EvalStep step{run, false, std::move(reads), "", ""};
            step.inputs_member = "eval_run_" + std::to_string(steps.size()) + "_inputs_";
            step.comment = "read by the run of " + std::to_string(run.size()) + " units starting with " +
                           units[run.front()].label + " at its last run";
            steps.push_back(std::move(step));
        } else {
            for (size_t u : run) {
                const std::string method = units[u].call.substr(0, units[u].call.size() - 3);
                steps.push_back({{u}, false, units[u].gate_inputs, method + "_inputs_",
                                 "read by " + method + "() at its last run"});
            }
        }
        run.clear();
    };
    for (const auto& group : order_units(units)) {
        const bool loop = group.size() > 1 || units[group.front()].self_loop;
        if (!loop && joins_runs(module, units[group.front()])) {
            run.push_back(group.front());
            continue;
        }
        flush_run();
        if (loop) {
            steps.push_back({group, true, {}, "", ""});
        } else {
            run.push_back(group.front());
            flush_run();
        }
    }
    flush_run();
    return steps;
}

// How a gated step tells that its inputs changed: values of at most 64 bits are
// kept as words (core::WordWatch), other values in a tuple compared by value,
// arrays are watched (core::ArrayWatch).
struct StepGate {
    std::string changed;       // the condition under which the step runs
    std::string take;          // the statements noting what it ran with
    std::string declarations;  // the members keeping that
};

// A signal every module sharing the class declares as a Value4 or Logic4 member of
// at most 64 bits (or not at all), found in `module` itself.
bool is_word_input(const std::vector<const ir::Module*>& shared, const ir::Module& module, const std::string& name) {
    auto narrow = [&](const ir::Signal& s) {
        return s.unpacked_dims.empty() && s.data_type == ir::DataType::Integral && s.width >= 1 && s.width <= 64;
    };
    const ir::Signal* own = module.find_signal(name);
    if (own == nullptr || !narrow(*own) || member_access(name) != name + "_") return false;
    for (const ir::Module* other : shared)
        if (const ir::Signal* s = other != nullptr ? other->find_signal(name) : nullptr; s != nullptr && !narrow(*s))
            return false;
    return true;
}

StepGate step_gate(const ir::Module& module, const std::vector<const ir::Module*>& shared, const EvalStep& step) {
    std::set<std::string> words, values;
    StepGate gate;
    const std::string& kept = step.inputs_member;
    const std::string prefix = kept.substr(0, kept.size() - std::string("inputs_").size());
    for (const auto& name : step.gate_inputs) {
        if (!is_array(module, name)) {
            (is_word_input(shared, module, name) ? words : values).insert(name);
            continue;
        }
        const std::string member = member_access(name);
        const std::string watch = prefix + name + "_watch_";
        gate.changed += (gate.changed.empty() ? "" : " || ") + watch + ".changed(" + member + ")";
        gate.take += "            " + watch + ".take(" + member + ");\n";
        gate.declarations += "    core::ArrayWatch<std::remove_cvref_t<decltype(" + member + ")>> " + watch + ";  // " +
                             name + " " + step.comment + "\n";
    }
    if (!values.empty()) {
        const std::string list = member_list(values);
        gate.changed = "!" + kept + " || !core::same_values(*" + kept + ", std::tie(" + list + "))" +
                       (gate.changed.empty() ? "" : " || ") + gate.changed;
        gate.take = "            core::take_values(" + kept + ", std::tie(" + list + "));\n" + gate.take;
        gate.declarations = "    std::optional<decltype(std::make_tuple(" + list + "))> " + kept + ";  // " +
                            step.comment + "\n" + gate.declarations;
    }
    if (!words.empty()) {
        const std::string list = member_list(words);
        const std::string watch = prefix + "words_";
        gate.changed = watch + ".changed(" + list + ")" + (gate.changed.empty() ? "" : " || ") + gate.changed;
        gate.take = "            " + watch + ".take(" + list + ");\n" + gate.take;
        gate.declarations = "    core::WordWatch<" + std::to_string(words.size()) + "> " + watch + ";  // " +
                            step.comment + "\n" + gate.declarations;
    }
    return gate;
}

// Whether gated step `inner` may be checked only when gated step `outer`, right
// before it, ran: `inner` reads nothing `outer` does not read, and neither
// `inner` nor the steps nested before it write what `inner` reads. Its kept
// values then always equal the outer step's kept values of the same signals
// (it is checked right after the outer step took them, and running it leaves
// them as they were), so while the outer step's inputs are unchanged, so are
// its own.
bool nests_in(const std::vector<CombinationalUnit>& units, const EvalStep& outer, const std::vector<size_t>& nested_units,
              const EvalStep& inner) {
    if (inner.loop || outer.loop || inner.gate_inputs.empty() || outer.gate_inputs.empty()) return false;
    if (!std::includes(outer.gate_inputs.begin(), outer.gate_inputs.end(), inner.gate_inputs.begin(),
                       inner.gate_inputs.end()))
        return false;
    auto writes_input = [&](size_t u) {
        return std::any_of(units[u].writes.begin(), units[u].writes.end(),
                           [&](const std::string& w) { return inner.gate_inputs.count(w) != 0; });
    };
    return std::none_of(inner.units.begin(), inner.units.end(), writes_input) &&
           std::none_of(nested_units.begin(), nested_units.end(), writes_input);
}

// A gated step: its units run, and what they read is kept, when a value they
// read changed since their last run; `nested` follows inside the same test.
std::string gated_step_text(const ir::Module& module, const std::vector<const ir::Module*>& shared,
                            const std::vector<CombinationalUnit>& units, const EvalStep& step,
                            const std::set<std::string>& noted_arrays, const std::string& indent,
                            const std::string& nested) {
    const StepGate gate = step_gate(module, shared, step);
    std::string out = indent + "if (" + gate.changed + ") {\n";
    for (const auto& name : noted_arrays) out += indent + "    core::ex::note_all_writes(" + member_access(name) + ");\n";
    for (size_t u : step.units) out += indent + "    " + units[u].call + "\n";
    std::string take;  // gate.take's lines are indented for the outermost level
    const std::string extra(indent.size() - 8, ' ');
    for (size_t at = 0, end; at < gate.take.size(); at = end + 1) {
        end = gate.take.find('\n', at);
        if (end == std::string::npos) end = gate.take.size();
        take += extra + gate.take.substr(at, end - at) + "\n";
    }
    return out + take + nested + indent + "}\n";
}

// Per gated run (by its index among the steps), the arrays it notes as changed as a
// whole before running its units (see arrays_noted_before_runs).
std::map<size_t, std::set<std::string>> run_noted_arrays(const ir::Module& module,
                                                         const std::vector<CombinationalUnit>& units,
                                                         const std::vector<EvalStep>& steps) {
    // A change log keeps this many element notes (core::ChangeLog::kSlots); a run
    // writing more elements than that is looked at element by element by no reader.
    constexpr size_t kLoggedNotes = 8;
    constexpr size_t kNoRun = SIZE_MAX;
    std::vector<size_t> run_of(units.size(), kNoRun);
    for (size_t k = 0; k < steps.size(); ++k)
        if (!steps[k].loop && steps[k].units.size() > 1 && !steps[k].gate_inputs.empty())
            for (size_t u : steps[k].units) run_of[u] = k;
    std::map<std::string, std::vector<size_t>> writers;
    for (size_t u = 0; u < units.size(); ++u)
        for (const auto& name : units[u].writes)
            if (is_array(module, name)) writers[name].push_back(u);
    std::map<size_t, std::set<std::string>> noted;
    for (const auto& [name, list] : writers) {
        const size_t run = run_of[list.front()];
        const bool one_run = std::all_of(list.begin(), list.end(), [&](size_t u) { return run_of[u] == run; });
        if (run != kNoRun && one_run && list.size() > kLoggedNotes) noted[run].insert(name);
    }
    return noted;
}

}  // namespace

std::set<std::string> ModuleCodeGenerator::arrays_noted_before_runs(const ir::Module& module) const {
    const auto units = combinational_units(module, collect_merged_child_instances(module));
    std::set<std::string> arrays;
    for (const auto& [run, names] : run_noted_arrays(module, units, eval_steps(module, units)))
        arrays.insert(names.begin(), names.end());
    return arrays;
}

std::string ModuleCodeGenerator::generate_eval_method(const ir::Module& module) const {
    const auto children = collect_merged_child_instances(module);
    const auto units = combinational_units(module, children);
    if (units.empty()) return generate_eval_passes(module, children);
    std::string out = kEvalHead;
    const std::vector<EvalStep> steps = eval_steps(module, units);
    const auto shared = same_definition_modules(module);
    const std::map<size_t, std::set<std::string>> noted = run_noted_arrays(module, units, steps);
    static const std::set<std::string> none;
    auto noted_in = [&noted](size_t k) -> const std::set<std::string>& {
        const auto it = noted.find(k);
        return it == noted.end() ? none : it->second;
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const EvalStep& step = steps[i];
        if (step.loop) {
            out += loop_group_text(module, units, step.units);
            continue;
        }
        // Units that read only a few values run when one of them changed since
        // their last run.
        if (step.gate_inputs.empty()) {
            for (size_t u : step.units) out += "        " + units[u].call + "\n";
            continue;
        }
        // The steps after it that read only some of its inputs are checked only when
        // it ran: while its inputs are unchanged, theirs are too.
        std::string nested;
        std::vector<size_t> nested_units;
        const size_t outer = i;
        while (i + 1 < steps.size() && nests_in(units, step, nested_units, steps[i + 1])) {
            const EvalStep& inner = steps[++i];
            nested += gated_step_text(module, shared, units, inner, noted_in(i), "            ", "");
            nested_units.insert(nested_units.end(), inner.units.begin(), inner.units.end());
        }
        out += gated_step_text(module, shared, units, step, noted_in(outer), "        ", nested);
    }
    return out + "    }\n";
}

// The units of a gated run are called only from that run, and each clocked
// process only once from eval_ff(): inlined there, hundreds of small assignments
// or processes become one stretch of straight code instead of as many scattered
// functions (which the processor would fetch from cold cache lines on every
// pass). The methods stay defined in the module's own source, the only one that
// calls them.
std::string ModuleCodeGenerator::mark_inlined_run_methods(const ir::Module& module, std::string declarations) const {
    std::vector<std::string> calls;
    const auto units = combinational_units(module, collect_merged_child_instances(module));
    for (const EvalStep& step : eval_steps(module, units)) {
        if (step.loop || step.units.size() < 2 || step.gate_inputs.empty()) continue;
        for (size_t u : step.units) calls.push_back(units[u].call);
    }
    size_t clocked = 0;
    for (const auto& p : module.processes)
        if (p && ProcessCodeGenerator::is_clocked(*p) && !p->sensitivity.empty()) ++clocked;
    if (clocked > 1)
        for (const auto& p : module.processes)
            if (p && ProcessCodeGenerator::is_clocked(*p) && !p->sensitivity.empty())
                calls.push_back(ProcessCodeGenerator::make_ff_method_name(p->name) + "();");
    for (const std::string& call : calls) {
        const std::string plain = "    void " + call + "\n";
        const size_t at = declarations.find(plain);
        if (at == std::string::npos || call.rfind("eval_", 0) != 0) continue;
        declarations.replace(at, plain.size(), "    [[gnu::always_inline]] inline void " + call + "\n");
    }
    return declarations;
}

std::string ModuleCodeGenerator::generate_eval_input_declarations(const ir::Module& module) const {
    const auto units = combinational_units(module, collect_merged_child_instances(module));
    std::string out;
    for (const EvalStep& step : eval_steps(module, units))
        if (!step.gate_inputs.empty()) out += step_gate(module, same_definition_modules(module), step).declarations;
    for (const auto& p : module.processes) {
        if (!p || !ProcessCodeGenerator::waits_on_level_events(*p)) continue;
        for (size_t i = 0; i < p->sensitivity.size(); ++i)
            out += "    core::EventValue " + ProcessCodeGenerator::event_member_name(*p, i) + ";  // @(" +
                   p->sensitivity[i].signal + ") at the last look\n";
    }
    return out;
}

// Fixed passes: processes in source order, assignments, children, then the
// assignments again to carry child outputs.
std::string ModuleCodeGenerator::generate_eval_passes(
    const ir::Module& module, const std::vector<std::pair<std::string, std::string>>& children) const {
    std::string out = kEvalHead;
    for (const auto& p : module.processes)
        if (p && is_combinational(*p)) out += "        " + ProcessCodeGenerator::make_method_name(p->name) + "();\n";
    std::string assigns;
    for (size_t i : called_assign_indices(module)) assigns += "        eval_assign_" + std::to_string(i) + "();\n";
    out += assigns;
    for (const auto& [instance, definition] : children) out += "        " + instance + "_.eval();\n";
    if (!module.continuous_assigns.empty()) out += "        // Pass 2: propagate child outputs through assigns\n" + assigns;
    return out + "    }\n";
}

bool ModuleCodeGenerator::eval_repeats_nothing(const ir::Module& module) const {
    const auto children = collect_merged_child_instances(module);
    const auto units = combinational_units(module, children);
    if (units.empty()) {
        for (const auto& p : module.processes)
            if (p && is_combinational(*p)) return false;
        return children.empty() && called_assign_indices(module).empty();
    }
    for (const auto& unit : units) {
        if (!unit.pure) return false;
        // A unit reading what it writes may move on at every run, unless it
        // defined the value first in the same run.
        for (const auto& w : unit.writes)
            if (unit.reads.count(w) && !unit.defined_first.count(w)) return false;
    }
    for (const EvalStep& step : eval_steps(module, units))
        if (step.loop) return false;
    return true;
}

bool ModuleCodeGenerator::needs_initial_method(const ir::Module& module) const {
    for (const auto& p : module.processes)
        if (p && p->kind == ir::ProcessKind::Initial) return true;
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
        if (p->has_fork)
            out += "        std::cerr << \"Korvel Warning: fork/join in module '" + module.name +
                   "' is not synthesizable and will be ignored (fork semantics dropped)\\n\";\n";
        else
            out += "        std::cerr << \"Korvel Warning: initial block in module '" + module.name +
                   "' is not synthesizable and will only execute once at time 0\\n\";\n";
        out += "        " + ProcessCodeGenerator::make_method_name(p->name) + "();\n";
    }
    if (design != nullptr) {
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
