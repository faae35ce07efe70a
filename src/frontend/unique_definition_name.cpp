/*
 * Builds the name by walking the body's members in order and appending one suffix for each
 * parameter that passes the filters, so the result depends on declaration order as well as on the
 * values.
 */
#include "frontend/unique_definition_name.hpp"

#include <cctype>

#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::frontend {

namespace {

// First letter of every underscore-separated word, upper-cased: "DATA_WIDTH" -> "DW",
// "addr_w" -> "AW", "_seed_val" -> "SV". A name made only of underscores keeps its first character.
std::string abbreviate(std::string_view name) {
    std::string result;
    bool word_start = true;
    for (char c : name) {
        if (c == '_') {
            word_start = true;
        } else if (word_start) {
            // The cast to unsigned char matters: toupper is undefined for a negative char value.
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            word_start = false;
        }
    }
    if (result.empty() && !name.empty()) result = std::string(1, name.front());
    return result;
}

// A minus sign cannot appear in a C++ identifier, so -3 becomes "neg3".
std::string value_text(const sv::SvInt& value) {
    std::string text = value.to_string(sv::LiteralBase::Decimal, false, 16777215);
    if (!text.empty() && text.front() == '-') text = "neg" + text.substr(1);
    return text;
}

}  // namespace

std::string get_unique_definition_name(const sv::InstanceBodySymbol& body) {
    std::string result(body.get_definition().name);
    for (const sv::Symbol* member : body.members()) {
        if (member == nullptr || member->kind != sv::SymbolKind::Parameter) continue;
        const auto& parameter = member->as<sv::ParameterSymbol>();
        // A localparam cannot be overridden by an instantiation, so it is left out.
        if (parameter.is_local_param()) continue;
        const sv::ConstantValue& value = parameter.get_value();
        if (!value.is_integer()) continue;
        // A parameter ADDR_W of -3 adds "_AWneg3".
        result += "_" + abbreviate(parameter.name) + value_text(value.integer());
    }
    return result;
}

}  // namespace korvel::frontend
