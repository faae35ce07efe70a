// Signal bridge between a model's members and the value store: what reaches
// the model from clients (inputs, deposits on any signal, forces and releases)
// and what reaches clients from the model.

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/settle.hpp"
#include "korvel/core/next_state_array.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/sim/sv_arrays.hpp"
#include "korvel/vpi/vpi_event_loop.hpp"
#include "vpi_test_support.hpp"

// Heap allocations of this test program while counting is on.
namespace {
std::atomic<bool> g_count_allocations{false};
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_count_allocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace korvel::vpi::testing {
namespace {

// Stand-in for a generated model: members and the accessors the generated
// registration code passes to the bridge.
struct Model {
    core::Logic4 clk{core::Logic4State::ZERO};
    core::Value4 data{8, 0};
    core::Value4 bus{40, 0};
    core::Value4 q{4, 0};
    double r = 0.0;
    std::uint32_t r2 = 0;
    core::Logic4 s{core::Logic4State::ZERO};

    static std::uint64_t pack(core::Logic4 bit) {
        const auto st = bit.state();
        const std::uint64_t a = (st == core::Logic4State::ONE || st == core::Logic4State::Z) ? 1 : 0;
        const std::uint64_t b = (st == core::Logic4State::X || st == core::Logic4State::Z) ? 1 : 0;
        return a | (b << 32);
    }
    static core::Logic4 unpack(std::uint64_t v) {
        const bool hi = (v >> 32) != 0;
        const bool lo = (v & 0xFFFFFFFFu) != 0;
        if (hi && lo) return core::Logic4(core::Logic4State::Z);
        if (hi) return core::Logic4(core::Logic4State::X);
        return core::Logic4(lo);
    }

    void register_with(SignalBridge& bridge) {
        bridge.register_signal("top.clk", 1, [this] { return pack(clk); },
                               [this](std::uint64_t v) { clk = unpack(v); }, true);
        bridge.register_wide_signal("top.data", 8, [this]() -> const core::Value4& { return data; },
                                    [this](const core::Value4& v) { data = v; }, false);
        bridge.register_wide_signal("top.bus", 40, [this]() -> const core::Value4& { return bus; },
                                    [this](const core::Value4& v) { bus = v; }, true);
        bridge.register_wide_signal("top.g_0__u.q", 4, [this]() -> const core::Value4& { return q; },
                                    [this](const core::Value4& v) { q = v; }, false);
        bridge.register_signal("top.r", 64, [this] { return std::bit_cast<std::uint64_t>(r); },
                               [this](std::uint64_t v) { r = std::bit_cast<double>(v); }, true);
        bridge.register_signal("top.u.w.r2", 2, &r2, false);
        bridge.register_signal("top.g_0__s", 1, [this] { return pack(s); },
                               [this](std::uint64_t v) { s = unpack(v); }, false);
        bridge.register_signal("top.not_in_design", 1, [] { return std::uint64_t{1}; },
                               [](std::uint64_t) { FAIL() << "no handle, never written"; }, true);
    }
};

class Bridge : public ::testing::Test, public ContextFixture {
protected:
    Bridge() { model.register_with(bridge); }
    Model model;
    SignalBridge bridge;
};

TEST_F(Bridge, InitialSyncGivesInputsTheirModelValue) {
    model.clk = core::Logic4(core::Logic4State::ONE);
    model.data = core::Value4(8, 0x5A);
    bridge.initial_sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.clk", nullptr)), 1);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x5A);
    model.clk = core::Logic4(core::Logic4State::ZERO);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_TRUE(model.clk.is_one());
    EXPECT_EQ(ctx.find_value("top.not_in_design"), nullptr);
    EXPECT_EQ(bridge.bindings().size(), 5u);
    EXPECT_EQ(bridge.wide_bindings().size(), 3u);
}

TEST_F(Bridge, InputsFollowClientWritesIncludingZ) {
    bridge.initial_sync_module_to_vpi(ctx);
    s_vpi_value z{};
    z.format = vpiScalarVal;
    z.value.scalar = vpiZ;
    vpi_put_value(vpi_handle_by_name("top.clk", nullptr), &z, nullptr, vpiNoDelay);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.clk.state(), core::Logic4State::Z);

    s_vpi_vecval ones[2] = {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
    s_vpi_value v{};
    v.format = vpiVectorVal;
    v.value.vector = ones;
    vpi_put_value(vpi_handle_by_name("top.bus", nullptr), &v, nullptr, vpiNoDelay);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.bus.width(), 40u);
    EXPECT_EQ(model.bus.aval_word(1), 0xFFu);
    EXPECT_FALSE(model.bus.has_unknown());

    s_vpi_value real{};
    real.format = vpiRealVal;
    real.value.real = 1.5;
    vpi_put_value(vpi_handle_by_name("top.r", nullptr), &real, nullptr, vpiNoDelay);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_DOUBLE_EQ(model.r, 1.5);
}

TEST_F(Bridge, OutputsReachTheStoreWithUnknownBits) {
    model.data = core::Value4(8, 0);
    model.data.set_word(0, 0b0011, 0b0110);  // model: bit1 Z, bit2 X, bit0 1
    model.r2 = 3;
    model.s = core::Logic4(core::Logic4State::X);
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_str(vpi_handle_by_name("top.data", nullptr), vpiBinStrVal), "00000xz1");
    EXPECT_EQ(get_int(vpi_handle_by_name("top.u.w.r2", nullptr)), 3);
    EXPECT_EQ(get_str(vpi_handle_by_name("top.g_0__s", nullptr), vpiBinStrVal), "x");
    // Inputs are not copied after the first synchronisation.
    EXPECT_EQ(ctx.find_value("top.clk"), nullptr);
}

TEST_F(Bridge, DepositsOnAnySignalReachTheModel) {
    bridge.initial_sync_module_to_vpi(ctx);
    put_int(vpi_handle_by_name("top.data", nullptr), 0x77);
    put_int(vpi_handle_by_name("top.u.w.r2", nullptr), 2);
    put_int(vpi_handle_by_name("top.g[0].u.q", nullptr), 9);  // alias of top.g_0__u.q
    put_int(vpi_handle_by_name("top.data[0]", nullptr), 0);
    // Until the bridge has carried them over, the model's old values do not
    // overwrite the client's.
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x76);
    EXPECT_TRUE(ctx.has_pending_writes());

    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x76u);
    EXPECT_EQ(model.r2, 2u);
    EXPECT_EQ(model.q.to_uint64(), 9u);
    EXPECT_FALSE(ctx.has_pending_writes());

    // The model owns the value again afterwards.
    model.data = core::Value4(8, 0x11);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x11u);
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x11);
}

TEST_F(Bridge, ForcesHoldInTheModelUntilReleased) {
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    model.data = core::Value4(8, 1);
    bridge.initial_sync_module_to_vpi(ctx);
    put_int(data, 0x42, vpiForceFlag);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x42u);

    model.data = core::Value4(8, 3);  // the model's own logic drives another value
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x42u);
    EXPECT_EQ(get_int(data), 0x42);

    put_int(data, 0x10);  // a write to a forced variable changes nothing
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x42u);

    // The released variable keeps the forced value until it is next assigned.
    vpi_put_value(data, nullptr, nullptr, vpiReleaseFlag);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(model.data.to_uint64(), 0x42u);
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(data), 0x42);
    model.data = core::Value4(8, 5);
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(data), 5);
}

// What a value-change routine saw.
struct Heard {
    std::vector<PLI_INT32> values;
    static PLI_INT32 routine(p_cb_data data) {
        auto* heard = reinterpret_cast<Heard*>(data->user_data);
        if (heard->values.size() < heard->values.capacity()) heard->values.push_back(data->value->value.integer);
        return 0;
    }
};

// Registers `routine` for value changes of `object` (integer values).
vpiHandle watch(vpiHandle object, PLI_INT32 (*routine)(p_cb_data), void* user_data) {
    static s_vpi_time time{vpiSuppressTime, 0, 0, 0.0};
    s_vpi_value value{};
    value.format = vpiIntVal;
    s_cb_data cb{};
    cb.reason = cbValueChange;
    cb.cb_rtn = routine;
    cb.obj = object;
    cb.time = &time;
    cb.value = &value;
    cb.user_data = reinterpret_cast<PLI_BYTE8*>(user_data);
    return vpi_register_cb(&cb);
}

vpiHandle watch(vpiHandle object, Heard& heard) { return watch(object, Heard::routine, &heard); }

TEST_F(Bridge, ChecksSeeOnlyWhatDiffersFromTheSnapshot) {
    Heard whole, bit;
    whole.values.reserve(16);
    bit.values.reserve(16);
    watch(vpi_handle_by_name("top.data", nullptr), whole);
    watch(vpi_handle_by_name("top.data[1]", nullptr), bit);
    bridge.initial_sync_module_to_vpi(ctx);
    ctx.snapshot_signal_values();

    struct Step {
        std::vector<std::uint64_t> data;  // model values copied in turn before the check
        std::uint32_t r2;
        int changes;
        std::vector<PLI_INT32> whole;
        std::vector<PLI_INT32> bit;
    };
    const std::vector<Step> steps = {
        {{0}, 0, 0, {}, {}},            // nothing changed
        {{4}, 1, 2, {4}, {}},           // bit 1 stays 0
        {{6}, 1, 1, {6}, {1}},          // bit 1 rises
        {{7, 6}, 1, 0, {}, {}},         // changed and back before the check
        {{6, 2}, 3, 2, {2}, {}},        // r2 and data, bit 1 unchanged
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        whole.values.clear();
        bit.values.clear();
        for (std::uint64_t value : steps[i].data) {
            model.data = core::Value4(8, value);
            model.r2 = steps[i].r2;
            bridge.sync_module_to_vpi(ctx);
        }
        EXPECT_EQ(ctx.check_and_invoke_value_changes(), steps[i].changes);
        // A second check against the same snapshot sees the same changes.
        EXPECT_EQ(ctx.check_and_invoke_value_changes(), steps[i].changes);
        EXPECT_EQ(whole.values.size(), 2 * steps[i].whole.size());
        if (!steps[i].whole.empty()) EXPECT_EQ(whole.values[0], steps[i].whole[0]);
        EXPECT_EQ(bit.values.size(), 2 * steps[i].bit.size());
        if (!steps[i].bit.empty()) EXPECT_EQ(bit.values[0], steps[i].bit[0]);
        ctx.snapshot_signal_values();
    }
}

TEST_F(Bridge, SteadyCyclesAllocateNothing) {
    Heard heard;
    heard.values.reserve(4);
    watch(vpi_handle_by_name("top.data", nullptr), heard);
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);
    bridge.initial_sync_module_to_vpi(ctx);
    // One clock cycle as the event loop runs it: the client toggles the clock,
    // the model follows and the watcher hears of the change.
    auto cycle = [&](int n) {
        ctx.snapshot_signal_values();
        put_int(clk, n & 1);
        ctx.check_and_invoke_value_changes();
        ctx.snapshot_signal_values();
        bridge.sync_vpi_to_module(ctx);
        if (model.clk.is_one()) model.data = core::Value4(8, static_cast<std::uint64_t>(n));
        model.r2 = static_cast<std::uint32_t>(n) & 3u;
        bridge.sync_module_to_vpi(ctx);
        ctx.check_and_invoke_value_changes();
    };
    for (int n = 0; n < 8; ++n) cycle(n);  // the first cycles size the buffers
    heard.values.clear();
    g_allocations = 0;
    g_count_allocations = true;
    for (int n = 8; n < 40; ++n) cycle(n);
    g_count_allocations = false;
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_EQ(heard.values.size(), heard.values.capacity());  // the watcher did hear the changes
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 39 & 0xFF);
}

TEST_F(Bridge, ReinitializedContextGetsNewEntries) {
    model.r2 = 1;
    bridge.initial_sync_module_to_vpi(ctx);
    ctx.initialize(design.get());
    EXPECT_EQ(ctx.find_value("top.u.w.r2"), nullptr);
    model.r2 = 2;
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.u.w.r2", nullptr)), 2);
    put_int(vpi_handle_by_name("top.clk", nullptr), 1);
    bridge.sync_vpi_to_module(ctx);
    EXPECT_TRUE(model.clk.is_one());
}

TEST_F(Bridge, StorageBindingReadsAndWritesTheWord) {
    SignalBridge plain;
    std::uint32_t word = 0xABCD;
    plain.register_signal("top.u.w.r2", 2, &word, true);
    ASSERT_EQ(plain.bindings().size(), 1u);
    EXPECT_EQ(plain.bindings()[0].getter(), 0xABCDu);
    plain.bindings()[0].setter(0x1'0000'0002ull);
    EXPECT_EQ(word, 2u);
    put_int(vpi_handle_by_name("top.u.w.r2", nullptr), 3);
    plain.sync_vpi_to_module(ctx);
    EXPECT_EQ(word, 3u);
}

}  // namespace
}  // namespace korvel::vpi::testing

namespace korvel::vpi::testing {
namespace {

// The typed bindings generated models register: bits four-state, reals as their
// bit pattern, values of any width, and array elements (one-bit elements
// two-state), reached anew after the array's storage has moved.
TEST_F(Bridge, TypedBindingsReachTheirMembers) {
    SignalBridge typed;
    core::Logic4 clk{core::Logic4State::Z};
    double r = 2.5;
    core::Value4 data(8, 0x12);
    std::vector<std::vector<core::Value4>> mem(4, std::vector<core::Value4>(3, core::Value4(8, 0)));
    std::vector<core::Logic4> bits(2, core::Logic4(core::Logic4State::ZERO));
    typed.bind("top.clk", clk, true);
    typed.bind("top.r", r, false);
    typed.bind("top.data", data, 8, false);
    for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t c = 0; c < 3; ++c) typed.bind_element("top.mem[" + std::to_string(i) + "][" + std::to_string(c) + "]", mem, i, c, 8, false);
    typed.bind_element("top.g_0__s", bits, 1, 1, false);
    ASSERT_EQ(typed.bindings().size(), 3u);
    EXPECT_EQ(typed.bindings()[0].getter(), 0x1'0000'0001ull);  // Z: aval and bval
    EXPECT_EQ(typed.bindings()[1].getter(), std::bit_cast<std::uint64_t>(2.5));

    mem[3][2] = core::Value4(8, 0xA5);
    bits[1] = core::Logic4(core::Logic4State::X);
    typed.initial_sync_module_to_vpi(ctx);
    EXPECT_EQ(get_str(vpi_handle_by_name("top.clk", nullptr), vpiBinStrVal), "z");
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x12);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.mem[3][2]", nullptr)), 0xA5);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.g_0__s", nullptr)), 0);  // two-state read of X

    // The array is replaced by one in new storage: the bindings follow it.
    auto moved = mem;
    moved[3][2] = core::Value4(8, 0x5A);
    mem = std::move(moved);
    typed.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.mem[3][2]", nullptr)), 0x5A);

    put_int(vpi_handle_by_name("top.mem[1][0]", nullptr), 0x33);
    put_str(vpi_handle_by_name("top.g_0__s", nullptr), vpiBinStrVal, "x");
    put_int(vpi_handle_by_name("top.clk", nullptr), 1);
    typed.sync_vpi_to_module(ctx);
    EXPECT_EQ(mem[1][0].to_uint64(), 0x33u);
    EXPECT_EQ(bits[1].state(), core::Logic4State::ONE);  // X packs nonzero: stores 1
    EXPECT_EQ(clk.state(), core::Logic4State::ONE);
}

// A client's write reaches the model; when the model then returns to the value
// the bridge last stored, the store must follow it back (the bridge may not take
// its old copy as still stored). Checked for a bit, a word, a real and elements.
TEST_F(Bridge, ModelReturningToItsStoredValueAfterAClientWriteIsStored) {
    SignalBridge typed;
    core::Logic4 bit{core::Logic4State::ZERO};
    core::Value4 data(8, 5);
    double r = 1.5;
    std::vector<std::vector<core::Value4>> mem(2, std::vector<core::Value4>(3, core::Value4(8, 5)));
    std::vector<core::Logic4> bits(2, core::Logic4(core::Logic4State::ZERO));
    typed.bind("top.clk", bit, false);
    typed.bind("top.data", data, 8, false);
    typed.bind("top.r", r, false);
    typed.bind_element("top.mem[1][2]", mem, 1, 2, 8, false);
    typed.bind_element("top.g_0__s", bits, 1, 1, false);
    typed.initial_sync_module_to_vpi(ctx);
    typed.sync_module_to_vpi(ctx);  // a steady copy between

    struct Case {
        const char* name;
        int written;
        int model;
    };
    const Case cases[] = {{"top.clk", 1, 0}, {"top.data", 7, 5}, {"top.mem[1][2]", 9, 5}, {"top.g_0__s", 1, 0}};
    for (const Case& c : cases) put_int(vpi_handle_by_name(c.name, nullptr), c.written);
    s_vpi_value real_value{};
    real_value.format = vpiRealVal;
    real_value.value.real = 4.0;
    vpi_put_value(vpi_handle_by_name("top.r", nullptr), &real_value, nullptr, vpiNoDelay);
    typed.sync_vpi_to_module(ctx);
    ASSERT_EQ(data.to_uint64(), 7u);
    ASSERT_EQ(r, 4.0);
    for (const Case& c : cases) EXPECT_EQ(get_int(vpi_handle_by_name(c.name, nullptr)), c.written) << c.name;

    bit = core::Logic4(core::Logic4State::ZERO);
    data = core::Value4(8, 5);
    r = 1.5;
    mem[1][2] = core::Value4(8, 5);
    bits[1] = core::Logic4(core::Logic4State::ZERO);
    typed.sync_module_to_vpi(ctx);
    for (const Case& c : cases) EXPECT_EQ(get_int(vpi_handle_by_name(c.name, nullptr)), c.model) << c.name;
    vpi_get_value(vpi_handle_by_name("top.r", nullptr), &real_value);
    EXPECT_EQ(real_value.value.real, 1.5);
}

// The model of the steady-cycle test: data counts the rising edges of clk.
struct Counting : SimulationModel {
    Model& m;
    bool prev = false;
    explicit Counting(Model& model) : m(model) {}
    bool has_initial() const override { return false; }
    bool has_sequential() const override { return true; }
    void initial() override {}
    void initialize_next_buffers() override {}
    void eval() override {}
    bool eval_ff() override {
        const bool edge = m.clk.is_one() && !prev;
        prev = m.clk.is_one();
        return edge;
    }
    void commit_registers() override { m.data = core::Value4(8, m.data.to_uint64() + 1); }
};

// A clock driven as the benchmark driver does it: toggle, register the next
// delayed callback, free its handle; counting runs between calls 16 and 48.
PLI_INT32 toggle(p_cb_data) {
    static int calls = 0;
    ++calls;
    if (calls == 16) {
        g_allocations = 0;
        g_count_allocations = true;
    }
    if (calls == 48) {
        g_count_allocations = false;
        vpi_control(vpiFinish, 0);
        calls = 0;
        return 0;
    }
    put_int(vpi_handle_by_name("top.clk", nullptr), calls & 1);
    static s_vpi_time delay{vpiSimTime, 0, 1, 0.0};
    s_cb_data cb{};
    cb.reason = cbAfterDelay;
    cb.cb_rtn = toggle;
    cb.time = &delay;
    vpi_free_object(vpi_register_cb(&cb));
    return 0;
}

// Runs the event loop over `model` with its clock driven by `toggle`; the time
// the run ended at.
std::uint64_t run_toggled(SimulationModel& model, VpiValueContext& ctx, SignalBridge& bridge) {
    static s_vpi_time delay{vpiSimTime, 0, 1, 0.0};
    s_cb_data cb{};
    cb.reason = cbAfterDelay;
    cb.cb_rtn = toggle;
    cb.time = &delay;
    vpi_register_cb(&cb);
    bool running = true;
    std::uint64_t time = 0;
    VpiEventLoop loop(model, ctx, bridge, {running, time});
    ::testing::internal::CaptureStdout();
    loop.run();
    ::testing::internal::GetCapturedStdout();
    return time;
}

TEST_F(Bridge, EventLoopCyclesAllocateNothing) {
    Counting counting(model);
    Heard heard;
    heard.values.reserve(64);
    watch(vpi_handle_by_name("top.data", nullptr), heard);
    EXPECT_EQ(run_toggled(counting, ctx, bridge), 48u);
    EXPECT_EQ(model.data.to_uint64(), 24u);
    EXPECT_EQ(heard.values.size(), 24u);  // every rising edge was heard
    EXPECT_EQ(g_allocations.load(), 0u);
}

// A model at rest needs no second settle iteration after its values changed:
// the same values are heard with one evaluation per step instead of two after
// rising edges. With a force active the loop evaluates again as before (the
// forced value is put back into the model after its evaluation).
TEST_F(Bridge, ModelAtRestSettlesInOneIteration) {
    struct Resting : Counting {
        using Counting::Counting;
        bool rest = false;
        int evals = 0;
        void eval() override { ++evals; }
        bool settled() const override { return rest; }
    };
    struct Case {
        bool rest;
        bool force;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    Heard heard;
    heard.values.reserve(64);
    std::vector<int> evals;
    for (const Case& c : cases) {
        // Time 0, no finish requested. Initialising makes new handles, so the
        // value-change callback is registered on this round's handle and removed
        // at its end.
        ctx.initialize(design.get());
        const vpiHandle heard_data = watch(vpi_handle_by_name("top.data", nullptr), heard);
        model.data = core::Value4(8, 0);
        model.clk = core::Logic4(core::Logic4State::ZERO);
        heard.values.clear();
        Resting resting(model);
        resting.rest = c.rest;
        if (c.force) put_int(vpi_handle_by_name("top.u.w.r2", nullptr), 1, vpiForceFlag);
        EXPECT_EQ(run_toggled(resting, ctx, bridge), 48u) << c.rest << c.force;
        EXPECT_EQ(model.data.to_uint64(), 24u) << c.rest << c.force;
        EXPECT_EQ(heard.values.size(), 24u) << c.rest << c.force;
        evals.push_back(resting.evals);
        vpi_remove_cb(heard_data);
    }
    // Two eval() calls fewer after each of the 24 rising edges.
    EXPECT_EQ(evals[0] - evals[1], 2 * 24);
    EXPECT_EQ(evals[3], evals[2]);
}

// Two bindings of one name both store into its entry, the later one last, also
// when only the earlier one's value changed; so does a second bridge.
TEST_F(Bridge, BindingsSharingANameStoreInRegistrationOrder) {
    SignalBridge twice;
    core::Value4 first(8, 1), second(8, 2);
    twice.bind("top.data", first, 8, false);
    twice.bind("top.data", second, 8, false);
    twice.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 2);
    first = core::Value4(8, 3);
    twice.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 2);

    // The fixture's bridge stores its own value; this one's next copy puts its
    // value back although its model did not change.
    model.data = core::Value4(8, 0x44);
    bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x44);
    twice.sync_module_to_vpi(ctx);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 2);
}


// Inputs are pushed into the model only when the store or the model changed
// since the last push: a model that overwrote an input gets the store's value
// back at the next push, for every kind of input binding.
TEST_F(Bridge, InputsOverwrittenInTheModelArePushedAgain) {
    SignalBridge inputs;
    core::Logic4 bit{core::Logic4State::ZERO};
    double real = 0.0;
    std::uint32_t word = 0;
    inputs.bind("top.clk", bit, true);
    inputs.bind("top.r", real, true);
    inputs.register_signal("top.u.w.r2", 2, &word, true);
    put_int(vpi_handle_by_name("top.clk", nullptr), 1);
    s_vpi_value r{};
    r.format = vpiRealVal;
    r.value.real = 2.5;
    vpi_put_value(vpi_handle_by_name("top.r", nullptr), &r, nullptr, vpiNoDelay);
    put_int(vpi_handle_by_name("top.u.w.r2", nullptr), 3);
    for (int round = 0; round < 3; ++round) {
        inputs.sync_vpi_to_module(ctx);
        EXPECT_EQ(bit.state(), core::Logic4State::ONE) << round;
        EXPECT_EQ(real, 2.5) << round;
        EXPECT_EQ(word, 3u) << round;
        bit = core::Logic4(core::Logic4State::X);
        real = -1.0;
        word = 1;
    }
    // A client's write of the value the model holds is pushed as well.
    inputs.sync_vpi_to_module(ctx);
    bit = core::Logic4(core::Logic4State::ZERO);
    put_int(vpi_handle_by_name("top.clk", nullptr), 0);
    inputs.sync_vpi_to_module(ctx);
    EXPECT_EQ(bit.state(), core::Logic4State::ZERO);
    put_str(vpi_handle_by_name("top.clk", nullptr), vpiBinStrVal, "z");
    inputs.sync_vpi_to_module(ctx);
    EXPECT_EQ(bit.state(), core::Logic4State::Z);
}

// A bridge whose reachable narrow inputs are all bits (clock and reset of a
// VPI-driven design) feeds each bit from its entry: every state reaches the
// model, a bit the model overwrote gets the entry's state back, an input no
// handle reaches is never written, and a reinitialised store is followed.
TEST_F(Bridge, BitInputsTakeEveryStateOfTheirEntries) {
    SignalBridge inputs;
    core::Logic4 clk{core::Logic4State::ZERO};
    core::Logic4 rst{core::Logic4State::ZERO};
    core::Logic4 unreached{core::Logic4State::X};
    inputs.bind("top.clk", clk, true);
    inputs.bind("top.g_0__s", rst, true);
    inputs.bind("top.not_in_design", unreached, true);
    struct Case {
        PLI_INT32 clk;
        PLI_INT32 rst;
        core::Logic4State clk_state;
        core::Logic4State rst_state;
    };
    const Case cases[] = {
        {vpi1, vpi0, core::Logic4State::ONE, core::Logic4State::ZERO},
        {vpiZ, vpi1, core::Logic4State::Z, core::Logic4State::ONE},
        {vpiX, vpiZ, core::Logic4State::X, core::Logic4State::Z},
        {vpi0, vpiX, core::Logic4State::ZERO, core::Logic4State::X},
        {vpi0, vpiX, core::Logic4State::ZERO, core::Logic4State::X},
    };
    const auto put_scalar = [](const char* name, PLI_INT32 scalar) {
        s_vpi_value v{};
        v.format = vpiScalarVal;
        v.value.scalar = scalar;
        vpi_put_value(vpi_handle_by_name(name, nullptr), &v, nullptr, vpiNoDelay);
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            put_scalar("top.clk", c.clk);
            put_scalar("top.g_0__s", c.rst);
            inputs.sync_vpi_to_module(ctx);
            EXPECT_EQ(clk.state(), c.clk_state) << round;
            EXPECT_EQ(rst.state(), c.rst_state) << round;
            // The model overwrites both: the next pass, with no client write,
            // puts the entries' states back.
            clk = core::Logic4(c.clk_state == core::Logic4State::ONE ? core::Logic4State::ZERO : core::Logic4State::ONE);
            rst = core::Logic4(core::Logic4State::Z);
            inputs.sync_vpi_to_module(ctx);
            EXPECT_EQ(clk.state(), c.clk_state) << round;
            EXPECT_EQ(rst.state(), c.rst_state) << round;
            EXPECT_EQ(unreached.state(), core::Logic4State::X);
        }
        // New entries: the bits follow them (unknown until written), not the
        // entries of before.
        ctx.initialize(design.get());
        inputs.sync_vpi_to_module(ctx);
        EXPECT_EQ(clk.state(), core::Logic4State::X) << round;
        EXPECT_EQ(rst.state(), core::Logic4State::X) << round;
    }
}

// An array that reports its writes, bound element by element (under names of the
// test design) the way generated models bind their memories.
struct LoggedArray {
    static constexpr std::uint32_t kSize = 3;
    sim::helpers::SvArray mem{8, kSize, core::Value4(8, 0)};
    core::NextStateArray<sim::helpers::SvArray> next{8, std::size_t{kSize}};
    SignalBridge bridge;

    static std::string name(std::uint32_t i) { return "top.mem[1][" + std::to_string(i) + "]"; }
    explicit LoggedArray(VpiValueContext& ctx) {
        for (std::uint32_t i = 0; i < kSize; ++i) bridge.bind_element(name(i), mem, i, 8, false);
        bridge.initial_sync_module_to_vpi(ctx);
        bridge.sync_module_to_vpi(ctx);  // steady: later copies go by the log
        next.load_from(mem);
    }
    std::vector<PLI_INT32> stored() const {
        std::vector<PLI_INT32> out;
        for (std::uint32_t i = 0; i < kSize; ++i) out.push_back(get_int(vpi_handle_by_name(name(i).c_str(), nullptr)));
        return out;
    }
    std::vector<PLI_INT32> model() const {
        std::vector<PLI_INT32> out;
        for (const core::Value4& v : mem.data_) out.push_back(static_cast<PLI_INT32>(v.to_uint64()));
        return out;
    }
};

// Every way a model writes an array element reaches the store: element writes,
// nonblocking commits, whole-array assignments, storage filled by other code,
// more writes than the log keeps indices of, and writes before and after a
// client's deposit into the same element.
TEST_F(Bridge, ArraysReportingTheirWritesReachTheStore) {
    using Array = sim::helpers::SvArray;
    using Write = void (*)(LoggedArray&, int);
    struct Case {
        const char* name;
        Write write;
    };
    const Case cases[] = {
        {"element", [](LoggedArray& a, int n) { a.mem[std::uint64_t{2}] = core::Value4(8, n); }},
        {"commit",
         [](LoggedArray& a, int n) {
             a.next[std::uint64_t{1}] = core::Value4(8, n);
             a.next.commit_to(a.mem);
         }},
        {"whole", [](LoggedArray& a, int n) { a.mem = Array(8, LoggedArray::kSize, core::Value4(8, n)); }},
        {"copy",
         [](LoggedArray& a, int n) {
             const Array other(8, {core::Value4(8, n), core::Value4(8, n + 1), core::Value4(8, n + 2)});
             a.mem = other;
         }},
        {"filled", [](LoggedArray& a, int n) { a.mem.written_data()[0] = core::Value4(8, n); }},
        {"many",
         [](LoggedArray& a, int n) {
             a.mem[std::uint64_t{0}] = core::Value4(8, n);
             for (int k = 0; k < 20; ++k) (void)a.mem[std::uint64_t{1}];  // handed out, left unchanged
         }},
    };
    for (const Case& c : cases) {
        LoggedArray a(ctx);
        for (int n = 1; n <= 3; ++n) {
            c.write(a, 10 * n);
            a.bridge.sync_module_to_vpi(ctx);
            EXPECT_EQ(a.stored(), a.model()) << c.name << " " << n;
            a.bridge.sync_module_to_vpi(ctx);  // nothing written since: stays
            EXPECT_EQ(a.stored(), a.model()) << c.name << " " << n;
        }
        // A client's deposit reaches the model; the model's next write of that
        // element, also back to the value stored before, reaches the store.
        put_int(vpi_handle_by_name(LoggedArray::name(0).c_str(), nullptr), 0x55);
        a.bridge.sync_vpi_to_module(ctx);
        EXPECT_EQ(a.mem.data_[0].to_uint64(), 0x55u) << c.name;
        a.bridge.sync_module_to_vpi(ctx);
        EXPECT_EQ(a.stored()[0], 0x55) << c.name;
        const PLI_INT32 before = a.stored()[1];
        a.mem[std::uint64_t{0}] = core::Value4(8, 0x66);
        a.bridge.sync_module_to_vpi(ctx);
        EXPECT_EQ(a.stored(), a.model()) << c.name;
        put_int(vpi_handle_by_name(LoggedArray::name(1).c_str(), nullptr), 0x77);
        a.bridge.sync_vpi_to_module(ctx);
        a.mem[std::uint64_t{1}] = core::Value4(8, static_cast<std::uint64_t>(before));
        a.bridge.sync_module_to_vpi(ctx);
        EXPECT_EQ(a.stored(), a.model()) << c.name;
        ctx.initialize(design.get());
    }
}

// A steady copy compares only the elements the array reports written: a change
// made behind the log's back (straight into the element vector) stays unseen
// until the element is written again, which shows that the others were not read.
TEST_F(Bridge, SteadyCopiesReadOnlyTheElementsWritten) {
    LoggedArray a(ctx);
    a.mem.data_[0] = core::Value4(8, 9);
    a.mem[std::uint64_t{2}] = core::Value4(8, 4);
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(a.stored(), (std::vector<PLI_INT32>{0, 0, 4}));
    (void)a.mem[std::uint64_t{0}];
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(a.stored(), (std::vector<PLI_INT32>{9, 0, 4}));
}

// A forced element holds against the model's writes until released; then the
// model's value and its later writes reach the store again.
TEST_F(Bridge, ForcedArrayElementsHoldAgainstModelWrites) {
    LoggedArray a(ctx);
    vpiHandle element = vpi_handle_by_name(LoggedArray::name(1).c_str(), nullptr);
    put_int(element, 0x42, vpiForceFlag);
    a.bridge.sync_vpi_to_module(ctx);
    EXPECT_EQ(a.mem.data_[1].to_uint64(), 0x42u);
    for (int n = 1; n <= 2; ++n) {
        a.mem[std::uint64_t{1}] = core::Value4(8, n);
        a.mem[std::uint64_t{2}] = core::Value4(8, n);
        a.bridge.sync_module_to_vpi(ctx);
        EXPECT_EQ(a.mem.data_[1].to_uint64(), 0x42u);
        EXPECT_EQ(a.stored(), (std::vector<PLI_INT32>{0, 0x42, n}));
    }
    vpi_put_value(element, nullptr, nullptr, vpiReleaseFlag);
    a.bridge.sync_vpi_to_module(ctx);
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(a.stored(), a.model());
    EXPECT_EQ(a.mem.data_[1].to_uint64(), 0x42u);  // kept until the model writes it
    a.mem[std::uint64_t{1}] = core::Value4(8, 0x13);
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(a.stored(), (std::vector<PLI_INT32>{0, 0x13, 2}));
}

// Every value a client puts into an element (deposit, force, the forced value
// put back over a model write, release) is noted in the array's log, where the
// model's watches look for changes; putting the value an element already holds
// changes nothing and is not noted.
TEST_F(Bridge, ClientValuesPutIntoElementsAreNotedInTheLog) {
    LoggedArray a(ctx);
    core::ArrayWatch<sim::helpers::SvArray> watch;
    watch.take(a.mem);
    vpiHandle element = vpi_handle_by_name(LoggedArray::name(2).c_str(), nullptr);
    auto client_writes = [&](PLI_INT32 value, PLI_INT32 flags) {
        if (flags == vpiReleaseFlag)
            vpi_put_value(element, nullptr, nullptr, vpiReleaseFlag);
        else
            put_int(element, value, flags);
        a.bridge.sync_vpi_to_module(ctx);
        const bool changed = watch.changed(a.mem);
        watch.take(a.mem);
        return changed;
    };
    EXPECT_TRUE(client_writes(0x21, vpiNoDelay));
    EXPECT_EQ(a.mem.data_[2].to_uint64(), 0x21u);
    EXPECT_FALSE(client_writes(0x21, vpiNoDelay));
    EXPECT_TRUE(client_writes(0x42, vpiForceFlag));
    EXPECT_EQ(a.mem.data_[2].to_uint64(), 0x42u);
    // Forced values put back after the model ran: noted only over a model write.
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_FALSE(watch.changed(a.mem));
    a.mem[std::uint64_t{2}] = core::Value4(8, 7);
    watch.take(a.mem);  // the model's step ran with its own write
    a.bridge.sync_module_to_vpi(ctx);
    EXPECT_EQ(a.mem.data_[2].to_uint64(), 0x42u);
    EXPECT_TRUE(watch.changed(a.mem));
    watch.take(a.mem);
    // The released element (of a variable) keeps the forced value: nothing changes.
    EXPECT_FALSE(client_writes(0, vpiReleaseFlag));
    EXPECT_EQ(a.mem.data_[2].to_uint64(), 0x42u);
    EXPECT_TRUE(client_writes(0x13, vpiNoDelay));
    EXPECT_EQ(a.mem.data_[2].to_uint64(), 0x13u);
}

}  // namespace
}  // namespace korvel::vpi::testing

namespace korvel::vpi::testing {
namespace {

// Copies of a model at rest with nothing forced carry only what value-change
// callbacks watch into the store: every other value is read from the model
// when a handle reaches it, and client writes still start from the model's
// value.
class WatchedCopies : public Bridge {
protected:
    WatchedCopies() {
        bridge.register_wide_signal("top.wide", 100, [this]() -> const core::Value4& {
            ++wide_reads;
            return wide;
        }, [this](const core::Value4& v) { wide = v; }, false);
        bridge.initial_sync_module_to_vpi(ctx);
    }
    // One settle iteration as the event loop runs it, with `change` as the
    // model's evaluation; the number of changes it counts.
    template <class Change>
    int iterate(Change change, bool at_rest = true) {
        ctx.snapshot_signal_values();
        bridge.sync_vpi_to_module(ctx);
        change();
        const int unstored = bridge.sync_watched_to_vpi(ctx, at_rest);
        return ctx.check_and_invoke_value_changes() + unstored;
    }
    core::Value4 wide{100, 0};
    int wide_reads = 0;
};

// The clock of the steady-cycle test, for a model at rest that also counts
// edges in r2 and keeps three times the count in a 100-bit member: a routine
// watching data reads r2 unwatched, and the wide member is read only when
// reached.
TEST_F(WatchedCopies, UnwatchedValuesAreReadFromTheModelWhenReached) {
    struct Stepping : Counting {
        Stepping(Model& m, core::Value4& w) : Counting(m), wide(w) {}
        core::Value4& wide;
        bool settled() const override { return true; }
        void commit_registers() override {
            Counting::commit_registers();
            m.r2 = (m.r2 + 1) & 3u;
            wide = core::Value4(100, m.data.to_uint64() * 3);
        }
    };
    struct Seen {
        std::vector<std::pair<PLI_INT32, PLI_INT32>> data_and_r2;
        static PLI_INT32 routine(p_cb_data cb) {
            auto* seen = reinterpret_cast<Seen*>(cb->user_data);
            seen->data_and_r2.emplace_back(cb->value->value.integer,
                                           get_int(vpi_handle_by_name("top.u.w.r2", nullptr)));
            return 0;
        }
    };
    Seen seen;
    seen.data_and_r2.reserve(64);
    watch(vpi_handle_by_name("top.data", nullptr), Seen::routine, &seen);
    Stepping stepping(model, wide);
    const int reads_before = wide_reads;
    EXPECT_EQ(run_toggled(stepping, ctx, bridge), 48u);
    ASSERT_EQ(seen.data_and_r2.size(), 24u);
    for (std::size_t i = 0; i < seen.data_and_r2.size(); ++i) {
        EXPECT_EQ(seen.data_and_r2[i].first, static_cast<PLI_INT32>(i + 1)) << i;
        EXPECT_EQ(seen.data_and_r2[i].second, static_cast<PLI_INT32>((i + 1) & 3u)) << i;
    }
    // 48 steps, each with a copy: the unwatched member was not looked at per step.
    EXPECT_LE(wide_reads - reads_before, 2);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.wide", nullptr)), 24 * 3);
}

// A value that starts being watched reports the changes made after the
// callback was registered, not the ones its entry was left behind on.
TEST_F(WatchedCopies, NewlyWatchedValuesHearOnlyLaterChanges) {
    EXPECT_EQ(iterate([] {}), 0);  // links every binding
    EXPECT_EQ(iterate([&] { model.r2 = 2; }), 0);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.u.w.r2", nullptr)), 2);
    EXPECT_EQ(iterate([&] { model.r2 = 1; }), 0);
    Heard heard;
    heard.values.reserve(8);
    watch(vpi_handle_by_name("top.u.w.r2", nullptr), heard);
    EXPECT_EQ(iterate([] {}), 0);
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(iterate([&] { model.r2 = 3; }), 1);
    EXPECT_EQ(heard.values, (std::vector<PLI_INT32>{3}));

    // A change back to the value stored before the entry was left behind, made
    // right after the callback was registered.
    EXPECT_EQ(iterate([&] { model.data = core::Value4(8, 5); }), 0);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 5);
    Heard data;
    data.values.reserve(8);
    watch(vpi_handle_by_name("top.data", nullptr), data);
    EXPECT_EQ(iterate([&] { model.data = core::Value4(8, 0); }), 1);
    EXPECT_EQ(data.values, (std::vector<PLI_INT32>{0}));
}

// A model that is not at rest settles by the changes counted: those of values
// nobody watches count too (without being stored), once per change.
TEST_F(WatchedCopies, UnwatchedChangesCountWhileTheModelIsNotAtRest) {
    iterate([] {});
    struct Case {
        std::uint32_t r2;
        std::uint64_t wide;
        bool at_rest;
        int changes;
    };
    const Case cases[] = {
        {1, 0, false, 1}, {1, 0, false, 0}, {2, 5, false, 2}, {3, 6, true, 0}, {3, 6, false, 2}, {3, 6, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iterate([&] {
                      model.r2 = c.r2;
                      wide = core::Value4(100, c.wide);
                  }, c.at_rest),
                  c.changes)
            << c.r2 << " " << c.wide << " " << c.at_rest;
        EXPECT_EQ(get_int(vpi_handle_by_name("top.u.w.r2", nullptr)), static_cast<PLI_INT32>(c.r2));
    }
}

// Client writes on values left behind: a deposit reaches the model and the
// model's next value the store; a bit written starts from the model's value,
// not from what was stored long ago; a force holds against the model's writes
// until released.
TEST_F(WatchedCopies, ClientWritesStartFromTheModelsValue) {
    iterate([] {});
    iterate([&] { model.data = core::Value4(8, 0xF0); });
    put_int(vpi_handle_by_name("top.data[0]", nullptr), 1);
    iterate([] {});
    EXPECT_EQ(model.data.to_uint64(), 0xF1u);
    iterate([&] { model.data = core::Value4(8, 0x0F); });
    EXPECT_EQ(get_int(vpi_handle_by_name("top.data", nullptr)), 0x0F);

    vpiHandle r2 = vpi_handle_by_name("top.u.w.r2", nullptr);
    iterate([&] { model.r2 = 2; });
    put_int(r2, 1, vpiForceFlag);
    for (int n = 0; n < 2; ++n) {
        iterate([&] { model.r2 = 3; });
        EXPECT_EQ(model.r2, 1u) << n;
        EXPECT_EQ(get_int(r2), 1) << n;
    }
    vpi_put_value(r2, nullptr, nullptr, vpiReleaseFlag);
    iterate([] {});
    EXPECT_EQ(model.r2, 2u);  // the value before the force
    iterate([&] { model.r2 = 0; });
    EXPECT_EQ(get_int(r2), 0);
}

// An array written in more places per copy than its log keeps, with one element
// watched: the watched element is heard on each change, the others read what
// the model holds.
TEST_F(WatchedCopies, WatchedElementOfAnArrayWrittenEverywhere) {
    LoggedArray a(ctx);
    Heard heard;
    heard.values.reserve(8);
    watch(vpi_handle_by_name(LoggedArray::name(1).c_str(), nullptr), heard);
    for (int n = 1; n <= 3; ++n) {
        ctx.snapshot_signal_values();
        a.bridge.sync_vpi_to_module(ctx);
        for (int k = 0; k < 20; ++k) a.mem[std::uint64_t{static_cast<std::uint64_t>(k % 3 == 1 ? 0 : 2)}] =
                                         core::Value4(8, static_cast<std::uint64_t>(n * 20 + k));
        if (n != 2) a.mem[std::uint64_t{1}] = core::Value4(8, static_cast<std::uint64_t>(n));
        a.bridge.sync_watched_to_vpi(ctx, true);
        ctx.check_and_invoke_value_changes();
        EXPECT_EQ(a.stored(), a.model()) << n;
    }
    EXPECT_EQ(heard.values, (std::vector<PLI_INT32>{1, 3}));
}

}  // namespace
}  // namespace korvel::vpi::testing
