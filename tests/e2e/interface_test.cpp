// Two modules connected through an interface instance and its modports, and an
// array of module instances whose connections are split per element, compiled
// from SystemVerilog and run under the VPI client through both executables. The
// expected trace follows from the definitions: the consumer copies the producer's
// count of the previous edge once the producer marks it valid, and both bytes of
// incs are that count plus one.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Interface : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"interface", "bus_top", {"bus.sv"}, {}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(Interface, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("interface", "bus.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "bus.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

}  // namespace
}  // namespace e2e
