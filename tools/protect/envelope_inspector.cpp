/*
 * Finds envelope directives by plain substring search over the whole text, without splitting it
 * into lines or checking their order. directive_values looks for the long prefix plus a keyword
 * and lets value_after parse what follows; first_directive_value takes the first hit.
 * missing_envelope_keywords tests presence alone and does not look at values.
 */
#include "envelope_inspector.hpp"

#include <algorithm>

namespace korvel::protect {
namespace {

constexpr std::string_view long_prefix = "`pragma protect ";
constexpr std::string_view whitespace = " \t\n\v\f\r";

// find_first_not_of returns npos when only whitespace is left; min turns that into the text's
// size, which callers test as the end.
std::size_t skip_whitespace(std::string_view text, std::size_t at) {
    return std::min(text.find_first_not_of(whitespace, at), text.size());
}

// The value of a directive whose keyword ends at `at`, and the offset past it.
std::optional<std::pair<std::string, std::size_t>> value_after(std::string_view text, std::size_t at, bool quoted) {
    at = skip_whitespace(text, at);
    // This also rejects longer keywords: a search for "key" that hits "key_block" finds "_" here
    // and gives no value.
    if (at >= text.size() || text[at] != '=') {
        return std::nullopt;
    }
    at = skip_whitespace(text, at + 1);
    if (quoted) {
        if (at >= text.size() || text[at] != '"') {
            return std::nullopt;
        }
        // A quoted value may be empty or run over several lines, but one without a closing quote
        // counts as no value.
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        return std::pair{std::string(text.substr(at + 1, close - at - 1)), close + 1};
    }
    const std::size_t end = std::min(text.find_first_of(whitespace, at), text.size());
    // Unlike a quoted value, an unquoted one must have at least one character.
    if (end == at) {
        return std::nullopt;
    }
    return std::pair{std::string(text.substr(at, end - at)), end};
}

}  // namespace

std::vector<std::string_view> missing_envelope_keywords(std::string_view text) {
    std::vector<std::string_view> missing;
    for (const std::string_view keyword : required_envelope_keywords) {
        if (text.find(std::string(long_prefix) + std::string(keyword)) == std::string_view::npos) {
            missing.push_back(keyword);
        }
    }
    return missing;
}

std::vector<std::string> directive_values(std::string_view text, std::string_view keyword, bool quoted) {
    const std::string directive = std::string(long_prefix) + std::string(keyword);
    std::vector<std::string> values;
    std::size_t at = text.find(directive);
    while (at != std::string_view::npos) {
        // Without a value the search moves on by one character, which keeps the loop from finding
        // the same place again. After a value it resumes past it, so directive text inside quotes
        // is not counted.
        std::size_t next = at + 1;
        if (auto found = value_after(text, at + directive.size(), quoted)) {
            values.push_back(std::move(found->first));
            next = found->second;
        }
        at = text.find(directive, next);
    }
    return values;
}

std::optional<std::string> first_directive_value(std::string_view text, std::string_view keyword, bool quoted) {
    std::vector<std::string> values = directive_values(text, keyword, quoted);
    if (values.empty()) {
        return std::nullopt;
    }
    return std::move(values.front());
}

}  // namespace korvel::protect
