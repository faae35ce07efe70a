// The generated sv_helpers.hpp, compiled with the real C++ compiler against the
// runtime headers and run: its helpers must give the expected values.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codegen/build_invoker.hpp"
#include "codegen/main_generator.hpp"
#include "simgen_support.hpp"

namespace korvel::codegen {
namespace {

std::map<std::string, std::string> parse_lines(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            if (!last.empty()) values[last] += "\n" + line;  // continuation of a multi-line value
            continue;
        }
        last = line.substr(0, eq);
        values[last] = line.substr(eq + 1);
    }
    return values;
}

class HelperHeader : public testing::Test {
protected:
    static void SetUpTestSuite() {
        compiler_ = BuildInvoker::find_program("clang++").value_or(BuildInvoker::find_program("g++").value_or(""));
        if (compiler_.empty()) return;
        tmp_ = new simgen_test::TempDir("helpers");
        ASSERT_TRUE(MainGenerator().write_sv_helpers_header(tmp_->path()));
        auto top = std::make_unique<ir::Module>("top");
        top->time_unit_ps = 1000;
        ir::Design design;
        design.add_module(std::move(top));
        design.set_top_module("top");
        ASSERT_TRUE(MainGenerator().write_sim_globals_header(design, tmp_->path()));
        const auto exe = tmp_->path() / "probe";
        const BuildResult built = BuildInvoker(tmp_->path()).execute_command(
            {compiler_.string(), "-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Wno-unused-function",
             "-I", tmp_->path().string(), "-I", std::string(KORVEL_SOURCE_DIR) + "/include",
             std::string(KORVEL_SOURCE_DIR) + "/tests/simgen/data/sv_helpers_probe.cc", "-o", exe.string()});
        build_output_ = built.output + built.error_message;
        if (!built.success) return;
        const auto run = simgen_test::run({exe.string(), tmp_->path().string()});
        run_err_ = run.err;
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
    static std::string value(const std::string& key) { return values_.count(key) ? values_.at(key) : "<missing>"; }

    static inline std::filesystem::path compiler_;
    static inline simgen_test::TempDir* tmp_ = nullptr;
    static inline std::string build_output_;
    static inline std::string run_err_;
    static inline std::map<std::string, std::string> values_;
    static inline bool ran_ = false;
};

TEST_F(HelperHeader, ArraysAreBoundsSafe) {
    EXPECT_EQ(value("svarray_oob_read"), "0");
    EXPECT_EQ(value("svarray_oob_width"), "8");
    EXPECT_EQ(value("svarray_last"), "170");
    EXPECT_EQ(value("svarray_oob_after_write"), "0");
    EXPECT_EQ(value("svarray_const_oob"), "0");
    EXPECT_EQ(value("assoc_absent"), "0");
    EXPECT_EQ(value("assoc_value_key"), "4660");
    EXPECT_EQ(value("assoc_const_absent_size"), "2");  // mutable read of 42 inserted, const reads do not
}

TEST_F(HelperHeader, TimeIsScaledByTheTopsTimeUnit) {
    EXPECT_EQ(value("sim_time_1ns"), "2");
    EXPECT_EQ(value("sim_realtime_1ns"), "2.500000");
}

TEST_F(HelperHeader, ScalarHelpers) {
    EXPECT_EQ(value("case_eq_widths"), "1");
    EXPECT_EQ(value("case_eq_x"), "0");
    EXPECT_EQ(value("clog2"), "0,0,1,2,2,3,");
    EXPECT_EQ(value("countones"), "1");  // 8'b00000x01: x bits do not count
    EXPECT_EQ(value("real_value"), "3.000000");
    EXPECT_EQ(value("zext_int"), std::string(8, '0') + std::string(32, '1'));
    EXPECT_EQ(value("sext_int"), std::string(35, '1') + "0");
}

// Each value is three digits: the result of sv_case_match, sv_casez_match and
// sv_casex_match (IEEE 1800 12.5) of the probe's operand pair.
TEST_F(HelperHeader, CaseMatching) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"match_same_xz", "111"},             // 1x0z against itself
        {"match_z_vs_1", "011"},              // 1x0z / 1x01: z is a don't-care for casez and casex
        {"match_x_vs_0", "001"},              // 1x0z / 1001: x is a don't-care for casex only
        {"match_all_z", "011"},               // zzzz / 1010
        {"match_x_vs_z", "011"},              // x / z: no identity, z ignored on either side
        {"match_differs", "000"},             // a known bit differs
        {"match_zero_extended", "111"},       // 3'b101 / 8'b00000101
        {"match_extension_differs", "000"},   // 3'b101 / 8'b10000101
        {"match_narrow_z", "011"},            // 1'bz / 8'b00000001: the extension bits are zeros
        {"match_narrow_x_high_bit", "000"},   // 1'bx / 8'b10000000
        {"match_wide_z_top", "011"},          // 100 bits: z / 1 at bit 99
        {"match_wide_bit70", "000"},          // 100 bits: 1 / 0 at bit 70
        {"match_wide_x_bit70", "001"},        // 100 bits: x / 0 at bit 70
        {"match_int_value", "111"},           // int 5 / 8'd5
        {"match_logic_x", "111"},             // Logic4 x / 1'bx
        {"match_logic_one_wide", "111"},      // Logic4 1 / 70'd1
        {"match_bit_ref_z", "011"},           // a bit reference holding z / Logic4 0
    };
    for (const auto& [key, digits] : expected) EXPECT_EQ(value(key), digits) << key;
}

TEST_F(HelperHeader, EnumerationStepping) {
    EXPECT_EQ(value("enum_next_4"), "9");
    EXPECT_EQ(value("enum_next_9"), "1");
    EXPECT_EQ(value("enum_next_5"), "9");
    EXPECT_EQ(value("enum_prev_4"), "1");
    EXPECT_EQ(value("enum_prev_1"), "9");
    EXPECT_EQ(value("enum_prev_10"), "9");
    EXPECT_EQ(value("enum_next_wrap"), "0");
    EXPECT_EQ(value("enum_prev_wrap"), "3");
    EXPECT_EQ(value("enum_last"), "7");
    EXPECT_EQ(value("enum_num"), "8");
}

TEST_F(HelperHeader, StreamingAndQueries) {
    EXPECT_EQ(value("stream_bytes"), std::to_string(0x78563412u));
    // 10'b11_1010_0101 with slice 4: bits 0-3 (0101) move to 8-9 (only "01" fits),
    // bits 4-7 (1010) stay, bits 8-9 (11) move to 0-1, bits 2-3 become 0.
    EXPECT_EQ(value("stream_10_4"), "0110100011");
    EXPECT_EQ(value("stream_whole"), "129");
    EXPECT_EQ(value("high_vector"), "4");
    EXPECT_EQ(value("high_packed"), "11");
    EXPECT_EQ(value("size_array"), "4");
    EXPECT_EQ(value("dims_vector"), "2");
    EXPECT_EQ(value("udims_vector"), "2");
    EXPECT_EQ(value("udims_packed"), "0");
    EXPECT_EQ(value("bits_array"), "32");
    EXPECT_EQ(value("bits_nested"), "24");
}

TEST_F(HelperHeader, NetResolution) {
    EXPECT_EQ(value("tri_0z"), "0");
    EXPECT_EQ(value("tri_01"), "x");
    EXPECT_EQ(value("tri1_zz"), "1");
    EXPECT_EQ(value("tri0_zz"), "0");
    EXPECT_EQ(value("wand_10"), "0");
    EXPECT_EQ(value("wor_10"), "1");
    // a = 4'b0_0_1_z, b = 4'bz_0_0_1 (msb first): bit0 z/1 -> 1, bit1 1/0 -> x, bit2 0/0 -> 0, bit3 0/z -> 0
    EXPECT_EQ(value("tri_vector"), "00x1");
}

TEST_F(HelperHeader, MemoryFiles) {
    // readmemb: "@2 0101" sets the address and ignores the rest of the line.
    EXPECT_EQ(value("readmemb"), "0000,0000,1x0z,0110");
    // readmemh: "@2 A5" stores A5 at 2; underscores are dropped.
    EXPECT_EQ(value("readmemh"), "165,255,16");
    EXPECT_EQ(value("readmemh_ascending"), "17,34");
    EXPECT_EQ(value("writememh"), "0ab\nfff\n");
    EXPECT_EQ(value("writememb_range_lines"), "0000\n0000\n");
    EXPECT_EQ(value("writememb_first"), "1x0z\n");
    EXPECT_NE(run_err_.find("$readmemh: cannot open file: "), std::string::npos) << run_err_;
}

}  // namespace
}  // namespace korvel::codegen
