// A design importing a C function through DPI: korvel finds the C file beside
// the source (and only files ending exactly in ".c"), builds it into both
// simulators in place of the weak stub, and the model calls it.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Dpi : public testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<SharedDesign>(DesignSpec{"dpi", "dpi_top", {"dpi_top.sv"}, {}}); }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

TEST_F(Dpi, TheUsersCFunctionIsCalledInBothExecutables) {
    EXPECT_TRUE(fs::exists(shared_->design.output / "dpi_stubs.cpp"));
    const std::string expected = golden("dpi", "dpi.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "dpi.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

}  // namespace
}  // namespace e2e
