// A whole client session over a small clocked model, driven by an event loop
// with the phases of the simulator's VPI loop: timed callbacks, read-write
// synchronisation and settling, read-only synchronisation, time advance.
// The client is written to IEEE 1364: one-shot synch callbacks that it
// re-registers, writes from timed and read-write callbacks, reads in read-only
// synchronisation.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

// counter: on a rising clk edge, count <= en ? count + 1 : count; data = count * 2.
struct Counter {
    core::Logic4 clk{core::Logic4State::ZERO};
    core::Logic4 prev_clk{core::Logic4State::ZERO};
    core::Logic4 en{core::Logic4State::ONE};  // held in top.g_0__s
    core::Value4 count{4, 0};                 // held in top.u.q
    // Next state, kept apart from count until commit_registers, so evaluating the edge does not
    // disturb the value still being read.
    core::Value4 count_next{4, 0};
    core::Value4 data{8, 0};

    void eval() { data = core::Value4(8, count.to_uint64() * 2); }
    bool eval_ff() {
        // Only a step from 0 to 1 counts. Storing the clock below makes a second call at the same
        // level return false, so settling again within one time step does not count twice.
        const bool edge = clk.is_one() && prev_clk.is_zero();
        prev_clk = clk;
        // The mask keeps four bits: 15 + 1 wraps to 0.
        if (edge) count_next = core::Value4(4, en.is_one() ? (count.to_uint64() + 1) & 0xF : count.to_uint64());
        return edge;
    }
    void commit_registers() { count = count_next; }

    // Bit 0 holds the value and bit 32 marks X or Z: 1 is 0x1, X is 0x100000000 and Z is
    // 0x100000001. The IEEE vector pair codes X and Z the other way round. unpack must stay the
    // inverse of this.
    static std::uint64_t pack(core::Logic4 b) {
        const auto s = b.state();
        return ((s == core::Logic4State::ONE || s == core::Logic4State::Z) ? 1u : 0u) |
               (std::uint64_t{(s == core::Logic4State::X || s == core::Logic4State::Z) ? 1u : 0u} << 32);
    }
    static core::Logic4 unpack(std::uint64_t v) {
        if ((v >> 32) && (v & 0xFFFFFFFFu)) return core::Logic4(core::Logic4State::Z);
        if (v >> 32) return core::Logic4(core::Logic4State::X);
        return core::Logic4((v & 0xFFFFFFFFu) != 0);
    }
    // The accessors capture this, so the model must outlive the bridge's use of them.
    void register_with(SignalBridge& bridge) {
        bridge.register_signal("top.clk", 1, [this] { return pack(clk); }, [this](std::uint64_t v) { clk = unpack(v); },
                               true);
        bridge.register_signal("top.g_0__s", 1, [this] { return pack(en); },
                               [this](std::uint64_t v) { en = unpack(v); }, false);
        bridge.register_wide_signal("top.u.q", 4, [this]() -> const core::Value4& { return count; },
                                    [this](const core::Value4& v) { count = v; }, false);
        bridge.register_wide_signal("top.data", 8, [this]() -> const core::Value4& { return data; },
                                    [this](const core::Value4& v) { data = v; }, false);
    }
};

// The event loop of a built simulator. A step also settles when clients wrote
// values outside read-write synchronisation (timed callbacks).
std::uint64_t run_event_loop(Counter& top, VpiValueContext& ctx, SignalBridge& bridge) {
    std::uint64_t time = 0;
    top.eval();
    bridge.initial_sync_module_to_vpi(ctx);
    while (!ctx.is_finish_requested()) {
        // Value changes are measured against a snapshot, so one is taken before the timed
        // callbacks can write.
        ctx.snapshot_signal_values();
        ctx.invoke_timed_callbacks(time);
        int prev_changes = 0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            const bool has_rws = ctx.count_active_callbacks(cbReadWriteSynch) > 0;
            // Settled once no read-write callback waits, the last pass changed nothing and no
            // client write is pending. The last condition lets writes from timed callbacks through
            // on the first pass. The limit of 100 ends a loop that does not settle.
            if (!has_rws && prev_changes == 0 && !ctx.has_pending_writes()) break;
            if (has_rws) {
                ctx.snapshot_signal_values();
                // A routine may register itself again, so raising repeats until none is left or
                // 100 rounds have passed.
                for (int round = 0; round < 100 && ctx.count_active_callbacks(cbReadWriteSynch) > 0; ++round)
                    ctx.invoke_callbacks(cbReadWriteSynch);
                ctx.check_and_invoke_value_changes();
            }
            ctx.snapshot_signal_values();
            bridge.sync_vpi_to_module(ctx);
            top.eval();
            // The register takes its new value only after the edge is evaluated; the eval that
            // follows brings data in line with the new count.
            if (top.eval_ff()) top.commit_registers();
            top.eval();
            bridge.sync_module_to_vpi(ctx);
            prev_changes = ctx.check_and_invoke_value_changes();
        }
        ctx.invoke_callbacks(cbReadOnlySynch);
        // Searching from time + 1 looks strictly ahead, so callbacks due now cannot hold time
        // still.
        const std::uint64_t next = ctx.get_next_callback_time(time + 1);
        if (next == std::numeric_limits<std::uint64_t>::max()) {
            if (!ctx.has_pending_callbacks()) break;
            // Something without a due time is waiting, such as a cbNextSimTime callback, so time
            // moves by a single unit.
            ++time;
        } else {
            time = next;
        }
        // Set before cbNextSimTime is raised, so its routines read the new time.
        ctx.set_simulation_time(time);
        ctx.invoke_callbacks(cbNextSimTime);
    }
    ctx.invoke_callbacks(cbEndOfSimulation);
    return time;
}

// The client's state.
struct Client {
    vpiHandle clk = nullptr;
    vpiHandle count = nullptr;
    vpiHandle data = nullptr;
    vpiHandle en = nullptr;
    int clk_level = 0;
    std::vector<std::pair<std::uint64_t, int>> samples;  // (time, count) read in read-only synch
    std::vector<int> data_samples;
    std::vector<int> count_changes;
    int freed_calls = 0;
};

Client* g_client = nullptr;

// Per-registration data that the client frees after the first call, as IEEE
// allows for one-shot callbacks.
struct Ticket {
    // Marks the ticket as freed while its memory stays, so a second use can be counted instead of
    // being undefined behaviour.
    bool freed = false;
};
// The unique_ptr keeps each ticket's address steady while the vector grows; the callbacks hold raw
// pointers to them.
std::vector<std::unique_ptr<Ticket>> g_tickets;

PLI_BYTE8* new_ticket() {
    g_tickets.push_back(std::make_unique<Ticket>());
    return reinterpret_cast<PLI_BYTE8*>(g_tickets.back().get());
}

bool use_ticket(p_cb_data data) {
    auto* ticket = reinterpret_cast<Ticket*>(data->user_data);
    if (ticket->freed) {
        ++g_client->freed_calls;
        return false;
    }
    ticket->freed = true;
    return true;
}

void schedule(PLI_INT32 reason, PLI_INT32 (*routine)(p_cb_data), std::uint64_t delay = 0) {
    s_vpi_time t{vpiSimTime, static_cast<PLI_UINT32>(delay >> 32), static_cast<PLI_UINT32>(delay), 0.0};
    s_cb_data cb{};
    cb.reason = reason;
    cb.cb_rtn = routine;
    cb.time = &t;
    cb.user_data = new_ticket();
    ASSERT_NE(vpi_register_cb(&cb), nullptr);
}

PLI_INT32 read_only(p_cb_data data) {
    if (!use_ticket(data)) return 0;
    s_vpi_time now{vpiSimTime, 0, 0, 0.0};
    vpi_get_time(nullptr, &now);
    g_client->samples.emplace_back(now.low, get_int(g_client->count));
    g_client->data_samples.push_back(get_int(g_client->data));
    return 0;
}

PLI_INT32 disable_counter(p_cb_data data) {
    if (!use_ticket(data)) return 0;
    s_vpi_value v{};
    v.format = vpiScalarVal;
    v.value.scalar = vpi0;
    vpi_put_value(g_client->en, &v, nullptr, vpiNoDelay);
    return 0;
}

// Takes no ticket, since a value-change callback stays registered and fires again.
PLI_INT32 count_changed(p_cb_data data) {
    g_client->count_changes.push_back(data->value->value.integer);
    // Count reaches 3 at time 25 while the model settles. The loop then makes another pass and
    // raises this callback at the same time, so en is 0 well before the next rising edge at 35.
    if (data->value->value.integer == 3) schedule(cbReadWriteSynch, disable_counter);
    return 0;
}

PLI_INT32 toggle_clock(p_cb_data data) {
    if (!use_ticket(data)) return 0;
    g_client->clk_level ^= 1;
    s_vpi_value v{};
    v.format = vpiIntVal;
    v.value.integer = g_client->clk_level;
    vpi_put_value(g_client->clk, &v, nullptr, vpiNoDelay);
    // Read-only synchronisation follows settling, so the sample at this time already shows the
    // effect of the clock written above.
    schedule(cbReadOnlySynch, read_only);
    s_vpi_time now{vpiSimTime, 0, 0, 0.0};
    vpi_get_time(nullptr, &now);
    // The last sample is already scheduled, so finishing here still records time 40; no further
    // toggle is registered.
    if (now.low >= 40) {
        vpi_control(vpiFinish, 0);
        return 0;
    }
    // Toggles at 5, 10, 15 and so on put the rising edges ten units apart.
    schedule(cbAfterDelay, toggle_clock, 5);
    return 0;
}

PLI_INT32 start(p_cb_data) {
    s_vpi_value watch{};
    watch.format = vpiIntVal;
    s_cb_data cb{};
    cb.reason = cbValueChange;
    cb.cb_rtn = count_changed;
    cb.obj = g_client->count;
    cb.value = &watch;
    vpi_register_cb(&cb);
    schedule(cbAfterDelay, toggle_clock, 5);
    return 0;
}

TEST(ClientSession, CountsUntilTheClientDisablesTheCounter) {
    ContextFixture fixture;
    Counter model;
    SignalBridge bridge;
    model.register_with(bridge);
    Client client;
    // Set before any callback fires, as the routines reach the client only through this pointer.
    g_client = &client;
    client.clk = vpi_handle_by_name("top.clk", nullptr);
    client.count = vpi_handle_by_name("top.u.q", nullptr);
    client.data = vpi_handle_by_name("top.data", nullptr);
    client.en = vpi_handle_by_name("top.g_0__s", nullptr);

    s_cb_data cb{};
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = start;
    vpi_register_cb(&cb);
    // run_event_loop does not raise this reason, so the client makes its first registrations here.
    fixture.ctx.invoke_callbacks(cbStartOfSimulation);
    const std::size_t handles_before =
        fixture.ctx.bit_selects.size() + fixture.ctx.array_elements.size() + fixture.ctx.iterators.size();
    const std::uint64_t end = run_event_loop(model, fixture.ctx, bridge);
    // The loop's own lookups make no handles; only the few callback slots grow.
    EXPECT_EQ(fixture.ctx.bit_selects.size() + fixture.ctx.array_elements.size() + fixture.ctx.iterators.size(),
              handles_before);
    EXPECT_LE(fixture.ctx.callbacks.size(), 6u);
    g_client = nullptr;
    g_tickets.clear();

    EXPECT_EQ(end, 40u);
    EXPECT_EQ(client.freed_calls, 0);
    // Rising edges at 5, 15, 25, 35; the counter is disabled once it reads 3.
    const std::vector<std::pair<std::uint64_t, int>> expected{{5, 1},  {10, 1}, {15, 2}, {20, 2},
                                                              {25, 3}, {30, 3}, {35, 3}, {40, 3}};
    EXPECT_EQ(client.samples, expected);
    for (std::size_t i = 0; i < client.samples.size(); ++i)
        EXPECT_EQ(client.data_samples[i], client.samples[i].second * 2);
    // One report per change: 0 is the starting value, and the edge at 35 leaves 3 unchanged.
    EXPECT_EQ(client.count_changes, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(model.en.is_zero());
}

}  // namespace
}  // namespace korvel::vpi::testing
