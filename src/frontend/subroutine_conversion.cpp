#include "frontend/subroutine_conversion.hpp"

#include <functional>
#include <set>
#include <string>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_tree_structs.hpp"
#include "frontend/statement_converter.hpp"
#include "sv/binding/statement.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace {

struct TypeText {
    std::string text;
    std::int32_t width = 0;
};

// The type text of a DPI argument or open-array element: a predefined integral
// type keeps its keyword; any other integral type (a packed vector, a typedef,
// a packed struct) is named by its base, "logic" when four-state and "bit"
// otherwise, so the DPI glue can tell the svLogicVecVal layout from the
// svBitVecVal one; an enum is passed as its base type. Other types keep their name.
std::string dpi_base_type_text(const sv::Type& element) {
    const sv::Type& canonical = element.get_canonical_type();
    if (!canonical.is_integral()) return std::string(element.name());
    if (const auto* enumeration = canonical.as_if<sv::EnumType>()) return dpi_base_type_text(enumeration->base_type());
    static const std::set<std::string, std::less<>> keywords = {"bit",     "logic",    "reg",     "int",    "shortint",
                                                                 "longint", "byte",     "integer", "time"};
    if (keywords.count(canonical.name()) != 0) return std::string(canonical.name());
    return canonical.is_four_state() ? "logic" : "bit";
}

// Type text and width of a DPI import or export type (return type or argument).
TypeText dpi_type_text(const sv::Type& type) {
    const sv::Type& canonical = type.get_canonical_type();
    if (canonical.is_void()) return {"void", 0};
    if (type.is_integral()) return {dpi_base_type_text(type), static_cast<std::int32_t>(type.get_bit_width())};
    if (canonical.is_string()) return {"string", 0};
    if (canonical.is_chandle()) return {"chandle", 64};
    return {std::string(type.name()), 1};
}

// Type text and width of a function or task argument: integral types carry their width,
// every other type keeps its name with width 1.
TypeText function_type_text(const sv::Type& type) {
    if (type.is_integral()) return {std::string(type.name()), static_cast<std::int32_t>(type.get_bit_width())};
    // An unpacked struct stored as one vector is passed as that vector.
    if (is_vector_struct(type)) return {std::string(type.name()), static_cast<std::int32_t>(type.get_bitstream_width())};
    return {std::string(type.name()), 1};
}

std::int32_t direction_code(sv::ArgumentDirection direction) {
    switch (direction) {
    case sv::ArgumentDirection::In: return 0;
    case sv::ArgumentDirection::Out: return 1;
    case sv::ArgumentDirection::InOut: return 2;
    case sv::ArgumentDirection::Ref: return 3;
    }
    return 0;
}

// A formal of a fixed-size unpacked array carries the array's dimensions and the element's
// width: a ref formal of integral elements is the caller's array itself; a formal passed by
// value (of integral or real elements, reals held as their bit patterns) is a vector of the
// elements, copied in and out by the caller.
void describe_array_formal(ir::FunctionArgument& argument, const sv::Type& type) {
    std::vector<std::uint32_t> dims;
    const sv::Type* element = &type.get_canonical_type();
    while (const auto* array = element->as_if<sv::FixedSizeUnpackedArrayType>()) {
        dims.push_back(static_cast<std::uint32_t>(array->range().width()));
        element = &array->element_type().get_canonical_type();
    }
    const bool by_value = argument.direction != ir::kArgRef && element->is_floating();
    if (dims.empty() || (!element->is_integral() && !by_value)) return;
    argument.unpacked_dims = std::move(dims);
    argument.width = static_cast<std::int32_t>(element->get_bit_width());
}

ir::FunctionArgument make_argument(const sv::FormalArgumentSymbol& formal, const TypeText& type) {
    ir::FunctionArgument argument;
    argument.name = std::string(formal.name);
    argument.type = type.text;
    argument.width = type.width;
    argument.direction = direction_code(formal.direction());
    return argument;
}

// Fills the open-array fields of a DPI import argument whose type is a DPI open array:
// "bit[]" for one open dimension of bit, "logic[]" for one of an anonymous four-state packed type.
void describe_open_array(ir::FunctionArgument& argument, const sv::DpiOpenArrayType& outermost) {
    int levels = 0;
    const sv::Type* element = &outermost;
    while (const auto* open = element->get_canonical_type().as_if<sv::DpiOpenArrayType>()) {
        ++levels;
        element = &open->element_type();
    }
    argument.is_open_array = true;
    argument.is_packed_open = outermost.is_packed();
    argument.element_type = dpi_base_type_text(*element);
    argument.element_width = element->is_integral() ? static_cast<std::int32_t>(element->get_bit_width()) : 1;
    argument.open_dims = levels;
    argument.type = argument.element_type;
    for (int i = 0; i < levels; ++i) argument.type += "[]";
}

// The interface definition name behind a virtual interface type.
std::string virtual_interface_name(const sv::VirtualInterfaceType& type) {
    if (const sv::Symbol* definition = type.interface_definition()) return std::string(definition->name);
    return std::string(type.interface_name());
}

// Appends the converted statements of a function body: lists and blocks are flattened, the
// separate declarations of loop variables are left out, statements without a conversion are
// dropped.
void convert_body(ConversionContext& context, const sv::Statement& statement, const std::set<std::string>& loop_vars,
                  ir::Function& function) {
    switch (statement.kind) {
    case sv::StatementKind::List:
        for (const sv::Statement* s : statement.as<sv::StatementList>().list()) {
            if (s != nullptr) convert_body(context, *s, loop_vars, function);
        }
        return;
    case sv::StatementKind::Block:
        convert_body(context, statement.as<sv::BlockStatement>().body(), loop_vars, function);
        return;
    case sv::StatementKind::VariableDeclaration:
        if (loop_vars.count(std::string(statement.as<sv::VariableDeclStatement>().variable().name)) != 0) return;
        break;
    default:
        break;
    }
    std::unique_ptr<ir::Statement> converted = convert_statement_impl(context, statement);
    if (!converted) return;
    apply_source_line(context, *converted, statement);
    function.body.push_back(std::move(converted));
}

}  // namespace

std::unique_ptr<ir::DPIImport> convert_subroutine_to_dpi_import(const sv::SubroutineSymbol& subroutine) {
    const sv::MethodFlags flags = subroutine.flags();
    if (!sv::has_flag(flags, sv::MethodFlags::DPIImport)) return nullptr;
    ir::DPIPurity purity = ir::DPIPurity::None;
    if (sv::has_flag(flags, sv::MethodFlags::Pure)) {
        purity = ir::DPIPurity::Pure;
    } else if (sv::has_flag(flags, sv::MethodFlags::DPIContext)) {
        purity = ir::DPIPurity::Context;
    }
    const ir::DPISubroutineKind kind = subroutine.subroutine_kind() == sv::SubroutineKind::Task
                                           ? ir::DPISubroutineKind::Task
                                           : ir::DPISubroutineKind::Function;
    auto import = std::make_unique<ir::DPIImport>(std::string(subroutine.name), kind, purity);
    const TypeText ret = dpi_type_text(subroutine.get_return_type());
    import->return_type = ret.text;
    import->return_width = ret.width;
    for (const sv::FormalArgumentSymbol* formal : subroutine.arguments()) {
        if (formal == nullptr) continue;
        const sv::Type& type = formal->get_type();
        ir::FunctionArgument argument = make_argument(*formal, dpi_type_text(type));
        if (const auto* open = type.get_canonical_type().as_if<sv::DpiOpenArrayType>()) {
            describe_open_array(argument, *open);
        }
        import->arguments.push_back(std::move(argument));
    }
    return import;
}

std::optional<ir::DPIExport> convert_dpi_export_syntax(const sv::DpiExportSyntax& syntax, const sv::Scope& scope) {
    const sv::Token* name_token = syntax.name();
    const std::string routine = name_token != nullptr ? std::string(name_token->value_text()) : std::string();
    if (routine.empty()) return std::nullopt;

    ir::DPIExport result;
    result.name = routine;
    const sv::Token* c_token = syntax.c_identifier();
    const std::string c_name = c_token != nullptr ? std::string(c_token->value_text()) : std::string();
    result.c_name = (!c_name.empty() && c_name != routine) ? c_name : routine;
    const sv::Token* keyword = syntax.function_or_task();
    result.kind = (keyword != nullptr && keyword->kind() == sv::TokenKind::TaskKeyword)
                      ? ir::DPISubroutineKind::Task
                      : ir::DPISubroutineKind::Function;

    const sv::Symbol* target = scope.find(routine);
    if (target == nullptr || target->kind != sv::SymbolKind::Subroutine) return result;
    const auto& subroutine = target->as<sv::SubroutineSymbol>();
    const TypeText ret = dpi_type_text(subroutine.get_return_type());
    result.return_type = ret.text;
    result.return_width = ret.width;
    for (const sv::FormalArgumentSymbol* formal : subroutine.arguments()) {
        if (formal != nullptr) result.arguments.push_back(make_argument(*formal, dpi_type_text(formal->get_type())));
    }
    return result;
}

std::unique_ptr<ir::Function> convert_subroutine_to_function(ConversionContext& context,
                                                             const sv::SubroutineSymbol& subroutine) {
    TypeText ret{"void", 0};
    bool two_state_result = false;
    if (subroutine.subroutine_kind() == sv::SubroutineKind::Function) {
        const sv::Type& type = subroutine.get_return_type();
        if (type.get_canonical_type().is_void()) {
            ret = {std::string(type.name()), 0};
        } else {
            ret = function_type_text(type);
            // The result variable starts at 0 for a two-state type, at x otherwise (IEEE 1800 6.8).
            two_state_result = !type.is_four_state();
        }
    }
    auto function = std::make_unique<ir::Function>(cpp_safe_name(subroutine.name), ret.text, ret.width);
    function->is_automatic = subroutine.default_lifetime() == sv::VariableLifetime::Automatic;
    function->return_two_state = two_state_result;

    for (const sv::FormalArgumentSymbol* formal : subroutine.arguments()) {
        if (formal == nullptr) continue;
        const sv::Type& type = formal->get_type();
        ir::FunctionArgument argument = make_argument(*formal, function_type_text(type));
        argument.name = cpp_safe_name(formal->name);
        describe_array_formal(argument, type);
        if (const auto* vif = type.get_canonical_type().as_if<sv::VirtualInterfaceType>()) {
            argument.is_virtual_interface = true;
            argument.interface_name = virtual_interface_name(*vif);
        }
        function->arguments.push_back(std::move(argument));
    }

    try {
        if (const sv::Statement* body = subroutine.get_body()) {
            std::set<std::string> loop_vars;
            collect_for_loop_var_names(*body, loop_vars);
            convert_body(context, *body, loop_vars, *function);
        }
    } catch (const std::exception& error) {
        // A body that cannot be converted completely keeps the statements converted so far.
        report_partial_conversion("function", function->name, error);
    }
    return function;
}

}  // namespace korvel::frontend
