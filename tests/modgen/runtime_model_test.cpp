// Generates the classes of a small design, compiles them with a hand-written driver
// against the runtime headers and runs the result: a clocked counter inside a
// hierarchy, a combinational adder, and nets with several drivers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "codegen/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// A file that is empty or cannot be opened gives an empty string, because the stream then has
// nothing to copy and no exception is thrown. In the test below, a missing output file would
// therefore show up as a mismatch with the expected text.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Asks the shell for each name in turn and returns the first one that command -v resolves, so
// clang++ wins when several are installed. An empty result means that none was found, which the
// test turns into a skip.
std::string find_compiler() {
    for (const char* candidate : {"clang++", "c++", "g++"}) {
        const std::string probe = std::string("command -v ") + candidate + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return candidate;
    }
    return {};
}

// counter: q <= rst ? 0 : q + 1 on the rising edge of clk (4 bits, wraps).
std::unique_ptr<ir::Module> make_counter() {
    auto m = std::make_unique<ir::Module>("counter");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("rst", 1, SignalDirection::Input));
    m->add_signal(signal("q", 4, SignalDirection::Output));
    auto& p = add_process(*m, "count", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // The literals are sized to the 4-bit register so that the sum stays in four bits: from 15 the
    // next value is 0, which the driver reaches on its sixteenth edge after reset.
    p.body.push_back(nba("q", "(rst ? 4'd0 : (q + 4'd1))"));
    return m;
}

// adder: sum = a + b, nine bits wide.
std::unique_ptr<ir::Module> make_adder() {
    auto m = std::make_unique<ir::Module>("adder");
    m->add_signal(signal("a", 8, SignalDirection::Input));
    m->add_signal(signal("b", 8, SignalDirection::Input));
    m->add_signal(signal("sum", 9, SignalDirection::Output));
    // Both operands are widened to nine bits before the addition so that the carry survives: 255 +
    // 255 = 510 needs the ninth bit and would be cut to 254 in eight.
    add_assign(*m, "sum", "(__zext(a, 9) + __zext(b, 9))", 9);
    return m;
}

// top: counter and adder children, the adder adding the count to a seed that an
// initial block sets.
std::unique_ptr<ir::Module> make_top() {
    auto m = std::make_unique<ir::Module>("top");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("rst", 1, SignalDirection::Input));
    m->add_signal(signal("count", 4, SignalDirection::Output));
    m->add_signal(signal("total", 9, SignalDirection::Output));
    // The initial block below is the only driver of seed, so the driver program has to call
    // initial() on the top object before the totals mean anything.
    m->add_signal(signal("seed", 8));
    auto& init = add_process(*m, "init", ir::ProcessKind::Initial);
    init.body.push_back(blocking("seed", "8'd42"));
    m->child_instances.push_back(child("u_cnt", "counter"));
    m->child_instances.push_back(child("u_add", "adder"));
    // Dotted names reach the ports of a child instance. On the left they feed a child input and on
    // the right they read a child output, so the hierarchy is wired with ordinary continuous
    // assignments.
    add_assign(*m, "u_cnt.clk", "clk", 1);
    add_assign(*m, "u_cnt.rst", "rst", 1);
    add_assign(*m, "count", "u_cnt.q", 4);
    add_assign(*m, "u_add.a", "seed", 8);
    // The count is four bits and the adder port eight, so four zero bits are placed above it. The
    // total is then 42 plus the count, at most 42 + 15 = 57.
    add_assign(*m, "u_add.b", "{4'd0, count}", 8);
    add_assign(*m, "total", "u_add.sum", 9);
    return m;
}

// nets: a wand with two drivers, a wor with three, a tri with two tri-stated
// drivers, a singly driven tri1, and a concatenated target.
std::unique_ptr<ir::Module> make_nets() {
    auto m = std::make_unique<ir::Module>("nets");
    m->add_signal(signal("a", 4, SignalDirection::Input));
    m->add_signal(signal("b", 4, SignalDirection::Input));
    m->add_signal(signal("en", 1, SignalDirection::Input));
    m->add_signal(signal("w", 4, SignalDirection::Output, ir::kNetWand));
    m->add_signal(signal("o", 4, SignalDirection::Output, ir::kNetWor));
    m->add_signal(signal("bus", 4, SignalDirection::Output, ir::kNetTri));
    m->add_signal(signal("t", 1, SignalDirection::Output, ir::kNetTri1));
    m->add_signal(signal("hi", 2, SignalDirection::Output));
    m->add_signal(signal("lo", 2, SignalDirection::Output));
    // The drivers of w and o alternate, so resolving a net means gathering its assignments by
    // target name across the whole list; neighbouring entries do not belong together.
    add_assign(*m, "w", "a", 4);
    add_assign(*m, "o", "a", 4);
    add_assign(*m, "w", "b", 4);
    add_assign(*m, "o", "b", 4);
    add_assign(*m, "o", "4'b1000", 4);
    // The two bus drivers use en in opposite senses, so for a known en exactly one of them drives
    // while the other gives z on all four bits.
    add_assign(*m, "bus", "(en ? a : 4'bzzzz)", 4);
    add_assign(*m, "bus", "(en ? 4'bzzzz : b)", 4);
    add_assign(*m, "t", "(en ? 1'b0 : 1'bz)", 1);
    add_assign(*m, "{hi, lo}", "(a ^ b)", 4);
    return m;
}

// acc: an accumulator with an asynchronous active-low reset and a small register
// file written through an indexed nonblocking assignment and read combinationally.
std::unique_ptr<ir::Module> make_acc() {
    auto m = std::make_unique<ir::Module>("acc");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("rst_n", 1, SignalDirection::Input));
    m->add_signal(signal("wa", 2, SignalDirection::Input));
    m->add_signal(signal("ra", 2, SignalDirection::Input));
    m->add_signal(signal("wd", 8, SignalDirection::Input));
    m->add_signal(signal("rd", 8, SignalDirection::Output));
    m->add_signal(signal("sum", 8, SignalDirection::Output));
    m->add_signal(array_signal("mem", 8, {4}));
    // Both edges are in the sensitivity list, and the body then tests the level of rst_n. A
    // falling rst_n runs the process by itself, finds rst_n low and loads 0; a rising clk with
    // rst_n high adds wd.
    auto& acc = add_process(*m, "accumulate", ir::ProcessKind::AlwaysFF, {posedge("clk"), negedge("rst_n")});
    acc.body.push_back(nba("sum", "(rst_n ? (sum + wd) : 8'd0)"));
    // This process is of the general Always kind with an edge list, unlike the AlwaysFF above, so
    // clocked behaviour is exercised for both kinds. Its target is one array element, picked by
    // wa.
    auto& write = add_process(*m, "write", ir::ProcessKind::Always, {posedge("clk")});
    write.body.push_back(nba("mem[wa]", "wd"));
    add_assign(*m, "rd", "mem[ra]", 8);
    return m;
}

// Takes the signal by value and returns the changed copy, so a declaration with an initial value
// can be written as one nested call inside add_signal.
ir::Signal initialised(ir::Signal s, const std::string& init) {
    s.initial_value = init;
    return s;
}

// shapes: a declaration of every member shape, each also a register, so that the
// members, next-state buffers and copy lines all have to compile.
std::unique_ptr<ir::Module> make_shapes() {
    auto m = std::make_unique<ir::Module>("shapes");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    ir::Signal r = signal("r", 64, SignalDirection::Input);
    r.data_type = ir::DataType::Real;
    m->add_signal(r);
    ir::Signal text = signal("text", 0);
    text.data_type = ir::DataType::String;
    // The inner quotes are part of the stored text, which is a string literal and not the bare
    // characters; the running model prints abc without them.
    text.string_init = "\"abc\"";
    m->add_signal(text);
    // The supply nets get no assignment here, so their value has to come from the net kind alone:
    // 255 for eight bits of supply1. The 100-bit one does not fit in a 64-bit integer, which is
    // why the driver prints it as a binary string.
    m->add_signal(signal("s8", 8, SignalDirection::Internal, ir::kNetSupply1));
    m->add_signal(signal("s100", 100, SignalDirection::Internal, ir::kNetSupply1));
    m->add_signal(signal("g1", 1, SignalDirection::Output, ir::kNetSupply0));
    m->add_signal(initialised(signal("v", 8), "8'd5"));
    m->add_signal(initialised(signal("bit", 1), "1'b1"));
    m->add_signal(initialised(array_signal("fill", 8, {16}), "'{default: 8'hA5}"));
    m->add_signal(initialised(array_signal("list", 8, {4}), "'{8'd1, 8'd2, 8'd3, 8'd4}"));
    m->add_signal(array_signal("bits", 1, {4}));
    m->add_signal(array_signal("grid", 8, {2, 3}));
    m->add_signal(array_signal("grid1", 1, {2, 3}));
    m->add_signal(array_signal("cube", 4, {2, 2, 2}));
    m->add_signal(array_signal("cube1", 1, {2, 2, 2}));
    ir::Signal assoc = signal("table", 8);
    assoc.is_associative = true;
    m->add_signal(assoc);
    auto& p = add_process(*m, "keep", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // Each register is assigned to itself, so a clock edge has to copy every shape through its
    // next-state buffer and leave the value as it was. The supply nets and the associative table
    // are not in this list and are only declared.
    for (const char* name : {"r", "text", "v", "bit", "fill", "list", "bits", "grid", "grid1", "cube", "cube1"})
        p.body.push_back(nba(name, name));
    return m;
}

// Source of the driver program, kept as a raw string that ends at the first closing parenthesis
// followed by a double quote, so that pair must not appear inside it. A model is set up with
// initial() where it has initial blocks, then initialize_next_buffers(). After that, inputs are
// set, eval() settles the logic, eval_ff() reports whether a clocked process fired, and
// commit_registers() makes the new values visible to the next eval(). What it prints must match
// expected_output() line for line.
const char* kDriver = R"(#include <iostream>

#include "acc.hpp"
#include "nets.hpp"
#include "shapes.hpp"
#include "top.hpp"

bool simulation_running = true;
uint64_t sim_time = 0;

using korvel::core::Logic4;
using korvel::core::Value4;

// One clock period of the VPI-driven loop: settle, clocked step, commit, settle.
static void step(korvel::sim::Top& top, bool clk) {
    top.clk_ = Logic4(clk);
    top.eval();
    if (top.eval_ff()) top.commit_registers();
    top.eval();
}

int main() {
    korvel::sim::Top top;
    top.initial();
    top.initialize_next_buffers();
    top.rst_ = Logic4(true);
    step(top, false);
    step(top, true);
    std::cout << "reset " << top.count_.to_uint64() << "\n";
    top.rst_ = Logic4(false);
    for (int i = 0; i < 18; ++i) {
        step(top, false);
        step(top, true);
        std::cout << "count " << top.count_.to_uint64() << " total " << top.total_.to_uint64() << "\n";
    }
    top.eval();
    std::cout << "refire " << top.eval_ff() << "\n";

    // Asynchronous reset fires on its falling edge without a clock edge; the
    // register file holds what was written at each rising edge.
    korvel::sim::Acc acc;
    acc.initialize_next_buffers();
    acc.rst_n_ = Logic4(true);
    for (int i = 0; i < 4; ++i) {
        acc.wa_ = Value4(2, i);
        acc.wd_ = Value4(8, 10 * (i + 1));
        acc.clk_ = Logic4(false);
        acc.eval();
        if (acc.eval_ff()) acc.commit_registers();
        acc.clk_ = Logic4(true);
        acc.eval();
        if (acc.eval_ff()) acc.commit_registers();
        acc.eval();
    }
    std::cout << "sum " << acc.sum_.to_uint64();
    for (int i = 0; i < 4; ++i) {
        acc.ra_ = Value4(2, i);
        acc.eval();
        std::cout << " rd" << i << " " << acc.rd_.to_uint64();
    }
    acc.rst_n_ = Logic4(false);
    acc.eval();
    const bool fired = acc.eval_ff();
    if (fired) acc.commit_registers();
    std::cout << " reset " << fired << " sum " << acc.sum_.to_uint64() << "\n";

    korvel::sim::Nets nets;
    nets.initialize_next_buffers();
    nets.a_ = Value4(4, 0b1100);
    nets.b_ = Value4(4, 0b1010);
    nets.en_ = Logic4(true);
    nets.eval();
    std::cout << "w " << nets.w_.to_binary_string() << " o " << nets.o_.to_binary_string() << " bus "
              << nets.bus_.to_binary_string() << " t " << nets.t_.to_uint64() << " hi "
              << nets.hi_.to_binary_string() << " lo " << nets.lo_.to_binary_string() << "\n";
    nets.en_ = Logic4(false);
    nets.eval();
    std::cout << "bus " << nets.bus_.to_binary_string() << " t " << nets.t_.to_uint64() << "\n";

    korvel::sim::Shapes shapes;
    shapes.initialize_next_buffers();
    shapes.clk_ = Logic4(true);
    if (shapes.eval_ff()) shapes.commit_registers();
    shapes.eval();
    std::cout << "v " << shapes.v_.to_uint64() << " bit " << shapes.bit_.to_uint64() << " fill "
              << shapes.fill_[3].to_uint64() << " list " << shapes.list_[2].to_uint64() << " s8 "
              << shapes.s8_.to_uint64() << " s100 " << shapes.s100_.to_binary_string() << " text " << shapes.text_
              << "\n";
    return 0;
}
)";

// Builds the text the driver must print, in the same order as its output statements, so a change
// to either one needs the matching change in the other.
std::string expected_output() {
    std::string out = "reset 0\n";
    // Eighteen cycles carry the 4-bit count past its wrap: cycle 15 gives 15 and total 57, cycle
    // 16 gives 0 and 42, and cycle 18 ends at 2 and 44.
    for (int i = 1; i <= 18; ++i) {
        const int count = i % 16;
        out += "count " + std::to_string(count) + " total " + std::to_string(42 + count) + "\n";
    }
    // The clock has not moved since the last step, so another eval_ff() must report that nothing
    // fired.
    out += "refire 0\n";
    // The writes are 10, 20, 30 and 40, which add up to 100. The clock is still high when rst_n
    // falls, so the 1 after reset shows that the falling edge alone fired the process.
    out += "sum 100 rd0 10 rd1 20 rd2 30 rd3 40 reset 1 sum 0\n";
    // a = 1100, b = 1010: wand 1000, wor with 1000 gives 1110, enabled tri bus
    // carries a, tri1 driven to 0; a ^ b = 0110 split into hi 01 and lo 10.
    out += "w 1000 o 1110 bus 1100 t 0 hi 01 lo 10\n";
    // Disabled: the bus carries b, the undriven tri1 pulls up.
    out += "bus 1010 t 1\n";
    // Element 3 of fill holds the default 8'hA5, which is 165, and element 2 of list is the third
    // entry because the pattern fills from index 0. All of them have been through one
    // self-assignment by then.
    out += "v 5 bit 1 fill 165 list 3 s8 255 s100 " + std::string(100, '1') + " text abc\n";
    return out;
}

// Runs in stages that each need the one before: generate the sources, write the driver, compile,
// run, compare. The ASSERT checks stop at the first stage that fails, so a later one does not work
// on incomplete files.
TEST(GeneratedModelRuns, CounterAdderAndResolvedNets) {
    const std::string compiler = find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler found";

    ir::Design design;
    design.add_module(make_top());
    design.add_module(make_counter());
    design.add_module(make_adder());
    design.add_module(make_nets());
    design.add_module(make_acc());
    design.add_module(make_shapes());
    ModuleCodeGenerator gen;
    // The generator holds only a pointer, so the design has to be filled before generation starts
    // and must outlive it.
    gen.design = &design;

    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "modgen_runtime";
    // Clearing the directory keeps sources or a binary from an earlier run from taking part in
    // this one. Nothing here creates it again, so the module writes must come before main.cpp and
    // leave the directory in place.
    fs::remove_all(dir);
    for (const auto& m : design.modules) ASSERT_TRUE(gen.write_to_directory(*m, dir)) << m->name;
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler reads it.
        std::ofstream(dir / "main.cpp") << kDriver;
    }

    const fs::path binary = dir / "model";
    const fs::path log = dir / "compile.log";
    const std::string source_include = std::string(KORVEL_SOURCE_DIR) + "/include";
    const std::string stand_ins = std::string(KORVEL_SOURCE_DIR) + "/tests/modgen/data/runtime";
    // With -Werror, any enabled warning in the generated code fails the test, apart from unused
    // parameters. The quotes keep paths with spaces in one piece. Each module's source is named
    // here, so a new module needs an entry in this command as well as in the design and the
    // driver.
    const std::string compile = compiler + " -std=c++20 -O1 -Wall -Wextra -Werror -Wno-unused-parameter -I'" +
                                source_include + "' -I'" + stand_ins + "' -I'" + dir.string() + "' '" +
                                (dir / "top.cpp").string() + "' '" + (dir / "counter.cpp").string() + "' '" +
                                (dir / "adder.cpp").string() + "' '" + (dir / "nets.cpp").string() + "' '" + (dir / "acc.cpp").string() + "' '" + (dir / "shapes.cpp").string() + "' '" +
                                (dir / "main.cpp").string() + "' -o '" + binary.string() + "' > '" +
                                log.string() + "' 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "generated model does not compile:\n" << read_file(log);

    const fs::path output = dir / "output.txt";
    // Only standard output is captured. A crash or a non-zero exit code fails here, before the
    // text is compared.
    ASSERT_EQ(std::system(("'" + binary.string() + "' > '" + output.string() + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(read_file(output), expected_output());
}

}  // namespace
}  // namespace korvel::codegen
