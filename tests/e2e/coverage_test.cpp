// A design compiled with every coverage kind (tests/e2e/data/coverage: a top
// and a leaf module in two files of the same base name, a counter, a
// three-state machine with the encoding 00, 11, 10, a clock-named output, a
// region excluded by pragmas and one coverage point comment per file), run
// under the VPI client. The coverage file is checked record by record against
// what the stimulus exercised, then read by lcov and rendered by genhtml.
//
// The stimulus (cov.script): rising clock edges at 5, 15, ..., 295 (30 edges),
// reset at the first two, enable at the eighteen from 25 to 195, go high only
// at the edge of 55. Clocked lines therefore run 30 times, the reset branch 2
// times, the counting branch 18 times; the counter steps 0..15, 0, 1, 2; the
// machine leaves IDLE once (RUN at 55, DONE at 65, IDLE at 75) and is sampled
// at each edge before it moves: IDLE 28 times, RUN and DONE once each.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "coverage_tools/coverage_file_checks.hpp"
#include "e2e_support.hpp"

namespace e2e {
namespace {

// One coverage file: its test name line and, per source file, its records.
struct CoverageFile {
    std::string test_name;
    std::map<std::string, std::vector<std::string>> sections;
    bool well_formed = true;

    static CoverageFile parse(const std::string& text) {
        CoverageFile file;
        std::istringstream in(text);
        std::string line, current;
        while (std::getline(in, line)) {
            if (line.rfind("TN:", 0) == 0) file.test_name = line.substr(3);
            else if (line.rfind("SF:", 0) == 0) current = line.substr(3);
            else if (line == "end_of_record") current.clear();
            else if (current.empty()) file.well_formed = false;
            else file.sections[current].push_back(line);
        }
        return file;
    }
};

bool holds(const std::vector<std::string>& records, const std::string& record) {
    return std::find(records.begin(), records.end(), record) != records.end();
}

// The records of a key ("DA", "TGDA", ...), in file order.
std::vector<std::string> records_of(const std::vector<std::string>& records, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.rfind(key + ":", 0) == 0) out.push_back(r);
    return out;
}

// The count field (last field) of a data record; "-" stands for zero.
std::uint64_t count_of(const std::string& record) {
    const std::string field = record.substr(record.rfind(',') + 1);
    return field == "-" ? 0 : std::stoull(field);
}

class Coverage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{
            "coverage",
            "cov_top",
            {"top/cov.sv", "leaf/cov.sv"},
            {"--top", "cov_top", "--coverage", "--coverage-branch", "--coverage-toggle", "--coverage-fsm",
             "--coverage-functional"}});
        if (!shared_->skip_reason.empty() || !shared_->failure.empty()) return;
        run_dir_ = shared_->run_dir("run");
        run_ = shared_->run_client(false, "cov.script", run_dir_);
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
        ASSERT_EQ(run_.exit_code, 0) << run_.err;
    }
    static fs::path source(const std::string& name) { return (shared_->design.dir / name).lexically_normal(); }
    static CoverageFile result() { return CoverageFile::parse(read_file(run_dir_ / "coverage.info")); }

    static inline std::unique_ptr<SharedDesign> shared_;
    static inline fs::path run_dir_;
    static inline RunResult run_;
};

TEST_F(Coverage, CompileAndRunReportNoProblems) {
    EXPECT_EQ(shared_->design.compile.out, "");
    EXPECT_EQ(shared_->design.compile.err, "");
    EXPECT_TRUE(has(run_.out, "t=300 count=2 busy=0 hit=0\n")) << run_.out;
    EXPECT_EQ(run_.err, "");
}

// Sections name the real source files, absolute, so the two cov.sv stay apart.
TEST_F(Coverage, SectionsNameTheSourcePaths) {
    const CoverageFile file = result();
    EXPECT_TRUE(file.well_formed);
    EXPECT_EQ(file.test_name, "Korvel_Coverage");
    std::vector<std::string> names;
    for (const auto& [name, records] : file.sections) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{source("leaf/cov.sv").string(), source("top/cov.sv").string()}));
}

TEST_F(Coverage, LinesAndBranchesCountTheExecutions) {
    const auto file = result();
    const auto& top = file.sections.at(source("top/cov.sv").string());
    const auto& leaf = file.sections.at(source("leaf/cov.sv").string());
    const std::vector<std::pair<const std::vector<std::string>*, std::string>> expected = {
        {&top, "DA:22,30"},        {&top, "DA:23,2"},         {&top, "DA:24,28"},        {&top, "DA:26,18"},
        {&top, "DA:41,30"},        {&top, "DA:42,2"},         {&top, "DA:44,28"},        {&top, "DA:48,30"},
        {&top, "BRDA:22,0,0,2"},   {&top, "BRDA:22,0,1,28"},  {&top, "BRDA:24,1,0,18"},  {&top, "BRDA:41,4,0,2"},
        {&top, "BRDA:41,4,1,28"},  {&leaf, "DA:10,30"},       {&leaf, "DA:12,1"},        {&leaf, "DA:14,29"},
        {&leaf, "BRDA:10,0,0,1"},  {&leaf, "BRDA:10,0,1,29"},
    };
    for (const auto& [section, record] : expected) EXPECT_TRUE(holds(*section, record)) << record;
    // The combinational case took its IDLE, RUN and DONE items (block 2).
    for (int branch = 0; branch < 3; ++branch) {
        const std::string prefix = "BRDA:32,2," + std::to_string(branch) + ",";
        const auto found = std::find_if(top.begin(), top.end(), [&](const auto& r) { return r.rfind(prefix, 0) == 0; });
        ASSERT_NE(found, top.end()) << prefix;
        EXPECT_GT(count_of(*found), 0u) << *found;
    }
    // Nothing of the excluded lines 55 to 59.
    for (const auto& r : records_of(top, "DA")) {
        const int line = std::stoi(r.substr(3));
        EXPECT_TRUE(line < 55 || line > 59) << r;
    }
    // Totals agree with the records.
    for (const auto* section : {&top, &leaf}) {
        const auto da = records_of(*section, "DA");
        const auto hit = std::count_if(da.begin(), da.end(), [](const auto& r) { return count_of(r) != 0; });
        EXPECT_TRUE(holds(*section, "LF:" + std::to_string(da.size())));
        EXPECT_TRUE(holds(*section, "LH:" + std::to_string(hit)));
    }
}

TEST_F(Coverage, TogglesFollowTheCounterAndSkipClockNames) {
    const auto file = result();
    const auto& top = file.sections.at(source("top/cov.sv").string());
    // Rises and falls of each counter bit over the values it took.
    std::vector<int> values = {0};
    for (int step = 1; step <= 18; ++step) values.push_back(step % 16);
    for (int bit = 0; bit < 4; ++bit) {
        int rises = 0, falls = 0;
        for (size_t i = 1; i < values.size(); ++i) {
            const int before = (values[i - 1] >> bit) & 1, after = (values[i] >> bit) & 1;
            rises += !before && after;
            falls += before && !after;
        }
        auto expect = [&](const char* direction, int count) {
            const std::string record = "TGDA:0,count_," + std::to_string(bit) + "," + direction + "," +
                                       (count ? std::to_string(count) : std::string("-"));
            EXPECT_TRUE(holds(top, record)) << record;
        };
        expect("0to1", rises);
        expect("1to0", falls);
    }
    EXPECT_TRUE(holds(top, "TGDA:0,busy_,0,0to1,1"));
    EXPECT_TRUE(holds(top, "TGDA:0,busy_,0,1to0,1"));
    // div_clk ends in "clk": no toggle points, although its member is div_clk_.
    for (const auto& r : records_of(top, "TGDA")) EXPECT_EQ(r.find("div_clk"), std::string::npos) << r;
    EXPECT_TRUE(holds(top, "TGF:10"));
    EXPECT_TRUE(holds(top, "TGH:10"));
    const auto& leaf = file.sections.at(source("leaf/cov.sv").string());
    EXPECT_EQ(records_of(leaf, "TGDA"), (std::vector<std::string>{"TGDA:0,hit_,0,0to1,1", "TGDA:0,hit_,0,1to0,1"}));
}

// States are told apart by their encoding (RUN is 11, DONE is 10). The state
// register starts at x, which is no state, until the reset writes IDLE.
TEST_F(Coverage, StateMachineStatesAndTransitions) {
    const auto file = result();
    const auto& top = file.sections.at(source("top/cov.sv").string());
    EXPECT_EQ(records_of(top, "FSMDA"),
              (std::vector<std::string>{"FSMDA:32,state,2'b0,27", "FSMDA:32,state,2'b10,1", "FSMDA:32,state,2'b11,1"}));
    EXPECT_EQ(records_of(top, "FSMTDA"),
              (std::vector<std::string>{"FSMTDA:32,state,2'b0,2'b11,1", "FSMTDA:32,state,2'b11,2'b10,1",
                                        "FSMTDA:32,state,2'b10,2'b0,1"}));
    for (const char* total : {"FSMF:3", "FSMH:3", "FSMTF:3", "FSMTH:3"}) EXPECT_TRUE(holds(top, total)) << total;
}

// Each file's coverage point comment appears once, in its own file at its own
// line, counted when the statement after it ran.
TEST_F(Coverage, FunctionalPointsAndExclusions) {
    const auto file = result();
    const auto& top = file.sections.at(source("top/cov.sv").string());
    const auto& leaf = file.sections.at(source("leaf/cov.sv").string());
    EXPECT_EQ(records_of(top, "FUNCDA"), std::vector<std::string>{"FUNCDA:25,count_step,18"});
    EXPECT_EQ(records_of(leaf, "FUNCDA"), std::vector<std::string>{"FUNCDA:11,leaf_wrap,1"});
    EXPECT_EQ(records_of(top, "EXCL"), std::vector<std::string>{"EXCL:55,59,ALL"});
    EXPECT_TRUE(holds(top, "EXCLF:1"));
    EXPECT_TRUE(holds(top, "EXCLL:5"));
    EXPECT_TRUE(records_of(leaf, "EXCL").empty());
}

// Both executables count alike; the compile's baseline holds the same records
// with every count zero and does not collide with the simulator's file.
TEST_F(Coverage, VpiExecutableAndBaselineAgree) {
    const fs::path dir = shared_->run_dir("lib");
    const RunResult r = shared_->run_client(true, "cov.script", dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string written = read_file(run_dir_ / "coverage.info");
    EXPECT_EQ(read_file(dir / "coverage.info"), written);

    const fs::path baseline_path = shared_->design.dir / "coverage.baseline.info";
    ASSERT_TRUE(fs::exists(baseline_path));
    EXPECT_FALSE(fs::exists(shared_->design.dir / "coverage.info"));
    const CoverageFile baseline = CoverageFile::parse(read_file(baseline_path));
    const CoverageFile run = CoverageFile::parse(written);
    ASSERT_EQ(baseline.sections.size(), run.sections.size());
    for (const auto& [name, records] : run.sections) {
        const auto& zero = baseline.sections.at(name);
        ASSERT_EQ(zero.size(), records.size()) << name;
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string key = records[i].substr(0, records[i].find(':'));
            if (key == "DA" || key == "BRDA" || key == "TGDA" || key == "FSMDA" || key == "FSMTDA" || key == "FUNCDA") {
                EXPECT_EQ(count_of(zero[i]), 0u) << zero[i];
                EXPECT_EQ(zero[i].substr(0, zero[i].rfind(',')), records[i].substr(0, records[i].rfind(',')));
            } else if (key.back() != 'H') {
                EXPECT_EQ(zero[i], records[i]);  // found totals and exclusion records
            }
        }
    }
}

TEST_F(Coverage, LcovAndGenhtmlAcceptTheFiles) {
    if (!have_program("lcov") || !have_program("genhtml")) GTEST_SKIP() << "lcov is not installed";
    const fs::path elsewhere = shared_->run_dir("html");
    for (const fs::path& file : {run_dir_ / "coverage.info", shared_->design.dir / "coverage.baseline.info"}) {
        const RunResult summary =
            run({"lcov", "--rc", "lcov_branch_coverage=1", "--summary", file.string()}, elsewhere);
        EXPECT_EQ(summary.exit_code, 0) << summary.err;
        EXPECT_FALSE(has(summary.out + summary.err, "WARNING")) << summary.out << summary.err;
        EXPECT_TRUE(has(summary.out + summary.err, "lines......:")) << summary.out << summary.err;
        const fs::path html = elsewhere / ("html_" + file.stem().string());
        const RunResult rendered =
            run({"genhtml", "--branch-coverage", "-o", html.string(), file.string()}, elsewhere);
        EXPECT_EQ(rendered.exit_code, 0) << rendered.out << rendered.err;
        EXPECT_FALSE(has(rendered.out + rendered.err, "WARNING")) << rendered.out << rendered.err;
        EXPECT_TRUE(fs::exists(html / "index.html"));
        EXPECT_TRUE(fs::exists(html / "top" / "cov.sv.gcov.html"));
        EXPECT_TRUE(fs::exists(html / "leaf" / "cov.sv.gcov.html"));
    }
    // The summary of the run counts the hit lines: the 19 line records on 18
    // distinct lines (line 33 holds two statements); the default branch on line 36
    // runs once, while the state register is still x before the reset.
    const RunResult summary = run({"lcov", "--summary", (run_dir_ / "coverage.info").string()}, elsewhere);
    EXPECT_TRUE(has(summary.out + summary.err, "lines......: 100.0% (18 of 18 lines)")) << summary.out << summary.err;
}

// Two runs of different length merged by `korvel coverage merge`: every record
// of the merged file is the sum over both runs, and `korvel coverage html`
// renders it with the installed genhtml.
TEST_F(Coverage, MergeOfTwoRunsAddsUpAndRenders) {
    if (!have_program("genhtml")) GTEST_SKIP() << "lcov is not installed";
    const fs::path second = shared_->run_dir("second");
    const RunResult short_run = shared_->run_client(false, "cov_short.script", second);
    ASSERT_EQ(short_run.exit_code, 0) << short_run.err;
    const fs::path work = shared_->run_dir("merge");
    const std::string first_file = (run_dir_ / "coverage.info").string();
    const std::string second_file = (second / "coverage.info").string();
    const RunResult merged = run({KORVEL_EXE, "coverage", "merge", "-o", "merged.info", first_file, second_file}, work);
    ASSERT_EQ(merged.exit_code, 0) << merged.out << merged.err;
    EXPECT_FALSE(has(merged.err, "Warning")) << merged.err;
    korvel::coverage::testing::expect_merge_of({first_file, second_file}, (work / "merged.info").string());
    // The clocked lines ran 30 times in the first run and 10 in the second.
    const std::string text = read_file(work / "merged.info");
    EXPECT_NE(read_file(first_file), read_file(second_file));
    EXPECT_TRUE(has(text, ",40\n")) << text;

    const RunResult summary = run({"lcov", "--summary", "merged.info"}, work);
    EXPECT_EQ(summary.exit_code, 0) << summary.err;
    EXPECT_FALSE(has(summary.out + summary.err, "WARNING")) << summary.out << summary.err;
    const RunResult html =
        run({KORVEL_EXE, "-v", "coverage", "html", "-o", "report", "--title", "Two runs", "merged.info"}, work);
    EXPECT_EQ(html.exit_code, 0) << html.out << html.err;
    EXPECT_FALSE(has(html.out + html.err, "WARNING")) << html.out << html.err;
    EXPECT_TRUE(fs::exists(work / "report" / "index.html"));
    EXPECT_TRUE(has(read_file(work / "report" / "index.html"), "Two runs"));
}

// A coverage file that cannot be written ends the run with status 1 and says
// which file; nothing is reported as success.
TEST_F(Coverage, UnwritableCoverageFileFailsTheRun) {
    const fs::path blocked = shared_->run_dir("blocked");
    fs::create_directories(blocked / "coverage.info");
    const RunResult dir_in_the_way = shared_->run_client(false, "cov.script", blocked);
    EXPECT_EQ(dir_in_the_way.exit_code, 1);
    EXPECT_TRUE(has(dir_in_the_way.err, "ERROR: Failed to open output file: coverage.info")) << dir_in_the_way.err;
    if (!fs::exists("/dev/full")) return;
    const fs::path full = shared_->run_dir("full");
    fs::create_symlink("/dev/full", full / "coverage.info");
    const RunResult no_space = shared_->run_client(false, "cov.script", full);
    EXPECT_EQ(no_space.exit_code, 1);
    EXPECT_TRUE(has(no_space.err, "ERROR: Failed to write output file: coverage.info")) << no_space.err;
}

}  // namespace
}  // namespace e2e
