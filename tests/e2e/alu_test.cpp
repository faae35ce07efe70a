// A combinational ALU (case in always_comb, concatenations, continuous
// assignments) compiled from SystemVerilog and driven by the VPI client: every
// vector settles within its own time step. The expected trace follows from the
// ALU's definition and agrees with Icarus Verilog.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Alu : public testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<SharedDesign>(DesignSpec{"alu", "alu", {"alu.sv"}, {}}); }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(Alu, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("alu", "alu.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "alu.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

TEST_F(Alu, WaveformsHoldTheSettledResultsAtTheVectorTimes) {
    const fs::path dir = shared_->run_dir("waves");
    const RunResult r = shared_->run_client(false, "alu.script", dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::optional<VcdTrace>> traces = {VcdTrace::parse(read_file(dir / "trace.vcd"))};
    if (have_program("fst2vcd")) traces.push_back(VcdTrace::parse(run({"fst2vcd", (dir / "trace.fst").string()}).out));
    for (const auto& trace : traces) {
        ASSERT_TRUE(trace.has_value());
        // 255 + 1: zero result with carry at 30; 20 - 50 borrows at 50.
        EXPECT_EQ(trace->number_at("alu.y", 30), 0u);
        EXPECT_EQ(trace->number_at("alu.carry", 30), 1u);
        EXPECT_EQ(trace->number_at("alu.zero", 30), 1u);
        EXPECT_EQ(trace->number_at("alu.y", 50), 226u);
        EXPECT_EQ(trace->number_at("alu.carry", 50), 1u);
        EXPECT_EQ(trace->number_at("alu.y", 49), 30u);
        EXPECT_EQ(trace->number_at("alu.op", 100), 5u);
        EXPECT_EQ(trace->number_at("alu.y", 100), 2u);
        EXPECT_EQ(trace->number_at("alu.zero", 130), 1u);
        EXPECT_EQ(trace->number_at("alu.zero", 129), 0u);
    }
}

}  // namespace
}  // namespace e2e
