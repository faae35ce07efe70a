// The objects a Python testbench discovers through VPI, compiled from
// SystemVerilog and walked by a dedicated client (data/vpi_model/query_client.c)
// through both executables: variables as vpiReg and nets as vpiNet, bit selects
// as vpiRegBit / vpiNetBit taken by declared index, packed ranges in their
// declared direction, real variables and parameters found by iteration, and the
// signals and parameters of an interface instance whose parameter sizes a type
// outside it.
//
// model.golden is the output of Icarus Verilog 11 for the same client and design
// (with bus.DEPTH written as 6, since Icarus takes no hierarchical reference in a
// constant expression), except for lines Icarus does not answer: the bit selects
// looked up by name ("model_top.asc[0]", "model_top.desc[7]", "model_top.w[3]"),
// which Icarus reports missing and which must equal the same bits taken by
// index, and the interface instance itself, which Icarus types as vpiModule (32)
// where IEEE 1800 defines vpiInterface (601).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The client's lines (they name objects below the top), sorted.
std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model_top", 0) == 0) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class VpiModel : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"vpi_model", "model_top", {"model.sv"}, {}});
        if (!shared_->skip_reason.empty() || !shared_->failure.empty()) return;
        client_ = shared_->design.dir / "query_client.so";
        if (const auto messages = build_vpi_client(shared_->design.dir / "query_client.c", client_))
            shared_->failure = "the query client did not build:\n" + *messages;
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static RunResult query(bool lib, const std::vector<std::string>& plusargs) {
        std::vector<std::string> argv = {shared_->design.executable(lib).string(), "--vpi-load", client_.string()};
        argv.insert(argv.end(), plusargs.begin(), plusargs.end());
        return run(argv, shared_->run_dir(lib ? "lib" : "sim"));
    }

    static inline std::unique_ptr<SharedDesign> shared_;
    static inline fs::path client_;
};

TEST_F(VpiModel, ObjectsTypesRangesAndValuesMatchTheReference) {
    const std::vector<std::string> expected = sorted_lines(golden("vpi_model", "model.golden"));
    for (bool lib : {false, true}) {
        const RunResult r =
            query(lib, {"+scope=bus", "+name=bus.data", "+bits=asc", "+bits=desc", "+bits=w", "+name=bus"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(sorted_lines(r.out), expected) << (lib ? "lib" : "sim") << " executable:\n" << r.out;
    }
}

TEST_F(VpiModel, IndicesOutsideTheDeclaredRangeFindNothing) {
    // Bits past either bound of [0:7] and [3:0], and a bit of a real variable.
    const RunResult r = query(true, {"+name=asc[8]", "+name=w[4]", "+name=r[0]", "+name=bus.nothing"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* missing : {"model_top.asc[8] missing", "model_top.w[4] missing", "model_top.r[0] missing",
                                "model_top.bus.nothing missing"})
        EXPECT_TRUE(has(r.out, missing)) << missing << "\n" << r.out;
}

}  // namespace
}  // namespace e2e
