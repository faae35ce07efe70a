// Value-change detection and forces/releases seen by a VPI client.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

// Tests which writes count as value changes, what a registered callback then receives, and how a
// force or release alters later reads. A typical test registers callbacks, writes starting values,
// takes a snapshot, writes again and calls check_and_invoke_value_changes, which compares against
// that snapshot. The callbacks are plain functions without access to the fixture, so they append
// to the running test's vectors through two global pointers. The force tests need no snapshot,
// since their callbacks fire from the put itself.
struct Seen {
    PLI_INT32 format;
    PLI_INT32 number;  // scalar or integer
    std::string text;
    std::vector<s_vpi_vecval> words;
};

// Both pointers are null outside a fixture's lifetime, and the callbacks dereference them
// unchecked, so no callback may fire before the constructor body or after the destructor.
std::vector<Seen>* g_seen = nullptr;
std::vector<std::string>* g_reasons = nullptr;

// Copies the value out during the call, because the string and vector pointers refer to simulator
// memory that a later VPI call may overwrite. The value record is read unchecked, so it has to be
// present even for a watcher registered without one.
PLI_INT32 on_change(p_cb_data data) {
    Seen s{data->value->format, 0, {}, {}};
    switch (data->value->format) {
    case vpiScalarVal: s.number = data->value->value.scalar; break;
    case vpiIntVal: s.number = data->value->value.integer; break;
    case vpiBinStrVal:
    case vpiHexStrVal:
    case vpiDecStrVal: s.text = data->value->value.str; break;
    // Takes one word, which covers bits 0 to 31 and is enough for the 8-bit top.data.
    case vpiVectorVal: s.words.assign(data->value->value.vector, data->value->value.vector + 1); break;
    default: break;
    }
    g_seen->push_back(s);
    return 0;
}

PLI_INT32 on_reason(p_cb_data data) {
    // Any reason other than cbForce is logged as a release, so register this for cbForce and
    // cbRelease alone.
    g_reasons->push_back(data->reason == cbForce ? "force" : "release");
    return 0;
}

class ValueChange : public ::testing::Test, public ContextFixture {
protected:
    // The vectors already exist when this body runs, because members are constructed first.
    ValueChange() {
        g_seen = &seen;
        g_reasons = &reasons;
    }
    // Runs before the vectors are destroyed, so the globals never point at dead members.
    ~ValueChange() override {
        g_seen = nullptr;
        g_reasons = nullptr;
    }
    // The time, value and callback records are locals that end with this call, while the callback
    // fires later. The tests therefore depend on the registration not reaching back into them.
    vpiHandle watch(vpiHandle obj, PLI_INT32 format) {
        s_vpi_time t{vpiSimTime, 0, 0, 0.0};
        s_vpi_value v{};
        v.format = format;
        s_cb_data cb{};
        cb.reason = cbValueChange;
        cb.cb_rtn = on_change;
        cb.obj = obj;
        cb.time = &t;
        // Format 0 stands for a registration without a value record.
        cb.value = format ? &v : nullptr;
        return vpi_register_cb(&cb);
    }
    // Leaves obj null, so the registration is not tied to one signal.
    void on(PLI_INT32 reason) {
        s_cb_data cb{};
        cb.reason = reason;
        cb.cb_rtn = on_reason;
        vpi_register_cb(&cb);
    }

    std::vector<Seen> seen;
    std::vector<std::string> reasons;
    // Looked up in a member initializer, which works because the ContextFixture base is
    // constructed before it.
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);
};

TEST_F(ValueChange, ChangesAgainstTheSnapshot) {
    watch(data, vpiIntVal);
    put_int(data, 1);
    // No snapshot of the name yet: it counts as changed on every call.
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 1);
    // A second check gives the same answer, so checking does not move the baseline; the snapshot
    // below does.
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 1);
    ctx.snapshot_signal_values();
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 0);
    // Drops what the earlier checks delivered, so the size below counts one change.
    seen.clear();
    put_int(data, 5);
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].format, vpiIntVal);
    EXPECT_EQ(seen[0].number, 5);
    // Names without a handle never count.
    ctx.get_or_create_value("top.no_handle", 4);
    // The 1 is top.data, still 5 against a snapshot of 1; counting the new name would give 2.
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 1);
}

TEST_F(ValueChange, ValueArrivesInTheRegisteredFormat) {
    watch(clk, vpiScalarVal);
    watch(data, vpiBinStrVal);
    watch(data, vpiHexStrVal);
    watch(data, vpiVectorVal);
    watch(data, 0);
    ctx.snapshot_signal_values();
    s_vpi_value z{};
    z.format = vpiScalarVal;
    z.value.scalar = vpiZ;
    vpi_put_value(clk, &z, nullptr, vpiNoDelay);
    put_str(data, vpiBinStrVal, "1010x01z");
    ctx.check_and_invoke_value_changes();
    // One call for clk and four for data, including the watcher without a value record.
    ASSERT_EQ(seen.size(), 5u);
    std::vector<Seen> by_format(seen);
    // Returns the first match, or a record with format -1 and no words, which the assertion on
    // words catches before they are indexed.
    auto find = [&](PLI_INT32 format) {
        for (const Seen& s : by_format)
            if (s.format == format) return s;
        return Seen{-1, 0, {}, {}};
    };
    EXPECT_EQ(find(vpiScalarVal).number, vpiZ);
    EXPECT_EQ(find(vpiBinStrVal).text, "1010x01z");
    // The high digit 1010 is a; the low digit x01z mixes X and Z and reads x.
    EXPECT_EQ(find(vpiHexStrVal).text, "ax");
    // IEEE words: X = (1, 1), Z = (0, 1).
    const Seen vec = find(vpiVectorVal);
    ASSERT_FALSE(vec.words.empty());
    // In 1010x01z bit 3 is X and bit 0 is Z, so aval has bit 3 set and bit 0 clear, while bval
    // marks both.
    EXPECT_EQ(vec.words[0].aval, 0b10101010u);
    EXPECT_EQ(vec.words[0].bval, 0b00001001u);
    // The second vector record comes from the watcher registered without a value, which is served
    // in vector format.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.format == vpiVectorVal; }), 2);
}

TEST_F(ValueChange, AnyHandleOfTheValueIsNotified) {
    watch(vpi_handle_by_name("top.g[0].u.q", nullptr), vpiIntVal);  // alias of top.g_0__u.q
    watch(vpi_handle_by_name("top.mem[1][2]", nullptr), vpiIntVal);
    vpiHandle bit = vpi_handle_by_name("top.data[2]", nullptr);
    watch(bit, vpiScalarVal);
    // Every watched value is written before the snapshot, so each has a baseline and the first
    // check stays silent.
    put_int(data, 0);
    ctx.set_signal_value("top.g_0__u.q", 3);
    ctx.set_signal_value("top.mem[1][2]", 200);
    ctx.snapshot_signal_values();
    ctx.check_and_invoke_value_changes();
    EXPECT_TRUE(seen.empty());

    ctx.set_signal_value("top.g_0__u.q", 6);
    ctx.set_signal_value("top.mem[1][2]", 201);
    put_int(data, 1);  // bit 2 unchanged: the bit watcher stays quiet
    ctx.check_and_invoke_value_changes();
    ASSERT_EQ(seen.size(), 2u);
    std::vector<PLI_INT32> numbers{seen[0].number, seen[1].number};
    // Sorted so that the test does not depend on the order in which names are visited.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<PLI_INT32>{6, 201}));

    seen.clear();
    // Without a new baseline, q and mem[1][2] would still differ and be reported again.
    ctx.snapshot_signal_values();
    // From 1 to 4, bit 2 rises from 0 to 1, so its watcher now fires.
    put_int(data, 4);
    ctx.check_and_invoke_value_changes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, vpi1);
}

TEST_F(ValueChange, RemovedWatcherIsQuiet) {
    vpiHandle cb = watch(data, vpiIntVal);
    ctx.snapshot_signal_values();
    EXPECT_EQ(vpi_remove_cb(cb), 1);
    put_int(data, 3);
    // The result counts changed names, not callbacks run: it is 1 although nobody is watching.
    EXPECT_EQ(ctx.check_and_invoke_value_changes(), 1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ValueChange, ForceHoldsUntilRelease) {
    on(cbForce);
    on(cbRelease);
    put_int(data, 1);
    ASSERT_EQ(put_int(data, 5, vpiForceFlag), data);
    EXPECT_TRUE(ctx.is_forced("top.data"));
    // The write is accepted and returns the handle, yet reads keep giving the forced 5.
    EXPECT_EQ(put_int(data, 7), data);
    EXPECT_EQ(get_int(data), 5);
    ASSERT_EQ(vpi_put_value(data, nullptr, nullptr, vpiReleaseFlag), data);
    EXPECT_FALSE(ctx.is_forced("top.data"));
    // A released variable keeps the forced value until it is next assigned.
    EXPECT_EQ(get_int(data), 5);
    EXPECT_EQ(reasons, (std::vector<std::string>{"force", "release"}));

    // Releasing what was never forced fires nothing.
    EXPECT_EQ(vpi_put_value(clk, nullptr, nullptr, vpiReleaseFlag), clk);
    EXPECT_EQ(reasons.size(), 2u);
}

TEST_F(ValueChange, ForceWithAFormatThatWritesNothing) {
    on(cbForce);
    put_int(data, 9);
    // The text is not a decimal number, but the force still takes hold, at the current value 9.
    EXPECT_EQ(put_str(data, vpiDecStrVal, "bad", vpiForceFlag), data);
    EXPECT_TRUE(ctx.is_forced("top.data"));
    EXPECT_EQ(get_int(data), 9);
    EXPECT_EQ(reasons, std::vector<std::string>{"force"});
    // A second force replaces the forced value, which the released variable keeps.
    put_int(data, 11, vpiForceFlag);
    vpi_put_value(data, nullptr, nullptr, vpiReleaseFlag);
    EXPECT_EQ(get_int(data), 11);
}

// What a release leaves in a variable (top.data) and in a net (top.u.w.r2):
// the variable keeps the forced value; the net takes back the value it held
// before the force, or the one written to it while forced, which a second
// force does not replace.
TEST_F(ValueChange, ReleaseKeepsAVariableAndRestoresANet) {
    struct Case {
        const char* name;
        PLI_INT32 before;
        // Applied in order and must not be empty, since the last entry is the value expected while
        // forced.
        std::vector<PLI_INT32> forces;
        bool write_while_forced;
        PLI_INT32 released;
    };
    // For the net with a write: 1 is written, 2 forced, 3 written underneath, and the release
    // exposes 3. The variable in the same sequence keeps its forced 5.
    const std::vector<Case> cases = {
        {"top.data", 9, {5}, false, 5},
        {"top.data", 9, {5}, true, 5},
        {"top.data", 9, {5, 11}, false, 11},
        {"top.u.w.r2", 1, {2}, false, 1},
        {"top.u.w.r2", 1, {2}, true, 3},
        {"top.u.w.r2", 1, {2, 0}, false, 1},
    };
    for (const Case& c : cases) {
        vpiHandle handle = vpi_handle_by_name(c.name, nullptr);
        ASSERT_NE(handle, nullptr) << c.name;
        // All cases share one context, so this plain write takes effect only because the previous
        // case released its force.
        put_int(handle, c.before);
        for (PLI_INT32 forced : c.forces) put_int(handle, forced, vpiForceFlag);
        if (c.write_while_forced) put_int(handle, 3);
        EXPECT_EQ(get_int(handle), c.forces.back()) << c.name;
        vpi_put_value(handle, nullptr, nullptr, vpiReleaseFlag);
        EXPECT_FALSE(ctx.is_forced(c.name));
        EXPECT_EQ(get_int(handle), c.released) << c.name << " forced " << c.forces.size() << " times";
        // Released, the value takes writes again.
        put_int(handle, c.before);
        EXPECT_EQ(get_int(handle), c.before) << c.name;
    }
}

TEST_F(ValueChange, ForceThroughABitSelect) {
    put_int(data, 0);
    vpiHandle bit = vpi_handle_by_name("top.data[7]", nullptr);
    put_int(bit, 1, vpiForceFlag);
    EXPECT_EQ(get_int(data), 0x80);
    // The result stays 0x80 rather than becoming 0x81, so a force through one bit holds the whole
    // signal.
    put_int(data, 1);
    EXPECT_EQ(get_int(data), 0x80);
    // Releasing through the same bit handle frees the whole signal for the write of 1 below.
    vpi_put_value(bit, nullptr, nullptr, vpiReleaseFlag);
    EXPECT_EQ(get_int(data), 0x80);
    put_int(data, 1);
    EXPECT_EQ(get_int(data), 1);
}

}  // namespace
}  // namespace korvel::vpi::testing
