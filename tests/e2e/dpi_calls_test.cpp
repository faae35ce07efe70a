// A design calling C through DPI (data/dpi_calls): imports with string
// arguments and results bound under their own C names, arguments built from
// casts and nested calls, packed vectors in the svBitVecVal and svLogicVecVal
// layouts, output and inout arguments of each C type, and C code calling an
// exported function and an exported task back. The expected values follow from
// the C code in dpi_calls.c (Icarus has no DPI to compare with).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class DpiCalls : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"dpi_calls", "dpi_calls_top", {"dpi_calls_top.sv"}, {}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(DpiCalls, ImportsAndExportsExchangeTheValuesTheCCodeComputes) {
    const std::string expected = golden("dpi_calls", "dpi_calls.golden");
    // Four-state results, most significant bit first, from the VCD trace.
    const std::vector<std::pair<std::string, std::string>> four_state = {
        {"o_logic", "z"},         // *ol = sv_z
        {"o_l8", "0101xzxz"},     // aval 0x5A, bval 0x0F
        {"io_l8", "10111011"},    // 01xz01xz: unknown bits set, known bits inverted
        {"o_b8", "10100101"},     // 0xA5
        {"io_b8", "11110000"},    // 0x0F ^ 0xFF
    };
    for (bool lib : {false, true}) {
        const fs::path dir = shared_->run_dir(lib ? "lib" : "sim");
        const RunResult r = shared_->run_client(lib, "dpi_calls.script", dir);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
        const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
        ASSERT_TRUE(vcd.has_value());
        for (const auto& [name, bits] : four_state)
            EXPECT_EQ(vcd->value_at("dpi_calls_top." + name, 0), bits) << name << (lib ? " (lib)" : " (sim)");
    }
}

TEST_F(DpiCalls, CallingAnImportWithoutCFunctionStopsTheSimulationWithAnError) {
    const RunResult r = shared_->run_client(false, "dpi_missing.script", shared_->run_dir("missing"));
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(has(r.err, "Error: DPI import 'not_in_c' was called, but no C function 'not_in_c' is linked"))
        << r.err;
    EXPECT_FALSE(has(r.out, "client: end of simulation")) << r.out;
}

}  // namespace
}  // namespace e2e
