#pragma once
// Reader of the extended LCOV coverage file into plain records, one
// ParsedSourceFile per "SF" section. Names keep the escape sequences of the
// file exactly as written, so they pass unchanged through a merge.
//
// A numeric field that cannot be read is an error (LcovFormatError, naming the
// line): a corrupt input must never turn into zero counts. Content that is
// merely skipped (short records, records outside a section, lines that are no
// record, unknown record types, a section left open) is reported as a warning
// in ParsedCoverageData::warnings.

#include <cstdint>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::coverage {

struct ParsedBranch {
    uint32_t line = 0;
    uint32_t block = 0;
    uint32_t branch = 0;
    uint64_t hits = 0;
};

struct ParsedToggle {
    uint32_t line = 0;
    std::string signal;
    uint32_t bit = 0;
    std::string direction;
    uint64_t hits = 0;
};

struct ParsedFsmState {
    uint32_t line = 0;
    std::string fsm_name;
    std::string state;
    uint64_t hits = 0;
};

struct ParsedFsmTransition {
    uint32_t line = 0;
    std::string fsm_name;
    std::string from_state;
    std::string to_state;
    uint64_t hits = 0;
};

struct ParsedFunctionalPoint {
    uint32_t line = 0;
    std::string name;
    uint64_t hits = 0;
};

struct ParsedAssertion {
    uint32_t line = 0;
    std::string name;
    std::string result;
    uint64_t hits = 0;
};

struct ParsedExclusion {
    uint32_t start_line = 0;
    uint32_t end_line = 0;
    std::string types;
};

struct ParsedSourceFile {
    std::string path;
    std::map<uint32_t, uint64_t> lines;
    uint32_t lines_found = 0;
    uint32_t lines_hit = 0;
    std::vector<ParsedBranch> branches;
    uint32_t branches_found = 0;
    uint32_t branches_hit = 0;
    std::vector<ParsedToggle> toggles;
    uint32_t toggles_found = 0;
    uint32_t toggles_hit = 0;
    std::vector<ParsedFsmState> fsm_states;
    uint32_t fsm_states_found = 0;
    uint32_t fsm_states_hit = 0;
    std::vector<ParsedFsmTransition> fsm_transitions;
    uint32_t fsm_transitions_found = 0;
    uint32_t fsm_transitions_hit = 0;
    std::vector<ParsedFunctionalPoint> functional_points;
    uint32_t functional_found = 0;
    uint32_t functional_hit = 0;
    std::vector<ParsedAssertion> assertions;
    uint32_t assertions_found = 0;
    uint32_t assertions_hit = 0;
    std::vector<ParsedExclusion> exclusions;
    uint32_t exclusion_count = 0;
    // 64-bit: regions that run to the end of the file count about 2^32 lines each.
    uint64_t excluded_lines = 0;
};

// Content that was read past without being used, with its 1-based line number.
struct ParseWarning {
    uint32_t line = 0;
    std::string message;
};

struct ParsedCoverageData {
    // At most this many warnings are kept; warning_count counts them all, so a
    // file of garbage cannot flood the console or the memory.
    static constexpr size_t max_kept_warnings = 100;

    std::string test_name;
    std::vector<ParsedSourceFile> files;
    std::vector<ParseWarning> warnings;
    uint64_t warning_count = 0;
};

// A coverage file whose content cannot be read. what() names the file (when
// known) and the line: "path:line: message".
class LcovFormatError : public std::runtime_error {
public:
    LcovFormatError(const std::string& where, uint32_t line, const std::string& message)
        : std::runtime_error((where.empty() ? "line " : where + ":") + std::to_string(line) + ": " + message),
          line_(line) {}
    uint32_t line() const { return line_; }

private:
    uint32_t line_;
};

class LcovParser {
public:
    // Throws std::runtime_error ("Cannot open LCOV file: " and the path) when the
    // file cannot be opened and LcovFormatError naming the path and line when its
    // content cannot be read.
    ParsedCoverageData parse_file(const std::string& path) const;
    // As parse_file; errors name the line only.
    ParsedCoverageData parse_stream(std::istream& in) const;

    // Fills the totals of each kind that the file left at zero from the records.
    static void finalize_source_file(ParsedSourceFile& file);

    // Fields of a record value, split at commas. A comma that follows a
    // backslash belongs to the field (escaped names); an empty last field is dropped.
    static std::vector<std::string> split(const std::string& text, char separator);
    // Plain unsigned decimal numbers; anything else throws std::invalid_argument.
    static uint32_t parse_uint32(const std::string& text);
    static uint64_t parse_uint64(const std::string& text);
    // As parse_uint64, and "-" for zero.
    static uint64_t parse_hit_count(const std::string& text);

private:
    ParsedCoverageData parse(std::istream& in, const std::string& where) const;
};

// Sets each kind's found and hit totals (and the exclusion totals) from the
// section's records: all of them, or with `only_missing` only those the file
// left at zero for kinds that have records (the excluded-line sum is then kept).
void count_totals(ParsedSourceFile& file, bool only_missing);

// Lines of one exclusion region: 0 when it ends before it starts, else
// end - start + 1 in 32-bit arithmetic (so a region to the open end 4294967295
// counts up to that line).
uint64_t excluded_line_count(const ParsedExclusion& exclusion);

}  // namespace korvel::coverage
