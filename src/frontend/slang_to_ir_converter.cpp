/*
 * Builds the IR design from the elaborated compilation in a fixed sequence: packages, interface
 * definitions, compilation-unit subroutines, then modules collected by a visitor that starts at
 * the root. One ConversionContext, local to convert(), is handed by reference to the helpers that
 * convert subroutines or bodies. Three passes then work on the finished module list. If that list
 * is empty, modules are built from default instances of the definitions instead, after those
 * passes. Interfaces and these fallback modules catch exceptions per definition, so one failure
 * costs only the rest of its own record.
 */
#include "frontend/slang_to_ir_converter.hpp"

#include <string>

#include "frontend/child_register_targets.hpp"
#include "frontend/interface_port_routes.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/inout_port_nets.hpp"
#include "frontend/module_collection_visitor.hpp"
#include "frontend/scope_member_collection.hpp"
#include "frontend/subroutine_conversion.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

ir::SignalDirection to_ir_direction(sv::ArgumentDirection direction) {
    switch (direction) {
    case sv::ArgumentDirection::In: return ir::SignalDirection::Input;
    case sv::ArgumentDirection::Out: return ir::SignalDirection::Output;
    case sv::ArgumentDirection::InOut: return ir::SignalDirection::InOut;
    case sv::ArgumentDirection::Ref: return ir::SignalDirection::Internal;
    }
    // Reached when the value matches no case. With no default label, a compiler that warns about
    // unhandled enumerators can point at this switch when the enum grows.
    return ir::SignalDirection::Internal;
}

// Parameter record: the bit width of the parameter's type (32 when it is not integral),
// whether that type is signed, whether it is a localparam and, when the elaborated value is
// an integer without X or Z bits that fits 64 bits, that value (a signed value with its
// sign, an unsigned one as its bit pattern).
std::unique_ptr<ir::Parameter> convert_parameter(const sv::ParameterSymbol& parameter) {
    const sv::Type& type = parameter.get_value_type();
    const std::int32_t width = type.is_integral() ? static_cast<std::int32_t>(type.get_bit_width()) : 32;
    auto record = std::make_unique<ir::Parameter>(std::string(parameter.name), width, parameter.is_local_param());
    record->is_signed = type.is_integral() && type.is_signed();
    const sv::ConstantValue& value = parameter.get_value();
    // A real, string or otherwise non-integer value stops here: name, width and signedness are
    // filled, and the value stays as the constructor left it.
    if (!value.is_integer()) return record;
    const sv::SvInt& integer = value.integer();
    // Signedness is asked of the value here, whereas is_signed above comes from the declared type.
    if (integer.is_signed()) {
        record->value = integer.as_int64();
    } else if (const auto bits = integer.as_uint64()) {
        // The bits are kept and only the type changes: an unsigned 64-bit value of all ones is
        // stored as -1, so a reader must check is_signed and cast back. An unsigned value without
        // a 64-bit form skips this and sets nothing.
        record->value = static_cast<std::int64_t>(*bits);
    }
    return record;
}

namespace {

// The fallback tells how a non-integral type is recorded: typedefs pass 0, interface signals and
// ports pass 1. A `logic [7:0]` gives 8 with either.
std::int32_t integral_width_or(const sv::Type& type, std::int32_t fallback) {
    return type.is_integral() ? static_cast<std::int32_t>(type.get_bit_width()) : fallback;
}

// The DPI export declarations written directly in a package, interface or module declaration.
template <class Add>
void for_each_dpi_export(const sv::SyntaxNode* declaration, const sv::Scope& scope, Add&& add) {
    // Package declarations share this syntax class with modules and interfaces, which is why the
    // package caller can pass its node. A null or different node adds nothing.
    if (declaration == nullptr || !declaration->is<sv::ModuleDeclarationSyntax>()) return;
    for (const sv::SyntaxNode* member : sv::nodes_of(declaration->as<sv::ModuleDeclarationSyntax>().members())) {
        if (member == nullptr || member->kind() != sv::SyntaxKind::DPIExport) continue;
        // An export that yields no record is skipped, so `add` receives converted ones only.
        if (auto exported = convert_dpi_export_syntax(member->as<sv::DpiExportSyntax>(), scope)) add(std::move(*exported));
    }
}

// Symbols supply the typedefs, subroutines and parameters; the DPI exports are read from the
// package's syntax afterwards. Members of other kinds leave no trace in the record.
std::unique_ptr<ir::Package> convert_package(ConversionContext& context, const sv::PackageSymbol& package) {
    auto result = std::make_unique<ir::Package>(std::string(package.name));
    for (const sv::Symbol* member : package.members()) {
        if (member == nullptr) continue;
        switch (member->kind) {
        case sv::SymbolKind::TypeAlias: {
            const sv::Type& target = member->as<sv::TypeAliasSymbol>().target_type();
            result->typedefs.push_back(std::make_unique<ir::TypeDef>(std::string(member->name),
                                                                     std::string(target.name()),
                                                                     integral_width_or(target, 0)));
            break;
        }
        case sv::SymbolKind::Subroutine: {
            const auto& subroutine = member->as<sv::SubroutineSymbol>();
            // An import has no SystemVerilog body to convert, so the flag must be tested before
            // the subroutine is treated as an ordinary function.
            if (sv::has_flag(subroutine.flags(), sv::MethodFlags::DPIImport)) {
                if (auto import = convert_subroutine_to_dpi_import(subroutine)) result->dpi_imports.push_back(*import);
            } else {
                result->functions.push_back(convert_subroutine_to_function(context, subroutine));
            }
            break;
        }
        case sv::SymbolKind::Parameter:
            result->parameters.push_back(convert_parameter(member->as<sv::ParameterSymbol>()));
            break;
        default:
            break;
        }
    }
    if (const sv::SyntaxNode* syntax = package.get_syntax();
        syntax != nullptr && syntax->kind() == sv::SyntaxKind::PackageDeclaration) {
        for_each_dpi_export(syntax, package, [&](ir::DPIExport e) { result->dpi_exports.push_back(std::move(e)); });
    }
    return result;
}

std::unique_ptr<ir::Modport> convert_modport(const sv::ModportSymbol& modport) {
    auto result = std::make_unique<ir::Modport>(std::string(modport.name));
    for (const sv::Symbol* member : modport.members()) {
        if (member == nullptr || member->kind != sv::SymbolKind::ModportPort) continue;
        // The direction is stored as the integer of the ir::SignalDirection enumerator, not of the
        // sv one, so renumbering that enum changes what readers of the modport see.
        const auto direction = to_ir_direction(member->as<sv::ModportPortSymbol>().direction());
        result->ports.emplace_back(std::string(member->name), static_cast<std::int32_t>(direction));
    }
    return result;
}

// Works in two passes, members first and then the port list; the second relies on the names the
// first has recorded. Results go straight into `result`, so whatever was added before an exception
// survives in the caller's record.
void fill_interface(ConversionContext& context, ir::Interface& result, const sv::InstanceBodySymbol& body) {
    for (const sv::Symbol* member : body.members()) {
        if (member == nullptr) continue;
        if (member->kind == sv::SymbolKind::Parameter) {
            result.parameters.push_back(convert_parameter(member->as<sv::ParameterSymbol>()));
        } else if (member->kind == sv::SymbolKind::Modport) {
            result.modports.push_back(convert_modport(member->as<sv::ModportSymbol>()));
        } else if (member->kind == sv::SymbolKind::Net || sv::VariableSymbol::is_kind(member->kind)) {
            const sv::Type& type = member->as<sv::ValueSymbol>().get_type();
            // The reference is used only within this branch: a later insertion into the signal
            // list may move its elements.
            ir::Signal& signal = result.signals.emplace_back(std::string(member->name), integral_width_or(type, 1),
                                                             ir::SignalDirection::Internal);
            signal.is_variable = member->kind != sv::SymbolKind::Net;
            // The record keeps no initial values: only variables without one start at x.
            const auto* variable = member->as_if<sv::VariableSymbol>();
            // For example, `logic a;` gives true, while `logic a = 0;`, `bit b;` and `wire w;`
            // give false, the last because a net is not a VariableSymbol.
            signal.four_state = variable && !variable->get_initializer() && type.is_four_state();
            record_packed_range(signal, type);
        } else if (member->kind == sv::SymbolKind::Subroutine) {
            const auto& subroutine = member->as<sv::SubroutineSymbol>();
            result.functions.push_back(convert_subroutine_to_function(context, subroutine));
        }
    }
    // Ports whose internal symbol was already recorded as a member keep that signal.
    for (const sv::Symbol* symbol : body.get_port_list()) {
        // Entries of the port list that are not plain ports come back null from the cast and are
        // skipped.
        const auto* port = symbol != nullptr ? symbol->as_if<sv::PortSymbol>() : nullptr;
        if (port == nullptr) continue;
        const std::string name(port->name);
        bool present = false;
        // Matching is by name. A port already found as a member keeps the Internal direction given
        // above; only a port missing there is added with its own direction.
        for (const ir::Signal& signal : result.signals) present = present || signal.name == name;
        if (!present) {
            result.signals.emplace_back(name, integral_width_or(port->get_type(), 1), to_ir_direction(port->direction()));
        }
    }
}

void convert_interfaces(ConversionContext& context, sv::Compilation& compilation, ir::Design& design) {
    for (const sv::DefinitionSymbol* definition : compilation.get_definitions()) {
        if (definition == nullptr || definition->definition_kind() != sv::DefinitionKind::Interface) continue;
        auto result = std::make_unique<ir::Interface>(std::string(definition->name));
        try {
            // A definition has no elaborated body of its own, so a default instance supplies one.
            // Widths and parameter values are therefore those of the default parameters, not of an
            // instance with overrides.
            fill_interface(context, *result, compilation.create_default_instance(*definition).body());
        } catch (const std::exception& error) {
            // The interface keeps what was filled before the failure.
            report_partial_conversion("interface", result->name, error);
        }
        // Placed after the handler so that a partly filled interface is added too, and because the
        // handler still reads the name through `result`.
        design.interfaces.push_back(std::move(result));
    }
}

// Handles subroutines declared outside any package or module. The split between imports and
// functions is the same as for packages, but the records go into the design's own lists.
void convert_compilation_units(ConversionContext& context, const sv::RootSymbol& root, ir::Design& design) {
    for (const sv::CompilationUnitSymbol* unit : root.compilation_units()) {
        if (unit == nullptr) continue;
        for (const sv::Symbol* member : unit->members()) {
            if (member == nullptr || member->kind != sv::SymbolKind::Subroutine) continue;
            const auto& subroutine = member->as<sv::SubroutineSymbol>();
            if (sv::has_flag(subroutine.flags(), sv::MethodFlags::DPIImport)) {
                if (auto import = convert_subroutine_to_dpi_import(subroutine)) design.dpi_imports.push_back(*import);
            } else {
                design.functions.push_back(convert_subroutine_to_function(context, subroutine));
            }
        }
    }
}

// One module per module definition, from a default instance: used when the hierarchy yields
// no instance body at all.
void convert_definitions_as_modules(ConversionContext& context, sv::Compilation& compilation, ir::Design& design) {
    for (const sv::DefinitionSymbol* definition : compilation.get_definitions()) {
        if (definition == nullptr || definition->definition_kind() != sv::DefinitionKind::Module) continue;
        auto module = std::make_unique<ir::Module>(std::string(definition->name));
        try {
            const sv::InstanceBodySymbol& body = compilation.create_default_instance(*definition).body();
            for (const sv::Symbol* symbol : body.get_port_list()) {
                const auto* port = symbol != nullptr ? symbol->as_if<sv::PortSymbol>() : nullptr;
                if (port == nullptr) continue;
                const sv::Type& type = port->get_type();
                // Stricter than integral_width_or: the type must also have a fixed range. A `logic
                // [7:0]` port gets 8, a `real` port gets 1.
                const std::int32_t width = type.is_integral() && type.has_fixed_range()
                                               ? static_cast<std::int32_t>(type.get_fixed_range().width())
                                               : 1;
                module->add_signal(ir::Signal(std::string(port->name), width, to_ir_direction(port->direction())));
            }
            // The context outlives each module, so names gathered for the previous definition are
            // dropped before this one is collected. The process counter likewise starts again at
            // 0.
            context.gen_symbol_names.clear();
            int process_counter = 0;
            // Must stay a named variable: it lives until the try block ends, covering the
            // collection below, and is destroyed before the handler runs if that throws.
            CurrentModuleScope in_module(context, module->name);
            collect_members_from_scope(context, body, *module, process_counter, "");
        } catch (const std::exception& error) {
            // The module keeps what was filled before the failure.
            report_partial_conversion("module", module->name, error);
        }
        design.modules.push_back(std::move(module));
    }
}

}  // namespace

// Each call builds a separate design and leaves the converter unchanged.
std::unique_ptr<ir::Design> SlangToIrConverter::convert() const {
    if (compilation_ == nullptr) return nullptr;
    sv::Compilation& compilation = *compilation_;
    auto design = std::make_unique<ir::Design>();
    const sv::RootSymbol& root = compilation.get_root();
    // All state of the conversion lives here and ends with it: statement lines come from this
    // design's source manager, and no table keyed by this compilation's symbols is left behind
    // for a later conversion (the compilation may be gone by then, its addresses reused).
    ConversionContext context(compilation.get_source_manager());

    for (const sv::PackageSymbol* package : compilation.get_packages()) {
        // `std` is the language's built-in package, not user code, so it gets no record.
        if (package == nullptr || package->name == "std") continue;
        design->packages.push_back(convert_package(context, *package));
    }
    convert_interfaces(context, compilation, *design);
    convert_compilation_units(context, root, *design);

    ModuleCollectionVisitor visitor(context);
    visitor.visit(root);
    // Ownership moves to the design here, leaving null pointers in the visitor's list.
    for (auto& module : visitor.modules()) design->modules.push_back(std::move(module));
    // These three passes take the whole module list, so they must follow the loop that fills it.
    join_inout_port_nets(design->modules);
    mark_child_register_targets(design->modules);
    route_interface_port_writes(design->modules);

    // A single collected module is enough to skip this, so definitions that were never
    // instantiated are not added next to a real hierarchy.
    if (design->modules.empty()) convert_definitions_as_modules(context, compilation, *design);
    return design;
}

}  // namespace korvel::frontend
