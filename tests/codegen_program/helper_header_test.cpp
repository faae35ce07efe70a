// The generated sv_helpers.hpp and sim_globals.hpp, compiled with the real C++
// compiler against the runtime headers (with the warnings of generated projects)
// and run.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codegen/program/build_invoker.hpp"
#include "codegen/program/main_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

// Reads the probe's key=value output, splitting at the first '=' so that a value may itself
// contain one. A key printed twice keeps its last value.
std::map<std::string, std::string> parse_lines(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            // With no key seen yet there is nothing to continue, so the line is dropped.
            if (!last.empty()) values[last] += "\n" + line;  // continuation of a multi-line value
            continue;
        }
        last = line.substr(0, eq);
        values[last] = line.substr(eq + 1);
    }
    return values;
}

// The probe is built and run once for the whole suite, and its parsed output is shared. The state
// is static because SetUpTestSuite runs before any fixture object exists.
class HelperHeader : public testing::Test {
protected:
    static void SetUpTestSuite() {
        compiler_ = BuildInvoker::find_program("clang++").value_or(BuildInvoker::find_program("g++").value_or(""));
        // tmp_ stays null here, which delete accepts in TearDownTestSuite; SetUp then skips each
        // test.
        if (compiler_.empty()) return;
        tmp_ = new program_test::TempDir("helpers");
        ASSERT_TRUE(MainGenerator().write_sv_helpers_header(tmp_->path()));
        auto top = std::make_unique<ir::Module>("top");
        // 1000 ps is a 1 ns unit, the scale behind the expected time values.
        top->time_unit_ps = 1000;
        ir::Design design;
        design.add_module(std::move(top));
        design.set_top_module("top");
        ASSERT_TRUE(MainGenerator().write_sim_globals_header(design, tmp_->path()));
        const auto exe = tmp_->path() / "probe";
        // -Werror turns a compiler warning into a failed build; unused functions are exempt. Both
        // headers must be on disk by now, since the temporary directory is an include path.
        const BuildResult built = BuildInvoker(tmp_->path()).execute_command(
            {compiler_.string(), "-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Wno-unused-function",
             "-I", tmp_->path().string(), "-I", std::string(KORVEL_SOURCE_DIR) + "/include",
             std::string(KORVEL_SOURCE_DIR) + "/tests/codegen_program/data/sv_helpers_probe.cc", "-o", exe.string()});
        build_output_ = built.output + built.error_message;
        // The compiler's output is already stored, so SetUp can print it when it finds ran_ still
        // false.
        if (!built.success) return;
        const auto run = program_test::run({exe.string(), tmp_->path().string()});
        values_ = parse_lines(run.out);
        ran_ = run.exit_code == 0;
    }
    static void TearDownTestSuite() {
        delete tmp_;
        tmp_ = nullptr;
    }
    void SetUp() override {
        if (compiler_.empty()) GTEST_SKIP() << "no C++ compiler";
        ASSERT_TRUE(ran_) << build_output_;
    }
    // An unknown key gives a marker, so a lost probe line shows as a failed comparison instead of
    // an exception from at().
    static std::string value(const std::string& key) { return values_.count(key) ? values_.at(key) : "<missing>"; }

    static inline std::filesystem::path compiler_;
    static inline program_test::TempDir* tmp_ = nullptr;
    static inline std::string build_output_;
    static inline std::map<std::string, std::string> values_;
    static inline bool ran_ = false;
};

TEST_F(HelperHeader, IncludesTheRuntimeHelpers) {
    const std::string text = MainGenerator().generate_sv_helpers_header();
    EXPECT_TRUE(text.ends_with(" */\n\n#include \"korvel/sim/sv_helpers.hpp\"\n")) << text;
    EXPECT_EQ(text.find("inline"), std::string::npos);  // no helper code of its own
}

TEST_F(HelperHeader, TimeIsScaledByTheTopsTimeUnit) {
    EXPECT_EQ(value("sim_time_1ns"), "2");
    EXPECT_EQ(value("sim_realtime_1ns"), "2.500000");
}

// The expected 35 is 32 bits plus 3, because 2^3 = 8 is the first power of two not below 5.
TEST_F(HelperHeader, HelpersAndStandardHeadersReachGeneratedCode) {
    EXPECT_EQ(value("package_helpers"), "35");  // $bits of 4 x 8 bits, $clog2(5)
    EXPECT_EQ(value("math"), "4.0");
}

}  // namespace
}  // namespace korvel::codegen
