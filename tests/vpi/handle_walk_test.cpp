// Object model: names, full names, index walks, relations, iteration and
// properties of a small run-time design, seen through the client functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvel/ir/module.hpp"
#include "korvel/ir/parameter.hpp"
#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

// Looks up objects of a small design by name, index and relation and compares handles, properties
// and values with what the design declares. The tests use the client functions and, for
// multi-index walks, declared ranges and value names, call g_ctx directly; both act on the same
// context, so a range set through g_ctx changes later client lookups. New parameters and instances
// are seen after initialize runs again, so that call comes before the lookups. Pointer comparisons
// rest on a name lookup returning the same handle again, while an index walk hands out a new one.
class HandleWalk : public ::testing::Test, public ContextFixture {};

// Drains the iterator and keeps its order, so comparisons with the result check order as well as
// content. Each name is copied into a std::string before the next client call. Relations without
// members are tested by comparing vpi_iterate with nullptr instead of being passed in here.
std::vector<std::string> scan_full_names(vpiHandle iterator) {
    std::vector<std::string> names;
    while (vpiHandle h = vpi_scan(iterator)) names.push_back(vpi_get_str(vpiFullName, h));
    return names;
}

TEST_F(HandleWalk, NamesAndFullNamesFollowTheInstancePath) {
    vpiHandle top = vpi_handle_by_name("top", nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(vpi_get(vpiType, top), vpiModule);
    EXPECT_STREQ(vpi_get_str(vpiName, top), "top");
    EXPECT_STREQ(vpi_get_str(vpiDefName, top), "top");
    EXPECT_STREQ(vpi_get_str(vpiFile, top), "top.sv");
    EXPECT_EQ(vpi_get(vpiLineNo, top), 3);

    vpiHandle q = vpi_handle_by_name("top.u.q", nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(vpi_get_str(vpiName, q), "q");
    EXPECT_STREQ(vpi_get_str(vpiFullName, q), "top.u.q");
    // vpi_get_str on vpiType yields the constant's name as text; vpi_get on the same property
    // yields its number.
    EXPECT_STREQ(vpi_get_str(vpiType, q), "vpiReg");
    EXPECT_NE(vpi_handle_by_name("top.u.w.r2", nullptr), nullptr);

    // A module scope prefixes the name; a generate scope is ignored as scope.
    EXPECT_EQ(vpi_handle_by_name("clk", top), vpi_handle_by_name("top.clk", nullptr));
    vpiHandle g0 = vpi_handle_by_name("top.g[0]", nullptr);
    ASSERT_NE(g0, nullptr);
    // With g0 as scope the name is looked up as plain "clk", which is no full name, so neither the
    // block nor its enclosing module supplies a match.
    EXPECT_EQ(vpi_handle_by_name("clk", g0), nullptr);
    EXPECT_EQ(vpi_handle_by_name("top.nothing", nullptr), nullptr);
    EXPECT_EQ(vpi_handle_by_name("", nullptr), nullptr);
    EXPECT_EQ(vpi_handle_by_name(nullptr, nullptr), nullptr);
}

TEST_F(HandleWalk, UninitialisedContextAnswersNothing) {
    // A separate context that never receives a design: lookups and iteration must answer null, and
    // initialising it with a null design must report failure.
    VpiValueContext fresh;
    EXPECT_EQ(fresh.handle_by_name("top", nullptr), nullptr);
    EXPECT_EQ(fresh.iterate(vpiModule, nullptr), nullptr);
    EXPECT_FALSE(fresh.initialize(nullptr));
}

TEST_F(HandleWalk, ArrayElementsByNameAndIndex) {
    vpiHandle element = vpi_handle_by_name("top.mem[2][1]", nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(vpi_get_str(vpiName, element), "mem[2][1]");
    EXPECT_STREQ(vpi_get_str(vpiFullName, element), "top.mem[2][1]");
    // vpiSize changes meaning with depth: the element counts its 8 bits, the row below its 3
    // words, and the whole array 4 * 3 = 12 words.
    EXPECT_EQ(vpi_get(vpiSize, element), 8);
    EXPECT_EQ(vpi_get(korvelHasUnpackedDims, element), 0);
    // The select index is the last index of the path, 1, not a flattened position such as 2 * 3 +
    // 1 = 7.
    EXPECT_EQ(vpi_get(korvelSelectIndex, element), 1);

    vpiHandle row = vpi_handle_by_name("top.mem[2]", nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(vpi_get(vpiSize, row), 3);
    EXPECT_EQ(vpi_get(korvelHasUnpackedDims, row), 1);
    EXPECT_EQ(vpi_get(vpiType, row), vpiRegArray);
    vpiHandle mem = vpi_handle_by_name("top.mem", nullptr);
    EXPECT_EQ(vpi_get(vpiSize, mem), 12);
    EXPECT_STREQ(vpi_get_str(vpiType, mem), "vpiUnknown");
    EXPECT_EQ(vpi_handle(vpiParent, row), mem);

    // Accepted and refused index texts.
    EXPECT_NE(vpi_handle_by_name("top.mem[2]x", nullptr), nullptr);
    EXPECT_NE(vpi_handle_by_name("top.mem[ 2]", nullptr), nullptr);
    // In order: no closing bracket, no digits, a negative index, one past the last row (rows are 0
    // to 3), a letter after the digits, and a number too large for a 32-bit int.
    for (const char* bad : {"top.mem[2", "top.mem[]", "top.mem[-1]", "top.mem[4]", "top.mem[1a]", "top.mem[99999999999]"})
        EXPECT_EQ(vpi_handle_by_name(bad, nullptr), nullptr) << bad;

    // Index walks make a new handle each time; freeing frees nothing.
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    vpiHandle b1 = vpi_handle_by_index(data, 3);
    vpiHandle b2 = vpi_handle_by_index(data, 3);
    ASSERT_NE(b1, nullptr);
    EXPECT_NE(b1, b2);
    EXPECT_EQ(vpi_free_object(b1), 1);
    EXPECT_EQ(vpi_free_object(nullptr), 0);
    // Still valid although b1 was passed to vpi_free_object above.
    EXPECT_EQ(vpi_get(vpiSize, b1), 1);
    // Bits of data run from 0 to 7, so 8 and -1 lie just outside either end. A real and a module
    // have nothing to index and give null as well.
    EXPECT_EQ(vpi_handle_by_index(data, 8), nullptr);
    EXPECT_EQ(vpi_handle_by_index(data, -1), nullptr);
    EXPECT_EQ(vpi_handle_by_index(vpi_handle_by_name("top.r", nullptr), 0), nullptr);
    EXPECT_EQ(vpi_handle_by_index(vpi_handle_by_name("top", nullptr), 0), nullptr);

    // Row 3, word 2, bit 7: the last position of each dimension. The walk takes two unpacked
    // indices and then one bit index in a single call; a count of 0 yields null, not the array
    // itself.
    const int path[] = {3, 2, 7};
    vpiHandle bit = g_ctx->handle_by_multi_index(mem, path, 3);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(vpi_get(vpiType, bit), vpiRegBit);
    EXPECT_EQ(g_ctx->handle_by_multi_index(mem, path, 0), nullptr);
}

TEST_F(HandleWalk, BitSelectsCarryTheirFullName) {
    vpiHandle bit = vpi_handle_by_name("top.data[3]", nullptr);
    ASSERT_NE(bit, nullptr);
    // Bits of variables are vpiRegBit, bits of nets vpiNetBit.
    EXPECT_EQ(vpi_get(vpiType, bit), vpiRegBit);
    EXPECT_STREQ(vpi_get_str(vpiType, bit), "vpiRegBit");
    EXPECT_EQ(vpi_get(vpiType, vpi_handle_by_name("top.bus[0]", nullptr)), vpiNetBit);
    EXPECT_STREQ(vpi_get_str(vpiFullName, bit), "top.data[3]");
    EXPECT_STREQ(vpi_get_str(vpiName, bit), "data[3]");
    EXPECT_EQ(vpi_get(korvelSelectIndex, bit), 3);
    EXPECT_EQ(vpi_get(vpiScalar, bit), 1);
    // The parent is the very handle that a name lookup returns, so pointer equality is enough
    // here.
    EXPECT_EQ(vpi_handle(vpiParent, bit), vpi_handle_by_name("top.data", nullptr));

    // A bit of an array element names the element, not another element.
    vpiHandle element_bit = vpi_handle_by_name("top.mem[2][1][5]", nullptr);
    ASSERT_NE(element_bit, nullptr);
    // After the two unpacked indices the third one selects within the 8-bit word, so 5 is a bit
    // and 8, tried next, is one past the last.
    EXPECT_STREQ(vpi_get_str(vpiFullName, element_bit), "top.mem[2][1][5]");
    EXPECT_EQ(vpi_handle_by_name("top.mem[2][1][8]", nullptr), nullptr);
    // Same-named signals of different modules stay apart.
    EXPECT_STRNE(vpi_get_str(vpiFullName, vpi_handle_by_name("top.u.q[1]", nullptr)),
                 vpi_get_str(vpiFullName, vpi_handle_by_name("top.g_0__u.q[1]", nullptr)));
}

TEST_F(HandleWalk, RelationsAndRanges) {
    vpiHandle top = vpi_handle_by_name("top", nullptr);
    vpiHandle u = vpi_handle_by_name("top.u", nullptr);
    vpiHandle q = vpi_handle_by_name("top.u.q", nullptr);
    EXPECT_EQ(vpi_handle(vpiModule, q), u);
    EXPECT_EQ(vpi_handle(vpiParent, u), top);
    EXPECT_EQ(vpi_handle(vpiScope, q), u);
    // A module is its own vpiModule, while vpiParent moves up one level and ends with null at the
    // top.
    EXPECT_EQ(vpi_handle(vpiModule, u), u);
    EXPECT_EQ(vpi_handle(vpiParent, top), nullptr);
    EXPECT_EQ(vpi_handle(vpiParent, nullptr), nullptr);

    int value = 0;
    vpiHandle left = vpi_handle(vpiLeftRange, vpi_handle_by_name("top.data", nullptr));
    // A range bound is itself a handle to a constant; try_get_int_const and an ordinary integer
    // read must agree on it.
    ASSERT_TRUE(g_ctx->try_get_int_const(left, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(get_int(left), 7);
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiRightRange, q), value));
    EXPECT_EQ(value, 0);
    // An array answers with its unpacked range, its words with their packed one.
    vpiHandle mem = vpi_handle_by_name("top.mem", nullptr);
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiLeftRange, mem), value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiRightRange, mem), value));
    EXPECT_EQ(value, 3);
    // Changes the design in place without a new initialize: the direction is looked up when the
    // range is asked for, so the left bound turns from 0 to 3. The first entry belongs to the
    // outer dimension.
    design->modules[0]->find_signal("mem")->dim_ascending = {false, true};  // declared [3:0]
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiLeftRange, mem), value));
    EXPECT_EQ(value, 3);
    // A signal is not a constant, so the call reports false even though q has a readable value.
    EXPECT_FALSE(g_ctx->try_get_int_const(q, value));
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiLeftRange, vpi_handle_by_name("top.mem[1][0]", nullptr)), value));
    EXPECT_EQ(value, 7);
    // A row is neither the whole array nor a single word, and it has no range handle.
    EXPECT_EQ(vpi_handle(vpiLeftRange, vpi_handle_by_name("top.mem[1]", nullptr)), nullptr);

    // A declared ascending range is reported as declared.
    g_ctx->set_declared_range("top.data", 0, 7);
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiLeftRange, data), value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(g_ctx->try_get_int_const(vpi_handle(vpiRightRange, data), value));
    EXPECT_EQ(value, 7);
}

// Bit selects take the declared index: the left bound is the most significant
// bit whatever the direction, and indices outside the range find nothing.
TEST_F(HandleWalk, BitSelectsFollowTheDeclaredPackedRange) {
    // For a descending range the expected bit is index - right, for an ascending one right -
    // index: [8:1] index 8 gives 8 - 1 = 7, [3:10] index 3 gives 10 - 3 = 7.
    struct Case {
        int left, right, index;
        int expected_bit;  // -1: no handle
    };
    // Every range is tried at both bounds and once outside. Index 0 of [8:1] would be a legal
    // zero-based position, so its refusal shows that the declared bounds decide, not the width.
    const Case cases[] = {
        {7, 0, 0, 0}, {7, 0, 7, 7}, {7, 0, 8, -1},    // [7:0]
        {0, 7, 0, 7}, {0, 7, 7, 0}, {0, 7, 8, -1},    // [0:7]
        {8, 1, 1, 0}, {8, 1, 8, 7}, {8, 1, 0, -1},    // [8:1]
        {3, 10, 3, 7}, {3, 10, 10, 0}, {3, 10, 2, -1},  // [3:10]
    };
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    for (const Case& c : cases) {
        // The range must be set before the two lookups below, which translate the index by it. The
        // handle to the whole signal is fetched once and stays usable while the range changes.
        g_ctx->set_declared_range("top.data", c.left, c.right);
        const std::string label = "[" + std::to_string(c.left) + ":" + std::to_string(c.right) + "] index " +
                                  std::to_string(c.index);
        vpiHandle by_index = vpi_handle_by_index(data, c.index);
        const std::string name = "top.data[" + std::to_string(c.index) + "]";
        vpiHandle by_name = vpi_handle_by_name(name.c_str(), nullptr);
        // Both ways of selecting must refuse the index; the write and read-back below need real
        // handles, so the case ends here.
        if (c.expected_bit < 0) {
            EXPECT_EQ(by_index, nullptr) << label;
            EXPECT_EQ(by_name, nullptr) << label;
            continue;
        }
        ASSERT_NE(by_index, nullptr) << label;
        ASSERT_NE(by_name, nullptr) << label;
        // The name carries the declared index, not the bit position: [0:7] index 0 is called
        // data[0] although it is bit 7.
        EXPECT_STREQ(vpi_get_str(vpiFullName, by_index), name.c_str()) << label;
        // Write a one through the bit and find it at its place in the whole value.
        g_ctx->set_signal_value("top.data", 0);
        s_vpi_value one{};
        one.format = vpiIntVal;
        one.value.integer = 1;
        vpi_put_value(by_name, &one, nullptr, vpiNoDelay);
        // The signal was cleared first, so the whole value is exactly the one written bit: [0:7]
        // index 0 reads back as 1 << 7 = 128.
        EXPECT_EQ(get_int(data), 1 << c.expected_bit) << label;
        // Written through the handle found by name, read through the one found by index: two
        // handles onto the same bit.
        EXPECT_EQ(get_int(by_index), 1) << label;
    }
}

// Parameters are iterable, readable and read-only; an interface instance is a
// scope of its own type holding its signals and parameters.
TEST_F(HandleWalk, ParametersAndInterfaceInstances) {
    // Extends the fixture's design before any lookup; the unique_ptrs are moved in, so the module
    // owns the new parameters and the interface.
    ir::Module& top_module = *design->modules[0];
    auto offset = std::make_unique<ir::Parameter>("OFFSET", 8, true);
    offset->is_signed = true;
    offset->value = -3;
    top_module.parameters.push_back(std::move(offset));
    top_module.parameters.push_back(std::make_unique<ir::Parameter>("SCALE", 32, false));  // no integer value
    auto iface = std::make_unique<ir::Module>("bus_i");
    iface->is_interface = true;
    iface->add_signal(ir::Signal("data", 8, ir::SignalDirection::Internal));
    auto depth = std::make_unique<ir::Parameter>("DEPTH", 32, false);
    depth->value = 6;
    iface->parameters.push_back(std::move(depth));
    top_module.add_child_instance(std::move(iface));
    // Registers what was added above; the context was set up before these objects existed.
    ASSERT_TRUE(g_ctx->initialize(design.get()));

    vpiHandle top = vpi_handle_by_name("top", nullptr);
    // SCALE has no value and is listed all the same, in the order of the parameters vector.
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiParameter, top)),
              (std::vector<std::string>{"top.OFFSET", "top.SCALE"}));
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiRealVar, top)), std::vector<std::string>{"top.r"});
    vpiHandle offset_handle = vpi_handle_by_name("top.OFFSET", nullptr);
    ASSERT_NE(offset_handle, nullptr);
    EXPECT_EQ(vpi_get(vpiType, offset_handle), vpiParameter);
    EXPECT_EQ(vpi_get(vpiSize, offset_handle), 8);
    // -3 in 8 bits is 256 - 3 = 253, or 11111101. The integer read below gives -3 again instead of
    // 253 because the parameter is signed.
    EXPECT_EQ(get_str(offset_handle, vpiBinStrVal), "11111101");
    EXPECT_EQ(get_int(offset_handle), -3);
    // A refused write returns null and must leave the value as it was, which the next read
    // confirms.
    EXPECT_EQ(put_int(offset_handle, 1), nullptr);
    EXPECT_EQ(get_int(offset_handle), -3);
    EXPECT_EQ(vpi_handle(vpiParent, offset_handle), top);

    vpiHandle bus = vpi_handle_by_name("top.bus_i", nullptr);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(vpi_get(vpiType, bus), vpiInterface);
    EXPECT_STREQ(vpi_get_str(vpiType, bus), "vpiInterface");
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiInterface, top)), std::vector<std::string>{"top.bus_i"});
    const std::vector<std::string> modules = scan_full_names(vpi_iterate(vpiModule, top));
    // Interface instances are listed under vpiInterface and must not turn up a second time among
    // the modules.
    EXPECT_EQ(std::count(modules.begin(), modules.end(), "top.bus_i"), 0);
    // An interface prefixes a relative name as a module does, unlike a generate scope.
    EXPECT_EQ(vpi_handle_by_name("data", bus), vpi_handle_by_name("top.bus_i.data", nullptr));
    EXPECT_EQ(vpi_handle(vpiParent, vpi_handle_by_name("top.bus_i.data", nullptr)), bus);
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiParameter, bus)), std::vector<std::string>{"top.bus_i.DEPTH"});
    EXPECT_EQ(get_int(vpi_handle_by_name("DEPTH", bus)), 6);
}

TEST_F(HandleWalk, IterationInRegistrationOrder) {
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiModule, nullptr)), std::vector<std::string>{"top"});
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiInstance, nullptr)), std::vector<std::string>{"top"});
    vpiHandle top = vpi_handle_by_name("top", nullptr);
    // Child instances come first under their flattened names, then the generate scopes, which are
    // listed here too although their own type is vpiGenScope.
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiModule, top)),
              (std::vector<std::string>{"top.u", "top.g_0__u", "top.g_1__u", "top.b__v", "top.g[0]", "top.g[1]",
                                        "top.b"}));
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiNet, top)), (std::vector<std::string>{"top.clk", "top.bus"}));
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiReg, top)),
              (std::vector<std::string>{"top.data", "top.mem", "top.wide", "top.g_0__s"}));
    // Ports cut across the two lists above: clk is a net and data a reg, and both appear here
    // because they have a direction.
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiPort, top)), (std::vector<std::string>{"top.clk", "top.data"}));
    // Nothing to list means a null iterator, not an empty one. The same holds for vpiInstance
    // below a module and for a signal used as scope.
    EXPECT_EQ(vpi_iterate(vpiNet, vpi_handle_by_name("top.u", nullptr)), nullptr);
    EXPECT_EQ(vpi_iterate(vpiInstance, top), nullptr);
    EXPECT_EQ(vpi_iterate(vpiNet, vpi_handle_by_name("top.clk", nullptr)), nullptr);

    vpiHandle it = vpi_iterate(vpiPort, top);
    // Runs the iterator to its end; further scans must keep answering null, and so must a scan of
    // a handle that is no iterator.
    while (vpi_scan(it)) {
    }
    EXPECT_EQ(vpi_scan(it), nullptr);
    EXPECT_EQ(vpi_scan(it), nullptr);
    EXPECT_EQ(vpi_scan(top), nullptr);
}

TEST_F(HandleWalk, IntegerProperties) {
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);
    vpiHandle r = vpi_handle_by_name("top.r", nullptr);
    // Times are powers of ten in seconds: -12 is a picosecond, -9 a nanosecond. These two are
    // answered without an object, whereas vpiSize needs one and gives -1.
    EXPECT_EQ(vpi_get(vpiTimePrecision, nullptr), -12);
    EXPECT_EQ(vpi_get(vpiTimeUnit, nullptr), -9);
    EXPECT_EQ(vpi_get(vpiSize, nullptr), -1);
    EXPECT_EQ(vpi_get(vpiSize, data), 8);
    EXPECT_EQ(vpi_get(vpiScalar, clk), 1);
    EXPECT_EQ(vpi_get(vpiVector, clk), 0);
    EXPECT_EQ(vpi_get(vpiVector, data), 1);
    EXPECT_EQ(vpi_get(vpiDirection, clk), vpiInput);
    EXPECT_EQ(vpi_get(vpiDirection, data), vpiOutput);
    EXPECT_EQ(vpi_get(vpiDirection, vpi_handle_by_name("top.bus", nullptr)), vpiNoDirection);
    // -1 means the property does not apply to a module; a signal without direction answers
    // vpiNoDirection instead.
    EXPECT_EQ(vpi_get(vpiDirection, vpi_handle_by_name("top", nullptr)), -1);
    EXPECT_EQ(vpi_get(vpiLineNo, data), 5);
    EXPECT_EQ(vpi_get(vpiType, r), vpiRealVar);
    EXPECT_STREQ(vpi_get_str(vpiType, r), "vpiRealVar");
    EXPECT_EQ(vpi_get(vpiSize, vpi_handle_by_name("top", nullptr)), -1);
    EXPECT_EQ(vpi_get(9999, data), -1);
    EXPECT_EQ(vpi_get_str(vpiDefName, data), nullptr);
    EXPECT_EQ(vpi_get_str(vpiName, nullptr), nullptr);
}

TEST_F(HandleWalk, GenerateScopesAndAliases) {
    vpiHandle g0 = vpi_handle_by_name("top.g[0]", nullptr);
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(vpi_get(vpiType, g0), vpiGenScope);
    EXPECT_STREQ(vpi_get_str(vpiName, g0), "g[0]");
    EXPECT_STREQ(vpi_get_str(vpiDefName, g0), "g[0]");
    // A generate scope has no source line and gives -1, while the instance reached through it
    // below gives 0.
    EXPECT_EQ(vpi_get(vpiLineNo, g0), -1);
    EXPECT_EQ(vpi_handle(vpiParent, g0), vpi_handle_by_name("top", nullptr));
    EXPECT_EQ(scan_full_names(vpi_iterate(vpiModule, g0)), std::vector<std::string>{"top.g[0].u"});
    EXPECT_EQ(vpi_iterate(vpiReg, g0), nullptr);

    vpiHandle alias = vpi_handle_by_name("top.g[0].u", nullptr);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(vpi_get(vpiType, alias), vpiModule);
    EXPECT_STREQ(vpi_get_str(vpiDefName, alias), "sub");
    EXPECT_EQ(vpi_get(vpiLineNo, alias), 0);
    // A generate scope is no module itself, so the relation leads to the module around it.
    EXPECT_EQ(vpi_handle(vpiModule, vpi_handle_by_name("top.g[0]", nullptr)), vpi_handle_by_name("top", nullptr));

    vpiHandle q = vpi_handle_by_name("top.g[1].u.q", nullptr);
    ASSERT_NE(q, nullptr);
    // The value lives under the flattened instance name, so g[1].u becomes g_1__u; a name without
    // a generate scope in it comes back unchanged.
    EXPECT_EQ(g_ctx->resolve_value_name("top.g[1].u.q"), "top.g_1__u.q");
    EXPECT_EQ(g_ctx->resolve_value_name("top.clk"), "top.clk");
    // Instances below a generated instance reach the flattened values too.
    ASSERT_NE(vpi_handle_by_name("top.g[0].u.w.r2", nullptr), nullptr);
    EXPECT_EQ(g_ctx->resolve_value_name("top.g[0].u.w.r2"), "top.g_0__u.w.r2");

    // Plain block: the first pair only; a child without instance is skipped.
    EXPECT_NE(vpi_handle_by_name("top.b.v", nullptr), nullptr);
    EXPECT_EQ(vpi_handle_by_name("top.b.missing", nullptr), nullptr);
    // A signal declared in a block keeps only its flattened name.
    EXPECT_NE(vpi_handle_by_name("top.g_0__s", nullptr), nullptr);
    EXPECT_EQ(vpi_handle_by_name("top.g[0].s", nullptr), nullptr);
}

TEST_F(HandleWalk, ChildNameWithoutPrefixKeepsWholeName) {
    // This design and the ctx below hide the fixture's own, so lookups go through ctx directly and
    // not through the client functions.
    auto design = std::make_unique<ir::Design>();
    auto top = std::make_unique<ir::Module>("top");
    auto other = std::make_unique<ir::Module>("u_other");
    other->add_signal(ir::Signal("z", 1, ir::SignalDirection::Internal));
    top->add_child_instance(std::move(other));
    ir::GenerateScopeInfo g;
    g.scope_name = "g";
    g.is_array = true;
    // The child name does not begin with a flattened block prefix, so nothing is stripped and it
    // appears whole below g[-1]. The index is negative to show that the sign is kept in the scope
    // name.
    g.children_by_index = {{-1, {"u_other"}}};
    top->add_generate_scope(g);
    design->add_module(std::move(top));
    // Declared after design and so destroyed before it; initialize gets a plain pointer and
    // ownership stays with design.
    VpiValueContext ctx;
    ASSERT_TRUE(ctx.initialize(design.get()));
    EXPECT_NE(ctx.handle_by_name("top.g[-1].u_other", nullptr), nullptr);
    EXPECT_EQ(ctx.resolve_value_name("top.g[-1].u_other.z"), "top.u_other.z");
}

TEST_F(HandleWalk, ReinitialiseRebuildsModulesAndSignals) {
    // The count before the second initialize is the reference: a rebuild that appended to the old
    // entries would make it grow.
    const std::size_t modules = g_ctx->modules.size();
    ASSERT_TRUE(g_ctx->initialize(design.get()));
    EXPECT_EQ(g_ctx->modules.size(), modules);
    EXPECT_NE(vpi_handle_by_name("top.g[1].u.q", nullptr), nullptr);
}

}  // namespace
}  // namespace korvel::vpi::testing
