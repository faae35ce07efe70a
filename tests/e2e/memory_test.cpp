// A memory loaded with $readmemh at time 0 (an image with an address jump),
// read combinationally and through a register, and written at a rising edge.
// The expected trace follows from the definition and agrees with Icarus Verilog.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Memory : public testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<SharedDesign>(DesignSpec{"memory", "ram", {"ram.sv"}, {}}); }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(Memory, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("memory", "ram.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "ram.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

// A word put through VPI between rising edges survives the edges at which the
// design writes another word (the commit copies only written words).
TEST_F(Memory, WordPutThroughVpiSurvivesWritesOfOtherWords) {
    const std::string expected = golden("memory", "ram_put.golden");
    const RunResult r = shared_->run_client(true, "ram_put.script", shared_->run_dir("put"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// A word put through VPI (from a delay and from a read-write-synch callback)
// into the word the combinational read ports address reaches their outputs in
// the same time step, although nothing else they read changed (the process
// runs only when mem or addr changed). The trace agrees with Icarus Verilog
// for the same client and script.
TEST_F(Memory, WordPutThroughVpiReachesTheCombinationalReadAtOnce) {
    const std::string expected = golden("memory", "ram_read_put.golden");
    for (bool lib : {false, true}) {
        const RunResult r =
            shared_->run_client(lib, "ram_read_put.script", shared_->run_dir(lib ? "read_put_lib" : "read_put_sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

TEST_F(Memory, RegisteredReadInTheWaveform) {
    const fs::path dir = shared_->run_dir("waves");
    ASSERT_EQ(shared_->run_client(true, "ram.script", dir).exit_code, 0);
    const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(vcd.has_value());
    EXPECT_EQ(vcd->number_at("ram.rdata_q", 34), 0x33u);
    EXPECT_EQ(vcd->number_at("ram.rdata_q", 35), 0xc0u);
    EXPECT_EQ(vcd->number_at("ram.rdata", 54), 0x55u);
    EXPECT_EQ(vcd->number_at("ram.rdata", 55), 0xa5u);
}

}  // namespace
}  // namespace e2e
