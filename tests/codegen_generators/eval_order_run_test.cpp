// The eval() method generated for a module, compiled with small hand-written
// unit methods and run: a chain written in reverse settles in one call, a loop
// that settles stops repeating, a loop that never settles stops at its bound
// and is reported once, and a process or assignment whose inputs did not change
// is skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include "codegen/modules/module_code_generator.hpp"
#include "compile_support.hpp"
#include "ir_builders.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace korvel::testing;

ir::Signal vector_signal(const std::string& name) { return ir::Signal(name, 4, ir::SignalDirection::Internal); }

void add_assign(ir::Module& m, const std::string& lhs, const std::string& rhs) {
    ir::ContinuousAssign a;
    a.lhs = lhs;
    a.rhs = rhs;
    a.width = 4;
    m.continuous_assigns.push_back(a);
}

TEST(EvalOrderRun, ChainsLoopsAndSkippedUnits) {
    if (cxx_compiler().empty()) GTEST_SKIP() << "no C++ compiler found";
    ir::Module m("m");
    for (const char* s : {"a", "p", "q", "y", "osc", "r", "v0", "v1", "v2"}) m.add_signal(vector_signal(s));
    add_assign(m, "y", "q ^ 4'd1");    // 0: reads q, written by 1
    add_assign(m, "q", "p + 4'd2");    // 1: reads p, written by the process
    add_assign(m, "osc", "~r");        // 2: loop that never settles
    add_assign(m, "r", "osc");         // 3
    add_assign(m, "v2", "v1 & a");     // 4: loop that settles
    add_assign(m, "v1", "v2 | v0");    // 5
    auto process = std::make_unique<ir::Process>("comb", ir::ProcessKind::AlwaysComb);
    process->body.push_back(assign("p", "a & 4'b0111"));
    m.processes.push_back(std::move(process));
    const std::string eval = make_out_of_line(ModuleCodeGenerator().generate_eval_method(m), "M::");

    const std::string program = R"(#include <iostream>
#include "korvel/core/settle.hpp"
using namespace korvel;
uint64_t sim_time = 0;
struct M {
    core::Value4 a_{4, 0}, p_{4, 0}, q_{4, 0}, y_{4, 0}, osc_{4, 0}, r_{4, 0}, v0_{4, 0}, v1_{4, 0}, v2_{4, 0};
    int comb_runs = 0, assign_runs = 0;
)" + ModuleCodeGenerator().generate_eval_input_declarations(m) + R"(
    void eval_comb() { ++comb_runs; p_ = a_ & core::Value4(4, 7); }
    void eval_assign_0() { ++assign_runs; y_ = q_ ^ core::Value4(4, 1); }
    void eval_assign_1() { ++assign_runs; q_ = p_ + core::Value4(4, 2); }
    void eval_assign_2() { osc_ = ~r_; }
    void eval_assign_3() { r_ = osc_; }
    void eval_assign_4() { v2_ = v1_ & a_; }
    void eval_assign_5() { v1_ = v2_ | v0_; }
    void eval();
};
)" + eval + R"(
int main() {
    M m;
    m.a_ = core::Value4(4, 13);
    m.v0_ = core::Value4(4, 12);
    m.eval();
    std::cout << "y=" << m.y_.to_uint64() << " v2=" << m.v2_.to_uint64() << " runs=" << m.comb_runs
              << " assigns=" << m.assign_runs << "\n";
    m.eval();
    std::cout << "runs=" << m.comb_runs << " assigns=" << m.assign_runs << "\n";
    m.a_ = core::Value4(4, 2);
    m.eval();
    std::cout << "y=" << m.y_.to_uint64() << " runs=" << m.comb_runs << " assigns=" << m.assign_runs << "\n";
}
)";
    const fs::path dir = fs::temp_directory_path() / ("korvel_eval_order_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    write_text(dir / "main.cpp", program);
    const ProgramResult r = build_and_run(dir, {"main.cpp"});
    ASSERT_TRUE(r.built) << r.build_log << "\n" << eval;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // p = 13 & 7 = 5, q = 7, y = 6 after one call; v2 = (v2 | 12) & 13 settles at 12.
    const std::string warning =
        "Korvel Warning: combinational loop in module 'm' through assign osc, assign r did not settle after 102 "
        "passes at time 0\n";
    EXPECT_EQ(r.output, warning + "y=6 v2=12 runs=1 assigns=2\nruns=1 assigns=2\ny=5 runs=2 assigns=4\n") << eval;
    if (!HasFailure()) fs::remove_all(dir);
}

// Assignments over arrays run together only when a value one of them reads
// changed: a second eval() with nothing changed runs none of them, a changed
// array element runs them all, a value put into an array they write is
// recomputed, and a value put into a signal they only write stays.
TEST(EvalOrderRun, RunsOverArraysSkipWhileTheArraysHoldStill) {
    if (cxx_compiler().empty()) GTEST_SKIP() << "no C++ compiler found";
    ir::Module m("m");
    for (const char* s : {"y"}) m.add_signal(vector_signal(s));
    ir::Signal s("s", 4, ir::SignalDirection::Internal);
    s.unpacked_dims = {4};
    m.add_signal(s);
    ir::Signal a("a", 4, ir::SignalDirection::Internal);
    a.unpacked_dims = {2};
    m.add_signal(a);
    add_assign(m, "y", "a[0] + a[1]");   // 0
    add_assign(m, "a[0]", "s[0] ^ s[3]");  // 1
    add_assign(m, "a[1]", "s[1]");         // 2
    const std::string eval = make_out_of_line(ModuleCodeGenerator().generate_eval_method(m), "M::");
    const std::string inputs = ModuleCodeGenerator().generate_eval_input_declarations(m);

    const std::string program = R"(#include <iostream>
#include "korvel/core/settle.hpp"
#include "korvel/sim/sv_arrays.hpp"
using namespace korvel;
using korvel::sim::helpers::SvArray;
uint64_t sim_time = 0;
struct M {
    core::Value4 y_{4, 0};
    SvArray s_{4, {core::Value4(4, 1), core::Value4(4, 2), core::Value4(4, 4), core::Value4(4, 8)}};
    SvArray a_{4, 2};
    int runs = 0;
)" + inputs + R"(
    void eval_assign_0() { ++runs; y_ = a_[0] + a_[1]; }
    void eval_assign_1() { ++runs; a_[0] = s_[0] ^ s_[3]; }
    void eval_assign_2() { ++runs; a_[1] = s_[1]; }
    void eval();
};
)" + eval + R"(
int main() {
    M m;
    auto show = [&] { std::cout << "y=" << m.y_.to_uint64() << " runs=" << m.runs << "\n"; };
    m.eval();
    m.eval();
    show();
    m.s_[3] = core::Value4(4, 0);
    m.eval();
    show();
    m.a_[1] = core::Value4(4, 7);
    m.eval();
    show();
    m.y_ = core::Value4(4, 15);
    m.eval();
    show();
    // A value put into s's storage through its address and noted in the
    // array's log, as the VPI signal bridge puts clients' values.
    m.s_.data_[1] = core::Value4(4, 5);
    m.s_.log_of_direct_writes().note(1);
    m.eval();
    show();
    m.eval();
    show();
}
)";
    const fs::path dir = fs::temp_directory_path() / ("korvel_eval_runs_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    write_text(dir / "main.cpp", program);
    const ProgramResult r = build_and_run(dir, {"main.cpp"});
    ASSERT_TRUE(r.built) << r.build_log << "\n" << inputs << eval;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // y = (1 ^ 8) + 2 = 11, then (1 ^ 0) + 2 = 3; the put into a[1] is recomputed
    // from s[1]; the put into y stays while nothing the run reads changes; the
    // value put into s's storage re-runs the run once.
    EXPECT_EQ(r.output, "y=11 runs=3\ny=3 runs=6\ny=3 runs=9\ny=15 runs=9\ny=6 runs=12\ny=6 runs=12\n")
        << eval;
    if (!HasFailure()) fs::remove_all(dir);
}

// A run whose assignments write more elements of an array than its change log
// keeps notes for notes the whole array once before it runs them, and the
// assignments write their elements with no note of their own; readers of the
// log (the VPI signal bridge, the run's own watch) then look at every element.
// A run writing only a few elements keeps its per-element notes.
TEST(EvalOrderRun, RunsWritingManyElementsNoteTheWholeArrayOnce) {
    if (cxx_compiler().empty()) GTEST_SKIP() << "no C++ compiler found";
    struct Case {
        int lanes;
        bool noted;
    };
    for (const Case c : {Case{10, true}, Case{8, false}}) {
        ir::Module m("m");
        m.add_signal(vector_signal("y"));
        for (const char* name : {"s", "w"}) {
            ir::Signal array(name, 4, ir::SignalDirection::Internal);
            array.unpacked_dims = {static_cast<uint32_t>(c.lanes)};
            m.add_signal(array);
        }
        std::string methods;
        for (int i = 0; i < c.lanes; ++i) {
            const std::string n = std::to_string(i);
            add_assign(m, "w[" + n + "]", "s[" + n + "] ^ 4'd1");
            methods += "    void eval_assign_" + n + "() { *core::ex::" +
                       (c.noted ? "at_inside_noted_before" : "at_inside") + "(&w_, " + n +
                       ") = s_[" + n + "] ^ core::Value4(4, 1); }\n";
        }
        add_assign(m, "y", "w[0] + w[" + std::to_string(c.lanes - 1) + "]");
        methods += "    void eval_assign_" + std::to_string(c.lanes) + "() { y_ = w_[0] + w_[" +
                   std::to_string(c.lanes - 1) + "]; }\n";
        const ModuleCodeGenerator gen;
        const std::set<std::string> noted = gen.arrays_noted_before_runs(m);
        EXPECT_EQ(noted, c.noted ? std::set<std::string>{"w"} : std::set<std::string>{}) << c.lanes;
        const std::string eval = make_out_of_line(gen.generate_eval_method(m), "M::");
        EXPECT_EQ(eval.find("core::ex::note_all_writes(w_);") != std::string::npos, c.noted) << eval;
        if (!c.noted) continue;

        const std::string lanes = std::to_string(c.lanes);
        const std::string program = R"(#include <iostream>
#include "korvel/core/settle.hpp"
#include "korvel/core/value4_expression.hpp"
#include "korvel/sim/sv_arrays.hpp"
using namespace korvel;
using korvel::sim::helpers::SvArray;
uint64_t sim_time = 0;
struct M {
    core::Value4 y_{4, 0};
    SvArray s_{4, )" + lanes + R"(};
    SvArray w_{4, )" + lanes + R"(};
)" + gen.generate_eval_input_declarations(m) + methods + R"(
    void eval();
};
)" + eval + R"(
int main() {
    M m;
    uint64_t seen = m.w_.change_log().count();
    auto show = [&] {
        std::cout << "y=" << m.y_.to_uint64() << " all=" << m.w_.change_log().all_since(seen) << "\n";
        seen = m.w_.change_log().count();
    };
    m.eval();
    show();
    m.eval();  // nothing read changed: the run is skipped and notes nothing
    show();
    m.s_[0] = core::Value4(4, 6);
    m.eval();
    show();
}
)";
        const fs::path dir = fs::temp_directory_path() / ("korvel_eval_noted_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        write_text(dir / "main.cpp", program);
        const ProgramResult r = build_and_run(dir, {"main.cpp"});
        ASSERT_TRUE(r.built) << r.build_log << "\n" << eval;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // y = (0 ^ 1) + (0 ^ 1) = 2, then (6 ^ 1) + 1 = 8.
        EXPECT_EQ(r.output, "y=2 all=1\ny=2 all=0\ny=8 all=1\n") << eval;
        if (!HasFailure()) fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace korvel::codegen
