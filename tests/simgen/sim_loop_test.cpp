// The text of the generated sim_loop.cpp.

#include <gtest/gtest.h>

#include <string>

#include "codegen/main_generator.hpp"
#include "simgen_support.hpp"

namespace korvel::codegen {
namespace {

using ir::EdgeType;
using ir::ProcessKind;
using simgen_test::count_of;
using simgen_test::design_with_top;
using simgen_test::make_process;
using simgen_test::position;

// Checks the source text that MainGenerator emits for the simulation loop, without compiling or
// running it. The tests build a small design with design_with, generate the text, then look for
// exact fragments or compare offsets to prove their order. function_body first narrows the text to
// one emitted function, because run_vpi_event_loop and run_simulation share calls such as
// top.eval() and a match in the wrong one would prove nothing. Whitespace counts in the fragments,
// so a change of indentation in the generator must be mirrored here.
bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// An always_comb process is added whatever the flags are, so design_with(false, false) still
// yields a module with something to evaluate.
ir::Design design_with(bool initial, bool sequential) {
    auto top = std::make_unique<ir::Module>("counter");
    if (initial) top->processes.push_back(make_process(ProcessKind::Initial));
    if (sequential) top->processes.push_back(make_process(ProcessKind::Always, EdgeType::Posedge, true));
    top->processes.push_back(make_process(ProcessKind::AlwaysComb));
    return design_with_top(std::move(top));
}

// The body of one generated function, from its signature to the next function.
std::string function_body(const std::string& text, const std::string& signature) {
    const std::size_t start = text.find(signature);
    if (start == std::string::npos) return {};
    // Only a closing brace in column zero ends the body, since inner blocks are indented. If none
    // follows, end is npos and the length exceeds what is left, so substr returns the rest of the
    // text.
    const std::size_t end = text.find("\n}\n", start);
    return text.substr(start, end - start);
}

TEST(GeneratedLoop, CombinationalDesignHasNoClockedEvaluation) {
    const ir::Design design = design_with(false, false);
    const MainGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_call(design), "");
    const std::string text = gen.generate_sim_loop_file(design);
    EXPECT_FALSE(has(text, "eval_ff"));
    EXPECT_FALSE(has(text, "initialize_next_buffers"));
    EXPECT_FALSE(has(text, "top.initial()"));
    const std::string loop = function_body(text, "void run_vpi_event_loop(");
    // substr throws std::out_of_range when the sync call is absent, so the test fails instead of
    // counting evaluations in the wrong slice.
    const std::string settle = loop.substr(loop.find("bridge.sync_vpi_to_module(vpi_ctx);"));
    // The slice runs from the sync into the module to the sync back out. Both evaluations remain
    // even though no eval_ff call stands between them.
    EXPECT_EQ(count_of(settle.substr(0, settle.find("bridge.sync_module_to_vpi")), "top.eval();"), 2u);
}

TEST(GeneratedLoop, SequentialDesignEvaluatesClockedLogicBetweenTwoEvals) {
    const ir::Design design = design_with(false, true);
    const MainGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_call(design),
              "            // Evaluate sequential logic (edge detection)\n            if (top.eval_ff()) {\n"
              "                top.commit_registers();\n            }\n\n");
    const std::string text = gen.generate_sim_loop_file(design);
    const std::string loop = function_body(text, "void run_vpi_event_loop(");
    const std::size_t sync_in = position(loop, "bridge.sync_vpi_to_module(vpi_ctx);");
    const std::size_t ff = position(loop, "if (top.eval_ff()) {");
    const std::size_t sync_out = position(loop, "bridge.sync_module_to_vpi(vpi_ctx);");
    // A missing call must stop the test here: with ff at npos, the largest size_t, the check that
    // an evaluation comes before it would pass.
    ASSERT_NE(ff, std::string::npos);
    // The searches start at sync_in and at ff because top.eval() can also occur ahead of the loop,
    // during start-up. The four checks together prove the order sync in, eval, eval_ff, eval, sync
    // out.
    EXPECT_LT(sync_in, loop.find("top.eval();", sync_in));
    EXPECT_LT(loop.find("top.eval();", sync_in), ff);
    EXPECT_LT(ff, loop.find("top.eval();", ff));
    EXPECT_LT(loop.find("top.eval();", ff), sync_out);
    // Stand-alone runs never evaluate clocked logic.
    EXPECT_FALSE(has(function_body(text, "void run_simulation("), "eval_ff"));
}

TEST(GeneratedLoop, InitialisationOrderWithInitialAndSequential) {
    const std::string text = MainGenerator().generate_sim_loop_file(design_with(true, true));
    const std::string loop = function_body(text, "void run_vpi_event_loop(");
    const std::size_t first = position(loop, "top.initialize_next_buffers();");
    const std::size_t initial = position(loop, "top.initial();");
    const std::size_t second = loop.find("top.initialize_next_buffers();", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, initial);
    EXPECT_LT(initial, second);
    EXPECT_LT(second, position(loop, "top.eval();"));
    EXPECT_LT(position(loop, "top.eval();"), position(loop, "bridge.initial_sync_module_to_vpi(vpi_ctx);"));
    const std::string standalone = function_body(text, "void run_simulation(");
    // Time is raised before each evaluation inside the loop. Starting from sim_time 0 with
    // end_time 3, the design is evaluated at 0, 1, 2 and 3, so end_time itself is included.
    EXPECT_TRUE(has(standalone, "// Execute initial blocks (warnings for unsupported constructs)\n    top.initial();\n"
                                "    top.eval();\n    while (simulation_running && sim_time < end_time) {\n"
                                "        ++sim_time;\n        top.eval();\n    }"));
}

TEST(GeneratedLoop, CallbackOrderWithinAStep) {
    const std::string loop = function_body(MainGenerator().generate_sim_loop_file(design_with(false, true)),
                                           "void run_vpi_event_loop(");
    // Some entries are comments of the generated text that mark its phases. Entries must stay in
    // emission order, and two equal neighbours would match the same place, because the search
    // resumes at the start of the last match, not after it.
    const char* ordered[] = {
        "while (simulation_running && !vpi_ctx.is_finish_requested()) {",
        "vpi_ctx.snapshot_signal_values();",
        "// 1. Timed callbacks",
        "vpi_ctx.invoke_timed_callbacks(sim_time);",
        "// 2. ReadWriteSynch",
        "vpi_ctx.count_active_callbacks(cbReadWriteSynch) > 0;",
        "vpi_ctx.invoke_callbacks(cbReadWriteSynch);",
        "vpi_ctx.check_and_invoke_value_changes();",
        "bridge.sync_vpi_to_module(vpi_ctx);",
        "bridge.sync_module_to_vpi(vpi_ctx);",
        "prev_changes = vpi_ctx.check_and_invoke_value_changes();",
        "// 3. ReadOnlySynch - cocotb reads stable values",
        "vpi_ctx.invoke_callbacks(cbReadOnlySynch);",
        "if (vpi_ctx.is_finish_requested()) break;",
        "// 5. Advance time",
        "vpi_ctx.get_next_callback_time(sim_time + 1);",
        "if (!vpi_ctx.has_pending_callbacks()) break;",
        "++sim_time;",
        "sim_time = next_time;",
        "vpi_ctx.set_simulation_time(sim_time);",
        "vpi_ctx.invoke_callbacks(cbNextSimTime);",
        "vpi_ctx.invoke_callbacks(cbEndOfSimulation);",
        "\"Simulation finished. Time: \" << sim_time",
    };
    std::size_t at = 0;
    for (const char* line : ordered) {
        const std::size_t found = loop.find(line, at);
        // Going on with npos in at would make the later searches fail too and hide which line is
        // really missing.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
}

// A write made by any callback (a delay callback included) must reach the
// model in the same time step, not only writes from read-write-synch callbacks.
TEST(GeneratedLoop, AnyPendingVpiWriteRunsASettleIteration) {
    const std::string loop = function_body(MainGenerator().generate_sim_loop_file(design_with(false, true)),
                                           "void run_vpi_event_loop(");
    // All three terms must hold at once, so a single pending write makes the condition false even
    // with no read-write-synch callback and no value change.
    EXPECT_TRUE(has(loop, "if (!has_rws && prev_changes == 0 && !vpi_ctx.has_pending_writes()) {"));
    // Value changes written by the step's timed callbacks are reported once,
    // against the snapshot taken before those callbacks ran.
    const std::size_t first_iteration = position(loop, "if (settle_iterations == 0) {");
    ASSERT_NE(first_iteration, std::string::npos);
    // Searching from the branch ignores any earlier value-change check; the first one after it
    // must still come before the has_rws branch.
    EXPECT_LT(first_iteration, loop.find("vpi_ctx.check_and_invoke_value_changes();", first_iteration));
    EXPECT_LT(loop.find("vpi_ctx.check_and_invoke_value_changes();", first_iteration),
              position(loop, "if (has_rws) {"));
}

TEST(GeneratedLoop, BoundsThatAreHitAreReported) {
    const std::string loop = function_body(MainGenerator().generate_sim_loop_file(design_with(false, false)),
                                           "void run_vpi_event_loop(");
    // The settle loop and the read-write-synch rounds have separate limits of 100, each with its
    // own warning. The design has no clocked process, so neither limit depends on one.
    EXPECT_TRUE(has(loop, "while (settle_iterations < 100) {"));
    EXPECT_TRUE(has(loop, "if (rws_rounds == 100) {"));
    EXPECT_TRUE(has(loop, "std::cerr << \"WARNING: read-write synch callbacks still active after 100 rounds \""));
    EXPECT_TRUE(has(loop, "std::cerr << \"WARNING: design did not settle within 100 iterations at time \""));
}

TEST(GeneratedLoop, TracingRecordsAllValuesAtTimeZeroThenChanges) {
    MainGenerator gen;
    gen.trace_vcd_enabled = true;
    const std::string text = gen.generate_sim_loop_file(design_with(false, true));
    EXPECT_TRUE(has(text, "// VCD trace externs (defined in main.cpp)\n"
                          "extern korvel::waveforms::VcdWriter* g_vcd_writer;\n"));
    EXPECT_FALSE(has(text, "g_fst"));
    const std::string record = function_body(
        text, "static void trace_record_values(korvel::vpi::SignalBridge& bridge, uint64_t time, bool force_all) {");
    EXPECT_TRUE(has(record, "g_vcd_writer->set_time(time);"));
    // force_all short-circuits the comparison, so a value is recorded even when it equals the
    // stored previous one.
    EXPECT_TRUE(has(record, "if (force_all || value != g_vcd_prev_narrow[narrow_idx]) {"));
    EXPECT_TRUE(has(record, "binding.wide_getter().to_binary_string();"));
    // One-bit bindings keep their x and z states in the waveform.
    EXPECT_TRUE(has(record, "write_value(g_vcd_narrow_ids[narrow_idx], packed_bit_text(value));"));
    const std::string loop = function_body(text, "void run_vpi_event_loop(");
    // The time-zero record passes true, which puts every value between the dumpvars markers; the
    // record inside the loop passes false and so writes changes only.
    EXPECT_TRUE(has(loop, "if (g_vcd_writer != nullptr) g_vcd_writer->write_dumpvars_begin();\n"
                          "    trace_record_values(bridge, 0, true);\n"
                          "    if (g_vcd_writer != nullptr) g_vcd_writer->write_dumpvars_end();"));
    EXPECT_LT(position(loop, "bridge.sync_module_to_vpi(vpi_ctx);"),
              position(loop, "trace_record_values(bridge, sim_time, false);"));
    EXPECT_FALSE(has(function_body(text, "void run_simulation("), "trace_record_values"));
}

TEST(GeneratedLoop, FragmentOperations) {
    const ir::Design design = design_with(false, false);
    const MainGenerator gen;
    EXPECT_EQ(gen.generate_prev_value_declarations(design), "        // Previous values for edge detection\n");
    EXPECT_EQ(gen.generate_save_prev_values(design), "            // Save previous signal values for edge detection\n\n");
    EXPECT_EQ(gen.generate_eval_ff_call(ir::Design()), "");
}

}  // namespace
}  // namespace korvel::codegen
