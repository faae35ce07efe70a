/*
 * Builds one IR module for each group of instance bodies that share a signature. The visitor names
 * the module, records its source position, time unit and ports, has its members collected, reads
 * its DPI exports from the syntax tree and visits what lies below the body last. Ports become
 * either signals or interface port entries. Collection state in the context is reset for each
 * module, so a module's members must be complete before a nested body is handled.
 */
#include "frontend/module_collection_visitor.hpp"

#include <string>

#include "frontend/conversion_state.hpp"
#include "frontend/scope_member_collection.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "frontend/subroutine_conversion.hpp"
#include "frontend/unique_definition_name.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace {

// The part of a path after its last slash or backslash.
std::string base_name(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The result needs 64 bits: one second is 10^12 ps, more than a 32-bit integer can hold.
std::int64_t picoseconds_per_unit(sv::TimeUnit unit) {
    switch (unit) {
    case sv::TimeUnit::Seconds: return 1000000000000;
    case sv::TimeUnit::Milliseconds: return 1000000000;
    case sv::TimeUnit::Microseconds: return 1000000;
    case sv::TimeUnit::Nanoseconds: return 1000;
    case sv::TimeUnit::Picoseconds: return 1;
    case sv::TimeUnit::Femtoseconds: return 1;  // below the resolution of the IR: counts as 1 ps
    }
    return 1;
}

// Width of a port's (element) type: integral width, 64 for floating types, the bit-stream width
// of a struct, else 1.
std::int32_t port_width(const sv::Type& type) {
    // The integral test comes first, so a packed struct takes its bit width here and an unpacked
    // one reaches the struct case below.
    if (type.is_integral()) return static_cast<std::int32_t>(type.get_bit_width());
    if (type.get_canonical_type().is_floating() || type.get_canonical_type().is_chandle()) return 64;
    if (type.is_struct()) return static_cast<std::int32_t>(type.get_bitstream_width());
    return 1;
}

ir::Signal port_signal(const sv::PortSymbol& port) {
    const sv::Type& declared = port.get_type();
    const sv::Type& canonical = declared.get_canonical_type();
    std::vector<std::uint32_t> dims;
    std::vector<bool> ascending;
    const sv::Type* element = &canonical;
    // Peels the unpacked dimensions from the outermost inwards. `logic [7:0] m [3:0][0:1]` gives
    // dims {4, 2}, ascending {false, true} and an element of width 8.
    while (const auto* array = element->as_if<sv::FixedSizeUnpackedArrayType>()) {
        const sv::ConstantRange range = array->range();
        dims.push_back(static_cast<std::uint32_t>(range.width()));
        ascending.push_back(range.left < range.right);
        element = &array->element_type().get_canonical_type();
    }
    const bool is_array = !dims.empty();
    ir::Signal signal(std::string(port.name), port_width(is_array ? *element : declared),
                      to_ir_direction(port.direction()));
    signal.unpacked_dims = std::move(dims);
    signal.dim_ascending = std::move(ascending);
    record_packed_range(signal, is_array ? *element : declared);
    // The element is tested as well, so `real r [3:0]` is Real with dims {4}.
    if (canonical.is_floating() || element->is_floating()) {
        signal.data_type = ir::DataType::Real;
    } else if (canonical.is_string()) {
        signal.data_type = ir::DataType::String;
    } else if (canonical.is_chandle()) {
        signal.data_type = ir::DataType::Chandle;
    }
    // Whether the port is a net or a variable is read from the symbol inside the module; a port
    // without one keeps the defaults of ir::Signal. For a variable, four_state follows the
    // declared type: true for `logic`, false for `bit`.
    if (const sv::ValueSymbol* internal = port.internal_symbol()) {
        if (const auto* net = internal->as_if<sv::NetSymbol>()) {
            signal.net_kind = slang_net_kind_to_ir(net->net_type().get_net_kind());
        } else {
            signal.is_variable = sv::VariableSymbol::is_kind(internal->kind);
            signal.four_state = signal.is_variable && declared.is_four_state();
        }
    }
    return signal;
}

// Element count of an interface port array (product of its declared ranges), 0 for a single port.
std::uint32_t interface_port_count(const sv::InterfacePortSymbol& port) {
    auto ranges = port.get_declared_range();
    if (!ranges || ranges->empty()) return 0;
    // Ranges [1:0][3:0] give 2 * 4 = 8. An array of one element gives 1, which keeps it apart from
    // the 0 of a single port.
    std::uint64_t count = 1;
    for (const sv::ConstantRange& range : *ranges) count *= range.width();
    return static_cast<std::uint32_t>(count);
}

// Records the port's type as the interface name, followed by a dot and the modport if there is
// one. A connected instance supplies the unique name of its body, and the modport of the
// connection goes before the declared one. Without such an instance, the plain definition name and
// the declared modport are used.
void add_interface_port(ir::Module& module, const sv::InterfacePortSymbol& port) {
    const auto [connected, modport] = port.get_connection();
    // This copy must live as long as modport_name below, which may be a view into it.
    const std::string declared_modport(port.modport_name());
    std::string type;
    if (const auto* instance = connected != nullptr ? connected->as_if<sv::InstanceSymbol>() : nullptr) {
        type = get_unique_definition_name(instance->body());
        const std::string_view modport_name = modport != nullptr ? modport->name : std::string_view(declared_modport);
        if (!modport_name.empty()) type.append(".").append(modport_name);
    } else if (const sv::DefinitionSymbol* definition = port.interface_definition()) {
        type = std::string(definition->name);
        if (!declared_modport.empty()) type.append(".").append(declared_modport);
    } else {
        return;  // neither connected nor declared with an interface: nothing to record
    }
    module.add_interface_port(std::string(port.name), std::move(type), interface_port_count(port));
}

void collect_ports(ir::Module& module, const sv::InstanceBodySymbol& body) {
    for (const sv::Symbol* symbol : body.get_port_list()) {
        if (symbol == nullptr) continue;
        if (const auto* port = symbol->as_if<sv::PortSymbol>()) {
            const sv::Type& type = port->get_type();
            const auto* vif = type.get_canonical_type().as_if<sv::VirtualInterfaceType>();
            // Such a port is recorded as a single interface port, named after the connected
            // instance's definition or, without an instance, after the type's own interface name.
            // Any other virtual interface port goes on to become a signal.
            if (vif != nullptr && vif->is_real_interface()) {
                const sv::Symbol* instance = vif->interface_instance();
                const auto* real = instance != nullptr ? instance->as_if<sv::InstanceSymbol>() : nullptr;
                std::string name = real != nullptr ? std::string(real->body().get_definition().name)
                                                   : std::string(vif->interface_name());
                module.add_interface_port(std::string(port->name), std::move(name), 0);
                continue;
            }
            module.add_signal(port_signal(*port));
        } else if (const auto* iface = symbol->as_if<sv::InterfacePortSymbol>()) {
            add_interface_port(module, *iface);
        }
    }
}

void collect_dpi_exports(ir::Module& module, const sv::InstanceBodySymbol& body) {
    const sv::SyntaxNode* syntax = body.get_definition().get_syntax();
    if (syntax == nullptr) return;
    // The cast below to ModuleDeclarationSyntax is meant for these three kinds, so any other kind
    // must leave first. The loop looks at direct members only.
    const sv::SyntaxKind kind = syntax->kind();
    if (kind != sv::SyntaxKind::ModuleDeclaration && kind != sv::SyntaxKind::InterfaceDeclaration &&
        kind != sv::SyntaxKind::ProgramDeclaration) {
        return;
    }
    for (const sv::SyntaxNode* member : sv::nodes_of(syntax->as<sv::ModuleDeclarationSyntax>().members())) {
        if (member == nullptr || member->kind() != sv::SyntaxKind::DPIExport) continue;
        if (auto exported = convert_dpi_export_syntax(member->as<sv::DpiExportSyntax>(), body)) {
            module.dpi_exports.push_back(std::move(*exported));
        }
    }
}

}  // namespace

void ModuleCollectionVisitor::handle(const sv::InstanceBodySymbol& body) {
    // A body whose group was seen before is left at once, so this call visits nothing below it
    // either.
    if (!converted_groups_.insert(context_.body_signatures().id_of(body)).second) return;
    const sv::SourceManager* source_manager = context_.source_manager();
    const sv::DefinitionSymbol& definition = body.get_definition();
    auto module = std::make_unique<ir::Module>(std::string(definition.name));
    std::string unique_name = get_unique_definition_name(body);
    if (unique_name != module->name) module->set_definition_name(std::move(unique_name));

    if (source_manager != nullptr) {
        std::string_view file = source_manager->get_file_name(definition.location);
        if (!file.empty()) {
            module->source_file = base_name(file);
            module->source_path = std::string(file);
            module->source_line = static_cast<std::int32_t>(source_manager->get_line_number(definition.location));
        }
    }
    module->is_interface = definition.definition_kind() == sv::DefinitionKind::Interface;
    if (auto scale = body.get_time_scale()) {
        // A unit of 10 ns gives 10 * 1000 = 10000; without a time scale the field keeps its
        // default.
        module->time_unit_ps = static_cast<std::int64_t>(scale->base.magnitude) * picoseconds_per_unit(scale->base.unit);
    }

    collect_ports(*module, body);

    // Names gathered for the previous module must not carry over into this one, and the process
    // counter starts again at 0.
    context_.gen_symbol_names.clear();
    int process_counter = 0;
    CurrentModuleScope in_module(context_, module->name);
    collect_members_from_scope(context_, body, *module, process_counter, "");

    collect_dpi_exports(*module, body);
    modules_.push_back(std::move(module));

    // The module is already stored at this point, so it precedes in modules_ whatever this visit
    // adds. in_module lives until the function returns and therefore spans the visit too.
    visit_default(body);
}

}  // namespace korvel::frontend
