/*
 * Builds a small fixed design in memory and offers VPI-style client functions that forward to the
 * one context g_ctx points at. ContextFixture joins the two: it builds the design, initialises its
 * context on it and then publishes that context, so client calls work only while a fixture is
 * alive. The get and put shorthands fill an s_vpi_value and go through the same client functions,
 * so they follow the same rules. With no context, calls that return a handle or string give null,
 * integer calls give 0, and the two void calls leave the caller's structure untouched.
 */
#include "vpi_test_support.hpp"

#include "korvel/ir/module.hpp"
#include "korvel/ir/signal.hpp"

namespace korvel::vpi::testing {

// Does not own the context. The fixture sets and clears it, so the pointer never outlives the
// context it names.
VpiValueContext* g_ctx = nullptr;

namespace {

// The file name is fixed, so the signals of sub and leaf also claim top.sv, while sub itself
// claims sub.sv. Signals made without a line number get 0.
ir::Signal make_signal(const std::string& name, int width, ir::SignalDirection dir, bool is_reg, int line = 0) {
    ir::Signal s(name, width, dir);
    s.set_is_reg(is_reg);
    s.source_file = "top.sv";
    s.source_line = line;
    return s;
}

std::unique_ptr<ir::Module> make_leaf(const std::string& instance) {
    auto leaf = std::make_unique<ir::Module>(instance);
    // The definition name is shared by all instances and the instance name differs: "w" and "b__v"
    // are both leaf.
    leaf->set_definition_name("leaf");
    leaf->add_signal(make_signal("r2", 2, ir::SignalDirection::Internal, false));
    return leaf;
}

// Each call builds a separate sub with its own leaf "w", so the three instances in top share no
// signals.
std::unique_ptr<ir::Module> make_sub(const std::string& instance) {
    auto sub = std::make_unique<ir::Module>(instance);
    sub->set_definition_name("sub");
    sub->source_file = "sub.sv";
    sub->source_line = 7;
    sub->add_signal(make_signal("q", 4, ir::SignalDirection::Output, true));
    sub->add_child_instance(make_leaf("w"));
    return sub;
}

}  // namespace

std::unique_ptr<ir::Design> make_design() {
    auto design = std::make_unique<ir::Design>();
    auto top = std::make_unique<ir::Module>("top");
    top->source_file = "top.sv";
    top->source_line = 3;
    top->add_signal(make_signal("clk", 1, ir::SignalDirection::Input, false, 4));
    top->add_signal(make_signal("data", 8, ir::SignalDirection::Output, true, 5));
    ir::Signal mem = make_signal("mem", 8, ir::SignalDirection::Internal, true, 6);
    // Two dimensions of 4 and 3 give 12 elements, each 8 bits wide.
    mem.set_array_dimensions({4, 3});
    top->add_signal(mem);
    ir::Signal r = make_signal("r", 64, ir::SignalDirection::Internal, true);
    r.set_data_type(ir::DataType::Real);
    top->add_signal(r);
    top->add_signal(make_signal("bus", 40, ir::SignalDirection::Internal, false));
    top->add_signal(make_signal("wide", 100, ir::SignalDirection::Internal, true));
    // This signal is not listed in generate scope g below; only the g_0__ prefix in its name ties
    // it to index 0.
    top->add_signal(make_signal("g_0__s", 1, ir::SignalDirection::Internal, true));
    top->add_child_instance(make_sub("u"));
    top->add_child_instance(make_sub("g_0__u"));
    top->add_child_instance(make_sub("g_1__u"));
    top->add_child_instance(make_leaf("b__v"));

    ir::GenerateScopeInfo g;
    g.scope_name = "g";
    g.is_array = true;
    g.array_start = 0;
    g.array_end = 1;
    // Maps a generate index to the flattened names of its instances. The names must match the
    // children added above, and the keys 0 and 1 cover array_start to array_end, both included.
    g.children_by_index = {{0, {"g_0__u"}}, {1, {"g_1__u"}}};
    top->add_generate_scope(g);
    ir::GenerateScopeInfo b;
    b.scope_name = "b";
    // A plain block has a single entry at index 0. No child called "missing" was added to top, so
    // a walk over b meets one name that resolves and one that does not.
    b.children_by_index = {{0, {"b__v", "missing"}}};
    top->add_generate_scope(b);

    // Ownership of top passes to the design here, so signals, children and scopes have to be added
    // before this line.
    design->add_module(std::move(top));
    design->set_top_module("top");
    return design;
}

vpiHandle vpi_handle_by_name(const char* name, vpiHandle scope) {
    return g_ctx ? g_ctx->handle_by_name(name, scope) : nullptr;
}
vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 index) {
    return g_ctx ? g_ctx->handle_by_index(object, index) : nullptr;
}
vpiHandle vpi_handle(PLI_INT32 type, vpiHandle ref) { return g_ctx ? g_ctx->handle(type, ref) : nullptr; }
vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle ref) { return g_ctx ? g_ctx->iterate(type, ref) : nullptr; }
vpiHandle vpi_scan(vpiHandle iterator) { return g_ctx ? g_ctx->scan(iterator) : nullptr; }
// A result of 0 can mean a property that is 0 or no context at all.
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object) { return g_ctx ? g_ctx->get_property(property, object) : 0; }
const char* vpi_get_str(PLI_INT32 property, vpiHandle object) {
    return g_ctx ? g_ctx->get_str_property(property, object) : nullptr;
}
void vpi_get_value(vpiHandle object, p_vpi_value value) {
    if (g_ctx && value) g_ctx->get_value(object, value);
}
vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value, p_vpi_time time, PLI_INT32 flags) {
    return g_ctx ? g_ctx->put_value(object, value, time, flags) : nullptr;
}
void vpi_get_time(vpiHandle object, p_vpi_time time) {
    if (g_ctx && time) g_ctx->get_time(object, time);
}
vpiHandle vpi_register_cb(p_cb_data data) { return g_ctx && data ? g_ctx->register_cb(data) : nullptr; }
PLI_INT32 vpi_remove_cb(vpiHandle callback) { return g_ctx ? g_ctx->remove_cb(callback) : 0; }
PLI_INT32 vpi_free_object(vpiHandle object) { return g_ctx ? g_ctx->free_object(object) : 0; }
PLI_INT32 vpi_control(PLI_INT32 operation, ...) {
    if (!g_ctx) return 0;
    va_list args;
    va_start(args, operation);
    const PLI_INT32 a = va_arg(args, PLI_INT32);
    const PLI_INT32 b = va_arg(args, PLI_INT32);
    const PLI_INT32 c = va_arg(args, PLI_INT32);
    va_end(args);
    return g_ctx->control(operation, a, b, c);
}

// The structure starts zeroed, so if nothing is written the pointer stays null and "<null>" is
// returned, which no test can confuse with an empty string. Copying into a std::string keeps the
// text after later calls reuse the VPI string buffer.
std::string get_str(vpiHandle h, PLI_INT32 format) {
    s_vpi_value v{};
    v.format = format;
    vpi_get_value(h, &v);
    return v.value.str ? std::string(v.value.str) : std::string("<null>");
}

PLI_INT32 get_int(vpiHandle h) {
    s_vpi_value v{};
    v.format = vpiIntVal;
    vpi_get_value(h, &v);
    return v.value.integer;
}

vpiHandle put_str(vpiHandle h, PLI_INT32 format, const char* text, PLI_INT32 flags) {
    s_vpi_value v{};
    v.format = format;
    // The cast is needed because the VPI structure holds a non-const pointer even when the text is
    // only input.
    v.value.str = const_cast<PLI_BYTE8*>(text);
    return vpi_put_value(h, &v, nullptr, flags);
}

vpiHandle put_int(vpiHandle h, PLI_INT32 value, PLI_INT32 flags) {
    s_vpi_value v{};
    v.format = vpiIntVal;
    v.value.integer = value;
    return vpi_put_value(h, &v, nullptr, flags);
}

// The context gets a bare pointer to the design. The header declares design before ctx, so ctx is
// destroyed first and never outlives what it points to. g_ctx is set last, when the context is
// ready for calls.
ContextFixture::ContextFixture() : design(make_design()) {
    ctx.initialize(design.get());
    g_ctx = &ctx;
}

// Runs before the members are destroyed, so client calls see null and not a dying context. With
// two fixtures alive at once, the end of either would clear g_ctx for both.
ContextFixture::~ContextFixture() { g_ctx = nullptr; }

}  // namespace korvel::vpi::testing
