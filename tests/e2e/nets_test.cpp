// Multiply driven nets (tri-state buses, unsized constant drivers, bit- and part-select
// drivers, a child output beside an assignment, drivers narrower and wider than their net,
// wand/wor/triand/trior/tri0/tri1) and gate primitives
// (buffers and inverters with several outputs, many-input logic gates, tri-state gates,
// arrays of gates) compiled from SystemVerilog and sampled in binary by the VPI client. The
// expected trace was recorded from Icarus Verilog on the same design and stimulus.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Nets : public testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<SharedDesign>(DesignSpec{"nets", "nets", {"nets.sv"}, {}}); }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

// The sample lines ("t=...") of a trace.
std::string samples(const std::string& trace) {
    std::istringstream in(trace);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("t=", 0) == 0) out += line + "\n";
    return out;
}

TEST_F(Nets, EveryGateIsConverted) {
    EXPECT_FALSE(has(shared_->design.compile.err + shared_->design.compile.out, "unhandled gate primitive"));
}

TEST_F(Nets, SampledNetsMatchIcarusInBothExecutables) {
    const std::string expected = golden("nets", "nets.golden");
    ASSERT_FALSE(expected.empty());
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "nets.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(samples(r.out), expected) << (lib ? "lib" : "sim") << " executable\n" << r.out;
    }
}

// The recorded trace is what Icarus prints for the bench that applies the same stimulus.
TEST_F(Nets, RecordedTraceIsIcarusOutput) {
    if (!have_program("iverilog") || !have_program("vvp")) GTEST_SKIP() << "Icarus Verilog is not installed";
    const fs::path dir = shared_->run_dir("icarus");
    const RunResult built = run({"iverilog", "-g2012", "-o", "nets_tb", "nets.sv", "nets_icarus_tb.sv"}, dir);
    ASSERT_EQ(built.exit_code, 0) << built.err;
    const RunResult sim = run({"vvp", "-n", "nets_tb"}, dir);
    ASSERT_EQ(sim.exit_code, 0) << sim.err;
    EXPECT_EQ(samples(sim.out), golden("nets", "nets.golden"));
}

}  // namespace
}  // namespace e2e
