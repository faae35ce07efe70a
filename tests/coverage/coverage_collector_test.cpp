// The run-time coverage collector: registration, counting and the coverage file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "korvel/coverage/coverage_collector.hpp"

namespace korvel {
namespace {

// Takes the process-wide coverage collector from registering points through counting hits to
// writing the coverage file. The tests share the single object that instance() returns, so SetUp
// must bring it back to a known state before each one. Registering a point yields the id that
// increment and get_count then take. File output goes to the system's temporary directory and is
// compared as whole text or searched for one record.
class CoverageCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        collector().reset();
        // reset() keeps the exclusion context, so it has to be cleared separately; otherwise
        // regions set by one test would turn up in the file another test writes.
        collector().set_exclusion_context({});
    }
    static CoverageCollector& collector() { return CoverageCollector::instance(); }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string temp_file(const std::string& name) {
        return (std::filesystem::temp_directory_path() / ("korvel_collector_" + name + ".info")).string();
    }
};

TEST_F(CoverageCollectorTest, RegistrationAndCounting) {
    EXPECT_EQ(&CoverageCollector::instance(), &collector());
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(collector().register_point(
                      {.source_file = "a.sv", .line_number = i + 1, .type = CoverageType::LINE, .description = "l"}),
                  i);
    }
    EXPECT_EQ(collector().get_count(9), 0u);
    collector().increment(3);
    collector().increment(3);
    collector().increment(0);
    EXPECT_EQ(collector().get_count(3), 2u);
    EXPECT_EQ(collector().get_counters().size(), collector().get_points().size());
    EXPECT_EQ(collector().get_points()[4].line_number, 5u);
    try {
        collector().increment(10);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Invalid coverage point ID");
    }
    EXPECT_THROW(collector().get_count(1000), std::out_of_range);
    EXPECT_EQ(collector().get_count(3), 2u);  // unchanged by the failed calls
}

TEST_F(CoverageCollectorTest, WritesCountsAndKeepsExclusionsAcrossReset) {
    coverage::ExclusionContext ctx;
    ctx.add_region({5, 6, "m.sv", "BRANCH"});
    collector().register_point({.source_file = "old.sv", .line_number = 1, .type = CoverageType::LINE});
    collector().set_exclusion_context(ctx);
    // Drops the old.sv point and restarts the ids at 0, while the context set just before stays
    // and still yields the EXCL records below.
    collector().reset();
    EXPECT_TRUE(collector().get_points().empty());
    EXPECT_EQ(collector().register_point({.source_file = "m.sv", .line_number = 2, .type = CoverageType::LINE}), 0u);
    collector().register_point(
        {.source_file = "m.sv", .line_number = 3, .type = CoverageType::BRANCH, .block_id = 1, .branch_id = 0});
    collector().increment(0);
    const std::string path = temp_file("write");
    collector().write_coverage(path);
    // The branch has no hits yet, so its count is written as "-". EXCLL counts lines with both
    // ends included: 6 - 5 + 1 = 2.
    EXPECT_EQ(read_file(path),
              "TN:Korvel_Coverage\nSF:m.sv\nDA:2,1\nBRDA:3,1,0,-\nLF:1\nLH:1\nBRF:1\nBRH:0\n"
              "EXCL:5,6,BRANCH\nEXCLF:1\nEXCLL:2\nend_of_record\n");
    // Each call writes the current counts.
    collector().increment(1);
    collector().write_coverage(path);
    EXPECT_NE(read_file(path).find("BRDA:3,1,0,1\n"), std::string::npos);
    std::filesystem::remove(path);
    EXPECT_THROW(collector().write_coverage("/nonexistent-dir/x.info"), std::runtime_error);
}

}  // namespace
}  // namespace korvel
