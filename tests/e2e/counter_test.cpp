// An 8-bit counter compiled from SystemVerilog and run under the VPI client
// through both executables: the client trace against the expected trace (which
// follows from the counter's definition and agrees with Icarus Verilog), the
// VCD and FST waveforms, the stand-alone mode and a VPI library that is missing.

#include <gtest/gtest.h>

#include <memory>

#include "e2e_support.hpp"

namespace e2e {
namespace {

class Counter : public testing::Test {
protected:
    // The design is the bundled example's counter.
    static void SetUpTestSuite() {
        const std::string design = std::string(KORVEL_SOURCE_DIR) + "/examples/counter/counter.sv";
        shared_ = std::make_unique<SharedDesign>(DesignSpec{"counter", "counter", {design}, {}});
    }
    static void TearDownTestSuite() { shared_.reset(); }
    void SetUp() override {
        if (!shared_->skip_reason.empty()) GTEST_SKIP() << shared_->skip_reason;
        ASSERT_EQ(shared_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> shared_;
};

// The suite compiles with -q: a successful run prints nothing, the build
// tools' output included.
TEST_F(Counter, QuietCompilePrintsNothing) {
    EXPECT_EQ(shared_->design.compile.out, "");
    EXPECT_EQ(shared_->design.compile.err, "");
    EXPECT_TRUE(fs::exists(shared_->design.output / "libcounter.so"));
}

TEST_F(Counter, ClientTraceMatchesTheExpectedTraceInBothExecutables) {
    const std::string expected = golden("counter", "counter.golden");
    for (bool lib : {false, true}) {
        const fs::path dir = shared_->run_dir(lib ? "trace_lib" : "trace_sim");
        const RunResult r = shared_->run_client(lib, "counter.script", dir);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
        EXPECT_FALSE(has(r.err, "WARNING")) << r.err;
    }
}

// A count put through VPI while the counter is paused survives the rising
// edges (no nonblocking assignment writes it then) in both executables.
TEST_F(Counter, CountPutThroughVpiSurvivesEdgesThatDoNotWriteIt) {
    const std::string expected = golden("counter", "counter_put.golden");
    for (bool lib : {false, true}) {
        const RunResult r = shared_->run_client(lib, "counter_put.script", shared_->run_dir(lib ? "put_lib" : "put_sim"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, expected) << (lib ? "lib" : "sim") << " executable";
    }
}

TEST_F(Counter, VcdHoldsTheValuesAtTheirTimes) {
    const fs::path dir = shared_->run_dir("vcd");
    const RunResult r = shared_->run_client(false, "counter.script", dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(vcd.has_value());
    EXPECT_EQ(vcd->timescale, "1ps");
    // The clock toggles every 5 time units from 0.
    EXPECT_EQ(vcd->value_at("counter.clk", 0), "0");
    // The count variable is x until the first clock edge resets it.
    EXPECT_EQ(vcd->value_at("counter.count", 0), "xxxxxxxx");
    EXPECT_EQ(vcd->value_at("counter.count", 4), "xxxxxxxx");
    EXPECT_EQ(vcd->value_at("counter.count", 5), "00000000");
    EXPECT_EQ(vcd->value_at("counter.clk", 5), "1");
    EXPECT_EQ(vcd->value_at("counter.clk", 10), "0");
    EXPECT_EQ(vcd->value_at("counter.rst", 19), "1");
    EXPECT_EQ(vcd->value_at("counter.rst", 20), "0");
    // The count changes only at rising edges once reset is gone.
    EXPECT_EQ(vcd->number_at("counter.count", 24), 0u);
    EXPECT_EQ(vcd->number_at("counter.count", 25), 1u);
    EXPECT_EQ(vcd->number_at("counter.count", 34), 1u);
    EXPECT_EQ(vcd->number_at("counter.count", 35), 2u);
    // Paused from 200 to 300: 18 at the pause, 19 at the first edge after it.
    EXPECT_EQ(vcd->number_at("counter.count", 299), 18u);
    EXPECT_EQ(vcd->number_at("counter.count", 305), 19u);
    // 255 at 2665, wrapped to 0 at 2675.
    EXPECT_EQ(vcd->number_at("counter.count", 2665), 255u);
    EXPECT_EQ(vcd->value_at("counter.count", 2675), "00000000");
    const auto& count_changes = vcd->changes.at("counter.count");
    for (const auto& [time, value] : count_changes) {
        if (time != 0) EXPECT_EQ(time % 10, 5u) << "count changed at " << time;
    }
    EXPECT_EQ(vcd->changes.at("counter.clk").back().first, 2800u);
}

TEST_F(Counter, FstHoldsTheSameValues) {
    const fs::path dir = shared_->run_dir("fst");
    const RunResult r = shared_->run_client(true, "counter.script", dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir / "trace.fst"));
    ASSERT_GT(fs::file_size(dir / "trace.fst"), 0u);
    if (!have_program("fst2vcd")) GTEST_SKIP() << "fst2vcd (gtkwave) is not installed";
    const RunResult back = run({"fst2vcd", (dir / "trace.fst").string()}, dir);
    ASSERT_EQ(back.exit_code, 0) << back.err;
    const auto fst = VcdTrace::parse(back.out);
    const auto vcd = VcdTrace::parse(read_file(dir / "trace.vcd"));
    ASSERT_TRUE(fst.has_value()) << back.out.substr(0, 600);
    ASSERT_TRUE(vcd.has_value());
    for (const std::string signal : {"counter.clk", "counter.rst", "counter.en", "counter.count"}) {
        for (std::uint64_t t : {0u, 5u, 20u, 25u, 205u, 305u, 2665u, 2675u, 2800u}) {
            EXPECT_EQ(fst->number_at(signal, t), vcd->number_at(signal, t)) << signal << " at " << t;
        }
    }
    EXPECT_EQ(fst->number_at("counter.count", 25), 1u);
    EXPECT_EQ(fst->number_at("counter.count", 2665), 255u);
    EXPECT_EQ(fst->number_at("counter.count", 2675), 0u);
}

// Without a client the simulator runs 100 steps of combinational evaluation.
TEST_F(Counter, StandaloneRunEndsAtTime100) {
    for (bool lib : {false, true}) {
        const RunResult r = run({shared_->design.executable(lib).string()}, shared_->run_dir(lib ? "alone_lib" : "alone"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "Korvel - Simulation of counter\nSimulation complete. Time: 100\n");
    }
}

TEST_F(Counter, MissingVpiLibraryEndsWithStatusOne) {
    for (bool lib : {false, true}) {
        const fs::path dir = shared_->run_dir(lib ? "missing_lib" : "missing_sim");
        const RunResult r = run({shared_->design.executable(lib).string(), "--vpi-load", (dir / "absent.so").string()}, dir);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(has(r.err, "ERROR: Could not load VPI library: ")) << r.err;
        EXPECT_TRUE(has(r.err, "absent.so")) << r.err;
        EXPECT_FALSE(has(r.out, "Simulation finished")) << r.out;
    }
}

// "--vpi-load" needs a real path; a library that registers nothing is loaded
// with a warning and the run goes on.
TEST_F(Counter, VpiLoadArgumentsAreChecked) {
    const fs::path dir = shared_->run_dir("arguments");
    const fs::path silent = dir / "silent.so";
    const auto built = build_client("silent_library.c", silent);
    ASSERT_FALSE(built.has_value()) << *built;
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* err;
    } cases[] = {
        {{"--vpi-load", ""}, 1, "ERROR: --vpi-load was given an empty library path\n"},
        {{"--vpi-load"}, 1, "ERROR: --vpi-load needs a library path\n"},
        {{"--vpi-load", silent.string(), "--vpi-load"}, 1, "ERROR: --vpi-load needs a library path\n"},
        {{"--vpi-load", silent.string()}, 0,
         "registers nothing: it defines no vlog_startup_routines\n"},
    };
    for (bool lib : {false, true}) {
        for (const auto& c : cases) {
            std::vector<std::string> argv = {shared_->design.executable(lib).string()};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            const RunResult r = run(argv, dir);
            EXPECT_EQ(r.exit_code, c.exit_code) << c.err << r.err;
            EXPECT_TRUE(has(r.err, c.err)) << r.err;
            EXPECT_EQ(has(r.out, "Simulation finished. Time: 0\n"), c.exit_code == 0) << r.out;
            if (c.exit_code == 0) EXPECT_TRUE(has(r.err, "WARNING: VPI library " + silent.string())) << r.err;
        }
    }
}

// The error, information, comparison and printing functions a client links
// against resolve in both executables and behave as the standard says.
TEST_F(Counter, ClientReachesTheCheckingFunctions) {
    const fs::path dir = shared_->run_dir("checking");
    const fs::path client = dir / "checking.so";
    const auto built = build_client("checking_client.c", client);
    ASSERT_FALSE(built.has_value()) << *built;
    const char* expected[] = {
        "missing handle null=1\n",
        "after missing name: level=3 message=vpi_handle_by_name: no object named \"counter.nosuch\"\n",
        "after found name: level=0 message=-\n",
        "delay without time null=1\n",
        "after delay without time: level=3 message=vpi_register_cb: cbAfterDelay needs a time\n",
        "cb info reason=9 index=7 time=10 user=tick same_routine=1\n",
        "systf info name=$checking type=2 sizetf=1\n",
        "after systf info of a signal: level=3 message=vpi_get_systf_info: the handle is not a system task or "
        "function\n",
        "compare same=1 other=0\n",
        "release=1\n",
        "vprintf x=42\nvprintf wrote 13\n",
        "mcd_vprintf 7\nmcd_vprintf wrote 14\n",
        "mcd names stdout checking.log\n",
        "delay fired at 10 with user data tick\n",
    };
    for (bool lib : {false, true}) {
        const RunResult r = run({shared_->design.executable(lib).string(), "--vpi-load", client.string()}, dir);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::size_t at = 0;
        for (const char* line : expected) {
            const std::size_t found = r.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
            if (found != std::string::npos) at = found;
        }
        EXPECT_TRUE(has(r.out, "Simulation finished. Time: 10\n")) << r.out;
    }
}

}  // namespace
}  // namespace e2e
