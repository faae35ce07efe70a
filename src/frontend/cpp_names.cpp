/*
 * Decides how a SystemVerilog name is spelled in generated C++. One fixed word set drives the
 * renaming, and references to locals and arguments are tested against the same set, so they match
 * names declared through cpp_safe_name. A full lookup tries that renaming first, then the
 * generate-block table of the context, and last the name as written.
 */
#include "frontend/cpp_names.hpp"

#include <string>
#include <unordered_set>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "sv/binding/expression.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/symbol_kind.hpp"

namespace korvel::frontend {

namespace {

// C++ keywords and alternative tokens, and the names that generated code uses unqualified or
// as namespaces (a local of one of these names would hide or break them).
const std::unordered_set<std::string_view>& reserved_names() {
    // Built once on the first call. The views point at string literals, which live as long as the
    // program, so no entry can dangle.
    static const std::unordered_set<std::string_view> names = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq", "final", "override", "core", "std", "korvel", "sim", "vpi",
        "size_t", "ptrdiff_t", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
        "uint64_t", "SvArray", "Value4", "Logic4", "NULL", "assert"};
    return names;
}

}  // namespace

std::string cpp_safe_name(std::string_view name) {
    if (reserved_names().count(name) == 0) return std::string(name);
    return std::string(name) + "_kw";
}

std::optional<std::string> renamed_local(const sv::NamedValueExpression& named) {
    // Module members always have a symbol; procedural locals and result variables have none.
    const sv::Symbol* symbol = named.symbol();
    // Formal arguments do carry a symbol but are still subject to renaming, so they are let
    // through. A reference to any other symbol keeps its name here, even when that name is
    // reserved.
    if (symbol != nullptr && symbol->kind != sv::SymbolKind::FormalArgument) return std::nullopt;
    std::string safe = cpp_safe_name(named.name());
    // An unchanged name yields nothing, so a caller can tell a rename from a plain name: "delete"
    // gives "delete_kw", "count" gives no value.
    if (safe == named.name()) return std::nullopt;
    return safe;
}

std::string referenced_name(ConversionContext& context, const sv::NamedValueExpression& named) {
    if (auto renamed = renamed_local(named)) return *renamed;
    if (named.symbol()) {
        // The table is keyed by symbol address rather than by name, so members called x in two
        // generate blocks keep separate entries. Using find also avoids inserting an empty name
        // for a symbol that has none.
        auto it = context.gen_symbol_names.find(named.symbol());
        if (it != context.gen_symbol_names.end()) return it->second;
    }
    return std::string(named.name());
}

}  // namespace korvel::frontend
