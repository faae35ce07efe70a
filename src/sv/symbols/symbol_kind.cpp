/*
 * Names and classifies symbol kinds: to_string expands the same macro lists that define the enum,
 * and the two predicates nest, so a variable kind also counts as a value kind.
 */
#include "sv/symbols/symbol_kind.hpp"

namespace korvel::sv {

std::string_view to_string(SymbolKind kind) {
    switch (kind) {
#define KORVEL_SV_SYMBOL_KIND_CASE(name) \
    case SymbolKind::name:               \
        return #name;
        KORVEL_SV_SYMBOL_KINDS(KORVEL_SV_SYMBOL_KIND_CASE)
        KORVEL_SV_TYPE_KINDS(KORVEL_SV_SYMBOL_KIND_CASE)
#undef KORVEL_SV_SYMBOL_KIND_CASE
    }
    // The lists cover every enumerator, so this is reached only by a number outside the enum cast
    // to SymbolKind.
    return "Unknown";
}

bool is_variable_kind(SymbolKind kind) {
    switch (kind) {
        case SymbolKind::Variable:
        case SymbolKind::FormalArgument:
        case SymbolKind::Field:
        case SymbolKind::ClassProperty:
        case SymbolKind::Iterator:
        case SymbolKind::PatternVar:
        case SymbolKind::ClockVar:
        case SymbolKind::LocalAssertionVar:
            return true;
        default:
            return false;
    }
}

bool is_value_kind(SymbolKind kind) {
    return is_variable_kind(kind) || kind == SymbolKind::Net || kind == SymbolKind::Parameter ||
           kind == SymbolKind::EnumValue || kind == SymbolKind::Specparam;
}

}  // namespace korvel::sv
