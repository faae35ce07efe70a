/*
 * Numbers instance bodies by writing a text for each one and giving equal texts the same number.
 * The text covers the definition, parameters, ports and child instances, and where it reaches
 * another body it calls id_of again and stores only that body's number, so texts stay short
 * however deep the hierarchy is. Both maps live as long as the object, so numbers compare only
 * within one BodySignatures, and the bodies must stay alive because their addresses are keys.
 */
#include "frontend/body_signature.hpp"

#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace {

// Marks a body whose text is still being built. Numbers for unshared bodies count down from here,
// away from group numbers, which count up from 0.
constexpr std::size_t kInProgress = static_cast<std::size_t>(-1);

void append_parameter(const sv::Symbol& symbol, std::string& out) {
    out.append(symbol.name).push_back('=');
    if (const auto* parameter = symbol.as_if<sv::ParameterSymbol>()) {
        // The type is written beside the value, so equal values of different types keep bodies
        // apart.
        out += parameter->get_value_type().to_string();
        out.push_back(':');
        out += parameter->get_value().to_string(UINT32_MAX);
    } else if (const auto* type = symbol.as_if<sv::TypeParameterSymbol>()) {
        out += "type:" + type->target_type().to_string();
    }
    out.push_back(';');
}

}  // namespace

std::size_t BodySignatures::id_of(const sv::InstanceBodySymbol& body) {
    // The mark is stored before signature runs, so a loop back to this body is noticed instead of
    // recursing forever.
    auto [known, inserted] = ids_.try_emplace(&body, kInProgress);
    if (!inserted) {
        // A body met again while its own signature is being made (an interface port loop)
        // gets a group of its own.
        return known->second != kInProgress ? known->second : kInProgress - ++unshared_;
    }
    std::string text = signature(body);
    // The map's size before insertion is the new group's number: 0, then 1, and so on. A known
    // text keeps its old number.
    const std::size_t id = groups_.try_emplace(std::move(text), groups_.size()).first->second;
    // Looked up again because the recursive id_of calls inside signature may have rehashed ids_
    // and invalidated the iterator `known`.
    ids_[&body] = id;
    return id;
}

std::string BodySignatures::signature(const sv::InstanceBodySymbol& body) {
    std::string out = std::to_string(reinterpret_cast<std::uintptr_t>(&body.get_definition()));
    out.push_back('|');
    for (const sv::Symbol* parameter : body.get_parameters())
        if (parameter != nullptr) append_parameter(*parameter, out);
    out.push_back('|');
    for (const sv::Symbol* port : body.get_port_list()) {
        if (port == nullptr) continue;
        out.append(port->name).push_back(':');
        if (const auto* plain = port->as_if<sv::PortSymbol>()) {
            out += plain->get_type().to_string();
        } else if (const auto* iface = port->as_if<sv::InterfacePortSymbol>()) {
            const auto [connected, modport] = iface->get_connection();
            if (const auto* instance = connected != nullptr ? connected->as_if<sv::InstanceSymbol>() : nullptr) {
                out += "#" + std::to_string(id_of(instance->body()));
            } else if (connected != nullptr) {
                // A connected symbol that is not an instance is told apart by address, so only
                // bodies tied to that same symbol can match.
                out += "@" + std::to_string(reinterpret_cast<std::uintptr_t>(connected));
            }
            if (modport != nullptr) out.append(".").append(modport->name);
        }
        out.push_back(';');
    }
    out.push_back('|');
    append_instances(body, out);
    return out;
}

void BodySignatures::append_instances(const sv::Scope& scope, std::string& out) {
    for (const sv::Symbol* member : scope.members())
        if (member != nullptr) append_instance(*member, out);
}

void BodySignatures::append_instance(const sv::Symbol& symbol, std::string& out) {
    switch (symbol.kind) {
    case sv::SymbolKind::Instance: {
        const auto& instance = symbol.as<sv::InstanceSymbol>();
        out.append(instance.name).push_back('#');
        out += std::to_string(id_of(instance.body()));
        out.push_back(';');
        break;
    }
    case sv::SymbolKind::InstanceArray:
        out.append(symbol.name).push_back('[');
        for (const sv::Symbol* element : symbol.as<sv::InstanceArraySymbol>().elements())
            if (element != nullptr) append_instance(*element, out);
        out.push_back(']');
        break;
    case sv::SymbolKind::GenerateBlock:
        if (!symbol.as<sv::GenerateBlockSymbol>().is_uninstantiated()) {
            out.push_back('{');
            append_instances(symbol.as<sv::GenerateBlockSymbol>(), out);
            out.push_back('}');
        }
        break;
    case sv::SymbolKind::GenerateBlockArray:
        out.push_back('{');
        // Entries go back through append_instance and get braces of their own: two instantiated
        // entries that each hold a child u of group 3 give "{{u#3;}{u#3;}}".
        for (const sv::GenerateBlockSymbol* entry : symbol.as<sv::GenerateBlockArraySymbol>().entries())
            if (entry != nullptr) append_instance(*entry, out);
        out.push_back('}');
        break;
    default:
        break;
    }
}

}  // namespace korvel::frontend
