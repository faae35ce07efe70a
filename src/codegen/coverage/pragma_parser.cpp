/*
 * Scans source text line by line for coverage point comments and returns one record per match.
 * parse numbers the lines and hands each to parse_line, which finds the comment start, rejects it
 * if is_in_string places it inside quotes, and then steps through the fixed words with skip_blanks
 * and take. The parser holds no state, so each line is judged on its own.
 */
#include "codegen/coverage/pragma_parser.hpp"

#include <cctype>
#include <sstream>

namespace korvel::codegen {

namespace {

std::size_t skip_blanks(const std::string& text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    return pos;
}

// True when `word` starts at `pos`; moves `pos` past it.
bool take(const std::string& text, std::size_t& pos, const char* word) {
    // `pos` may equal the text size, where the comparison simply fails, but must not exceed it, as
    // compare would then throw.
    const std::string w(word);
    if (text.compare(pos, w.size(), w) != 0) return false;
    pos += w.size();
    return true;
}

}  // namespace

std::vector<CoveragePointPragma> PragmaParser::parse(const std::string& text, const std::string& file) const {
    std::vector<CoveragePointPragma> out;
    std::istringstream in(text);
    std::string line;
    uint32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline strips only the newline, so text with CRLF line ends would otherwise keep a
        // carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto pragma = parse_line(line, number, file)) out.push_back(std::move(*pragma));
    }
    return out;
}

std::optional<CoveragePointPragma> PragmaParser::parse_line(const std::string& line, uint32_t number,
                                                            const std::string& file) const {
    if (line.size() < 2) return std::nullopt;
    const std::size_t slashes = line.find("//");
    // Only the first "//" of the line is considered.
    if (slashes == std::string::npos || is_in_string(line, slashes)) return std::nullopt;
    // Keywords are matched on a lowercase copy, while name and description come from the original.
    // Lowering keeps the length, so positions fit both: "// Coverage Point: Full queue is full"
    // gives name "Full" and description "queue is full".
    const std::string lowered = to_lower(line);
    std::size_t pos = skip_blanks(lowered, slashes + 2);
    if (pos >= lowered.size()) return std::nullopt;
    if (!take(lowered, pos, "coverage")) return std::nullopt;
    pos = skip_blanks(lowered, pos);
    if (!take(lowered, pos, "point")) return std::nullopt;
    pos = skip_blanks(lowered, pos);
    if (!take(lowered, pos, ":")) return std::nullopt;
    const std::string rest = line.substr(skip_blanks(line, pos));
    if (rest.empty()) return std::nullopt;
    const std::size_t gap = rest.find_first_of(" \t");
    CoveragePointPragma pragma;
    if (gap == std::string::npos) {
        pragma.name = trim(rest);
    } else {
        pragma.name = rest.substr(0, gap);
        pragma.description = trim(rest.substr(gap));
    }
    if (pragma.name.empty()) return std::nullopt;
    pragma.line = number;
    pragma.file = file;
    return pragma;
}

bool PragmaParser::is_coverage_pragma(const std::string& line) const { return parse_line(line, 0, "").has_value(); }

bool PragmaParser::is_in_string(const std::string& line, std::size_t position) const {
    bool inside = false;
    char quote = 0;
    // Clamped so that a position beyond the line end just scans the whole line.
    const std::size_t end = position < line.size() ? position : line.size();
    for (std::size_t i = 0; i < end; ++i) {
        const char c = line[i];
        if (!inside) {
            if (c == '"' || c == '\'') {
                inside = true;
                quote = c;
            }
        } else if (c == '\\' && i + 1 < end) {
            // Skips the escaped character, so that an escaped quote does not end the run.
            ++i;
        } else if (c == quote) {
            inside = false;
        }
    }
    return inside;
}

std::string PragmaParser::to_lower(const std::string& text) {
    std::string out = text;
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string PragmaParser::trim(const std::string& text) {
    const char* blanks = " \t\n\r";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks only must return here, as the substr below needs a valid start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace korvel::codegen
