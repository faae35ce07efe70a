// A small hierarchy compiled from SystemVerilog: a parameterised adder used
// twice (W overridden to 8, and the default 4), a parameterised register, and
// a top-level parameter overridden on the command line (-GOFFSET=3). The top
// module is found by korvel itself. The expected trace follows from the
// definitions and agrees with Icarus Verilog.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Hierarchy : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(
            DesignSpec{"hierarchy", "top", {"adder.sv", "pipe_reg.sv", "top.sv"}, {"-GOFFSET=3"}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(Hierarchy, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("hierarchy", "top.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "top.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

TEST_F(Hierarchy, WaveformsShowTheChildInstances) {
    const fs::path dir = shared_->run_dir("waves");
    const RunResult r = shared_->run_client(false, "top.script", dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(vcd.has_value());
    // The 8-bit adder's sum wraps at 256, the default 4-bit one at 16.
    EXPECT_EQ(vcd->number_at("top.u_add.s", 40), 44u);
    EXPECT_EQ(vcd->number_at("top.u_nib.s", 40), 12u);
    EXPECT_EQ(vcd->number_at("top.u_reg.q", 44), 30u);
    EXPECT_EQ(vcd->number_at("top.u_reg.q", 45), 44u);
    EXPECT_EQ(vcd->number_at("top.sum_off", 85), 1u);
}

}  // namespace
}  // namespace e2e
