// Instances: a module instance becomes a child module record (its port signals and everything
// its body holds) plus the continuous assignments of its port connections in the parent; an
// interface instance or array becomes an interface-instance entry; an interface port of a child
// is bound member by member to the interface instance it is connected to.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/scope_member_collection.hpp"
#include "frontend/scope_member_internal.hpp"
#include "frontend/unique_definition_name.hpp"
#include "korvel/ir/clone.hpp"
#include "sv/binding/expression.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend::scope_members {
namespace {

ir::SignalDirection ir_direction(sv::PortDirection direction) {
    switch (direction) {
        case sv::PortDirection::In: return ir::SignalDirection::Input;
        case sv::PortDirection::Out: return ir::SignalDirection::Output;
        case sv::PortDirection::InOut: return ir::SignalDirection::InOut;
        case sv::PortDirection::Ref:
        default: return ir::SignalDirection::Internal;
    }
}

std::int32_t port_net_code(const sv::PortSymbol& port) {
    const auto* net = port.internal_symbol() ? port.internal_symbol()->as_if<sv::NetSymbol>() : nullptr;
    return net ? slang_net_kind_to_ir(net->net_type().get_net_kind()) : ir::kNetVariable;
}

// The port as a signal of the child record: unpacked dimensions peeled, the element's width.
ir::Signal port_signal(const sv::PortSymbol& port) {
    const sv::Type& canonical = port.get_type().get_canonical_type();
    const sv::Type* element = &canonical;
    std::vector<std::uint32_t> dims;
    std::vector<bool> ascending;
    while (element->is_fixed_size_unpacked_array()) {
        const sv::ConstantRange range = element->get_fixed_range();
        dims.push_back(static_cast<std::uint32_t>(range.width()));
        ascending.push_back(range.left < range.right);
        const sv::Type* next = element->get_array_element_type();
        if (!next) break;
        element = &next->get_canonical_type();
    }
    std::int32_t width = 1;
    if (element->is_integral()) {
        width = static_cast<std::int32_t>(element->get_bit_width());
    } else if (element->is_floating() || element->is_chandle()) {
        width = 64;
    }
    ir::Signal signal(std::string(port.name), width, ir_direction(port.direction()));
    if (canonical.is_floating() || element->is_floating()) {
        signal.set_data_type(ir::DataType::Real);
    } else if (canonical.is_string()) {
        signal.set_data_type(ir::DataType::String);
    } else if (canonical.is_chandle()) {
        signal.set_data_type(ir::DataType::Chandle);
    }
    signal.net_kind = port_net_code(port);
    signal.set_array_dimensions(std::move(dims));
    signal.dim_ascending = std::move(ascending);
    return signal;
}

// Text of a port's actual: the target of an output or inout connection, else its value.
std::string connection_text(ConversionContext& context, const sv::Expression& expr) {
    if (const auto* assign = expr.as_if<sv::AssignmentExpression>()) return target_text(context, assign->left());
    return value_text(context, expr);
}

bool is_resolved_net(std::int32_t code) {
    return code == ir::kNetWand || code == ir::kNetWor || code == ir::kNetTriand || code == ir::kNetTrior;
}

// `value` resized to the width of `target` as an assignment does, extended by the value's
// own signedness (IEEE 1800 23.3.3.7).
ir::ExprPtr resized_to(const ir::ExprPtr& target, ir::ExprPtr value) {
    if (target && value && value->type == ir::ValueType::Integral && target->type == ir::ValueType::Integral &&
        target->width != value->width)
        return ir::make_convert(value, target->width, value->is_signed);
    return value;
}

// An output port's value copied into its actual.
ir::ContinuousAssign output_connection(ir::ContinuousAssign assign, ir::ExprPtr actual, ir::ExprPtr port) {
    port = resized_to(actual, std::move(port));
    return assign_with_trees(std::move(assign), std::move(actual), std::move(port));
}

// One side of an inout connection copied onto the other: the two are bits of one net, so the
// target's bits beyond the value's width have no partner and float (z); a wider value gives
// its low bits.
ir::ExprPtr net_bits_for(const ir::ExprPtr& target, ir::ExprPtr value) {
    if (!target || !value || value->type != ir::ValueType::Integral || target->type != ir::ValueType::Integral ||
        value->width >= target->width)
        return resized_to(target, std::move(value));
    auto joined = std::make_shared<ir::Expr>();
    joined->kind = ir::ExprKind::Concat;
    joined->width = target->width;
    joined->operands = {ir::make_constant(std::string(target->width - value->width, 'z'), false), std::move(value)};
    return joined;
}

// The value an input port receives: the actual's tree; a whole unpacked array named by the
// actual (which the value tree does not carry) is copied as a whole.
ir::ExprPtr input_value_tree(const MemberWalk& walk, const sv::Expression& expr, const std::string& text) {
    if (ir::ExprPtr tree = build_expression_tree(walk.context, expr)) return tree;
    if (expr.kind != sv::ExpressionKind::NamedValue || !expr.type().is_fixed_size_unpacked_array()) return nullptr;
    return build_whole_signal_tree(text, expr.type());
}

// The assignments of a plain port connection, appended to the parent.
void connect_port(const MemberWalk& walk, const std::string& instance_name, const sv::PortSymbol& port,
                  const sv::Expression& expr, bool is_module) {
    const std::string text = connection_text(walk.context, expr);
    const std::string path = instance_name + "." + std::string(port.name);
    const std::int32_t width = integral_width_or(port.get_type(), 1);
    const auto* output = expr.as_if<sv::AssignmentExpression>();
    switch (port.direction()) {
        case sv::PortDirection::In:
            walk.module.add_continuous_assign(assign_with_trees(
                {path, text, width}, build_whole_signal_tree(path, port.get_type()), input_value_tree(walk, expr, text)));
            break;
        case sv::PortDirection::Out:
            walk.module.add_continuous_assign(
                output_connection({text, path, width}, output ? build_target_tree(walk.context, output->left()) : nullptr,
                                  build_signal_tree(path, port.get_type())));
            break;
        case sv::PortDirection::InOut: {
            // The net's value copied into the port and the port copied back onto the net; a
            // wired-logic net resolves its drivers itself, so the child does not read the
            // parent's value back.
            const ir::ExprPtr port_tree = build_signal_tree(path, port.get_type());
            if (!is_module || !is_resolved_net(port_net_code(port))) {
                ir::ExprPtr value = output ? build_expression_tree(walk.context, output->left()) : nullptr;
                walk.module.add_continuous_assign(
                    assign_with_trees({path, text, width}, port_tree, net_bits_for(port_tree, std::move(value))));
            }
            const ir::ExprPtr actual = output ? build_target_tree(walk.context, output->left()) : nullptr;
            walk.module.add_continuous_assign(
                assign_with_trees({text, path, width}, actual, net_bits_for(actual, port_tree)));
            break;
        }
        case sv::PortDirection::Ref:
        default:
            break;
    }
}

void connect_plain_ports(const MemberWalk& walk, const std::string& instance_name, const sv::InstanceSymbol& instance,
                         bool is_module) {
    for (const sv::PortConnection* connection : instance.get_port_connections()) {
        if (!connection) continue;
        const auto* port = connection->port().as_if<sv::PortSymbol>();
        const sv::Expression* expr = port ? connection->get_expression() : nullptr;
        if (expr) connect_port(walk, instance_name, *port, *expr, is_module);
    }
}

// ---- interface bindings ----

bool is_generate_scope(const sv::Scope& scope) {
    const sv::SymbolKind kind = scope.as_symbol().kind;
    return kind == sv::SymbolKind::GenerateBlock || kind == sv::SymbolKind::GenerateBlockArray;
}

// The scope an interface instance is declared in (for array elements: the array's scope).
const sv::Scope* home_scope(const sv::Symbol& symbol) {
    const sv::Scope* scope = symbol.get_parent_scope();
    while (scope && scope->as_symbol().kind == sv::SymbolKind::InstanceArray) scope = scope->get_parent_scope();
    return scope;
}

// True when `home` is the scope being collected or a scope that encloses it through generate
// blocks only (names declared there are visible under the same text).
bool visible_from(const sv::Scope& scope, const sv::Scope* home) {
    for (const sv::Scope* current = &scope; current; current = current->get_parent_scope()) {
        if (current == home) return true;
        if (!is_generate_scope(*current)) return false;
    }
    return false;
}

std::string mapped_or_own_name(ConversionContext& context, const sv::Symbol& symbol) {
    auto found = context.gen_symbol_names.find(&symbol);
    return found != context.gen_symbol_names.end() ? found->second : std::string(symbol.name);
}

// "bus_arr[2]" for an element of an interface array, else the instance's name.
std::string interface_connection_name(ConversionContext& context, const sv::Symbol& connected) {
    const sv::Scope* parent = connected.get_parent_scope();
    if (parent && parent->as_symbol().kind == sv::SymbolKind::InstanceArray) {
        const auto& array = parent->as_symbol().as<sv::InstanceArraySymbol>();
        auto mapped = context.gen_symbol_names.find(&array);
        std::string name =
            mapped != context.gen_symbol_names.end() ? mapped->second : std::string(array.get_array_name());
        if (const auto* element = connected.as_if<sv::InstanceSymbol>(); element && !name.empty()) {
            return name + "[" + std::to_string(array.index_of(element->array_position())) + "]";
        }
    }
    return mapped_or_own_name(context, connected);
}

// The interface port of the scope (or of the body enclosing its generate blocks) through which
// the scope sees `connected`; its name stands for the interface.
std::optional<std::string> name_through_interface_port(const MemberWalk& walk, const sv::Symbol& connected) {
    const sv::Scope* scope = &walk.scope;
    std::string prefix = walk.prefix;
    while (scope) {
        for (const sv::Symbol* member : scope->members()) {
            const auto* port = member ? member->as_if<sv::InterfacePortSymbol>() : nullptr;
            if (port && port->get_connection().first == &connected) return prefix + std::string(port->name);
        }
        if (!is_generate_scope(*scope)) break;
        scope = scope->get_parent_scope();
        prefix.clear();
    }
    return std::nullopt;
}

struct InterfaceBinding {
    std::string member_port_base;  // "u_core.bus."
    std::string connection_base;   // "bus0."
    std::unordered_map<std::string_view, sv::PortDirection> modport_directions;
    bool has_modport = false;
};

void bind_interface_member(const MemberWalk& walk, const InterfaceBinding& binding, std::string_view member,
                           const sv::Type& type) {
    const std::int32_t width = integral_width_or(type, 1);
    const std::string port_path = binding.member_port_base + std::string(member);
    const std::string connection_path = binding.connection_base + std::string(member);
    const auto listed = binding.modport_directions.find(member);
    bool inward = true;
    bool outward = !binding.has_modport;
    if (listed != binding.modport_directions.end()) {
        inward = listed->second != sv::PortDirection::Out;
        outward = listed->second != sv::PortDirection::In;
    }
    const auto copy = [&](const std::string& to, const std::string& from) {
        walk.module.add_continuous_assign(
            assign_with_trees({to, from, width}, build_whole_signal_tree(to, type),
                              build_whole_signal_tree(from, type)));
    };
    if (inward) copy(port_path, connection_path);
    if (outward) copy(connection_path, port_path);
}

const sv::Type* bindable_member_type(const sv::Symbol& member) {
    if (sv::VariableSymbol::is_kind(member.kind) || member.kind == sv::SymbolKind::Net) {
        return &member.as<sv::ValueSymbol>().get_type();
    }
    if (const auto* port = member.as_if<sv::PortSymbol>()) return &port->get_type();
    return nullptr;
}

void bind_interface_port(const MemberWalk& walk, const std::string& instance_name, const sv::Symbol& port,
                         const sv::PortConnection& connection) {
    const auto [connected, modport] = connection.get_iface_conn();
    if (!connected) return;
    std::string name = interface_connection_name(walk.context, *connected);
    if (!visible_from(walk.scope, home_scope(*connected))) {
        std::optional<std::string> through_port = name_through_interface_port(walk, *connected);
        if (!through_port) return;
        name = std::move(*through_port);
    }
    const auto* interface_instance = connected->as_if<sv::InstanceSymbol>();
    if (!interface_instance) return;

    InterfaceBinding binding;
    binding.member_port_base = instance_name + "." + std::string(port.name) + ".";
    binding.connection_base = name + ".";
    if (modport) {
        binding.has_modport = true;
        for (const sv::Symbol* member : modport->members()) {
            if (const auto* modport_port = member ? member->as_if<sv::ModportPortSymbol>() : nullptr) {
                binding.modport_directions.emplace(modport_port->name, modport_port->direction());
            }
        }
    }
    std::unordered_set<std::string_view> seen;
    for (const sv::Symbol* member : interface_instance->body().members()) {
        const sv::Type* type = member ? bindable_member_type(*member) : nullptr;
        if (!type || !seen.insert(member->name).second) continue;
        bind_interface_member(walk, binding, member->name, *type);
    }
}

// The child record of an instance of `body` named `name`: its port signals and everything the
// body holds.
std::unique_ptr<ir::Module> convert_child_record(const MemberWalk& walk, const sv::InstanceBodySymbol& body,
                                                 const std::string& name) {
    auto child = std::make_unique<ir::Module>(name);
    child->set_definition_name(get_unique_definition_name(body));
    for (const sv::Symbol* port : body.get_port_list()) {
        if (const auto* plain = port ? port->as_if<sv::PortSymbol>() : nullptr) child->signals.push_back(port_signal(*plain));
    }

    // The child's own generate names must not leak into the parent's texts, and the parent's
    // must not rename the child's members.
    const GenerateNamesScope own_names(walk.context);
    int child_counter = 0;
    CurrentModuleScope in_module(walk.context, std::string(body.get_definition().name));
    collect_members_from_scope(walk.context, body, *child, child_counter, "");
    return child;
}

// `name`: the child's name in the parent (the instance name, or an array element's name).
void collect_module_instance(const MemberWalk& walk, const sv::InstanceSymbol& instance, const std::string& name) {
    const sv::InstanceBodySymbol& body = instance.body();
    // Instances whose bodies convert alike share one conversion: the later ones take a copy
    // under their own name.
    const std::size_t group = walk.context.body_signatures().id_of(body);
    const ir::Module* converted = walk.context.converted_child(group);
    std::unique_ptr<ir::Module> child = converted ? ir::clone_module(*converted) : convert_child_record(walk, body, name);
    child->set_name(name);
    const ir::Module& record = *child;

    for (const sv::PortConnection* connection : instance.get_port_connections()) {
        if (!connection) continue;
        const sv::Symbol& port = connection->port();
        if (const auto* plain = port.as_if<sv::PortSymbol>()) {
            if (const sv::Expression* expr = connection->get_expression()) connect_port(walk, name, *plain, *expr, true);
        } else if (port.kind == sv::SymbolKind::InterfacePort) {
            bind_interface_port(walk, name, port, *connection);
        }
    }
    walk.module.add_child_instance(std::move(child));
    // Kept only once the parent owns it, so that a conversion that stops part way leaves
    // nothing behind that points to a record already gone.
    if (!converted) walk.context.keep_converted_child(group, record);
}

void collect_interface_instance(const MemberWalk& walk, const sv::InstanceSymbol& instance) {
    const std::string name = walk.prefixed(instance.name);
    walk.module.add_interface_instance(name, get_unique_definition_name(instance.body()), 0);
    if (!walk.prefix.empty()) walk.context.gen_symbol_names[&instance] = name;
    connect_plain_ports(walk, name, instance, false);
}

}  // namespace

void collect_instance(const MemberWalk& walk, const sv::InstanceSymbol& instance) {
    if (instance.is_module()) {
        collect_module_instance(walk, instance, walk.prefixed(instance.name));
    } else {
        collect_interface_instance(walk, instance);
    }
}

namespace {

// Every element of an array of module instances (nested arrays included) becomes a child of
// its own, named after the array and its indices ("u_arr_1", "grid_1_2"; a negative index
// "n3"), with the connections the library split for that element.
void collect_module_array(const MemberWalk& walk, const sv::InstanceArraySymbol& array) {
    for (const sv::Symbol* element : array.elements()) {
        if (!element) continue;
        if (const auto* nested = element->as_if<sv::InstanceArraySymbol>()) {
            collect_module_array(walk, *nested);
            continue;
        }
        const auto* instance = element->as_if<sv::InstanceSymbol>();
        if (!instance) continue;
        std::string name = walk.prefix + std::string(array.get_array_name());
        for (const int32_t index : instance->get_array_path())
            name += "_" + (index < 0 ? "n" + std::to_string(-static_cast<int64_t>(index)) : std::to_string(index));
        collect_module_instance(walk, *instance, name);
    }
}

}  // namespace

void collect_instance_array(const MemberWalk& walk, const sv::Symbol& symbol) {
    const auto& array = symbol.as<sv::InstanceArraySymbol>();
    const std::span<const sv::Symbol* const> elements = array.elements();
    if (elements.empty() || !elements.front()) return;
    const sv::Symbol* leaf = elements.front();
    while (const auto* nested = leaf ? leaf->as_if<sv::InstanceArraySymbol>() : nullptr)
        leaf = nested->elements().empty() ? nullptr : nested->elements().front();
    const auto* first = leaf ? leaf->as_if<sv::InstanceSymbol>() : nullptr;
    if (!first) return;
    if (first->is_module()) {
        collect_module_array(walk, array);
        return;
    }
    const std::string name = walk.prefix + std::string(array.get_array_name());
    walk.module.add_interface_instance(name, get_unique_definition_name(first->body()),
                                       static_cast<std::uint32_t>(elements.size()));
    if (!walk.prefix.empty()) walk.context.gen_symbol_names[&array] = name;
}

}  // namespace korvel::frontend::scope_members
