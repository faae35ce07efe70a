// Merging coverage files.

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/cli_test_support.hpp"
#include "coverage/coverage_merger.hpp"
#include "coverage_file_checks.hpp"

namespace korvel::coverage {
namespace {

using cli::testing::read_file;
using cli::testing::TempDir;

// Feeds coverage data to a CoverageMerger and checks the union of records, the summed hits and the
// totals that come out. Inputs arrive either as files made by the project's writer or as LCOV text
// parsed by the helper here. Results are read back through get_merged_data, get_stats or the
// written file, which is compared as raw text or parsed again. Every test builds its own merger,
// and those that write files use their own temporary folder, so the tests share no state.
ParsedCoverageData parse_text(const std::string& text) {
    std::istringstream in(text);
    return LcovParser().parse_stream(in);
}

// The points of one small design as its instrumented simulator registers them.
std::vector<CoveragePoint> design_points(const std::string& file) {
    // A point's position here is its index in the counts vectors passed to write_run, so adding or
    // reordering entries shifts the meaning of those lists. The comma in "st,1" makes the tests
    // cover escaping of names.
    return {
        {.source_file = file, .line_number = 3, .type = CoverageType::LINE},
        {.source_file = file, .line_number = 4, .type = CoverageType::LINE},
        {.source_file = file, .line_number = 6, .type = CoverageType::LINE},
        {.source_file = file, .line_number = 4, .type = CoverageType::BRANCH, .block_id = 0, .branch_id = 0},
        {.source_file = file, .line_number = 4, .type = CoverageType::BRANCH, .block_id = 0, .branch_id = 1},
        {.source_file = file, .line_number = 5, .type = CoverageType::TOGGLE, .signal_name = "q", .bit_index = 0},
        {.source_file = file, .line_number = 7, .type = CoverageType::FSM_STATE, .fsm_name = "st,1",
         .state_name = "IDLE"},
    };
}

TEST(CoverageMerger, CountsOfTwoRunsAddUpRecordByRecord) {
    TempDir dir;
    const auto points = design_points("rtl/top.sv");
    const std::string a = testing::write_run((dir.path() / "a.info").string(), points, {1, 0, 0, 0, 2, 0, 1});
    // The second run repeats all points and adds one line and one source file that the first run
    // lacks, so the merge must be a union and not just a sum of shared records.
    std::vector<CoveragePoint> second = points;
    second.push_back({.source_file = "rtl/top.sv", .line_number = 9, .type = CoverageType::LINE});
    second.push_back({.source_file = "rtl/other.sv", .line_number = 2, .type = CoverageType::LINE});
    const std::string b = testing::write_run((dir.path() / "b.info").string(), second, {4, 0, 6, 0, 3, 5, 1, 0, 8});

    CoverageMerger merger;
    merger.add_file(a);
    merger.add_file(b);
    const std::string merged = (dir.path() / "merged.info").string();
    merger.write_merged_file(merged);
    // This check reads both sides through the parser, so an error shared by writer and parser
    // could cancel out. The literal text below pins the exact bytes.
    testing::expect_merge_of({a, b}, merged);

    // Index 4 of both counts vectors gives branch 1 its 2 + 3 = 5 hits, while branch 0 has 0 + 0
    // and is written as "-". Sections are ordered by path: rtl/other.sv comes first although it
    // was registered last.
    EXPECT_EQ(read_file(merged),
              "TN:Korvel_Merged_Coverage\n"
              "SF:rtl/other.sv\nDA:2,8\nLF:1\nLH:1\nend_of_record\n"
              "SF:rtl/top.sv\nDA:3,5\nDA:4,0\nDA:6,6\nDA:9,0\nLF:4\nLH:2\n"
              "BRDA:4,0,0,-\nBRDA:4,0,1,5\nBRF:2\nBRH:1\n"
              "TGDA:5,q,0,0to1,5\nTGF:1\nTGH:1\n"
              "FSMDA:7,st\\,1,IDLE,2\nFSMF:1\nFSMH:1\n"
              "end_of_record\n");
    const MergeStats stats = merger.get_stats();
    EXPECT_EQ(stats.input_files, 2u);
    EXPECT_EQ(stats.source_files, 2u);
    EXPECT_EQ(std::make_pair(stats.hit_lines, stats.total_lines), std::make_pair(3u, 5u));
    EXPECT_EQ(std::make_pair(stats.hit_branches, stats.total_branches), std::make_pair(1u, 2u));
}

TEST(CoverageMerger, MergedDataCarriesTotalsOfItsRecords) {
    // The first input states stale totals; the merged data must not repeat them.
    CoverageMerger merger;
    // LF, LH, BRF, BRH, EXCLF and EXCLL all disagree with the records around them, so a total
    // copied from the input shows up at once.
    merger.add_coverage(parse_text("SF:a.sv\nDA:1,0\nDA:2,0\nLF:12\nLH:9\nBRDA:1,0,0,-\nBRF:7\nBRH:7\n"
                                   "EXCL:10,4294967295,LINE\nEXCLF:5\nEXCLL:1\nend_of_record\n"));
    merger.add_coverage(parse_text("SF:a.sv\nDA:2,3\nBRDA:1,0,0,1\nEXCL:10,4294967295,LINE\n"
                                   "EXCL:20,4294967295,ALL\nend_of_record\n"));
    const ParsedCoverageData data = merger.get_merged_data();
    EXPECT_TRUE(data.test_name.empty());
    ASSERT_EQ(data.files.size(), 1u);
    const ParsedSourceFile& f = data.files[0];
    EXPECT_EQ(std::make_pair(f.lines_found, f.lines_hit), std::make_pair(2u, 1u));
    EXPECT_EQ(std::make_pair(f.branches_found, f.branches_hit), std::make_pair(1u, 1u));
    // Three EXCL records come in, but the two identical LINE regions count once.
    EXPECT_EQ(f.exclusion_count, 2u);
    EXPECT_EQ(f.excluded_lines, 4294967286ull + 4294967276ull);

    TempDir dir;
    const std::string out = (dir.path() / "m.info").string();
    merger.write_merged_file(out);
    // The parser keeps totals stated in a file, so these values show what the merger wrote into
    // the LF, BRF and EXCLL lines.
    const ParsedSourceFile written = LcovParser().parse_file(out).files.at(0);
    EXPECT_EQ(written.lines_found, 2u);
    EXPECT_EQ(written.branches_found, 1u);
    EXPECT_EQ(written.excluded_lines, f.excluded_lines);
}

TEST(CoverageMerger, SectionsAreKeyedByTheirNormalisedPath) {
    CoverageMerger merger;
    // The hit counts are distinct powers of two, so each sum tells which sections were joined: 9
    // is 1 + 8 for rtl/a, 6 is 2 + 4 for rtl/b. The absolute path stays apart with its 16,
    // although it ends like a relative one.
    merger.add_coverage(parse_text("SF:rtl/a/fifo.sv\nDA:1,1\nend_of_record\n"
                                   "SF:rtl/./b//fifo.sv\nDA:1,2\nend_of_record\n"));
    merger.add_coverage(parse_text("SF:rtl/b/fifo.sv\nDA:1,4\nend_of_record\n"
                                   "SF:rtl/x/../a/fifo.sv\nDA:1,8\nend_of_record\n"
                                   "SF:/abs/rtl/a/fifo.sv\nDA:1,16\nend_of_record\n"));
    const ParsedCoverageData data = merger.get_merged_data();
    std::map<std::string, uint64_t> hits;
    for (const ParsedSourceFile& f : data.files) hits[f.path] = f.lines.at(1);
    EXPECT_EQ(hits, (std::map<std::string, uint64_t>{
                        {"/abs/rtl/a/fifo.sv", 16}, {"rtl/a/fifo.sv", 9}, {"rtl/b/fifo.sv", 6}}));
}

TEST(CoverageMerger, NormalisesPathsLexically) {
    // A trailing slash survives, ".." above the root is dropped, a leading ".." of a relative path
    // is kept, and a path that cancels itself out becomes "." while an empty one stays empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},         {"a//b", "a/b"},    {"./a/./b", "a/b"}, {"a/b/..", "a"},     {"a/b/../", "a/"},
        {"/../a", "/a"},  {"a/..", "."},      {"../a", "../a"},   {"/x/./y/", "/x/y/"}, {".", "."},
    };
    for (const auto& [path, normal] : cases) {
        EXPECT_EQ(CoverageMerger::normalize_path(path), normal) << path;
    }
}

TEST(CoverageMerger, RecordsOfEveryKindMatchOnTheirWholeKey) {
    CoverageMerger merger;
    // The second input repeats each key with 2 hits, giving 1 + 2 = 3, and adds near matches that
    // differ only in direction, target state, result or exclusion type. Those must stay separate
    // records.
    merger.add_coverage(parse_text("SF:a.sv\nTGDA:1,s,0,0to1,1\nFSMTDA:2,f,A,B,1\nFUNCDA:3,cp,1\n"
                                   "ASSERTA:4,p,PASS,1\nEXCL:5,6,LINE\nend_of_record\n"));
    merger.add_coverage(parse_text("SF:a.sv\nTGDA:1,s,0,1to0,2\nTGDA:1,s,0,0to1,2\nFSMTDA:2,f,A,C,2\n"
                                   "FSMTDA:2,f,A,B,2\nFUNCDA:3,cp,2\nASSERTA:4,p,FAIL,2\nASSERTA:4,p,PASS,2\n"
                                   "EXCL:5,6,LINE\nEXCL:5,6,ALL\nend_of_record\n"));
    const ParsedSourceFile f = merger.get_merged_data().files.at(0);
    // The checks below use positions: 0to1 comes first even though the second input lists 1to0
    // before it.
    ASSERT_EQ(f.toggles.size(), 2u);
    EXPECT_EQ(f.toggles[0].hits, 3u);
    EXPECT_EQ(f.toggles[1].direction, "1to0");
    ASSERT_EQ(f.fsm_transitions.size(), 2u);
    EXPECT_EQ(f.fsm_transitions[0].hits, 3u);
    ASSERT_EQ(f.functional_points.size(), 1u);
    EXPECT_EQ(f.functional_points[0].hits, 3u);
    ASSERT_EQ(f.assertions.size(), 2u);
    EXPECT_EQ(f.assertions[0].hits, 3u);
    ASSERT_EQ(f.exclusions.size(), 2u);
    EXPECT_EQ(f.exclusions[1].types, "ALL");

    // After clear the merger can still write: the result is a valid file with just the test name
    // line, not an error.
    merger.clear();
    EXPECT_EQ(merger.get_stats().input_files, 0u);
    TempDir dir;
    const std::string out = (dir.path() / "empty.info").string();
    merger.write_merged_file(out);
    EXPECT_EQ(read_file(out), "TN:Korvel_Merged_Coverage\n");
}

TEST(CoverageMerger, OutputIsReplacedWholeOrNotAtAll) {
    TempDir dir;
    CoverageMerger merger;
    merger.add_coverage(parse_text("SF:a.sv\nDA:1,1\nend_of_record\n"));

    // A replaced file keeps its permissions and gets the whole new content.
    const std::string existing = dir.write("old.info", "old content\n");
    ::chmod(existing.c_str(), 0640);
    merger.write_merged_file(existing);
    EXPECT_EQ(read_file(existing), "TN:Korvel_Merged_Coverage\nSF:a.sv\nDA:1,1\nLF:1\nLH:1\nend_of_record\n");
    // The mode was set with chmod, so 0640 does not depend on the umask of the test run. Read and
    // write for the owner plus read for the group is that same value.
    EXPECT_EQ(std::filesystem::status(existing).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    // Outputs that cannot be written leave no file behind and no temporary one.
    const std::string missing_folder = (dir.path() / "no" / "m.info").string();
    // A plain try block is used because the message is checked too; ADD_FAILURE catches the case
    // where nothing is thrown.
    try {
        merger.write_merged_file(missing_folder);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open output file: " + missing_folder);
    }
    const std::string folder = dir.mkdir("a_folder");
    EXPECT_THROW(merger.write_merged_file(folder), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A leftover temporary file, or a created "no" folder, would raise this count above two.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // old.info and a_folder
}

}  // namespace
}  // namespace korvel::coverage
