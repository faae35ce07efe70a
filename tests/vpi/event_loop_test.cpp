// The simulation loops over a small model: start-up order, the stand-alone run,
// the order of callback kinds within a time step, the bounds of the settle loop,
// client writes reaching the model in the step they were made, and waveform
// recording of the bridge's bindings.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/vpi/top_model.hpp"
#include "korvel/vpi/vpi_event_loop.hpp"
#include "korvel/vpi/waveform_recorder.hpp"
#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

std::vector<std::string>* g_events = nullptr;
void note(const std::string& event) {
    if (g_events) g_events->push_back(event);
}

// A counter: data counts rising edges of clk; q follows data one evaluation late,
// so the design needs a second settle iteration after every edge.
struct Counter {
    core::Logic4 clk_{core::Logic4State::ZERO};
    core::Value4 data_{8, 0};
    core::Value4 q_{4, 0};
    bool clk_prev_ = false;
    std::uint64_t next_ = 0;
    std::uint64_t seen_ = 0;
    int evals = 0;

    void initial() { note("initial"); }
    void initialize_next_buffers() { note("initialize_next_buffers"); }
    void eval() {
        ++evals;
        q_ = core::Value4(4, seen_ & 0xF);
        seen_ = data_.to_uint64();
    }
    bool eval_ff() {
        const bool now = clk_.is_one();
        const bool edge = now && !clk_prev_;
        clk_prev_ = now;
        if (edge) next_ = data_.to_uint64() + 1;
        return edge;
    }
    void commit_registers() { data_ = core::Value4(8, next_); }
    void bind(SignalBridge& bridge) {
        bridge.bind("top.clk", clk_, true);
        bridge.bind("top.data", data_, 8, false);
        bridge.bind("top.u.q", q_, 4, false);
    }
};

class EventLoop : public ::testing::Test, public ContextFixture {
protected:
    EventLoop() {
        g_events = &events;
        counter.bind(bridge);
    }
    ~EventLoop() override { g_events = nullptr; }

    // Runs the VPI loop from time 0; returns what it printed.
    template <class Model>
    std::string run(Model& model) {
        sim_time = 0;
        ::testing::internal::CaptureStdout();
        VpiEventLoop loop(model, ctx, bridge, {running, sim_time});
        loop.run();
        return ::testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> events;
    Counter counter;
    SignalBridge bridge;
    bool running = true;
    std::uint64_t sim_time = 0;
};

PLI_INT32 noting(p_cb_data data) {
    note(std::string(reinterpret_cast<const char*>(data->user_data)) + "@" + std::to_string(g_ctx->simulation_time()));
    return 0;
}

vpiHandle add(int reason, const char* label, std::uint64_t delay = 0, vpiHandle object = nullptr,
              PLI_INT32 (*routine)(p_cb_data) = noting) {
    static s_vpi_time time;
    time = s_vpi_time{vpiSimTime, static_cast<PLI_UINT32>(delay >> 32), static_cast<PLI_UINT32>(delay), 0.0};
    static s_vpi_value value;
    value = s_vpi_value{};
    value.format = vpiIntVal;
    s_cb_data cb{};
    cb.reason = reason;
    cb.cb_rtn = routine;
    cb.obj = object;
    cb.time = &time;
    cb.value = &value;
    cb.user_data = const_cast<PLI_BYTE8*>(label);
    return vpi_register_cb(&cb);
}

TEST_F(EventLoop, StartUpOrderAndTheStandAloneRun) {
    TopModel<Counter, true, true> model(counter);
    const std::string out = run(model);
    // No callbacks: one step at time 0 that evaluates nothing more.
    EXPECT_EQ(out, "Simulation finished. Time: 0\n");
    EXPECT_EQ(events, (std::vector<std::string>{"initialize_next_buffers", "initial", "initialize_next_buffers"}));
    EXPECT_EQ(counter.evals, 1);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0);

    events.clear();
    counter.evals = 0;
    counter.clk_ = core::Logic4(core::Logic4State::ONE);
    std::uint64_t time = 0;
    run_standalone(model, {running, time}, 100);
    EXPECT_EQ(time, 100u);
    EXPECT_EQ(counter.evals, 101);
    EXPECT_EQ(events, std::vector<std::string>{"initial"});
    EXPECT_EQ(counter.data_.to_uint64(), 0u);  // no clocked evaluation stand-alone

    // Without initial or clocked processes neither is started.
    TopModel<Counter, false, false> plain(counter);
    events.clear();
    run(plain);
    EXPECT_TRUE(events.empty());
}

// Toggles clk at every call and asks to be called again one step later, three times.
PLI_INT32 clock_driver(p_cb_data) {
    static int calls = 0;
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);
    put_int(clk, calls % 2 == 0 ? 1 : 0);
    note("clk=" + std::to_string(calls % 2 == 0 ? 1 : 0) + "@" + std::to_string(g_ctx->simulation_time()));
    if (++calls < 3) add(cbAfterDelay, "tick", 1, nullptr, clock_driver);
    if (calls == 3) calls = 0;
    return 0;
}

PLI_INT32 read_only(p_cb_data) {
    note("ro data=" + std::to_string(get_int(vpi_handle_by_name("top.data", nullptr))) +
         " q=" + std::to_string(get_int(vpi_handle_by_name("top.u.q", nullptr))));
    add(cbReadOnlySynch, "ro", 0, nullptr, read_only);
    return 0;
}

PLI_INT32 watcher(p_cb_data data) {
    note(std::string(reinterpret_cast<const char*>(data->user_data)) + "=" + std::to_string(data->value->value.integer));
    return 0;
}

TEST_F(EventLoop, CallbackKindsInTheirOrderWithinAStep) {
    TopModel<Counter, false, true> model(counter);
    add(cbAfterDelay, "tick", 1, nullptr, clock_driver);
    add(cbValueChange, "data", 0, vpi_handle_by_name("top.data", nullptr), watcher);
    add(cbValueChange, "q", 0, vpi_handle_by_name("top.u.q", nullptr), watcher);
    add(cbReadOnlySynch, "ro", 0, nullptr, read_only);
    add(cbEndOfSimulation, "end");
    const std::string out = run(model);
    EXPECT_EQ(out, "Simulation finished. Time: 3\n");
    // The edge at time 1 changes data in the first settle iteration and q in the
    // second, both before the read-only callbacks; the falling edge changes nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"initialize_next_buffers", "ro data=0 q=0", "clk=1@1", "data=1", "q=1", "ro data=1 q=1",
                                                "clk=0@2", "ro data=1 q=1", "clk=1@3", "data=2", "q=2",
                                                "ro data=2 q=2", "end@3"}));
}

PLI_INT32 read_write_forever(p_cb_data) {
    static int calls = 0;
    if (++calls % 1000 == 0) note("rw " + std::to_string(calls));
    add(cbReadWriteSynch, "rw", 0, nullptr, read_write_forever);
    return 0;
}

TEST_F(EventLoop, SettleLoopAndReadWriteRoundsAreBounded) {
    TopModel<Counter, false, true> model(counter);
    add(cbReadWriteSynch, "rw", 0, nullptr, read_write_forever);
    ::testing::internal::CaptureStderr();
    const std::string out = run(model);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Simulation finished. Time: 0\n");
    // 100 settle iterations of 100 rounds each, then the step ends.
    EXPECT_EQ(events.back(), "rw 10000");
    EXPECT_NE(err.find("WARNING: read-write synch callbacks still active after 100 rounds at time 0"),
              std::string::npos);
    EXPECT_NE(err.find("WARNING: design did not settle within 100 iterations at time 0"), std::string::npos);
    EXPECT_EQ(counter.evals, 1 + 2 * 100);
}

PLI_INT32 deposit(p_cb_data) {
    put_int(vpi_handle_by_name("top.data", nullptr), 0x35);
    return 0;
}

PLI_INT32 finish(p_cb_data) {
    note("q=" + std::to_string(get_int(vpi_handle_by_name("top.u.q", nullptr))));
    vpi_control(vpiFinish, 0);
    return 0;
}

TEST_F(EventLoop, ClientWritesReachTheModelInTheirStep) {
    TopModel<Counter, false, false> model(counter);
    add(cbAfterDelay, "deposit", 4, nullptr, deposit);
    add(cbReadOnlySynch, "finish", 0, nullptr, finish);
    add(cbNextSimTime, "next");
    add(cbAfterDelay, "later", 9);
    const std::string out = run(model);
    // The read-only callback of time 0 ends the run before the deposit.
    EXPECT_EQ(out, "Simulation finished. Time: 0\n");
    EXPECT_EQ(events, std::vector<std::string>{"q=0"});

    events.clear();
    ctx.finish_requested = false;
    add(cbAfterDelay, "deposit", 4, nullptr, deposit);
    add(cbAfterDelay, "check", 4, nullptr, [](p_cb_data) -> PLI_INT32 {
        add(cbReadOnlySynch, "finish", 0, nullptr, finish);
        return 0;
    });
    run(model);
    // A deposit by a delayed callback is evaluated in its own step.
    EXPECT_EQ(counter.data_.to_uint64(), 0x35u);
    EXPECT_EQ(events, (std::vector<std::string>{"next@4", "q=5"}));
    EXPECT_EQ(sim_time, 4u);
}

PLI_INT32 force_data(p_cb_data) {
    note("force@" + std::to_string(g_ctx->simulation_time()));
    put_int(vpi_handle_by_name("top.data", nullptr), 0x7E, vpiForceFlag);
    return 0;
}

// A routine that dispatches again (a force raises cbForce) leaves the dispatch it
// runs in intact: the delayed callbacks after it in the same step still fire.
TEST_F(EventLoop, NestedDispatchKeepsTheOuterOne) {
    TopModel<Counter, false, false> model(counter);
    add(cbAfterDelay, "first", 2, nullptr, force_data);
    add(cbForce, "forced");
    add(cbAfterDelay, "second", 2);
    add(cbAfterDelay, "third", 2);
    run(model);
    EXPECT_EQ(events, (std::vector<std::string>{"force@2", "forced@2", "second@2", "third@2"}));
    EXPECT_EQ(counter.data_.to_uint64(), 0x7Eu);
    EXPECT_EQ(ctx.count_active_callbacks(cbAfterDelay), 0u);
    EXPECT_EQ(ctx.count_active_callbacks(cbForce), 1u);
}

// A writer that notes what it is asked to write.
struct NoteWriter {
    using SignalId = std::uint32_t;
    std::vector<std::string> lines;
    void set_time(std::uint64_t t) { lines.push_back("#" + std::to_string(t)); }
    void write_value(SignalId id, std::uint64_t value, std::uint32_t width) {
        lines.push_back(std::to_string(id) + ":" + std::to_string(value) + "/" + std::to_string(width));
    }
    void write_value(SignalId id, const std::string& text) { lines.push_back(std::to_string(id) + ":" + text); }
    void write_dumpvars_begin() { lines.push_back("$dumpvars"); }
    void write_dumpvars_end() { lines.push_back("$end"); }
};

TEST_F(EventLoop, WaveformsRecordEveryValueFirstThenChanges) {
    core::Value4 wide(100, 0);
    bridge.bind("top.wide", wide, 100, false);
    NoteWriter writer;
    NoteWriter* pointer = &writer;
    const std::vector<std::uint32_t> narrow_ids = {7};
    const std::vector<std::uint32_t> wide_ids = {1, 2};  // data and q; wide is wider than the limit
    std::vector<std::uint64_t> prev_narrow(1, UINT64_MAX);
    std::vector<std::string> prev_wide(2);
    WaveformRecorder<NoteWriter> recorder(bridge, pointer, narrow_ids, wide_ids, prev_narrow, prev_wide, 64);

    counter.clk_ = core::Logic4(core::Logic4State::Z);
    counter.data_ = core::Value4(8, 5);
    recorder.record_initial();
    EXPECT_EQ(writer.lines,
              (std::vector<std::string>{"$dumpvars", "#0", "7:z", "1:00000101", "2:0000", "$end"}));
    writer.lines.clear();
    counter.clk_ = core::Logic4(core::Logic4State::X);
    recorder.record(3);
    counter.data_ = core::Value4(8, 6);
    recorder.record(4);
    recorder.record(5);
    EXPECT_EQ(writer.lines, (std::vector<std::string>{"#3", "7:x", "#4", "1:00000110", "#5"}));

    pointer = nullptr;  // a writer that was not opened records nothing
    counter.data_ = core::Value4(8, 7);
    recorder.record(6);
    EXPECT_EQ(writer.lines.back(), "#5");
}

}  // namespace
}  // namespace korvel::vpi::testing
