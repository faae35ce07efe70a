// Values forced and released through VPI (data/force_release/force_client.c),
// through both executables: a forced value holds against the design's own
// writes and the client's, a released variable keeps the forced value until
// the design next assigns it (a counter counts on from it, a variable written
// only at the start keeps it for good) and a released net takes its driver's
// value again.
//
// force.golden is the output of Icarus Verilog 11 for the same client and
// design (procedural force and release statements at the same times print the
// same lines there). Right after the release the client reads only the
// variables: Korvel gives a released net its driver's value when the design
// next runs, Icarus at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class ForceRelease : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"force_release", "force_top", {"force.sv"}, {}});
        if (!shared_->skip_reason.empty() || !shared_->failure.empty()) return;
        client_ = shared_->design.dir / "force_client.so";
        if (const auto messages = build_vpi_client(shared_->design.dir / "force_client.c", client_))
            shared_->failure = "the force client did not build:\n" + *messages;
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
    static inline fs::path client_;
};

// The client's lines: those that start with a moment's name.
std::string trace_of(const std::string& out) {
    std::string lines;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        for (const char* head : {"held t=", "written t=", "before release t=", "released t=", "later t="})
            if (line.rfind(head, 0) == 0) lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

TEST_F(ForceRelease, ReleasedVariablesKeepTheForcedValueAndNetsFollowTheirDriver) {
    const std::string expected = golden("force_release", "force.golden");
    for (bool lib : {false, true}) {
        const RunResult r = run({shared_->design.executable(lib).string(), "--vpi-load", client_.string()},
                                shared_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(trace_of(r.out), expected) << (lib ? "lib" : "sim") << " executable:\n" << r.out;
    }
}

}  // namespace
}  // namespace e2e
