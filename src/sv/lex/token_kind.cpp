/*
 * Answers queries about token kinds from one constant table whose row number is the numeric value
 * of the TokenKind. Names, fixed spellings and category flags are read straight from a row.
 * Keyword lookup goes from text to kind through a hash map built from the same table, then checks
 * the row's version. Version names have a small table of their own, searched in both directions.
 */
#include "sv/lex/token_kind.hpp"

#include <array>
#include <string>
#include <unordered_map>

namespace korvel::sv {

namespace {

// The text is empty for kinds without one fixed spelling, such as identifiers. The since field has
// meaning in keyword rows; other rows leave it value-initialized, so test keyword before using it.
struct KindInfo {
    std::string_view name;
    std::string_view text;
    bool keyword;
    bool punctuation;
    KeywordVersion since;
};

// Rows must stay in the order of the TokenKind enumerators, because lookups index by value: a row
// added or moved here alone would shift the answers for the kinds after it.
constexpr KindInfo kind_table[] = {
    {"Unknown", "", false, false, {}},
    {"EndOfFile", "", false, false, {}},
    {"Identifier", "", false, false, {}},
    {"SystemIdentifier", "", false, false, {}},
    {"IntegerLiteral", "", false, false, {}},
    {"IntegerBase", "", false, false, {}},
    {"BasedValue", "", false, false, {}},
    {"UnbasedUnsizedLiteral", "", false, false, {}},
    {"RealLiteral", "", false, false, {}},
    {"TimeLiteral", "", false, false, {}},
    {"StringLiteral", "", false, false, {}},
    {"Directive", "", false, false, {}},
    {"MacroQuote", "`\"", false, false, {}},
    {"MacroEscapedQuote", "`\\`\"", false, false, {}},
    {"MacroPaste", "``", false, false, {}},
#define PUNCT(name, text) {#name, text, false, true, {}},
#include "sv/lex/punctuation.def"
#undef PUNCT
#define KEYWORD(name, text, version) {#name, text, true, false, KeywordVersion::version},
#include "sv/lex/keywords.def"
#undef KEYWORD
};

constexpr size_t kind_total = sizeof(kind_table) / sizeof(kind_table[0]);

// An index past the table falls back to row 0, so a bad kind reads as "Unknown" with no text and
// no flags.
const KindInfo& info(TokenKind kind) {
    size_t index = size_t(kind);
    return kind_table[index < kind_total ? index : 0];
}

// Built on the first call, with initialization that is thread-safe by the language rules. The keys
// are views of string literals, so they stay valid for the whole run.
const std::unordered_map<std::string_view, TokenKind>& keyword_map() {
    static const std::unordered_map<std::string_view, TokenKind> map = [] {
        std::unordered_map<std::string_view, TokenKind> m;
        for (size_t i = 0; i < kind_total; ++i)
            if (kind_table[i].keyword) m.emplace(kind_table[i].text, TokenKind(i));
        return m;
    }();
    return map;
}

struct VersionName {
    KeywordVersion version;
    std::string_view text;
};
constexpr VersionName version_names[] = {
    {KeywordVersion::V1364_1995, "1364-1995"},         {KeywordVersion::V1364_2001_noconfig, "1364-2001-noconfig"},
    {KeywordVersion::V1364_2001, "1364-2001"},         {KeywordVersion::V1364_2005, "1364-2005"},
    {KeywordVersion::V1800_2005, "1800-2005"},         {KeywordVersion::V1800_2009, "1800-2009"},
    {KeywordVersion::V1800_2012, "1800-2012"},         {KeywordVersion::V1800_2017, "1800-2017"},
    {KeywordVersion::V1800_2023, "1800-2023"},
};

}  // namespace

std::string_view to_string(TokenKind kind) { return info(kind).name; }
std::string_view token_text(TokenKind kind) { return info(kind).text; }
bool is_keyword(TokenKind kind) { return info(kind).keyword; }
bool is_punctuation(TokenKind kind) { return info(kind).punctuation; }

// The parts of a based number count separately, so both the base and the value after it are
// literals.
bool is_literal(TokenKind kind) {
    switch (kind) {
        case TokenKind::IntegerLiteral:
        case TokenKind::IntegerBase:
        case TokenKind::BasedValue:
        case TokenKind::UnbasedUnsizedLiteral:
        case TokenKind::RealLiteral:
        case TokenKind::TimeLiteral:
        case TokenKind::StringLiteral: return true;
        default: return false;
    }
}

std::optional<TokenKind> keyword_kind(std::string_view text, KeywordVersion version) {
    const auto& map = keyword_map();
    auto it = map.find(text);
    if (it == map.end()) return std::nullopt;
    // Relies on KeywordVersion values rising from older to newer. A word introduced in V1800_2005
    // is refused under V1364_2001, and the caller gets the same nullopt as for a word that is no
    // keyword.
    if (info(it->second).since > version) return std::nullopt;
    return it->second;
}

// The match is exact: "1800-2017" is found, while "1800" gives nullopt.
std::optional<KeywordVersion> keyword_version_from_string(std::string_view text) {
    for (const auto& v : version_names)
        if (v.text == text) return v.version;
    return std::nullopt;
}

std::string_view to_string(KeywordVersion version) {
    for (const auto& v : version_names)
        if (v.version == version) return v.text;
    return "";
}

// The count is cumulative, taking in keywords from earlier versions too.
size_t keyword_count(KeywordVersion version) {
    size_t n = 0;
    for (size_t i = 0; i < kind_total; ++i)
        if (kind_table[i].keyword && kind_table[i].since <= version) ++n;
    return n;
}

}  // namespace korvel::sv
