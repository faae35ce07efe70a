// Members that become signals: variables (by their type: virtual interfaces, unpacked arrays,
// integral values, unpacked structs, strings, reals) and nets (with their net kind and the
// continuous assignment of a net declaration assignment).
#include <optional>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/expression_tree_structs.hpp"
#include "frontend/initializer_text.hpp"
#include "frontend/scope_member_collection.hpp"
#include "frontend/scope_member_internal.hpp"
#include "sv/binding/expression.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend::scope_members {
namespace {

// The placeholder the expression renderer writes for an expression it cannot render.
constexpr std::string_view kUnrenderable = "<expr>";

// Rendered initializer text, or nothing when the text is empty or the placeholder.
std::optional<std::string> initial_value_text(ConversionContext& context, const sv::Expression* initializer) {
    if (!initializer) return std::nullopt;
    std::string text = initializer_text(context, *initializer);
    if (text.empty() || text == kUnrenderable) return std::nullopt;
    return text;
}

// The initialiser's typed tree (the language library has converted it to the declared type),
// or null.
ir::ExprPtr initial_value_tree(ConversionContext& context, const sv::Expression* initializer) {
    return initializer ? build_expression_tree(context, *initializer) : nullptr;
}

ir::Signal internal_signal(const std::string& name, std::int32_t width) {
    return ir::Signal(name, width, ir::SignalDirection::Internal);
}

const sv::Expression* strip_implicit_conversions(const sv::Expression* expr) {
    while (expr) {
        const auto* conversion = expr->as_if<sv::ConversionExpression>();
        if (!conversion || !conversion->is_implicit()) break;
        expr = &conversion->operand();
    }
    return expr;
}

// What an array declaration belongs to: a variable (initial value, structs allowed) or a net
// (net kind code).
struct ArrayOwner {
    bool is_variable = true;
    std::int32_t net_code = 0;
    const sv::Expression* initializer = nullptr;
};

// Unpacked dimensions are peeled while they have a fixed size; an associative array of an
// integral element ends the walk with one associative signal, any other variable-sized
// dimension (dynamic array, queue) with none.
void collect_array(const MemberWalk& walk, const std::string& name, const sv::Type& type, const ArrayOwner& owner) {
    const sv::Type* element = &type;
    std::vector<std::uint32_t> dims;
    std::vector<bool> ascending;
    while (element->is_unpacked_array()) {
        if (!element->is_fixed_size()) {
            const auto* assoc = element->get_canonical_type().as_if<sv::AssociativeArrayType>();
            if (assoc && assoc->element_type().is_integral()) {
                ir::Signal signal = internal_signal(name, integral_width_or(assoc->element_type(), 0));
                signal.is_associative = true;
                const sv::Type* index = assoc->index_type();
                signal.assoc_key_width = index ? integral_width_or(*index, 0) : 0;
                walk.module.add_signal(std::move(signal));
            }
            return;
        }
        const sv::ConstantRange range = element->get_fixed_range();
        dims.push_back(static_cast<std::uint32_t>(range.width()));
        ascending.push_back(range.left < range.right);
        const sv::Type* next = element->get_array_element_type();
        if (!next) return;
        element = next;
    }

    std::optional<ir::Signal> signal;
    if (element->is_integral()) {
        signal = internal_signal(name, integral_width_or(*element, 0));
        record_packed_range(*signal, *element);
        if (owner.is_variable) {
            if (auto text = initial_value_text(walk.context, owner.initializer)) signal->set_initial_value(std::move(*text));
            signal->init_tree = initial_value_tree(walk.context, owner.initializer);
        } else {
            signal->net_kind = owner.net_code;
        }
    } else if (owner.is_variable && element->is_floating()) {
        // Reals are kept as their IEEE 754 patterns (64 bits, 32 for shortreal), all zero (0.0)
        // unless an initialiser gives them values.
        signal = internal_signal(name, static_cast<std::int32_t>(element->get_bit_width()));
        signal->init_tree = initial_value_tree(walk.context, owner.initializer);
    } else if (owner.is_variable && element->is_struct() && element->get_bitstream_width() != 0) {
        signal = internal_signal(name, static_cast<std::int32_t>(element->get_bitstream_width()));
        // Every element starts with the struct's own start value.
        signal->init_tree = build_struct_start_value(*element);
    }
    if (!signal) return;
    signal->is_variable = owner.is_variable;
    signal->four_state = owner.is_variable && element->is_four_state();
    signal->set_array_dimensions(std::move(dims));
    signal->dim_ascending = std::move(ascending);
    walk.module.add_signal(std::move(*signal));
}

void collect_virtual_interface(const MemberWalk& walk, const sv::VariableSymbol& variable,
                               const sv::VirtualInterfaceType& type) {
    ir::VirtualInterface record;
    record.name = std::string(variable.name);
    record.interface_type = std::string(type.interface_name());
    record.set_modport(std::string(type.modport_name()));
    const sv::Expression* init = strip_implicit_conversions(variable.get_initializer());
    record.has_null_init = init && init->kind == sv::ExpressionKind::NullLiteral;
    walk.module.virtual_interfaces.push_back(std::move(record));
}

// Which of the variable rules a type takes; Skip for types that give no signal.
enum class VariableRule { VirtualInterface, Array, Integral, Struct, String, Floating, Chandle, Skip };

VariableRule variable_rule(const sv::Type& type) {
    const sv::Type& canonical = type.get_canonical_type();
    if (canonical.is_virtual_interface()) return VariableRule::VirtualInterface;
    if (type.is_unpacked_array()) return VariableRule::Array;
    if (type.is_integral()) return VariableRule::Integral;
    if (type.is_struct()) return VariableRule::Struct;
    if (canonical.is_string()) return VariableRule::String;
    if (canonical.is_floating()) return VariableRule::Floating;
    if (canonical.is_chandle()) return VariableRule::Chandle;
    return VariableRule::Skip;
}

// Generated code keeps a variable's next-state buffer in `<name>_next_` and the previous value
// its edge tests compare with in `<name>_prev_`, beside the variable's own `<name>_`: a member
// declared as `<other>_next` or `<other>_prev` would land on another variable's buffer.
bool takes_buffer_name(std::string_view name) {
    auto ends_with = [&](std::string_view suffix) {
        return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    return ends_with("_next") || ends_with("_prev");
}

// The name a member declared in this scope gets: prefixed, and recorded for the expression
// renderer when the scope is a generate block or the member is renamed. A member whose name
// would take a buffer's gets a name of its own (a port keeps its name: connections find it by
// that name).
std::string declared_name(const MemberWalk& walk, const sv::Symbol& symbol) {
    std::string name = walk.prefixed(symbol.name);
    if (takes_buffer_name(name) && !walk.module.find_signal(name)) {
        const sv::Scope* scope = symbol.get_parent_scope();
        std::string own = std::string(symbol.name) + "_v";
        while (walk.module.find_signal(walk.prefixed(own)) || (scope && scope->find(own))) own += "v";
        name = walk.prefixed(own);
        walk.context.gen_symbol_names[&symbol] = name;
        return name;
    }
    if (!walk.prefix.empty()) walk.context.gen_symbol_names[&symbol] = name;
    return name;
}

// Records the declared name of a member added under another name.
void keep_declared_name(const MemberWalk& walk, const std::string& name, const sv::Symbol& symbol) {
    const std::string declared = walk.prefixed(symbol.name);
    if (name == declared) return;
    if (ir::Signal* signal = walk.module.find_signal(name)) signal->declared_name = declared;
}

}  // namespace

void collect_variable(const MemberWalk& walk, const sv::VariableSymbol& variable) {
    const sv::Type& type = variable.get_type();
    const VariableRule rule = variable_rule(type);
    if (rule == VariableRule::Skip) return;
    if (rule == VariableRule::VirtualInterface) {
        collect_virtual_interface(walk, variable, type.get_canonical_type().as<sv::VirtualInterfaceType>());
        return;
    }

    const std::string name = declared_name(walk, variable);
    if (walk.module.find_signal(name)) return;

    struct Keep {
        const MemberWalk& walk;
        const std::string& name;
        const sv::Symbol& symbol;
        ~Keep() { keep_declared_name(walk, name, symbol); }
    } keep{walk, name, variable};
    switch (rule) {
        case VariableRule::Array:
            collect_array(walk, name, type, ArrayOwner{true, 0, variable.get_initializer()});
            return;
        case VariableRule::Integral: {
            ir::Signal signal = internal_signal(name, integral_width_or(type, 0));
            record_packed_range(signal, type);
            signal.is_variable = true;
            signal.four_state = type.is_four_state();
            if (auto text = initial_value_text(walk.context, variable.get_initializer()))
                signal.set_initial_value(std::move(*text));
            signal.init_tree = initial_value_tree(walk.context, variable.get_initializer());
            walk.module.add_signal(std::move(signal));
            return;
        }
        case VariableRule::Struct: {
            ir::Signal signal = internal_signal(name, static_cast<std::int32_t>(type.get_bitstream_width()));
            signal.is_variable = true;
            signal.four_state = type.is_four_state();
            signal.init_tree = initial_value_tree(walk.context, variable.get_initializer());
            if (!signal.init_tree) signal.init_tree = build_struct_start_value(type);
            walk.module.add_signal(std::move(signal));
            return;
        }
        case VariableRule::String: {
            ir::Signal signal = internal_signal(name, 0);
            signal.set_data_type(ir::DataType::String);
            if (auto text = initial_value_text(walk.context, variable.get_initializer()))
                signal.set_string_init(std::move(*text));
            signal.init_tree = initial_value_tree(walk.context, variable.get_initializer());
            walk.module.add_signal(std::move(signal));
            return;
        }
        case VariableRule::Chandle: {
            // An opaque C pointer, null at the start; DPI imports create and take it.
            ir::Signal signal = internal_signal(name, 64);
            signal.set_data_type(ir::DataType::Chandle);
            signal.is_variable = true;
            walk.module.add_signal(std::move(signal));
            return;
        }
        case VariableRule::Floating: {
            ir::Signal signal = internal_signal(name, 64);
            signal.set_data_type(ir::DataType::Real);
            signal.is_variable = true;
            signal.init_tree = initial_value_tree(walk.context, variable.get_initializer());
            walk.module.add_signal(std::move(signal));
            return;
        }
        default:
            return;
    }
}

// Nets declared inside a generate block take the block's prefix, like variables do: every
// entry of a generate loop declares its own net, and one shared signal would merge them.
void collect_net(const MemberWalk& walk, const sv::NetSymbol& net) {
    const sv::Type& type = net.get_type();
    const std::int32_t code = slang_net_kind_to_ir(net.net_type().get_net_kind());
    const std::string name = declared_name(walk, net);

    if (ir::Signal* existing = walk.module.find_signal(name)) {
        existing->net_kind = code;
        return;
    }
    if (type.is_unpacked_array()) {
        collect_array(walk, name, type, ArrayOwner{false, code, nullptr});
    } else if (type.is_integral()) {
        ir::Signal signal = internal_signal(name, integral_width_or(type, 0));
        record_packed_range(signal, type);
        signal.net_kind = code;
        walk.module.add_signal(std::move(signal));
    }
    keep_declared_name(walk, name, net);

    if (const sv::Expression* initializer = net.get_initializer()) {
        ir::ExprPtr value = build_expression_tree(walk.context, *initializer);
        walk.module.add_continuous_assign(assign_with_trees(
            ir::ContinuousAssign{name, value_text(walk.context, *initializer, value), integral_width_or(type, 1)},
            build_signal_tree(name, type), value));
    }
}

}  // namespace korvel::frontend::scope_members
