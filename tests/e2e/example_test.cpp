// The bundled example (examples/counter), compiled as scripts/setup.sh does it
// (plus -v and --stats, whose lines are checked here) and run under its own VPI
// client; the expected trace follows from the counter and the client's timing.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Compiles the example and its client once, and keeps the results in static members that both
// tests read. Nothing is asserted during the suite setup; SetUp checks the stored results before
// each test.
class Example : public testing::Test {
protected:
    static void SetUpTestSuite() {
        skip_reason_ = missing_tools();
        // compile_ and client_ then keep their exit code of -1, which SetUp never reaches because
        // it skips first.
        if (!skip_reason_.empty()) return;
        tmp_ = std::make_unique<TempDir>("example");
        const fs::path korvel = install_korvel(tmp_->path() / "inst");
        work_ = tmp_->path() / "work";
        fs::create_directories(work_);
        const fs::path example = fs::path(KORVEL_SOURCE_DIR) / "examples" / "counter";
        // The output directory is given relative to work_, which is why the messages checked below
        // name obj_dir without a leading path. No top module is passed, so korvel has to detect
        // it.
        compile_ = run({korvel.string(), "-v", "--stats", "compile", "--trace-vcd", "-j", "2", "-o", "obj_dir",
                        (example / "counter.sv").string()},
                       work_);
        client_ = run({"cc", "-shared", "-fPIC", "-Wall", "-Werror", "-o", (work_ / "counter_client.so").string(),
                       (example / "counter_client.c").string()});
    }
    static void TearDownTestSuite() { tmp_.reset(); }
    void SetUp() override {
        // Must come before the exit code checks, or a missing tool would show up as a failure.
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        ASSERT_EQ(compile_.exit_code, 0) << compile_.out << compile_.err;
        ASSERT_EQ(client_.exit_code, 0) << client_.out << client_.err;
    }

    static inline std::unique_ptr<TempDir> tmp_;
    static inline fs::path work_;
    static inline RunResult compile_;
    static inline RunResult client_;
    static inline std::string skip_reason_;
};

TEST_F(Example, CompileReportsItsStagesAndBothExecutables) {
    const std::string& out = compile_.out;
    EXPECT_TRUE(has(out, "Korvel - Compiling 1 source file(s)\n")) << out;
    EXPECT_TRUE(has(out, "  Auto-detected top module: counter\n")) << out;
    EXPECT_TRUE(has(out, "  Generated: counter.hpp + .cpp\n")) << out;
    EXPECT_TRUE(has(out, "[4/4] Building simulation executable (2 parallel jobs)...\n")) << out;
    EXPECT_TRUE(has(out, "Simulation executable: \"obj_dir/build/libcounter.so\"\n")) << out;
    EXPECT_TRUE(has(out, "Standalone executable: \"obj_dir/build/counter_sim\"\n")) << out;
    EXPECT_TRUE(has(out, "Copied to: \"obj_dir/libcounter.so\"\n")) << out;
    EXPECT_TRUE(has(out, "\n=== Compilation Statistics ===\nSource files: 1\nModules: 1\nTop module: counter\n"
                         "Optimization level: 1\nGPU acceleration: disabled\nOutput directory: \"obj_dir\"\n"
                         "==============================\n"))
        << out;
    EXPECT_EQ(compile_.err, "");
    // This is the copy beside the build directory, and the one the waveform test loads.
    EXPECT_TRUE(fs::exists(work_ / "obj_dir" / "libcounter.so"));
    EXPECT_TRUE(fs::exists(work_ / "obj_dir" / "build" / "counter_sim"));
}

TEST_F(Example, ClientTraceAndWaveform) {
    const std::string expected = golden("example", "example.golden");
    for (const char* executable : {"obj_dir/build/counter_sim", "obj_dir/libcounter.so"}) {
        // Both executables run in work_ and write the same file name; without the removal, a
        // second run that wrote no trace would pass on the waveform of the first.
        fs::remove(work_ / "trace.vcd");
        const RunResult r = run({(work_ / executable).string(), "--vpi-load", (work_ / "counter_client.so").string()}, work_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << executable;
        const auto vcd = VcdTrace::parse(read_file(work_ / "trace.vcd"));
        ASSERT_TRUE(vcd.has_value()) << executable;
        // Times 24 and 25 bracket the first increment, so an edge taken one time unit early or
        // late is caught. At 300 the lookup gives the last change at or before that time, so none
        // has to fall exactly there.
        EXPECT_EQ(vcd->number_at("counter.count", 24), 0u);
        EXPECT_EQ(vcd->number_at("counter.count", 25), 1u);
        EXPECT_EQ(vcd->number_at("counter.count", 300), 28u);
    }
}

}  // namespace
}  // namespace e2e
