#pragma once
// Finds the functional coverage points declared in source comments of the form
// "// coverage point: <name> [description]".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::codegen {

struct CoveragePointPragma {
    std::string name;
    std::string description;  // trimmed rest of the comment, may be empty
    uint32_t line = 0;        // 1-based line of the comment
    std::string file;
};

class PragmaParser {
public:
    // The coverage point comments of a whole text, in line order.
    std::vector<CoveragePointPragma> parse(const std::string& text, const std::string& file) const;
    std::optional<CoveragePointPragma> parse_line(const std::string& line, uint32_t number,
                                                  const std::string& file) const;
    bool is_coverage_pragma(const std::string& line) const;
    // True when the position lies inside a quoted run of the line.
    bool is_in_string(const std::string& line, std::size_t position) const;

    static std::string to_lower(const std::string& text);
    static std::string trim(const std::string& text);
};

}  // namespace korvel::codegen
