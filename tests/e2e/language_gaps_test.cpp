// Legal SystemVerilog that the compiler used to reject or mistranslate, compiled
// once with --top beside a module that holds an error and is not instantiated:
// an enum with a typedef base type, ?: over enum constants and over assignment
// patterns, a macro line continued after a `//` comment, a comment formed by
// token pasting, and hierarchical references into generate blocks (own, a
// child's, and a child's inside a generate block). The expected trace follows
// from the definitions and agrees with Icarus Verilog (run on a copy without the
// constructs Icarus rejects: the enum base typedef, the pattern branches of ?:
// and the continued macro comment, written there in forms it accepts).

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class LanguageGaps : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(
            DesignSpec{"langgaps", "top", {"lanes.sv", "top.sv", "spare.sv"}, {"--top", "top"}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

// The error of the unused module is shown and does not stop the run; the left-out
// $display is reported once, where it is written.
TEST_F(LanguageGaps, CompileGoesOnPastTheUnusedModuleAndReportsTheLeftOutTask) {
    const std::string& err = shared_->design.compile.err;
    EXPECT_TRUE(has(err, "spare.sv:4:16: error: use of undeclared identifier 'undeclared_signal'")) << err;
    const std::string warning = "Warning: top.sv:48: $display is not simulated (its calls in module 'top' are left out)\n";
    EXPECT_TRUE(has(err, warning)) << err;
    EXPECT_EQ(err.find("not simulated"), err.rfind("not simulated")) << err;
}

TEST_F(LanguageGaps, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("langgaps", "top.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "top.script", shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

}  // namespace
}  // namespace e2e
