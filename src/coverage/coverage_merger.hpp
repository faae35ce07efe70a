#pragma once
// Combines parsed coverage files into one set of sections, one per source file
// (keyed by the lexically normalised path, so files of the same name in
// different folders stay apart), summing the hit counts of matching records,
// and writes the result as one coverage file.

#include <cstdint>
#include <map>
#include <string>

#include "coverage/lcov_parser.hpp"

namespace korvel::coverage {

struct MergeStats {
    uint32_t input_files = 0;
    uint32_t source_files = 0;
    uint32_t total_lines = 0;
    uint32_t hit_lines = 0;
    uint32_t total_branches = 0;
    uint32_t hit_branches = 0;
};

class CoverageMerger {
public:
    void add_coverage(const ParsedCoverageData& data);
    // Parses the file first; a parse error passes through and changes nothing.
    void add_file(const std::string& path);
    void merge_source_file(const ParsedSourceFile& file);

    static void merge_line_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_branch_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_toggle_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_fsm_state_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_fsm_transition_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_functional_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_assertion_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming);
    static void merge_exclusions(ParsedSourceFile& target, const ParsedSourceFile& incoming);

    // Lexical normal form: no "." elements, ".." folded into its parent, single
    // slashes; an absolute and a relative path to one file stay different.
    static std::string normalize_path(const std::string& path);

    // The merged sections in path order, with every total recomputed from the
    // merged records.
    ParsedCoverageData get_merged_data() const;
    MergeStats get_stats() const;

    // Writes the merged file through a temporary file in the output's folder that
    // is renamed into place, so the output is either complete or untouched.
    // Throws std::runtime_error ("Cannot open output file: " and the path) when
    // the file cannot be created and ("Cannot write output file: " and the path)
    // when writing it fails.
    void write_merged_file(const std::string& path) const;

    void clear();

    uint32_t input_count() const { return input_count_; }

private:
    std::map<std::string, ParsedSourceFile> merged_files_;
    uint32_t input_count_ = 0;
};

}  // namespace korvel::coverage
