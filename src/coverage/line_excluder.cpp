#include "coverage/line_excluder.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace korvel::coverage {

namespace {

// Largest 32-bit line number, used as an open end so that the real length of the file need not be
// known.
constexpr uint32_t kEndOfFile = 0xFFFFFFFFu;

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// True when the text begins with the word (or words) and no letter, digit or
// underscore follows, so "coverage offset" does not begin with "coverage off".
bool starts_with_word(const std::string& text, const std::string& word) {
    // A text shorter than the word fails this comparison, so the index below stays in range.
    if (text.compare(0, word.size(), word) != 0) return false;
    return text.size() == word.size() || !is_word_char(text[word.size()]);
}

// Removes the leading word and the white space after it.
std::string after_word(const std::string& text, const std::string& word) {
    // Skips the word unchecked, so the caller must have matched it first; on a shorter text substr
    // could throw.
    std::size_t pos = word.size();
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    return text.substr(pos);
}

struct PrefixRule {
    const char* underscore_form;
    const char* spaced_form;
    PragmaType type;
};

constexpr PrefixRule kPrefixes[] = {
    {"coverage_line_off", "coverage line off", PragmaType::LINE_OFF},
    {"coverage_line_on", "coverage line on", PragmaType::LINE_ON},
    {"coverage_branch_off", "coverage branch off", PragmaType::BRANCH_OFF},
    {"coverage_branch_on", "coverage branch on", PragmaType::BRANCH_ON},
    {"coverage_toggle_off", "coverage toggle off", PragmaType::TOGGLE_OFF},
    {"coverage_toggle_on", "coverage toggle on", PragmaType::TOGGLE_ON},
    {"coverage_block_off", nullptr, PragmaType::EXCLUDE},
    {"coverage_off", nullptr, PragmaType::COVERAGE_OFF},
    {"coverage_on", nullptr, PragmaType::COVERAGE_ON},
    {"coverage exclude", nullptr, PragmaType::EXCLUDE},
    {"coverage off", nullptr, PragmaType::COVERAGE_OFF},
    {"coverage on", nullptr, PragmaType::COVERAGE_ON},
};

}  // namespace

std::string LineExcluder::strip_comment_markers(const std::string& text) {
    std::string out = text;
    if (out.size() >= 2 && out.compare(0, 2, "//") == 0) {
        out.erase(0, 2);
    } else if (out.size() >= 4 && out.compare(0, 2, "/*") == 0) {
        out.erase(0, 2);
        // Searches from the end, so an earlier closer inside the text does not cut it short.
        const std::size_t close = out.rfind("*/");
        if (close != std::string::npos) out.erase(close);
    }
    const char* space = " \t\n\v\f\r";
    const std::size_t first = out.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(space) - first + 1);
}

std::string LineExcluder::to_lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<PragmaType> LineExcluder::try_parse_pragma(const std::string& comment) const {
    std::string text = to_lower(strip_comment_markers(comment));
    if (text.empty()) return std::nullopt;
    if (starts_with_word(text, "verilator")) {
        text = after_word(text, "verilator");
        if (text.empty()) return std::nullopt;
        if (starts_with_word(text, "lint_off")) {
            return starts_with_word(after_word(text, "lint_off"), "unused") ? std::optional(PragmaType::EXCLUDE)
                                                                            : std::nullopt;
        }
    }
    // Early exit for ordinary comments. A table entry that did not begin with "coverage" would
    // never be reached.
    if (text.size() < 8 || text.compare(0, 8, "coverage") != 0) return std::nullopt;
    for (const PrefixRule& rule : kPrefixes) {
        if (starts_with_word(text, rule.underscore_form)) return rule.type;
        if (rule.spaced_form != nullptr && starts_with_word(text, rule.spaced_form)) return rule.type;
    }
    return std::nullopt;
}

std::vector<CoveragePragma> LineExcluder::parse_coverage_pragmas(const std::vector<SourceComment>& comments) const {
    std::vector<CoveragePragma> out;
    for (const SourceComment& c : comments)
        if (auto type = try_parse_pragma(c.text)) out.push_back({*type, c.line, c.column, c.file});
    return out;
}

// The off and on forms of a kind must yield the same word, because it becomes part of the key that
// pairs them.
std::string LineExcluder::get_coverage_type(PragmaType type) {
    switch (type) {
    case PragmaType::LINE_OFF:
    case PragmaType::LINE_ON: return "LINE";
    case PragmaType::BRANCH_OFF:
    case PragmaType::BRANCH_ON: return "BRANCH";
    case PragmaType::TOGGLE_OFF:
    case PragmaType::TOGGLE_ON: return "TOGGLE";
    default: return "ALL";
    }
}

bool LineExcluder::is_off_pragma(PragmaType type) {
    return type == PragmaType::COVERAGE_OFF || type == PragmaType::LINE_OFF || type == PragmaType::BRANCH_OFF ||
           type == PragmaType::TOGGLE_OFF;
}

PragmaType LineExcluder::get_matching_on_pragma(PragmaType type) {
    switch (type) {
    case PragmaType::LINE_OFF: return PragmaType::LINE_ON;
    case PragmaType::BRANCH_OFF: return PragmaType::BRANCH_ON;
    case PragmaType::TOGGLE_OFF: return PragmaType::TOGGLE_ON;
    default: return PragmaType::COVERAGE_ON;
    }
}

void LineExcluder::process_file_comments(const std::string& file, const std::vector<SourceComment>& comments) {
    const std::string where = file + ":";
    for (const CoveragePragma& pragma : parse_coverage_pragmas(comments)) {
        const std::string kind = get_coverage_type(pragma.type);
        const std::string key = where + kind;
        const std::string line = std::to_string(pragma.line);
        if (is_off_pragma(pragma.type)) {
            auto open = open_regions.find(key);
            if (open != open_regions.end()) {
                warnings.push_back(where + line + ": warning: Nested coverage off pragma (previous at line " +
                                   std::to_string(open->second.start_line) + ")");
            }
            // Replaces an open region of the same key, so the warning above has to read the
            // previous start first. Off at 5 and 9 with on at 20 gives 9 to 20.
            open_regions[key] = {pragma.line, kind, pragma.type};
        } else if (pragma.type == PragmaType::EXCLUDE) {
            context.add_region({pragma.line, pragma.line, file, "ALL"});
        } else {
            auto open = open_regions.find(key);
            if (open == open_regions.end()) {
                warnings.push_back(where + line + ": warning: Unmatched coverage on pragma");
                continue;
            }
            context.add_region({open->second.start_line, pragma.line, file, kind});
            open_regions.erase(open);
        }
    }
    // Off pragmas still open run to the end of the file, reported in line order.
    std::vector<std::pair<std::string, OpenRegion>> unclosed;
    for (const auto& [key, region] : open_regions)
        if (key.compare(0, where.size(), where) == 0) unclosed.emplace_back(key, region);
    std::sort(unclosed.begin(), unclosed.end(),
              [](const auto& a, const auto& b) { return a.second.start_line < b.second.start_line; });
    for (const auto& [key, region] : unclosed) {
        warnings.push_back(where + std::to_string(region.start_line) +
                           ": warning: Unclosed coverage off pragma (extends to end of file)");
        context.add_region({region.start_line, kEndOfFile, file, region.types});
        open_regions.erase(key);
    }
}

}  // namespace korvel::coverage
