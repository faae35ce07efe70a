#pragma once
// Turns the coverage exclusion pragmas of source comments into exclusion
// regions: an off pragma and its matching on pragma exclude the lines between
// them, a single-line pragma its own line, and an off pragma left open the rest
// of the file.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/coverage/coverage_types.hpp"

namespace korvel::coverage {

enum class PragmaType : uint32_t {
    COVERAGE_OFF = 0,
    COVERAGE_ON = 1,
    LINE_OFF = 2,
    LINE_ON = 3,
    BRANCH_OFF = 4,
    BRANCH_ON = 5,
    TOGGLE_OFF = 6,
    TOGGLE_ON = 7,
    EXCLUDE = 10,
};

struct CoveragePragma {
    PragmaType type = PragmaType::COVERAGE_OFF;
    uint32_t line = 0;
    uint32_t column = 0;
    std::string file;
};

class LineExcluder {
public:
    struct OpenRegion {
        uint32_t start_line = 0;
        std::string types;
        PragmaType pragma = PragmaType::COVERAGE_OFF;
    };

    // Adds the regions of one file's comments to `context` and the problems
    // found ("file:line: warning: ...") to `warnings`.
    void process_file_comments(const std::string& file, const std::vector<SourceComment>& comments);
    std::vector<CoveragePragma> parse_coverage_pragmas(const std::vector<SourceComment>& comments) const;
    // The pragma a comment text holds; keywords match as whole words only.
    std::optional<PragmaType> try_parse_pragma(const std::string& text) const;

    static std::string strip_comment_markers(const std::string& text);
    static std::string to_lower(const std::string& text);
    static std::string get_coverage_type(PragmaType type);
    static bool is_off_pragma(PragmaType type);
    static PragmaType get_matching_on_pragma(PragmaType type);

    ExclusionContext context;
    std::vector<std::string> warnings;
    std::unordered_map<std::string, OpenRegion> open_regions;
};

}  // namespace korvel::coverage
