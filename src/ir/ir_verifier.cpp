/*
 * Walks a converted design and records broken invariants as a place and a message. Building a Walk
 * first collects the names of definitions, interfaces and design-wide callables, so a reference
 * can be resolved wherever its target stands in the lists. The run then checks the design's own
 * lists and descends from each module entry into its child instances, handing down a place text
 * that grows with the path. Findings pass through report, which enforces the limit, while the
 * module and statement walks also ask full() so they can stop early.
 */
#include "ir/ir_verifier.hpp"

#include <set>
#include <string_view>
#include <unordered_set>

#include "korvel/ir/statement_walk.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {

namespace {

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool is_identifier(std::string_view text) {
    // A name cannot start with a digit, which keeps numbers such as "3" out; a leading '$' is
    // accepted.
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (const char c : text)
        if (!is_identifier_char(c)) return false;
    return true;
}

// The leading name of a target or sensitivity text: "bus" of "bus.clk", "mem" of
// "mem[3]", the whole text when it is a plain name; empty when the text does not
// start with a name.
std::string_view leading_name(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && is_identifier_char(text[end])) ++end;
    // The scan also accepts a leading digit, so "3abc" is collected whole and then refused by
    // is_identifier. The result is a view into the caller's text and must not outlive it.
    const std::string_view name = text.substr(0, end);
    return is_identifier(name) ? name : std::string_view();
}

// The elements of a braced target list "{a, b[1], {c, d}}", flattened; the text
// itself when it is not braced.
void collect_target_elements(std::string_view target, std::vector<std::string_view>& out) {
    while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
    while (!target.empty() && target.back() == ' ') target.remove_suffix(1);
    if (target.size() < 2 || target.front() != '{' || target.back() != '}') {
        // A blank piece is dropped, so "{}" yields no elements.
        if (!target.empty()) out.push_back(target);
        return;
    }
    const std::string_view inner = target.substr(1, target.size() - 2);
    // Commas split only at depth 0, and all three bracket kinds count, so "{m[f(a, b)], c}" gives
    // "m[f(a, b)]" and "c". The recursive call trims each piece and opens nested braces. The views
    // collected point into the original target text.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        // A comma is imagined one position past the end, so the last element is closed by the same
        // branch as the others.
        const char c = i < inner.size() ? inner[i] : ',';
        if (c == '{' || c == '(' || c == '[') ++depth;
        else if (c == '}' || c == ')' || c == ']') --depth;
        else if (c == ',' && depth == 0) {
            collect_target_elements(inner.substr(start, i - start), out);
            start = i + 1;
        }
    }
}

// The walk over one design, collecting violations until the limit is reached.
class Walk {
public:
    Walk(const Design& design, std::size_t limit) : design_(design), limit_(limit) {
        // Null module and interface entries are passed over here; check_design reports them.
        for (const auto& module : design.modules)
            if (module) definitions_.insert(module->definition_name);
        for (const auto& iface : design.interfaces)
            if (iface) interfaces_.insert(iface->name);
        // A module marked is_interface also counts as an interface, under its definition name, so
        // ports typed with it resolve in check_interface_types.
        for (const auto& module : design.modules)
            if (module && module->is_interface) interfaces_.insert(module->definition_name);
        add_callables_of_design();
    }

    std::vector<IrViolation> run() {
        check_design();
        for (const auto& module : design_.modules)
            if (module && !full()) check_module(*module, "module " + module->name);
        // The list is a member, so returning it without the move would copy it. The Walk is spent
        // afterwards and serves one run.
        return std::move(violations_);
    }

private:
    // With a limit of 20, the walk is full as soon as 20 violations are stored; a limit of 0 never
    // fills.
    bool full() const { return limit_ != 0 && violations_.size() >= limit_; }

    void report(const std::string& where, std::string what) {
        // The limit is tested here again because many checks report several times without asking
        // full() in between.
        if (!full()) violations_.push_back({where, std::move(what)});
    }

    void add_callables_of_design() {
        for (const auto& function : design_.functions)
            if (function) design_callables_.insert(function->name);
        for (const DPIImport& import : design_.dpi_imports) design_callables_.insert(import.name);
        for (const auto& package : design_.packages) {
            if (!package) continue;
            // Calls of package subroutines carry the package name as a prefix;
            // DPI imports of a package are also called by their plain name.
            for (const auto& function : package->functions)
                if (function) design_callables_.insert(package->name + "_" + function->name);
            // An import "c_add" of package "pkg" is entered as both "c_add" and "pkg_c_add", while
            // a function "f" of it is entered only as "pkg_f".
            for (const DPIImport& import : package->dpi_imports) {
                design_callables_.insert(import.name);
                design_callables_.insert(package->name + "_" + import.name);
            }
        }
    }

    void check_design() {
        if (design_.top == nullptr) {
            report("design", "no top module is selected");
        } else {
            bool listed = false;
            // The top module is compared by address, so another record with the same name does not
            // count, and neither does one reachable only as a child instance.
            for (const auto& module : design_.modules) listed = listed || module.get() == design_.top;
            if (!listed) report("design", "the top module '" + design_.top->name + "' is not one of its modules");
        }
        for (std::size_t i = 0; i < design_.modules.size(); ++i)
            if (!design_.modules[i]) report("design", "module entry " + std::to_string(i) + " is null");
        for_each_named(design_.interfaces, "design", "interface",
                       [&](const Interface& iface, const std::string& at) { check_signals(iface.signals, at); });
        for (const auto& package : design_.packages)
            if (!package) report("design", "a package entry is null");
        for (const auto& function : design_.functions) {
            if (!function) {
                report("design", "a function entry is null");
                continue;
            }
            // No module is passed, so calls in these bodies can resolve only to design-wide names,
            // '$' names and dotted names.
            check_function(*function, "design function " + function->name, nullptr);
        }
    }

    void check_module(const Module& module, const std::string& where) {
        if (module.definition_name.empty()) report(where, "the definition name is empty");
        check_signals(module.signals, where);
        check_parallel_lists(module, where);
        check_interface_types(module, where);
        check_children(module, where);
        check_connections(module, where);
        check_generate_scopes(module, where);
        check_functions(module, where);
        check_processes(module, where);
        // Recursion extends the place with a dot, as in "module top.u_alu". Null children were
        // already reported by check_children and are skipped here. A definition instantiated twice
        // is checked once per instance, each time under its own path.
        for (const auto& child : module.child_instances)
            if (child && !full()) check_module(*child, where + "." + child->name);
    }

    void check_signals(const std::vector<Signal>& signals, const std::string& where) {
        std::set<std::string> names;
        for (const Signal& signal : signals) {
            const std::string at = where + ", signal " + signal.name;
            // An unnamed signal is reported at the module, since its own place would show no name.
            // A second unnamed one is also reported as a duplicate.
            if (signal.name.empty()) report(where, "a signal has an empty name");
            if (!names.insert(signal.name).second) report(at, "the name is declared twice");
            // String signals are exempt from the width rule, so their width may be 0.
            if (signal.data_type != DataType::String && signal.width <= 0)
                report(at, "width " + std::to_string(signal.width) + " is not positive");
            for (const std::uint32_t size : signal.unpacked_dims)
                if (size == 0) report(at, "an unpacked dimension has size 0");
            // An empty direction list is accepted; otherwise there must be one direction per
            // dimension, so unpacked_dims {4, 2} needs two.
            if (!signal.dim_ascending.empty() && signal.dim_ascending.size() != signal.unpacked_dims.size())
                report(at, "dimension directions and unpacked dimensions differ in number");
        }
    }

    void check_parallel_lists(const Module& module, const std::string& where) {
        // Entries of the two lists belong together by index. Module::add_interface_port and
        // add_interface_instance append to both, so a difference means that a list was changed
        // some other way.
        if (module.interface_ports.size() != module.interface_port_counts.size())
            report(where, "interface ports and their element counts differ in number");
        if (module.interface_instances.size() != module.interface_instance_counts.size())
            report(where, "interface instances and their element counts differ in number");
    }

    void check_interface_types(const Module& module, const std::string& where) {
        const auto check = [&](const std::vector<std::pair<std::string, std::string>>& list, const char* kind) {
            for (const auto& [name, type] : list) {
                // Cuts a suffix after the first dot: "bus_if.master" is looked up as "bus_if".
                // Without a dot, find returns npos and the whole type is kept.
                const std::string definition = type.substr(0, type.find('.'));
                if (interfaces_.count(definition) == 0)
                    report(where + ", " + kind + " " + name, "interface '" + definition + "' is not in the design");
            }
        };
        check(module.interface_ports, "interface port");
        check(module.interface_instances, "interface instance");
    }

    void check_children(const Module& module, const std::string& where) {
        for_each_named(module.child_instances, where, "instance", [&](const Module& child, const std::string& at) {
            // The set holds only definitions from the design's module list, so a nested child
            // record cannot vouch for its own definition.
            if (definitions_.count(child.definition_name) == 0)
                report(at, "definition '" + child.definition_name + "' is not a module of the design");
        });
    }

    // Calls `check` with every entry of a list of owned named records and the place
    // that names it; reports null entries and names used twice in the list.
    template <typename Entry, typename Check>
    void for_each_named(const std::vector<std::unique_ptr<Entry>>& list, const std::string& where, const char* kind,
                        const Check& check) {
        std::set<std::string> names;
        for (const auto& entry : list) {
            if (!entry) {
                report(where, std::string("a ") + kind + " entry is null");
                continue;
            }
            const std::string at = where + ", " + kind + " " + entry->name;
            // A repeated name is reported for each later entry, but the entry is still checked.
            // Null entries never reach `check`, so callers may use the reference freely.
            if (!names.insert(entry->name).second) report(at, std::string("the ") + kind + " name is used twice");
            check(*entry, at);
        }
    }

    const Module* find_child(const Module& module, std::string_view name) const {
        for (const auto& child : module.child_instances)
            if (child && child->name == name) return child.get();
        // Null is a normal answer that callers test: for a port path it ends the check, for a
        // generate scope it is the violation.
        return nullptr;
    }

    // A name the module record knows: a signal, child instance, interface port or interface instance.
    static bool has_member(const Module& child, std::string_view name) {
        if (child.find_signal(std::string(name)) != nullptr) return true;
        for (const auto& grandchild : child.child_instances)
            if (grandchild && grandchild->name == name) return true;
        for (const auto& entry : child.interface_ports)
            if (entry.first == name) return true;
        for (const auto& entry : child.interface_instances)
            if (entry.first == name) return true;
        return false;
    }

    // A side of a continuous assignment that is a port path "<instance>.<port>" of a
    // child instance of the module must name a member of that child.
    void check_port_path(const Module& module, const std::string& where, const std::string& side) {
        const std::size_t dot = side.find('.');
        // Exactly one dot is required, so "a" and "a.b.c" are left alone.
        if (dot == std::string::npos || side.find('.', dot + 1) != std::string::npos) return;
        const std::string_view instance = std::string_view(side).substr(0, dot);
        const std::string_view port = std::string_view(side).substr(dot + 1);
        // Both halves must be plain names. This filters out general expressions: "u.a + 1" fails
        // on "a + 1", and "1.5" fails on "1".
        if (!is_identifier(instance) || !is_identifier(port)) return;
        const Module* child = find_child(module, instance);
        // If the first half names no child instance, the path may refer to something else, so
        // nothing is reported.
        if (child != nullptr && !is_module_member(*child, port))
            report(where, "instance '" + std::string(instance) + "' (" + child->definition_name + ") has no port '" +
                              std::string(port) + "'");
    }

    void check_connections(const Module& module, const std::string& where) {
        for (const ContinuousAssign& assign : module.continuous_assigns) {
            const std::string at = where + ", assignment to " + assign.lhs;
            if (assign.lhs.empty()) report(where, "a continuous assignment has no target");
            if (assign.rhs.empty()) report(at, "the assignment has no value");
            if (assign.width <= 0) report(at, "width " + std::to_string(assign.width) + " is not positive");
            // Either side can be the port path, depending on which side of the assignment the
            // child is on. An empty side has no dot and returns at once, so it is not reported
            // twice.
            check_port_path(module, at, assign.lhs);
            check_port_path(module, at, assign.rhs);
        }
    }

    void check_generate_scopes(const Module& module, const std::string& where) {
        for (const GenerateScopeInfo& scope : module.generate_scopes) {
            for (const auto& [index, names] : scope.children_by_index)
                for (const std::string& name : names)
                    if (find_child(module, name) == nullptr)
                        report(where + ", generate scope " + scope.scope_name,
                               "child '" + name + "' is not an instance of the module");
        }
    }

    void check_functions(const Module& module, const std::string& where) {
        for_each_named(module.functions, where, "function",
                       [&](const Function& function, const std::string& at) { check_function(function, at, &module); });
    }

    void check_function(const Function& function, const std::string& where, const Module* module) {
        if (function.name.empty()) report(where, "the function has no name");
        // process_module keeps its null default, so non-blocking targets in function bodies are
        // not checked.
        check_body(function.body, where, module);
    }

    void check_processes(const Module& module, const std::string& where) {
        for_each_named(module.processes, where, "process", [&](const Process& process, const std::string& at) {
            for (const SensitivityItem& item : process.sensitivity) {
                // Level entries are exempt. For an edge on "bus.clk" only "bus" is looked up, and
                // a text with no leading name, such as "(a)", is reported as well.
                if (item.edge == EdgeType::Level) continue;
                const std::string_view base = leading_name(item.signal);
                if (base.empty() || !is_module_member(module, base))
                    report(at, "edge on '" + item.signal + "', which is not a signal of the module");
            }
            // The module is passed twice: first to resolve calls, then to switch on the check of
            // non-blocking targets.
            check_body(process.body, at, &module, &module);
        });
    }

    // A name code generation can reach as a member of the module's class, which it
    // builds from every body of the definition: a signal, an interface port or
    // instance, or a child instance of any of them. (Child records carry no
    // interface ports; the design's body of their definition does.)
    bool is_module_member(const Module& module, std::string_view name) const {
        if (has_member(module, name)) return true;
        // Searched only after the record itself has failed. Entries are matched by definition
        // name, not instance name, and `module` is left out because it was just tried.
        for (const auto& other : design_.modules)
            if (other && other.get() != &module && other->definition_name == module.definition_name &&
                has_member(*other, name))
                return true;
        return false;
    }

    bool is_callable(std::string_view name, const Module* module) const {
        // Needed before front(), which is undefined on an empty view; a call with no name is
        // therefore reported.
        if (name.empty()) return false;
        // Names such as "$display" or "q.push_back" are accepted without a lookup, because the
        // name sets cover only plain subroutine names.
        if (name.front() == '$' || name.find('.') != std::string_view::npos) return true;
        const std::string key(name);
        if (design_callables_.count(key) != 0) return true;
        // Must precede the two loops, which dereference the module.
        if (module == nullptr) return false;
        for (const auto& function : module->functions)
            if (function && function->name == name) return true;
        for (const DPIImport& import : module->dpi_imports)
            if (import.name == name) return true;
        return false;
    }

    void check_call(const std::string& name, const std::string& where, const Module* module) {
        if (!is_callable(name, module)) report(where, "call of '" + name + "', which is not defined");
    }

    // Calls each statement of the body and of every body nested in it; reports null entries.
    template <typename Visit>
    void walk_body(const StatementList& body, const std::string& where, const Visit& visit) {
        for (const auto& statement : body) {
            // Tested before each statement, so a full list also ends the enclosing levels of the
            // recursion.
            if (full()) return;
            if (!statement) {
                report(where, "a body holds a null statement");
                continue;
            }
            // The statement is visited before its nested bodies, so an outer finding precedes
            // inner ones. Nested bodies keep the same `where`; place() adds the line that tells
            // them apart.
            visit(*statement);
            for (const StatementList* nested : nested_bodies(*statement)) walk_body(*nested, where, visit);
        }
    }

    static std::string place(const std::string& where, const Statement& statement) {
        return statement.line != 0 ? where + ", line " + std::to_string(statement.line) : where;
    }

    // `process_module`: the module of a process body, whose non-blocking targets are checked.
    void check_body(const StatementList& body, const std::string& where, const Module* module,
                    const Module* process_module = nullptr) {
        walk_body(body, where, [&](const Statement& statement) {
            // The casts below rely on kind() matching the statement's real class; a new case must
            // pair the kind with its own type.
            switch (statement.kind()) {
            case StatementKind::BlockingAssignment:
                if (static_cast<const BlockingAssignment&>(statement).lhs.empty())
                    report(place(where, statement), "an assignment has no target");
                break;
            case StatementKind::NonblockingAssignment: {
                const std::string& lhs = static_cast<const NonblockingAssignment&>(statement).lhs;
                if (lhs.empty()) report(place(where, statement), "an assignment has no target");
                // An empty target adds no second violation here, because collect_target_elements
                // returns no elements for it.
                if (process_module != nullptr) check_nonblocking_target(lhs, place(where, statement), *process_module);
                break;
            }
            case StatementKind::TaskCall:
                check_call(static_cast<const TaskCallStatement&>(statement).name, place(where, statement), module);
                break;
            case StatementKind::FunctionCall:
                check_call(static_cast<const FunctionCallStatement&>(statement).name, place(where, statement), module);
                break;
            // Other kinds need no check of their own, yet walk_body still descends into their
            // nested bodies.
            default: break;
            }
        });
    }

    // Non-blocking assignments of a process go through next-state buffers, which
    // exist only for members of the module.
    void check_nonblocking_target(const std::string& lhs, const std::string& where, const Module& module) {
        std::vector<std::string_view> elements;
        collect_target_elements(lhs, elements);
        for (const std::string_view element : elements) {
            // "{q, mem[3]}" is checked as "q" and "mem". An element without a leading name is
            // skipped, unlike an edge entry, where that is a violation.
            const std::string_view base = leading_name(element);
            if (!base.empty() && !is_module_member(module, base))
                report(where, "non-blocking assignment to '" + std::string(element) +
                                  "', which is not a signal of the module");
        }
    }

    // Held by reference, so the design must outlive the Walk and stay unchanged while it runs.
    const Design& design_;
    std::size_t limit_;
    std::vector<IrViolation> violations_;
    std::unordered_set<std::string> definitions_;
    std::unordered_set<std::string> interfaces_;
    std::unordered_set<std::string> design_callables_;
};

}  // namespace

// Each call builds a new Walk, so no names or violations carry over between designs.
std::vector<IrViolation> IrVerifier::verify(const Design& design) const { return Walk(design, limit_).run(); }

std::string to_string(const IrViolation& violation) { return violation.where + ": " + violation.what; }

}  // namespace korvel::ir
