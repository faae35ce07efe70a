// The texts of vpi_api.cpp, design_metadata.cpp and sim_globals.hpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/main_generator.hpp"
#include "simgen_support.hpp"

namespace korvel::codegen {
namespace {

using simgen_test::count_of;
using simgen_test::design_with_top;

// Checks three generated texts by substring: the C functions of the VPI interface, the design
// metadata builder, and the header of simulation globals. The VPI test walks a table of function
// heads and expected forwarding calls, moving through the text in one pass so that order is
// checked too. The metadata and globals tests instead vary one setting, the VPI depth or the top
// module's time unit, and look at the lines that depend on it. Nothing here compiles or runs the
// generated code.
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// Every C function forwards to the runtime's VpiFunctions over the four context
// pointers; the behaviour behind it is runtime code, tested there.
TEST(GeneratedVpiGlue, EveryFunctionForwardsToTheRuntime) {
    const std::string text = MainGenerator().generate_vpi_api();
    // Each pair holds a function head and the call expected in its body, listed in emission order.
    // The variadic functions forward to the same va_list entry points as their v-variants:
    // vpi_printf and vpi_vprintf both reach vprintf, the first with its own args and the second
    // with the caller's ap.
    const std::pair<const char*, const char*> functions[] = {
        {"PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info info)", "api().get_vlog_info(info)"},
        {"vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope)", "api().handle_by_name(name, scope)"},
        {"vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 indx)", "api().handle_by_index(object, indx)"},
        {"vpiHandle vpi_handle(PLI_INT32 type, vpiHandle refHandle)", "api().handle(type, refHandle)"},
        {"vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle refHandle)", "api().iterate(type, refHandle)"},
        {"vpiHandle vpi_scan(vpiHandle iterator)", "api().scan(iterator)"},
        {"PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object)", "api().get(property, object)"},
        {"PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object)", "api().get_str(property, object)"},
        {"void vpi_get_value(vpiHandle expr, p_vpi_value value_p)", "api().get_value(expr, value_p)"},
        {"vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value_p, p_vpi_time time_p, PLI_INT32 flags)",
         "api().put_value(object, value_p, time_p, flags)"},
        {"void vpi_get_time(vpiHandle object, p_vpi_time time_p)", "api().get_time(object, time_p)"},
        {"vpiHandle vpi_register_cb(p_cb_data cb_data_p)", "api().register_cb(cb_data_p)"},
        {"PLI_INT32 vpi_remove_cb(vpiHandle cb_obj)", "api().remove_cb(cb_obj)"},
        {"void vpi_get_cb_info(vpiHandle object, p_cb_data cb_data_p)", "api().get_cb_info(object, cb_data_p)"},
        {"PLI_INT32 vpi_free_object(vpiHandle object)", "api().free_object(object)"},
        {"PLI_INT32 vpi_release_handle(vpiHandle object)", "api().release_handle(object)"},
        {"PLI_INT32 vpi_compare_objects(vpiHandle object1, vpiHandle object2)",
         "api().compare_objects(object1, object2)"},
        {"PLI_INT32 vpi_chk_error(p_vpi_error_info error_info_p)", "api().chk_error(error_info_p)"},
        {"PLI_INT32 vpi_control(PLI_INT32 operation, ...)", "api().control(operation, args)"},
        {"PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap)", "api().vprintf(format, ap)"},
        {"PLI_INT32 vpi_printf(PLI_BYTE8* format, ...)", "api().vprintf(format, args)"},
        {"PLI_INT32 vpi_flush()", "api().flush()"},
        {"PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name)", "api().mcd_open(name)"},
        {"PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd)", "api().mcd_close(mcd)"},
        {"PLI_INT32 vpi_mcd_vprintf(PLI_UINT32 mcd, PLI_BYTE8* format, va_list ap)", "api().mcd_vprintf(mcd, format, ap)"},
        {"PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...)", "api().mcd_vprintf(mcd, format, args)"},
        {"PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd)", "api().mcd_flush(mcd)"},
        {"PLI_BYTE8* vpi_mcd_name(PLI_UINT32 cd)", "api().mcd_name(cd)"},
        {"vpiHandle vpi_register_systf(p_vpi_systf_data systf_data_p)", "api().register_systf(systf_data_p)"},
        {"void vpi_get_systf_info(vpiHandle object, p_vpi_systf_data systf_data_p)",
         "api().get_systf_info(object, systf_data_p)"},
    };
    std::size_t at = 0;
    for (const auto& [head, call] : functions) {
        const std::size_t found = text.find(head, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << head;
        // The first closing brace in column zero after the head ends the function. The forwarding
        // call has to lie before it, or a call belonging to a later function would satisfy the
        // search.
        const std::size_t end = text.find("\n}", found);
        const std::size_t forward = text.find(call, found);
        EXPECT_TRUE(forward != std::string::npos && forward < end) << call;
        at = found;
    }
    EXPECT_TRUE(has(text, "// Global VPI context pointers (defined in main.cpp)\n"
                          "extern korvel::vpi::VpiValueContext* g_vpi_ctx;\n"));
    EXPECT_TRUE(has(text, "VpiFunctions(g_vpi_ctx, g_printf_ctx, g_mcd_ctx, g_init_ctx)"));
    EXPECT_TRUE(has(text, "// VPI C API functions (IEEE 1800-2023) - called by cocotb\nextern \"C\" {"));
    // The VPI start-up table is a list ended by a null entry. Holding just that entry, it names no
    // routine to run.
    EXPECT_TRUE(has(text, "void (*vlog_startup_routines[])() = {nullptr};"));
    EXPECT_LT(text.find("vpi_register_systf"), text.find("vlog_startup_routines"));
    // C requires a va_end for each va_start in the same function. Equal totals catch a dropped
    // va_end, though they do not tell in which function.
    EXPECT_EQ(count_of(text, "va_start("), count_of(text, "va_end("));
    // A second, fresh generator must give the same text, so the output may not depend on state or
    // on unordered iteration.
    EXPECT_EQ(MainGenerator().generate_vpi_api(), text);
}

TEST(GeneratedMetadata, BuildsTheTopDesignAndRegistersTheBridge) {
    MainGenerator gen;
    const ir::Design design = design_with_top("alu_top");
    std::string text = gen.generate_design_metadata_file(design);
    EXPECT_TRUE(has(text, "#include <memory>\n#include \"korvel/ir/design.hpp\"\n#include \"korvel/ir/module.hpp\"\n"
                          "#include \"korvel/vpi/signal_bridge.hpp\"\n\n#include \"alu_top.hpp\"\n\n"));
    // The module name appears in two forms: unchanged as the string "alu_top" given to
    // set_top_module, and as the class name AluTop in the korvel::sim namespace. The generated
    // header name keeps the unchanged form.
    EXPECT_TRUE(has(text, "std::unique_ptr<korvel::ir::Design> build_design_metadata() {\n"
                          "    auto design = std::make_unique<korvel::ir::Design>();\n"
                          "    design->add_module(korvel::sim::AluTop::build_ir_metadata());\n"
                          "    design->set_top_module(\"alu_top\");\n    return design;\n}\n"));
    EXPECT_TRUE(has(text, "void register_signal_bridges(korvel::vpi::SignalBridge& bridge, korvel::sim::AluTop& top) {\n"
                          "    top.register_signal_bridges(bridge, \"alu_top\", true, -1, 0);\n}\n"));
    // vpi_depth goes straight into the fourth argument of the registration call. Left unset it
    // gives the -1 seen above; the other arguments stay as they were.
    gen.vpi_depth = 2;
    text = gen.generate_design_metadata_file(design);
    EXPECT_TRUE(has(text, "top.register_signal_bridges(bridge, \"alu_top\", true, 2, 0);"));
}

TEST(GeneratedGlobals, TimeScalingByTheTopsTimeUnit) {
    struct Case {
        int64_t unit_ps;
        const char* time;
        const char* realtime;
    };
    // The divisor is the unit in picoseconds. With a unit of 1000 and sim_time 2500, get_sim_time
    // returns 2 because integer division truncates, while get_sim_realtime returns 2.5 because
    // both operands are double. A unit of 1 emits no division. The last row gives only the tails
    // of the lines, which is enough for a substring search.
    const Case cases[] = {
        {1, "inline uint64_t get_sim_time() { return sim_time; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time); }"},
        {1000, "inline uint64_t get_sim_time() { return sim_time / 1000ULL; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time) / 1000.0; }"},
        {10000, "inline uint64_t get_sim_time() { return sim_time / 10000ULL; }",
         "inline double get_sim_realtime() { return static_cast<double>(sim_time) / 10000.0; }"},
        {1000000000000, "return sim_time / 1000000000000ULL; }", "/ 1000000000000.0; }"},
    };
    for (const Case& c : cases) {
        auto top = std::make_unique<ir::Module>("counter");
        top->time_unit_ps = c.unit_ps;
        const std::string text = MainGenerator().generate_sim_globals_header(design_with_top(std::move(top)));
        // The unit is printed on failure because the rows share this one line and could not be
        // told apart otherwise.
        EXPECT_TRUE(has(text, c.time)) << c.unit_ps;
        EXPECT_TRUE(has(text, c.realtime)) << c.unit_ps;
        EXPECT_TRUE(has(text, "// Simulation state (defined in main.cpp)\nextern bool simulation_running;\n"
                              "extern uint64_t sim_time;\nextern double sim_realtime;\n\n"
                              "// IEEE 1800-2023 Section 20.3.1: $time scaled to time unit\n"));
        EXPECT_TRUE(has(text, "// IEEE 1800-2023 Section 20.3.2: $realtime as double\n"));
    }
    // A design built without a top module has no time unit to read; the time must then come out
    // unscaled.
    EXPECT_TRUE(has(MainGenerator().generate_sim_globals_header(ir::Design()), "{ return sim_time; }"));
}

}  // namespace
}  // namespace korvel::codegen
