// A design passing unpacked arrays to C through DPI open arrays: the C file
// (data/dpi_open/open_arrays.c) includes the runtime's svdpi.h, checks what the
// open-array functions report for 2-state and 4-state arrays of one, two and
// three dimensions and for elements wider than 32 bits, writes elements back
// and returns codes; the values written back are read from the VCD trace. Arrays
// declared with other bounds than [0:n-1] show those bounds to C, and chandles
// that C makes are kept, compared with null and each other, and handed back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class DpiOpen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"dpi_open", "dpi_open_top", {"dpi_open_top.sv"}, {}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(DpiOpen, TheCChecksPassAndTheArraysHoldWhatCWroteBack) {
    const std::string expected = golden("dpi_open", "dpi_open.golden");
    // Elements as the model holds them after the calls, most significant bit first.
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"nibbles[0]", "01x1"},  // inout 4-state: bit 0 put as a bit
        {"nibbles[1]", "zzzx"},  // bit 0 put as sv_x
        {"nibbles[2]", "x1z0"},  // whole element put as svLogicVecVal
        {"matrix[0][0]", "0000000000000001"},
        {"matrix[0][1]", "0000000000000010"},  // written through svGetArrElemPtr2
        {"matrix[1][2]", "0000000100000010"},  // 0x103, then bit 0 cleared
        {"bytes_a[3]", "11001000"},
        // Three words; the unused bits of the top word written by C are dropped.
        {"wide[0]", "101010" + std::string(31, '0') + "1" + std::string(30, '0') + "11"},
        {"wide[1]", "010101" "11001010111111101111000000001101" "00010010001101000101011001111000"},
        // Two (aval, bval) pairs per element.
        {"cube000", "00000000" "1010010110100101000000000000000z"},
        {"cube110", "zzzzzzzz" "11011110101011011011111011101111"},
        {"cube111", "xxxxxxxx" "00000000000000000000000000000001"},
        // ramp [4:1]: C wrote 100 + i through the element pointer of index i; the trace
        // names the elements by their positions from the lowest index.
        {"ramp[3]", "00000000000000000000000001101000"},
        {"ramp[0]", "00000000000000000000000001100101"},
        // flags[0:3]: svLogic codes written by C, one byte each.
        {"flags_back", "xz10"},
    };
    for (bool lib : {false, true}) {
        const fs::path dir = shared_->run_dir(lib ? "lib" : "sim");
        const RunResult r = shared_->run_client(lib, "dpi_open.script", dir);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
        const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
        ASSERT_TRUE(vcd.has_value());
        for (const auto& [name, bits] : elements)
            EXPECT_EQ(vcd->value_at("dpi_open_top." + name, 0), bits) << name << (lib ? " (lib)" : " (sim)");
    }
}

}  // namespace
}  // namespace e2e
