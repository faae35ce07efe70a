/*
 * Builds the VPI handles for a design and answers lookups, relations, iteration and property
 * queries on them. initialize() walks the IR modules and makes module, signal and parameter
 * handles owned by vectors, with maps from full names to raw pointers beside them. Array elements,
 * bit selects, iterators and integer constants are created on demand and kept by the context, so
 * the pointers handed out outlast the call. The type number alone does not settle a handle's C++
 * class, so object_kinds_ records some kinds and the is_ tests have to run before the downcasts.
 * Lookups return null until initialize() has succeeded.
 */
#include "korvel/vpi/vpi_handle_context.hpp"

#include <algorithm>
#include <stdexcept>

#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/parameter.hpp"
#include "korvel/ir/signal.hpp"

namespace korvel::vpi {

namespace {

bool is_signal_type(int type) {
    return type == vpiNet || type == vpiReg || type == vpiRealVar || type == vpiNetArray || type == vpiRegArray;
}

// A plain signal counts its bits, an array its words: 16 bits without dimensions give 16, while
// dimensions {2, 4} of 16-bit words give 8.
std::uint32_t signal_size(const ir::Signal& signal) {
    if (signal.unpacked_dims.empty()) return static_cast<std::uint32_t>(signal.width);
    std::uint32_t product = 1;
    for (std::uint32_t d : signal.unpacked_dims) product *= d;
    return product;
}

// Reads the decimal index between brackets the way std::stoi does; false for
// text std::stoi rejects, a negative value or characters after the number.
bool parse_index(const std::string& text, int& value) {
    if (text.empty()) return false;
    try {
        std::size_t used = 0;
        // used shows where the number ended: "3x" stops after 1 of 2 characters and is refused.
        // value may already be set when the answer is false.
        value = std::stoi(text, &used);
        return used == text.size() && value >= 0;
    } catch (const std::logic_error&) {
        return false;
    }
}

std::string indexed(const std::string& base, int index) { return base + "[" + std::to_string(index) + "]"; }

}  // namespace

VpiHandleContext::VpiHandleContext() = default;
VpiHandleContext::~VpiHandleContext() = default;

// ---- recognition -----------------------------------------------------------------

bool VpiHandleContext::has_kind(const VpiObject* object, Kind kind) const {
    // Keyed by address: a null or an object without a recorded kind is simply not found. An entry
    // must not outlive its object, or a later object at the same address would be taken for the
    // old kind.
    auto it = object_kinds_.find(object);
    return it != object_kinds_.end() && it->second == kind;
}

bool VpiHandleContext::is_element(const VpiObject* object) const { return has_kind(object, Kind::Element); }
bool VpiHandleContext::is_bit_select(const VpiObject* object) const {
    return object && (object->type == vpiRegBit || object->type == vpiNetBit) && has_kind(object, Kind::BitSelect);
}
bool VpiHandleContext::is_int_const(const VpiObject* object) const {
    return object && object->type == vpiConstant && has_kind(object, Kind::IntConst);
}

bool VpiHandleContext::is_signal(const VpiObject* object) const {
    // Elements are ruled out because callers cast to VpiSignalObject next, and an element is a
    // VpiArrayElementObject even if its type number is a signal's.
    return object && is_signal_type(object->type) && !is_element(object);
}

bool VpiHandleContext::is_module_like(const VpiObject* object) const {
    return object && (object->type == vpiModule || object->type == vpiInterface || object->type == vpiGenScope);
}

bool VpiHandleContext::is_parameter(const VpiObject* object) const { return object && object->type == vpiParameter; }

// ---- building --------------------------------------------------------------------

bool VpiHandleContext::initialize(ir::Design* new_design) {
    if (!new_design) return false;
    // The vectors own the handles and the maps hold raw pointers to them, so both must be emptied
    // together; module, signal and parameter handles given out earlier die here.
    modules.clear();
    signals.clear();
    parameters.clear();
    modules_by_name.clear();
    signals_by_name.clear();
    parameters_by_name.clear();
    stop_requested = false;
    finish_requested = false;
    reset_requested = false;
    diagnostic_level = 1;
    design = new_design;
    for (auto& module : design->modules) register_module(module.get(), std::string(), nullptr);
    // Set only after registration, since the lookups test it before they read the maps.
    initialized = true;
    return true;
}

// Adds the handle of one instance, then its signals, parameters and subtree, depth first. prefix
// is the parent's full name: with prefix top and name u1 the instance becomes top.u1 and its
// signal q becomes top.u1.q. parent stays null at the top level, which is how iterate finds the
// top modules.
void VpiHandleContext::register_module(ir::Module* module, const std::string& prefix, VpiModuleObject* parent) {
    if (!module) return;
    const std::string full_name = prefix.empty() ? module->name : prefix + "." + module->name;
    auto handle =
        std::make_unique<VpiModuleObject>(module->is_interface ? vpiInterface : vpiModule, module, full_name, parent);
    VpiModuleObject* raw = handle.get();
    modules_by_name[full_name] = raw;
    modules.push_back(std::move(handle));
    for (ir::Signal& signal : module->signals) {
        // The handle refers to the IR signal itself, so the IR must outlive the handles and its
        // signals must not move.
        auto sig = std::make_unique<VpiSignalObject>(&signal, full_name + "." + signal.name, raw);
        signals_by_name[sig->full_name] = sig.get();
        signals.push_back(std::move(sig));
    }
    for (const auto& parameter : module->parameters) {
        if (!parameter) continue;
        auto param = std::make_unique<VpiParameterObject>(parameter.get(), full_name + "." + parameter->name, raw);
        parameters_by_name[param->full_name] = param.get();
        parameters.push_back(std::move(param));
    }
    for (auto& child : module->child_instances) register_module(child.get(), full_name, raw);
    // Must follow the children: alias_generated_instance looks up each flattened instance in
    // modules_by_name and silently skips one that is not there yet.
    if (!module->generate_scopes.empty()) register_generate_scopes(module, full_name, raw);
}

void VpiHandleContext::register_module(ir::Module* module, const std::string& prefix) {
    register_module(module, prefix, nullptr);
}

// Registers into the containers as they are, whereas initialize clears them first.
void VpiHandleContext::build_hierarchy() {
    if (!design) return;
    for (auto& module : design->modules) register_module(module.get(), std::string(), nullptr);
}

// ---- lookups ---------------------------------------------------------------------

VpiObject* VpiHandleContext::handle_by_name(const char* name, VpiObject* scope) {
    if (!name || !*name || !initialized) return nullptr;
    std::string key = name;
    if (scope && (scope->type == vpiModule || scope->type == vpiInterface))
        key = static_cast<VpiModuleObject*>(scope)->full_name + "." + key;
    // Whole names are tried before any bracket is read as an index, because generate scope names
    // such as top.g[1] contain brackets themselves. Modules win over signals, and signals over
    // parameters, if a name occurs in more than one map.
    if (auto it = modules_by_name.find(key); it != modules_by_name.end()) return it->second;
    if (auto it = signals_by_name.find(key); it != signals_by_name.end()) return it->second;
    if (auto it = parameters_by_name.find(key); it != parameters_by_name.end()) return it->second;
    const std::size_t open = index_walk_start(key);
    if (open == std::string::npos) return nullptr;
    // index_walk_start has just found this name, so the result of find needs no test. With
    // top.mem[2][5] on four words declared [7:0], current goes from mem to word 2 and then to its
    // bit 5.
    VpiObject* current = signals_by_name.find(key.substr(0, open))->second;
    std::size_t pos = open;
    while (pos < key.size() && key[pos] == '[') {
        const std::size_t close = key.find(']', pos);
        if (close == std::string::npos) return nullptr;
        int index = 0;
        if (!parse_index(key.substr(pos + 1, close - pos - 1), index)) return nullptr;
        // The intermediate handles must stay alive: a bit select keeps a pointer to the word it
        // came from.
        current = handle_by_index(current, index);
        if (!current) return nullptr;
        pos = close + 1;
    }
    return current;
}

std::size_t VpiHandleContext::index_walk_start(const std::string& key) const {
    // The first "[" that follows a signal's full name: names of generate-scope
    // members hold brackets of their own (top.g[1].u.q[3]).
    for (std::size_t open = key.find('['); open != std::string::npos; open = key.find('[', open + 1))
        if (signals_by_name.count(key.substr(0, open))) return open;
    return std::string::npos;
}

// Accepts modules, signals and indexed signals; width is written only when the answer is true.
bool VpiHandleContext::lookup_width(const std::string& name, std::uint32_t& width) const {
    if (!initialized || name.empty()) return false;
    if (modules_by_name.count(name)) {
        width = 1;
        return true;
    }
    if (auto it = signals_by_name.find(name); it != signals_by_name.end()) {
        width = std::max<std::uint32_t>(signal_size(*it->second->signal), 1);
        return true;
    }
    const std::size_t open = index_walk_start(name);
    if (open == std::string::npos) return false;
    const VpiSignalObject* handle = signals_by_name.find(name.substr(0, open))->second;
    const ir::Signal& signal = *handle->signal;
    if (ir::is_floating(signal.data_type)) return false;
    // Walk the dimensions as handle_by_index would, without making handles.
    std::vector<std::uint32_t> dims = signal.unpacked_dims;
    const auto element_width = static_cast<std::uint32_t>(std::max(signal.width, 0));
    bool bit = false;
    std::size_t pos = open;
    while (pos < name.size() && name[pos] == '[') {
        const std::size_t close = name.find(']', pos);
        int index = 0;
        // Once a bit is selected nothing is left to index, so a further bracket fails.
        if (bit || close == std::string::npos || !parse_index(name.substr(pos + 1, close - pos - 1), index))
            return false;
        if (dims.empty()) {
            if (bit_position(handle, index, element_width) < 0) return false;
            bit = true;
        } else {
            if (static_cast<std::uint32_t>(index) >= dims.front()) return false;
            dims.erase(dims.begin());
        }
        pos = close + 1;
    }
    // For dimensions {2, 4} of 8-bit words, one index leaves {4} and gives 4, two give the word
    // width 8, and a third picks a bit and gives 1.
    width = bit ? 1 : dims.empty() ? std::max<std::uint32_t>(element_width, 1) : std::max<std::uint32_t>(dims.front(), 1);
    return true;
}

// Records the kind before the handle is given out, as is_bit_select fails without it. The raw
// address used as key survives the move of the unique_ptr.
VpiObject* VpiHandleContext::add_bit_select(std::unique_ptr<VpiBitSelectObject> bit, std::string short_name) {
    bit->name = std::move(short_name);
    object_kinds_[bit.get()] = Kind::BitSelect;
    bit_selects.push_back(std::move(bit));
    return bit_selects.back().get();
}

VpiObject* VpiHandleContext::add_element(std::unique_ptr<VpiArrayElementObject> element) {
    object_kinds_[element.get()] = Kind::Element;
    array_elements.push_back(std::move(element));
    return array_elements.back().get();
}

// Takes one index off an object: an unpacked dimension while one is left, otherwise a bit.
// Repeated calls with the same index make separate handles that agree in full name but not in
// address. The result is null for a negative or out-of-range index and for an object that cannot
// be indexed.
VpiObject* VpiHandleContext::handle_by_index(VpiObject* object, int index) {
    if (index < 0 || !object || !initialized) return nullptr;
    const auto idx = static_cast<std::uint32_t>(index);
    if (is_element(object)) {
        auto* element = static_cast<VpiArrayElementObject*>(object);
        if (element->remaining_dims.empty()) {
            // The position counts from the least significant bit while the names keep the index as
            // written: in a word declared [15:8], index 10 is bit 2 but stays [10] in the name.
            const int bit = bit_position(element->signal, index, element->element_width);
            if (bit < 0) return nullptr;
            return add_bit_select(std::make_unique<VpiBitSelectObject>(element->signal, bit, element,
                                                                       indexed(element->full_name, index)),
                                  indexed(element->name, index));
        }
        if (idx >= element->remaining_dims.front()) return nullptr;
        // The front dimension is used up: with {4, 3} left, index 1 leaves {3}. The rest is a
        // copy, so the element passed in can be indexed again.
        std::vector<std::uint32_t> rest(element->remaining_dims.begin() + 1, element->remaining_dims.end());
        const std::size_t dot = element->full_name.rfind('.');
        const std::string short_name =
            dot == std::string::npos ? element->full_name : element->full_name.substr(dot + 1);
        return add_element(std::make_unique<VpiArrayElementObject>(
            element->signal, index, std::move(rest), element->element_width, indexed(short_name, index),
            indexed(element->full_name, index)));
    }
    // Real variables have no bits to select; parameters, modules, bit selects and constants end
    // here as well.
    if (!is_signal(object) || object->type == vpiRealVar) return nullptr;
    auto* signal = static_cast<VpiSignalObject*>(object);
    const ir::Signal& ir_signal = *signal->signal;
    if (ir_signal.unpacked_dims.empty()) {
        const int bit = bit_position(signal, index, static_cast<std::uint32_t>(std::max(ir_signal.width, 0)));
        if (bit < 0) return nullptr;
        return add_bit_select(
            std::make_unique<VpiBitSelectObject>(signal, bit, signal, indexed(signal->full_name, index)),
            indexed(signal->name, index));
    }
    if (idx >= ir_signal.unpacked_dims.front()) return nullptr;
    std::vector<std::uint32_t> rest(ir_signal.unpacked_dims.begin() + 1, ir_signal.unpacked_dims.end());
    return add_element(std::make_unique<VpiArrayElementObject>(
        signal, index, std::move(rest), static_cast<std::uint32_t>(std::max(ir_signal.width, 0)),
        indexed(signal->name, index), indexed(signal->full_name, index)));
}

// Applies the indices from left to right, so {1, 3, 5} on dimensions {2, 4} picks index 5 within
// word [1][3]. The first index that fails ends the walk with null.
VpiObject* VpiHandleContext::handle_by_multi_index(VpiObject* object, const int* indices, int count) {
    if (count <= 0 || !indices || !object || !initialized) return nullptr;
    VpiObject* current = object;
    for (int i = 0; i < count && current; ++i) current = handle_by_index(current, indices[i]);
    return current;
}

VpiObject* VpiHandleContext::handle(int relation, VpiObject* ref) {
    if (!ref || !initialized) return nullptr;
    // Bit selects and elements are sorted out before the signal cast below, because they are
    // different classes. A bit's parent is the word or signal it was taken from.
    if (is_bit_select(ref)) {
        auto* bit = static_cast<VpiBitSelectObject*>(ref);
        return relation == vpiParent ? bit->selected_from : nullptr;
    }
    if (is_element(ref)) {
        auto* element = static_cast<VpiArrayElementObject*>(ref);
        // An element's parent is the whole array even after several indices, not the element one
        // level up.
        if (relation == vpiParent) return element->signal;
        if (relation == vpiModule || relation == vpiScope) return element->signal->parent;
        // A word of the array has the packed range of the array's words.
        if ((relation == vpiLeftRange || relation == vpiRightRange) && element->remaining_dims.empty())
            return range_const(relation, element->signal);
        return nullptr;
    }
    if (is_parameter(ref)) {
        const bool up = relation == vpiModule || relation == vpiParent || relation == vpiScope;
        return up ? static_cast<VpiParameterObject*>(ref)->parent : nullptr;
    }
    if (is_module_like(ref)) {
        auto* module = static_cast<VpiModuleObject*>(ref);
        // A module is its own vpiModule, while an interface or generate scope answers with its
        // direct parent.
        if (relation == vpiModule) return module->type == vpiModule ? module : module->parent;
        if (relation == vpiParent || relation == vpiScope) return module->parent;
        return nullptr;
    }
    if (!is_signal(ref)) return nullptr;
    auto* signal = static_cast<VpiSignalObject*>(ref);
    switch (relation) {
    case vpiModule:
    case vpiParent:
    case vpiScope: return signal->parent;
    case vpiLeftRange:
    case vpiRightRange:
        if (!signal->signal->unpacked_dims.empty()) return array_range_const(relation, signal);
        return range_const(relation, signal);
    default: return nullptr;
    }
}

VpiObject* VpiHandleContext::range_const(int relation, const VpiSignalObject* signal) {
    const std::pair<int, int> range = packed_range(signal);
    return create_int_const(relation == vpiLeftRange ? range.first : range.second);
}

// Sources in order of priority: a range set by set_declared_range, the one recorded in the IR,
// then [width-1:0].
std::pair<int, int> VpiHandleContext::packed_range(const VpiSignalObject* signal) const {
    if (auto it = declared_ranges.find(signal->full_name); it != declared_ranges.end()) return it->second;
    if (signal->signal->packed_range) return *signal->signal->packed_range;
    return {signal->signal->width - 1, 0};
}

// Maps a declared index to a position from the least significant bit, or -1 when out of range. For
// 8 bits, [15:8] with index 10 gives 2, and [0:7] with index 0 gives 7. If the range spans another
// count than width, the index itself is the position, from 0 to width-1.
int VpiHandleContext::bit_position(const VpiSignalObject* signal, int index, std::uint32_t width) const {
    const auto [left, right] = packed_range(signal);
    const std::int64_t low = std::min(left, right);
    // The 64-bit type keeps the difference of two extreme int bounds from overflowing.
    const std::int64_t span = static_cast<std::int64_t>(std::max(left, right)) - low + 1;
    // A range that does not span the word (none recorded) counts from bit 0.
    const bool counted = span == static_cast<std::int64_t>(width);
    if (index < (counted ? low : 0) || index >= (counted ? low : 0) + static_cast<std::int64_t>(width)) return -1;
    if (!counted) return index;
    // The left bound is the most significant bit in either direction.
    return left >= right ? index - right : right - index;
}

VpiObject* VpiHandleContext::array_range_const(int relation, const VpiSignalObject* signal) {
    // The first unpacked dimension, counted from 0 as the index lookups count,
    // in its declared direction ([0:N-1] unless declared descending).
    const ir::Signal& s = *signal->signal;
    // The caller has checked that a dimension exists, since front() needs one. Four words give 0
    // and 3 when ascending, 3 and 0 when descending.
    const int last = static_cast<int>(s.unpacked_dims.front()) - 1;
    const bool ascending = s.dim_ascending.empty() || s.dim_ascending.front();
    const int left = ascending ? 0 : last;
    const int right = ascending ? last : 0;
    return create_int_const(relation == vpiLeftRange ? left : right);
}

// Read at each range query, so it also takes effect for handles that exist already. It applies to
// exactly this full name, and a later call replaces the earlier range.
void VpiHandleContext::set_declared_range(const std::string& full_name, int left, int right) {
    declared_ranges[full_name] = {left, right};
}

// ---- iteration -------------------------------------------------------------------

VpiObject* VpiHandleContext::iterate(int type, VpiObject* ref) {
    if (!initialized) return nullptr;
    auto iterator = std::make_unique<VpiIteratorObject>();
    const bool scope_ref = is_module_like(ref);
    // Without a reference only top-level modules are listed, recognised by their null parent.
    if ((type == vpiModule || type == vpiInstance) && !ref) {
        for (auto& m : modules)
            if (m->type == vpiModule && !m->parent) iterator->items.push_back(m.get());
    } else if ((type == vpiModule || type == vpiInterface || type == vpiInternalScope) && scope_ref) {
        // Module iteration lists module instances and generate scopes; interface
        // instances are listed by their own type.
        for (auto& m : modules) {
            // vpiInternalScope takes everything directly below ref; otherwise the two comparisons
            // must agree, so vpiInterface lists interfaces and vpiModule the rest, generate scopes
            // included.
            const bool match = type == vpiInternalScope || (type == vpiInterface) == (m->type == vpiInterface);
            if (m->parent == ref && match) iterator->items.push_back(m.get());
        }
    } else if ((type == vpiNet || type == vpiReg || type == vpiRealVar || type == vpiPort) && scope_ref) {
        for (auto& s : signals) {
            if (s->parent != ref) continue;
            // Nets and regs include their array types; a port is a signal whose direction is not
            // Internal.
            const bool match = type == vpiNet       ? (s->type == vpiNet || s->type == vpiNetArray)
                               : type == vpiReg     ? (s->type == vpiReg || s->type == vpiRegArray)
                               : type == vpiRealVar ? s->type == vpiRealVar
                                                    : s->signal->direction != ir::SignalDirection::Internal;
            if (match) iterator->items.push_back(s.get());
        }
    } else if (type == vpiParameter && scope_ref) {
        for (auto& p : parameters)
            if (p->parent == ref) iterator->items.push_back(p.get());
    }
    // Null stands for nothing to list, so no empty iterator is handed out; the unused one is freed
    // on return.
    if (iterator->items.empty()) return nullptr;
    iterators.push_back(std::move(iterator));
    return iterators.back().get();
}

VpiObject* VpiHandleContext::scan(VpiObject* iterator) {
    if (!iterator || iterator->type != vpiIterator) return nullptr;
    auto* it = static_cast<VpiIteratorObject*>(iterator);
    // An exhausted iterator stays at its end and keeps returning null.
    if (it->position >= it->items.size()) return nullptr;
    return it->items[it->position++];
}

// ---- properties ------------------------------------------------------------------

int VpiHandleContext::get_property(int property, VpiObject* object) {
    // Time unit and precision do not depend on an object and so are answered before the null test,
    // as powers of ten: -9 is 1 ns and -12 is 1 ps.
    if (property == vpiTimeUnit) return -9;
    if (property == vpiTimePrecision) return -12;
    if (!object) return -1;
    if (property == vpiType) return object->type;
    // At most one of the three flags is true, and it decides which cast is allowed below. el and
    // sig are non-null only with element and signal, so reading them must stay behind those flags.
    const bool element = is_element(object);
    const bool bit = !element && is_bit_select(object);
    const bool signal = !element && !bit && is_signal(object);
    const auto* el = element ? static_cast<VpiArrayElementObject*>(object) : nullptr;
    const auto* sig = signal ? static_cast<VpiSignalObject*>(object)->signal : nullptr;
    // An element without dimensions left answers like a signal of its width.
    const bool word = element && el->remaining_dims.empty();
    switch (property) {
    case vpiSize:
        // A partly indexed array gives the size of its next dimension: {2, 4} answers 4 after one
        // index and the word width after two.
        if (element) return static_cast<int>(word ? el->element_width : el->remaining_dims.front());
        if (signal) return static_cast<int>(signal_size(*sig));
        if (is_parameter(object)) return static_cast<VpiParameterObject*>(object)->parameter->width;
        return bit ? 1 : -1;
    case vpiLineNo:
        if (object->type == vpiModule && !element) {
            auto* m = static_cast<VpiModuleObject*>(object);
            return m->module ? m->module->source_line : -1;
        }
        if (signal) return sig->source_line;
        if (element) return el->signal->signal->source_line;
        return -1;
    case korvelHasUnpackedDims:
        if (element) return el->remaining_dims.empty() ? 0 : 1;
        return signal && !sig->unpacked_dims.empty() ? 1 : 0;
    case korvelSelectIndex:
        if (element) return el->index;
        return bit ? static_cast<VpiBitSelectObject*>(object)->index : -1;
    case vpiScalar:
        if (signal) return sig->width == 1 ? 1 : 0;
        if (word) return el->element_width == 1 ? 1 : 0;
        return bit ? 1 : 0;
    case vpiVector:
        if (signal) return sig->width >= 2 ? 1 : 0;
        return word && el->element_width >= 2 ? 1 : 0;
    case vpiDirection:
        if (element) return vpiNoDirection;
        if (!signal) return -1;
        switch (sig->direction) {
        case ir::SignalDirection::Input: return vpiInput;
        case ir::SignalDirection::Output: return vpiOutput;
        case ir::SignalDirection::InOut: return vpiInout;
        default: return vpiNoDirection;
        }
    default: return -1;
    }
}

// Returned names and paths belong to the handle or the IR object, so they last only as long as it
// does and are not for the caller to free. Null means the property has no text for this object.
const char* VpiHandleContext::get_str_property(int property, VpiObject* object) {
    if (!object) return nullptr;
    switch (property) {
    case vpiType:
        switch (object->type) {
        case vpiAlways: return "vpiAlways";
        case vpiInitial: return "vpiInitial";
        case vpiIntegerVar: return "vpiIntegerVar";
        case vpiIterator: return "vpiIterator";
        case vpiModule: return "vpiModule";
        case vpiNet: return "vpiNet";
        case vpiNetBit: return "vpiNetBit";
        case vpiParameter: return "vpiParameter";
        case vpiPort: return "vpiPort";
        case vpiRealVar: return "vpiRealVar";
        case vpiReg: return "vpiReg";
        case vpiRegBit: return "vpiRegBit";
        case vpiTimeVar: return "vpiTimeVar";
        case vpiGenScopeArray: return "vpiGenScopeArray";
        case vpiGenScope: return "vpiGenScope";
        case vpiPackage: return "vpiPackage";
        case vpiInterface: return "vpiInterface";
        case vpiProgram: return "vpiProgram";
        default: return "vpiUnknown";
        }
    case vpiName: return object->name.c_str();
    case vpiFullName:
        // Each cast needs its own test, as full_name is reached through the concrete class.
        // Objects of other kinds, such as constants, answer with their short name.
        if (is_element(object)) return static_cast<VpiArrayElementObject*>(object)->full_name.c_str();
        if (is_bit_select(object)) return static_cast<VpiBitSelectObject*>(object)->full_name.c_str();
        if (is_module_like(object)) return static_cast<VpiModuleObject*>(object)->full_name.c_str();
        if (is_signal(object)) return static_cast<VpiSignalObject*>(object)->full_name.c_str();
        if (is_parameter(object)) return static_cast<VpiParameterObject*>(object)->full_name.c_str();
        return object->name.c_str();
    case vpiFile:
        if (is_element(object)) return static_cast<VpiArrayElementObject*>(object)->signal->signal->source_file.c_str();
        if (is_module_like(object)) {
            auto* m = static_cast<VpiModuleObject*>(object);
            return m->module ? m->module->source_file.c_str() : nullptr;
        }
        if (is_signal(object)) return static_cast<VpiSignalObject*>(object)->signal->source_file.c_str();
        return nullptr;
    case vpiDefName:
        if (is_module_like(object)) {
            auto* m = static_cast<VpiModuleObject*>(object);
            return m->module ? m->module->definition_name.c_str() : nullptr;
        }
        return nullptr;
    default: return nullptr;
    }
}

// ---- constants, aliases, freeing -------------------------------------------------

VpiObject* VpiHandleContext::create_int_const(int value) {
    // Equal values are not shared: each call stores a new constant, so repeated range queries add
    // handles.
    int_consts.push_back(std::make_unique<VpiIntConstObject>(value));
    object_kinds_[int_consts.back().get()] = Kind::IntConst;
    return int_consts.back().get();
}

bool VpiHandleContext::try_get_int_const(VpiObject* object, int& value) const {
    if (!object || object->type != vpiConstant || !is_int_const(object)) return false;
    value = static_cast<VpiIntConstObject*>(object)->value;
    return true;
}

// The result refers either to the argument or to an entry of the alias map, so it must not be kept
// beyond a temporary name or a change that drops or rewrites the entry.
const std::string& VpiHandleContext::resolve_value_name(const std::string& name) const {
    // Aliases may lead to further aliases (instances below a generated instance
    // that is itself inside a generate block); follow them to the end.
    const std::string* current = &name;
    // The bound ends the walk if aliases form a circle: a chain without one has at most as many
    // hops as the map has entries.
    for (std::size_t hops = 0; hops <= value_name_aliases.size(); ++hops) {
        auto it = value_name_aliases.find(*current);
        if (it == value_name_aliases.end() || it->second == *current) break;
        current = &it->second;
    }
    return *current;
}


}  // namespace korvel::vpi
