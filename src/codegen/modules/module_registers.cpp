/*
 * Builds the C++ text that lets a generated class honour nonblocking assignments: `_next_` buffer
 * members, a method that commits them and a method that loads them. Registers are gathered first,
 * merged over the bodies that share a class, and then used both for the declarations and for the
 * walk. One walk generator serves both methods, with WalkText setting the copy direction, and it
 * goes on from the registers to child instances, interface ports and single interface instances.
 * Declarations and walk must choose the same buffer form for a signal, so both ask
 * tracks_written_elements and both test for a clash with an internal `_next` signal.
 */
#include <algorithm>
#include <set>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/mixed_bit_writes.hpp"
#include "codegen/statements/process_code_generator.hpp"
#include "korvel/ir/interface_port_writes.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// Taking int64_t lets a 32-bit unsigned size through without loss, and lets a caller widen before
// subtracting so that a size of 0 prints -1 as its upper index.
std::string num(int64_t v) { return std::to_string(v); }

// Names written by a target text: the elements of a concatenation, else the text
// before the first "[".
void insert_target_base_names(const std::string& target, std::set<std::string>& names) {
    // The size test also keeps front() and back() off an empty string. "mem[3][1]" gives "mem",
    // and a text without a bracket is kept whole because find returns npos. Dots survive, so
    // "bus.data[2]" gives "bus.data", the form that targets_member_of looks for.
    if (target.size() < 2 || target.front() != '{' || target.back() != '}') {
        names.insert(target.substr(0, target.find('[')));
        return;
    }
    for (std::string element : text::split_comma_list(std::string_view(target).substr(1, target.size() - 2), "{")) {
        // Cutting at the bracket can leave a blank behind: "a [3:0]" becomes "a " and then "a".
        // Without the trim the name would not match the signal's name.
        element = text::rtrim(std::string_view(element).substr(0, element.find('[')));
        if (!element.empty()) names.insert(element);
    }
}

// Adds to the caller's set instead of returning one, so that module_nba_targets can gather several
// bodies into a single set without duplicates.
void collect_nba_targets(const ir::StatementList& statements, std::set<std::string>& names) {
    for (const ir::NonblockingAssignment* assignment : ir::nonblocking_assignments(statements))
        insert_target_base_names(assignment->lhs, names);
}

std::set<std::string> module_nba_targets(const ir::Module& module) {
    std::set<std::string> names;
    for (const auto& p : module.processes)
        if (p) collect_nba_targets(p->body, names);
    // Functions count as well as processes, because a nonblocking write inside a routine needs the
    // same buffer. The result may hold dotted names such as "bus.data" that match no signal of
    // this module.
    for (const auto& f : module.functions)
        if (f) collect_nba_targets(f->body, names);
    return names;
}

// The bodies that stand for a child instance: the instance object itself and,
// with a design, every design module of its definition (the instance object may
// carry only its name and definition name).
std::vector<const ir::Module*> child_bodies(const DefinitionBodies& bodies, const ir::Module& child) {
    // The instance object comes first and is skipped in the loop, so it is not listed twice when
    // the design's list contains it too. The pointers are borrowed from the design and the parent
    // module.
    std::vector<const ir::Module*> out{&child};
    for (const ir::Module* m : bodies.of(child.definition_name))
        if (m != &child) out.push_back(m);
    return out;
}

// True when `test` holds for the module or, recursively, for a body below it.
// Definitions already visited are not walked again.
template <class Test>
bool any_below(const DefinitionBodies& bodies, const ir::Module& m, std::set<std::string>& visited, const Test& test) {
    // `m` itself is not tested; callers that care about it test it separately.
    for (const auto& c : m.child_instances) {
        if (!c || visited.count(c->definition_name)) continue;
        // The name is recorded before the descent, so a definition that instantiates itself ends
        // the recursion. It is never removed: the whole search stops at the first hit, so a
        // definition already walked has nothing more to add.
        visited.insert(c->definition_name);
        for (const ir::Module* body : child_bodies(bodies, *c))
            if (test(*body) || any_below(bodies, *body, visited, test)) return true;
    }
    return false;
}

// For an interface get_register_signals returns all signals, so an interface with at least one
// signal counts as holding registers.
bool has_registers(const ir::Module& m) { return !ModuleCodeGenerator::get_register_signals(m).empty(); }

bool has_clocked_process(const ir::Module& m) {
    for (const auto& p : m.processes)
        if (p && ProcessCodeGenerator::is_clocked(*p)) return true;
    return false;
}

// True when a target names a member of the interface port or instance `name`.
bool targets_member_of(const std::set<std::string>& targets, const std::string& name) {
    // rfind with position 0 is a prefix test. The dot is part of the prefix, so "bus" matches
    // "bus.data" but not "bus2.data".
    for (const auto& target : targets)
        if (target.rfind(name + ".", 0) == 0) return true;
    return false;
}

// The module's nonblocking targets and, as `instance.member`, the members of
// its own (single) interface instances that the interface's routines write
// non-blocking: the routines run on the instance, so its owner commits them.
// Likewise `port.member` for the members that routines called through one of
// its interface ports write non-blocking: they run on the port's copy.
std::set<std::string> walk_targets(const DefinitionBodies& bodies, const ir::Module& m) {
    // Direct writes such as "bus.data" are already in this set in dotted form; the loops below add
    // the indirect ones in the same form, so that callers need a single lookup.
    std::set<std::string> targets = module_nba_targets(m);
    // An interface's routines name their members without a qualifier. A write of "data" in the
    // interface behind instance "bus" is therefore entered as "bus.data".
    for (const auto& [instance, type] : single_interface_instances(m))
        for (const ir::Module* iface : bodies.of(strip_modport(type)))
            for (const auto& member : module_nba_targets(*iface)) targets.insert(instance + "." + member);
    // The lambda holds `bodies` by reference, so this object must not outlive the call.
    ir::InterfacePortWrites writes([&bodies](const std::string& definition) { return bodies.of(definition); });
    for (const auto& [port, type] : m.interface_ports)
        for (const auto& member : writes.of(m.definition_name, port).nonblocking) targets.insert(port + "." + member);
    return targets;
}

// Nonblocking writes into members of the module's own interface ports or instances.
bool writes_interface_ports(const DefinitionBodies& bodies, const ir::Module& m) {
    // Without ports or instances no dotted target could match, so the costlier walk_targets is
    // skipped.
    if (m.interface_ports.empty() && m.interface_instances.empty()) return false;
    const auto targets = walk_targets(bodies, m);
    for (const auto* list : {&m.interface_ports, &m.interface_instances})
        for (const auto& entry : *list)
            if (targets_member_of(targets, entry.first)) return true;
    return false;
}

// Looks below the module only. generate_register_walk checks the module's own registers
// separately.
bool children_hold_registers(const DefinitionBodies& bodies, const ir::Module& m) {
    std::set<std::string> visited;
    return any_below(bodies, m, visited, has_registers);
}

bool has_sequential_process(const DefinitionBodies& bodies, const ir::Module& m) {
    std::set<std::string> visited;
    return has_clocked_process(m) || any_below(bodies, m, visited, has_clocked_process);
}

bool needs_commit(const DefinitionBodies& bodies, const ir::Module& m) {
    // Starting with the module's own definition name keeps an instance of the same definition
    // further down from being walked again.
    std::set<std::string> visited{m.definition_name};
    // Wider than has_registers: a module without registers still needs a commit when it writes
    // nonblocking into a member of an interface port or instance.
    auto own = [&bodies](const ir::Module& x) { return has_registers(x) || writes_interface_ports(bodies, x); };
    return own(m) || any_below(bodies, m, visited, own);
}

// True when the next-state buffer of `s` records what was written
// (core::NextStateArray for arrays, core::NextStateValue for variables), so
// that the commit copies only that. A variable of an interface commits only
// when written too: a routine's blocking write of it must survive the commit
// of a stale buffer. Arrays of an interface keep plain buffers.
bool tracks_written_elements(const ir::Signal& s, const ir::Module& module) {
    // Declaration, walk and member_line must agree on this answer, because a tracked buffer is
    // copied through its own methods and a plain one by assignment. A two-dimensional array is
    // tracked in a module but plain in an interface; a scalar is tracked in both; an associative
    // array is tracked in neither.
    const size_t dims = s.unpacked_dims.size();
    return (!module.is_interface || dims == 0) && !s.is_associative && dims <= 3;
}

// The C++ type of a variable's buffer, its brace initialiser and what the
// declaration's comment says of its shape.
struct ScalarBuffer {
    std::string type;
    // Appended directly after the buffer's name, so it carries its own braces. It is empty where
    // the default constructor will do, as for a string.
    std::string value;
    std::string shape;
};

// The data type is tested before the width, so a real never ends up as Value4 whatever width it
// carries. An integral signal of width 8 gives type core::Value4, value "{8, 0ULL}" and shape "
// [7:0]".
ScalarBuffer scalar_buffer_type(const ir::Signal& s) {
    if (ir::is_floating(s.data_type)) return {"double", "{0.0}", " real"};
    if (s.data_type == ir::DataType::String) return {"std::string", "", " string"};
    if (s.data_type == ir::DataType::Chandle) return {"void*", "{nullptr}", " chandle"};
    if (s.width == 1) return {"core::Logic4", "{core::Logic4State::ZERO}", ""};
    return {"core::Value4", "{" + num(s.width) + ", 0ULL}", " [" + num(s.width - 1) + ":0]"};
}

// Used to spot a clash of member names: a signal "q" has the buffer "q_next_", which is also the
// member name of an internal signal called "q_next".
std::set<std::string> internal_signal_names(const std::vector<const ir::Signal*>& signals) {
    std::set<std::string> names;
    for (const ir::Signal* s : signals)
        if (s->direction == ir::SignalDirection::Internal) names.insert(s->name);
    return names;
}

// The C++ type of an array buffer and its initial value.
std::pair<std::string, std::string> array_buffer_type(const ir::Signal& s) {
    const std::string w = num(s.width);
    const auto& d = s.unpacked_dims;
    const std::string element = s.width == 1 ? "core::Logic4" : "core::Value4";
    const std::string zero =
        s.width == 1 ? "core::Logic4(core::Logic4State::ZERO)" : "core::Value4(" + w + ", 0ULL)";
    // Here the value is a constructor argument list, not an expression: width 8 with 16 elements
    // gives "8, 16UL". The caller puts either form between braces.
    if (d.size() == 1 && s.width != 1) return {"SvArray", w + ", " + num(d[0]) + "UL"};
    std::string type = element;
    std::string value = zero;
    // Works from the innermost dimension outwards, and `type` must grow before `value` because the
    // value names the new type. For one-bit elements and sizes {4, 2} the first pass builds a
    // vector of 2 Logic4 and the second a vector of 4 such vectors. The test `i-- > 0` stops the
    // unsigned index before it wraps.
    for (size_t i = d.size(); i-- > 0;) {
        type = "std::vector<" + type + ">";
        value = type + "(" + num(d[i]) + ", " + value + ")";
    }
    return {type, value};
}

// Serves the signals that tracks_written_elements turns down, such as the arrays of an interface.
// These buffers are copied whole, in both directions, by plain assignment.
std::string plain_buffer_declaration(const ir::Signal& s) {
    const std::string n = s.name + "_next_";
    const std::string w = num(s.width);
    const auto& d = s.unpacked_dims;
    const bool bit = s.width == 1;
    switch (d.size()) {
    case 0: {
        const auto [type, value, shape] = scalar_buffer_type(s);
        return "    " + type + " " + n + value + ";  // next-state buffer" + shape + "\n";
    }
    // The size is widened to int64_t before 1 is taken off, so a size of 0 prints as [0:-1] and
    // does not wrap to a huge unsigned number.
    case 1:
        if (bit)
            return "    std::vector<core::Logic4> " + n + " = std::vector<core::Logic4>(" + num(d[0]) +
                   ", core::Logic4(core::Logic4State::ZERO));  // next-state buffer [0:" + num(int64_t{d[0]} - 1) + "]\n";
        return "    SvArray " + n + "{" + w + ", " + num(d[0]) + "UL};  // next-state buffer [" + num(s.width - 1) +
               ":0] [0:" + num(int64_t{d[0]} - 1) + "]\n";
    case 2:
        if (bit)
            return "    std::vector<std::vector<core::Logic4>> " + n + " = std::vector<std::vector<core::Logic4>>(" +
                   num(d[0]) + ", std::vector<core::Logic4>(" + num(d[1]) +
                   ", core::Logic4(core::Logic4State::ZERO)));  // next-state buffer\n";
        return "    std::vector<std::vector<core::Value4>> " + n + " = std::vector<std::vector<core::Value4>>(" +
               num(d[0]) + ", std::vector<core::Value4>(" + num(d[1]) + ", core::Value4(" + w +
               ", 0ULL)));  // next-state buffer\n";
    case 3:
        if (bit)
            return "    std::vector<std::vector<std::vector<core::Logic4>>> " + n +
                   " = std::vector<std::vector<std::vector<core::Logic4>>>(" + num(d[0]) +
                   ", std::vector<std::vector<core::Logic4>>(" + num(d[1]) + ", std::vector<core::Logic4>(" +
                   num(d[2]) + ", core::Logic4(core::Logic4State::ZERO))));  // next-state buffer\n";
        return "    std::vector<std::vector<std::vector<core::Value4>>> " + n +
               " = std::vector<std::vector<std::vector<core::Value4>>>(" + num(d[0]) +
               ", std::vector<std::vector<core::Value4>>(" + num(d[1]) + ", std::vector<core::Value4>(" + num(d[2]) +
               ", core::Value4(" + w + ", 0ULL))));  // next-state buffer\n";
    default:
        // Rejected before generation (see check_module).
        return {};
    }
}

// `bit_buffered`: variables whose buffer remembers the bits written (bit_buffered_variables).
std::string buffer_declaration(const ir::Signal& s, const ir::Module& module, const std::set<std::string>& bit_buffered) {
    if (!tracks_written_elements(s, module)) return plain_buffer_declaration(s);
    if (s.unpacked_dims.empty()) {
        // Asking for Value4 as well as membership in `bit_buffered` leaves one-bit, real, string
        // and chandle variables with NextStateValue, which commits the value as a whole.
        const auto [type, value, shape] = scalar_buffer_type(s);
        if (bit_buffered.count(s.name) && type == "core::Value4")
            return "    core::NextStateBits<" + type + "> " + s.name + "_next_" + value + ";  // next-state buffer" +
                   shape + ", commits the bits written\n";
        return "    core::NextStateValue<" + type + "> " + s.name + "_next_" + value + ";  // next-state buffer" +
               shape + ", committed when written\n";
    }
    auto [type, value] = array_buffer_type(s);
    // Only text for the emitted comment: width 8 with sizes {4, 2} reads " [7:0] [0:3] [0:1]".
    std::string range = " [" + num(s.width - 1) + ":0]";
    for (uint32_t size : s.unpacked_dims) range += " [0:" + num(int64_t{size} - 1) + "]";
    // One-bit elements are left out: a write to one always covers the whole element, so recording
    // elements is enough.
    if (bit_buffered.count(s.name) && s.width > 1) {
        // One buffer per index of each dimension but the innermost.
        std::string bits_type = "core::NextStateBitsArray";
        std::string sizes = num(s.width);
        // Width 8 with sizes {4, 2} gives the arguments "8, 4UL, 2UL" and one Subarrays layer
        // around NextStateBitsArray. A single dimension adds no layer.
        for (size_t k = 0; k < s.unpacked_dims.size(); ++k) {
            if (k > 0) bits_type = "core::NextStateBitsSubarrays<" + bits_type + ">";
            sizes += ", " + num(s.unpacked_dims[k]) + "UL";
        }
        return "    " + bits_type + " " + s.name + "_next_{" + sizes + "};  // next-state buffer" + range +
               ", commits the bits written\n";
    }
    return "    core::NextStateArray<" + type + "> " + s.name + "_next_{" + value + "};  // next-state buffer" + range +
           ", commits written elements\n";
}

// The fragments that differ between commit_registers() and initialize_next_buffers().
struct WalkText {
    // kCommit and kInitialize fill these fields by position, so their order must match the
    // initialisers below. `brief` and `detail` go into the emitted doc comment.
    const char* brief;
    const char* detail;
    // Serves both as the name of the emitted method and as the name called on child instances and
    // interface objects, so the two cannot drift apart.
    const char* method;
    bool commit;

    // For a register "q" the commit gives "q_ = q_next_;" and the initialisation "q_next_ = q_;".
    // The text ends with a newline but has no indent; callers put that in front.
    std::string copy(const std::string& current, const std::string& next) const {
        return commit ? current + " = " + next + ";\n" : next + " = " + current + ";\n";
    }
    // The same for a buffer that records its written elements.
    std::string tracked_copy(const std::string& current, const std::string& next) const {
        // The buffer is the receiver in both directions: "q_next_.commit_to(q_);" or
        // "q_next_.load_from(q_);".
        return next + (commit ? ".commit_to(" : ".load_from(") + current + ");\n";
    }
    // The same for a buffer and variable declared as Value4 of one width of at most
    // 64 bits: the commit copies their planes as words, with no width test.
    std::string narrow_copy(const std::string& current, const std::string& next) const {
        // Only the commit has a narrow form, so initialisation falls back to load_from.
        return commit ? next + ".commit_narrow_to(" + current + ");\n" : tracked_copy(current, next);
    }
};

const WalkText kCommit{"Commit nonblocking assignments at end of time step",
                       "IEEE 1800-2023 Section 10.4.2: Copies _next_ buffers to current state.", "commit_registers",
                       true};
const WalkText kInitialize{"Initialize next-state buffers with current values",
                           "Called at initialization to ensure _next_ buffers have valid values.",
                           "initialize_next_buffers", false};

}  // namespace

std::vector<const ir::Signal*> ModuleCodeGenerator::get_register_signals(const ir::Module& module) {
    std::vector<const ir::Signal*> out;
    // An interface buffers all its signals, since modules can write its members through their
    // ports and such writes do not appear in the interface's own processes.
    if (module.is_interface) {
        for (const auto& s : module.signals) out.push_back(&s);
        return out;
    }
    std::set<std::string> names = module_nba_targets(module);
    for (const auto& s : module.signals)
        if (s.is_reg) names.insert(s.name);
    // Walking the signals, not the names, keeps declaration order and drops dotted targets that
    // belong to interface members. The returned pointers refer into module.signals and stay valid
    // only while that container is unchanged.
    for (const auto& s : module.signals)
        if (names.count(s.name)) out.push_back(&s);
    return out;
}

namespace {

std::vector<const ir::Signal*> merged_registers(const DefinitionBodies& bodies, const ir::Module& module) {
    if (bodies.design() == nullptr) return ModuleCodeGenerator::get_register_signals(module);
    std::vector<const ir::Signal*> out;
    std::set<std::string> seen;
    // Bodies of one definition share a class, so a name may be declared in several of them. The
    // first body to list it supplies the width and dimensions for the buffer, and later ones are
    // skipped.
    for (const ir::Module* m : bodies.of(module.definition_name)) {
        for (const ir::Signal* s : ModuleCodeGenerator::get_register_signals(*m))
            if (seen.insert(s->name).second) out.push_back(s);
    }
    return out;
}

// Members of an interface port written through the port's modport, or empty.
// `routed`: members that routines called through the port write non-blocking.
std::vector<std::string> written_modport_members(const ir::Design* design, const std::string& port,
                                                 const std::string& type, const std::set<std::string>& targets,
                                                 const std::set<std::string>& routed) {
    std::vector<std::string> out;
    const std::string modport = extract_modport(type);
    // An empty result has several causes, so port_member_lines tests the modport again before it
    // falls back to walking the whole interface.
    if (design == nullptr || modport.empty()) return out;
    const ir::Interface* iface = find_interface_fuzzy(design, strip_modport(type));
    if (iface == nullptr) return out;
    for (const auto& mp : iface->modports) {
        if (!mp || mp->name != modport) continue;
        for (const auto& [member, dir] : mp->ports) {
            // A member must be writable through the modport, or routed, and must also be a target.
            // With input "a", output "b" and targets "bus.a" and "bus.b", only "b" is listed
            // unless "a" is routed.
            const bool written = dir == static_cast<int32_t>(ir::SignalDirection::Output) ||
                                 dir == static_cast<int32_t>(ir::SignalDirection::InOut);
            if ((written || routed.count(member)) && targets.count(port + "." + member)) out.push_back(member);
        }
        break;
    }
    // Members outside the modport that its imported routines write.
    for (const auto& member : routed)
        if (std::find(out.begin(), out.end(), member) == out.end()) out.push_back(member);
    return out;
}

// The commit (or initialisation) of one member of an interface port or
// instance, in the form its buffer in the interface's class takes.
std::string member_line(const DefinitionBodies& bodies, const std::string& type, const std::string& access,
                        const std::string& member, const WalkText& walk) {
    // `access` already ends in the member's underscore or an index, so "bus_" and "data" give
    // "bus_.data_" and "bus_.data_next_".
    const std::string current = access + "." + member + "_";
    const std::string next = access + "." + member + "_next_";
    for (const ir::Module* iface : bodies.of(strip_modport(type)))
        if (const ir::Signal* s = iface->find_signal(member); s != nullptr && tracks_written_elements(*s, *iface))
            return walk.tracked_copy(current, next);
    // Reached when no body declares the member as a tracked signal, as with an interface array,
    // whose plain buffer is simply assigned.
    return walk.copy(current, next);
}

// `routed`: members that routines called through the port write non-blocking.
std::string port_member_lines(const DefinitionBodies& bodies, const ir::Design* design, const std::string& port,
                              const std::string& type, const std::string& access, const std::string& indent,
                              const std::set<std::string>& targets, const std::set<std::string>& routed,
                              const WalkText& walk) {
    std::string out;
    const auto members = written_modport_members(design, port, type, targets, routed);
    if (!members.empty()) {
        for (const auto& m : members) out += indent + member_line(bodies, type, access, m, walk);
        return out;
    }
    // A port with a modport and no written member needs no lines. Going on would select members
    // without regard to the modport's directions.
    if (!extract_modport(type).empty()) return out;
    const ir::Interface* iface = find_interface_fuzzy(design, strip_modport(type));
    // With the interface unresolved its members cannot be listed, so the object's own method is
    // called to copy them all.
    if (iface == nullptr) return indent + access + "." + walk.method + "();\n";
    for (const auto& s : iface->signals)
        if (targets.count(port + "." + s.name) || targets.count(s.name))
            out += indent + member_line(bodies, type, access, s.name, walk);
    return out;
}

}  // namespace

std::string ModuleCodeGenerator::generate_next_buffer_declarations(const ir::Module& module) const {
    const auto registers = merged_registers(bodies(), module);
    if (registers.empty()) return {};
    const auto internal_names = internal_signal_names(collect_merged_signals(module));
    std::set<std::string> bit_buffered;
    // Bits written in one body are enough to change the buffer type for the shared class, hence
    // the merge. generate_register_walk repeats this computation and must get the same set, or it
    // would call a commit that does not fit the declared buffer.
    if (!module.is_interface) {
        bit_buffered = bit_buffered_variables(module);
        for (const ir::Module* body : bodies().of(module.definition_name))
            if (body != nullptr) bit_buffered.merge(bit_buffered_variables(*body));
    }
    std::string out;
    // If an internal signal "q_next" exists, its member already has the name "q_next_", and a
    // second declaration would not compile.
    for (const ir::Signal* s : registers)
        if (!internal_names.count(s->name + "_next")) out += buffer_declaration(*s, module, bit_buffered);
    return out;
}

namespace {

// A variable every body sharing the class declares as one Value4 of the same width
// of at most 64 bits, with a plain NextStateValue buffer (not one keeping the bits
// written, `bit_buffered`).
bool has_narrow_buffer(const ir::Signal& s, const ir::Module& module, const std::vector<const ir::Module*>& shared,
                       const std::set<std::string>& bit_buffered) {
    // Width 64 passes and 65 does not. Width 1 is excluded because such a variable is a Logic4,
    // not a Value4.
    auto narrow = [&](const ir::Signal& x) {
        return x.unpacked_dims.empty() && x.data_type == ir::DataType::Integral && x.width > 1 && x.width <= 64 &&
               x.width == s.width;
    };
    if (module.is_interface || bit_buffered.count(s.name) || !narrow(s)) return false;
    // A body that does not declare the name is no obstacle, but one that declares it with another
    // width or type forces the general commit.
    for (const ir::Module* body : shared)
        if (const ir::Signal* x = body != nullptr ? body->find_signal(s.name) : nullptr; x != nullptr && !narrow(*x))
            return false;
    return true;
}

}  // namespace

std::string ModuleCodeGenerator::generate_register_walk(const ir::Module& module, bool commit) const {
    const WalkText& walk = commit ? kCommit : kInitialize;
    const auto registers = merged_registers(bodies(), module);
    // The method is emitted even if its body may stay empty, for instance for a module with a
    // clocked process but no registers.
    bool needed = !registers.empty() || children_hold_registers(bodies(), module) ||
                  !module.interface_ports.empty() || !module.interface_instances.empty() ||
                  has_sequential_process(bodies(), module);
    // Another body sharing the class may hold registers, or have children that do, when this one
    // does not.
    for (const ir::Module* other : same_definition_modules(module))
        if (other != &module && (has_registers(*other) || children_hold_registers(bodies(), *other))) needed = true;
    // An empty string means that the class gets no such method.
    if (!needed) return {};

    std::string out = std::string("    /**\n     * @brief ") + walk.brief + "\n     *\n     * " + walk.detail +
                      "\n     */\n    void " + walk.method + "() {\n";
    const auto internal_names = internal_signal_names(collect_merged_signals(module));
    std::set<std::string> bit_buffered;
    if (!module.is_interface) {
        bit_buffered = bit_buffered_variables(module);
        for (const ir::Module* body : bodies().of(module.definition_name))
            if (body != nullptr) bit_buffered.merge(bit_buffered_variables(*body));
    }
    for (const ir::Signal* s : registers) {
        // On a name clash "q_next_" is the internal signal's own member, not a buffer object with
        // commit_to, so the walk must use plain assignment.
        const bool tracked = tracks_written_elements(*s, module) && !internal_names.count(s->name + "_next");
        const std::string current = s->name + "_", next = s->name + "_next_";
        // The narrow test comes after this one because has_narrow_buffer does not look for the
        // name clash itself.
        if (!tracked)
            out += "        " + walk.copy(current, next);
        else if (has_narrow_buffer(*s, module, same_definition_modules(module), bit_buffered))
            out += "        " + walk.narrow_copy(current, next);
        else
            out += "        " + walk.tracked_copy(current, next);
    }
    for (const auto& [instance, definition] : collect_merged_child_instances(module)) {
        bool call = false;
        // With a design, one body of the definition that needs a commit is enough for the call.
        // Without one, the child is found by instance name in this module, and a name not found
        // there gets no call.
        if (design != nullptr) {
            for (const ir::Module* m : bodies().of(definition))
                if (needs_commit(bodies(), *m)) {
                    call = true;
                    break;
                }
        } else {
            for (const auto& c : module.child_instances)
                if (c && c->name == instance) {
                    call = needs_commit(bodies(), *c);
                    break;
                }
        }
        if (call) out += "        " + instance + "_." + walk.method + "();\n";
    }
    // Holds dotted names for ports and for single interface instances alike. That is why the
    // instance loop at the end can pass an empty routed set.
    const auto targets = walk_targets(bodies(), module);
    ir::InterfacePortWrites writes([this](const std::string& definition) { return bodies().of(definition); });
    for (size_t i = 0; i < module.interface_ports.size(); ++i) {
        const auto& [port, type] = module.interface_ports[i];
        size_t first = i;
        // A port name may be listed more than once, and the count is read at its first position.
        // With ports bus, io, bus the entry at index 2 uses the count at index 0.
        for (size_t j = 0; j < i; ++j)
            if (module.interface_ports[j].first == port) {
                first = j;
                break;
            }
        // A missing count is treated as 0, which stands for a single port object. A nonzero count,
        // even 1, makes the port an array and emits a loop over "port_[__i]".
        const uint32_t count = first < module.interface_port_counts.size() ? module.interface_port_counts[first] : 0;
        const std::set<std::string>& routed = writes.of(module.definition_name, port).nonblocking;
        if (count != 0) {
            out += "        for (uint32_t __i = 0; __i < " + num(count) + "; ++__i) {\n";
            out += port_member_lines(bodies(), design, port, type, port + "_[__i]", std::string(12, ' '), targets,
                                     routed, walk);
            out += "        }\n";
        } else {
            out += port_member_lines(bodies(), design, port, type, port + "_", std::string(8, ' '), targets, routed,
                                     walk);
        }
    }
    // Members of the module's own (single) interface instances that its processes write.
    for (const auto& [instance, type] : single_interface_instances(module))
        if (targets_member_of(targets, instance))
            out += port_member_lines(bodies(), design, instance, type, instance + "_", std::string(8, ' '), targets, {},
                                     walk);
    return out + "    }\n";
}

std::string ModuleCodeGenerator::generate_commit_registers_method(const ir::Module& module) const {
    return generate_register_walk(module, true);
}

// Takes the same walk as the commit with the copies reversed, so it reaches the same registers,
// children and interface members.
std::string ModuleCodeGenerator::generate_initialize_next_buffers_method(const ir::Module& module) const {
    return generate_register_walk(module, false);
}

}  // namespace korvel::codegen
