// The main program of a built simulator, run over a stand-in model: banner,
// command line, contexts for the VPI C functions, waveform set-up, the two run
// modes, coverage hooks and the failure paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"
#include "korvel/ir/signal.hpp"
#include "korvel/sim/simulation_state.hpp"
#include "korvel/sim/simulator_main.hpp"
#include "korvel/sim/waveform_trace.hpp"
#include "korvel/vpi_c/simulator_vpi_functions.hpp"
#include "sim/test_directory.hpp"

namespace korvel::sim {
namespace {

namespace fs = std::filesystem;
using vpi::PLI_BYTE8;

// Shared by the model, the factory lambda in run() and the coverage hooks, so one vector
// comparison checks both which calls were made and their order.
std::vector<std::string> g_log;  // what the model and the coverage hooks were asked to do

// The VPI C functions take non-const strings. The cast only fits the type, so a literal passed
// this way must not be written to.
PLI_BYTE8* text(const char* s) { return const_cast<PLI_BYTE8*>(s); }

// What the VPI C functions see while the model runs.
struct Observed {
    // These defaults are also what a test sees when a run ends before reaching the model, since
    // only observe() changes them.
    bool handle_found = false;
    int argc = 0;
    std::string last_argument;
    bool vcd_published = false;
    bool fst_published = false;
};

// Each override logs a word before doing anything else, and both run modes then call observe(), so
// the probing happens while run_simulator is still active.
class StandInModel : public SimulatedModel {
public:
    explicit StandInModel(Observed& seen) : seen_(seen) {}

    // The design holds only top.data, the name observe() looks up. It is not among the names bound
    // in register_signal_bridges.
    std::unique_ptr<ir::Design> build_design_metadata() override {
        g_log.push_back("design");
        auto design = std::make_unique<ir::Design>();
        auto top = std::make_unique<ir::Module>("top");
        top->add_signal(ir::Signal("data", 8, ir::SignalDirection::Output));
        design->add_module(std::move(top));
        design->set_top_module("top");
        return design;
    }
    // The bindings are deliberately not in name order: top.u1.a comes before top.b. That lets the
    // unlimited trace test tell binding order from sorted declaration order.
    void register_signal_bridges(vpi::SignalBridge& bridge) override {
        g_log.push_back("bridge");
        auto narrow = [&bridge](const char* name, uint32_t width) {
            bridge.register_signal(name, width, [] { return uint64_t{0}; }, [](uint64_t) {}, false);
        };
        narrow("top.u1.a", 1);
        narrow("top.b", 16);
        narrow("top.u1.c", 8);  // at the width limit of the trace tests: traced
        // 100 bits do not fit the uint64_t getter used above. This getter returns a reference to
        // wide_, so the model must outlive any use of the bridge.
        bridge.register_wide_signal("top.w", 100, [this]() -> const core::Value4& { return wide_; },
                                    [](const core::Value4&) {}, false);
    }
    // Logging and advancing the time come before the throw, so a failing run still leaves
    // "standalone 100" in the log.
    void run_simulation(uint64_t run_time) override {
        g_log.push_back("standalone " + std::to_string(run_time));
        observe();
        sim_time += run_time;
        if (fail_) throw std::runtime_error("model failure");
    }
    // Leaves sim_time alone, so the value a test reads afterwards is the one run_simulator set
    // before the loop.
    void run_vpi_event_loop(vpi::VpiValueContext&, vpi::SignalBridge&) override {
        g_log.push_back("vpi");
        observe();
    }

    bool fail_ = false;

private:
    // Runs inside the model call because the contexts and writers are gone once run_simulator
    // returns. The last argument is copied into a string, so the test does not depend on argv
    // storage later.
    void observe() {
        seen_.handle_found = vpi_handle_by_name(text("top.data"), nullptr) != nullptr;
        vpi::s_vpi_vlog_info info{};
        // The argc check keeps the index argc - 1 from going below zero.
        if (vpi_get_vlog_info(&info) == 1 && info.argc > 0) {
            seen_.argc = info.argc;
            seen_.last_argument = info.argv[info.argc - 1];
        }
        seen_.vcd_published = g_vcd_writer != nullptr;
        seen_.fst_published = g_fst_writer != nullptr;
    }

    Observed& seen_;
    core::Value4 wide_{100, 0};
};

struct Outcome {
    // Neither 0 nor 1, the two statuses the tests expect, so an unassigned status cannot pass for
    // a result.
    int status = -1;
    std::string out;
    std::string err;
};

class SimulatorMain : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // A nonzero start exposes a missing reset: without one, a standalone run of 100 would
        // report 12445 instead of 100.
        sim_time = 12345;
        settings_.top_name = "top";
    }

    // Puts a program name in front as argv[0], so one extra argument gives argc 2. The vector is
    // taken by value, which leaves the caller's list unchanged.
    Outcome run(std::vector<const char*> args, bool fail = false) {
        args.insert(args.begin(), "top_sim");
        std::ostringstream out;
        std::ostringstream err;
        Outcome outcome;
        outcome.status = run_simulator(
            static_cast<int>(args.size()), args.data(), settings_,
            [this, fail] {
                // Logged inside the factory, so the log shows whether and when run_simulator asked
                // for a model.
                g_log.push_back("create");
                auto model = std::make_unique<StandInModel>(seen_);
                // Must be set before the model is returned, because ownership then passes to
                // run_simulator.
                model->fail_ = fail;
                return model;
            },
            out, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }
    // After every run the VPI C functions reach no context.
    static void expect_contexts_cleared() {
        EXPECT_EQ(vpi_handle_by_name(text("top.data"), nullptr), nullptr);
        const vpi_c::Contexts& installed = vpi_c::installed_contexts();
        EXPECT_EQ(installed.values, nullptr);
        EXPECT_EQ(installed.printing, nullptr);
        EXPECT_EQ(installed.channels, nullptr);
        EXPECT_EQ(installed.systf, nullptr);
        EXPECT_EQ(g_vcd_writer, nullptr);
        EXPECT_EQ(g_fst_writer, nullptr);
    }
    SimulatorSettings settings_;
    Observed seen_;
    testing_support::TestDirectory directory_{"korvel_simmain_"};
    // Has to stay below directory_: members are initialised in declaration order, and this one
    // reads from it.
    const fs::path& dir_ = directory_.path();
};

TEST_F(SimulatorMain, StandaloneRunsOneHundredStepsWithContextsInstalled) {
    const Outcome o = run({"+seed=3"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Korvel - Simulation of top\nSimulation complete. Time: 100\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "design", "bridge", "standalone 100"}));
    EXPECT_TRUE(simulation_running);
    EXPECT_TRUE(seen_.handle_found);
    EXPECT_EQ(seen_.argc, 2);  // the simulator's own command line reaches vpi_get_vlog_info
    EXPECT_EQ(seen_.last_argument, "+seed=3");
    EXPECT_FALSE(seen_.vcd_published);
    expect_contexts_cleared();
}

TEST_F(SimulatorMain, VpiModeWithoutLibrariesRunsTheEventLoop) {
    const Outcome o = run({"--vpi"});
    EXPECT_EQ(o.status, 0);
    // The exact match also shows that this mode prints no completion line, unlike the standalone
    // run.
    EXPECT_EQ(o.out, "Korvel - Simulation of top\n");
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "design", "bridge", "vpi"}));
    EXPECT_TRUE(seen_.handle_found);
    EXPECT_EQ(sim_time, 0u);  // reset before the run
    expect_contexts_cleared();
}

TEST_F(SimulatorMain, CoverageIsRegisteredFirstAndWrittenAfterTheRun) {
    settings_.register_coverage = [] { g_log.push_back("register coverage"); };
    settings_.write_coverage = [] { g_log.push_back("write coverage"); };
    EXPECT_EQ(run({}).status, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"register coverage", "create", "design", "bridge", "standalone 100",
                                               "write coverage"}));
}

TEST_F(SimulatorMain, FailuresEndTheRunWithStatusOne) {
    settings_.write_coverage = [] { g_log.push_back("write coverage"); };
    struct Case {
        std::vector<const char*> args;
        bool model_fails;
        const char* message;
        std::vector<std::string> log;
    };
    // The cases stop at successive depths: while reading the command line, before a model exists;
    // while loading the library, after the bridge is filled but before the run; and inside the run
    // itself.
    const Case cases[] = {
        {{"--vpi-load"}, false, "ERROR: --vpi-load needs a library path\n", {}},
        {{"--vpi-load", "/nonexistent/korvel_client.so"},
         false,
         "ERROR: Could not load VPI library: ",
         {"create", "design", "bridge"}},
        {{}, true, "ERROR: model failure\n", {"create", "design", "bridge", "standalone 100"}},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so entries of the previous case would otherwise
        // remain.
        g_log.clear();
        const Outcome o = run(c.args, c.model_fails);
        EXPECT_EQ(o.status, 1) << c.message;
        // rfind with position 0 matches only at the start, so this is a prefix test. The text
        // after "Could not load VPI library: " is left open.
        EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << o.err;
        EXPECT_EQ(g_log, c.log) << c.message;  // no coverage file after a failure
        expect_contexts_cleared();
    }
}

TEST_F(SimulatorMain, WaveformHeadersDeclareTheTracedBindingsInScopes) {
    settings_.vcd_file = (dir_ / "run.vcd").string();
    settings_.fst_file = (dir_ / "run.fst").string();
    settings_.trace_max_width = 8;
    ASSERT_EQ(run({}).status, 0);
    EXPECT_TRUE(seen_.vcd_published);
    EXPECT_TRUE(seen_.fst_published);
    expect_contexts_cleared();
    const std::string vcd = testing_support::read_text(dir_ / "run.vcd");
    EXPECT_NE(vcd.find("$timescale 1ps $end"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("Korvel"), std::string::npos);
    // top.u1.a and top.u1.c (8 bits, at the limit) in scope top.u1; top.b (16 bits) and top.w
    // (100 bits) are wider than the limit.
    const std::size_t top = vcd.find("$scope module top $end");
    const std::size_t u1 = vcd.find("$scope module u1 $end");
    const std::size_t a = vcd.find(" a $end");
    const std::size_t c = vcd.find(" c $end");
    ASSERT_NE(top, std::string::npos) << vcd;
    EXPECT_LT(top, u1);
    EXPECT_LT(u1, a);
    EXPECT_LT(a, c);
    EXPECT_EQ(vcd.find(" b $end"), std::string::npos);
    EXPECT_EQ(vcd.find(" w $end"), std::string::npos);
    // The identifier tables keep their contents after the run, although the writer pointers are
    // already null.
    EXPECT_EQ(g_vcd_narrow_ids.size(), 2u);
    EXPECT_TRUE(g_vcd_wide_ids.empty());
    EXPECT_EQ(g_vcd_prev_narrow, (std::vector<uint64_t>{UINT64_MAX, UINT64_MAX}));
    EXPECT_EQ(g_fst_narrow_ids.size(), 2u);
    EXPECT_GT(fs::file_size(dir_ / "run.fst"), 0u);
}

TEST_F(SimulatorMain, UnlimitedTraceKeepsEveryBindingInBindingOrderIndices) {
    settings_.vcd_file = (dir_ / "all.vcd").string();
    ASSERT_EQ(run({}).status, 0);
    // The position in the vector is the binding order and the element is the identifier: top.u1.a
    // is bound first but sorts second, so entry 0 holds 1.
    ASSERT_EQ(g_vcd_narrow_ids.size(), 3u);
    ASSERT_EQ(g_vcd_wide_ids.size(), 1u);
    // Identifiers follow the sorted declaration order: top.b, top.u1.a, top.u1.c, top.w.
    EXPECT_EQ(g_vcd_narrow_ids, (std::vector<waveforms::VcdWriter::SignalId>{1, 0, 2}));
    // Wide bindings have their own table but share the numbering, so the only wide entry continues
    // after 0 to 2.
    EXPECT_EQ(g_vcd_wide_ids.front(), 3u);
    EXPECT_EQ(g_vcd_prev_wide, (std::vector<std::string>{""}));
}

TEST_F(SimulatorMain, WaveformFileThatCannotBeOpenedIsAnError) {
    // Nothing creates missing_dir, so the file cannot be opened.
    settings_.vcd_file = (dir_ / "missing_dir" / "run.vcd").string();
    const Outcome o = run({});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("ERROR: ", 0), 0u) << o.err;
    // The log ends at "bridge": the waveform file is opened after the bindings are registered and
    // before the model runs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create", "design", "bridge"}));
    expect_contexts_cleared();
}

}  // namespace
}  // namespace korvel::sim
