// Generates the classes of a small design, compiles them with a hand-written driver
// against the runtime headers and runs the result: a clocked counter inside a
// hierarchy, a combinational adder, and nets with several drivers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/modules/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// A file that cannot be opened gives an empty string, so missing program output shows up as a
// failed comparison.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the first of the three names that the shell can find, or an empty string when there is
// none, in which case the tests skip themselves.
std::string find_compiler() {
    for (const char* candidate : {"clang++", "c++", "g++"}) {
        // The redirections keep the probe silent; its exit status is the answer.
        const std::string probe = std::string("command -v ") + candidate + " > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return candidate;
    }
    return {};
}

// Compiles the listed sources of `dir` (base names without ".cpp") against the
// runtime headers and links the IR and VPI runtime objects.
bool compile_model(const std::string& compiler, const fs::path& dir, const std::vector<std::string>& units,
                   const fs::path& binary, std::string& log_text) {
    const fs::path log = dir / "compile.log";
    const std::string source_include = std::string(KORVEL_SOURCE_DIR) + "/include";
    const std::string stand_ins = std::string(KORVEL_SOURCE_DIR) + "/tests/codegen_modules/data/runtime";
    // With -Werror, a warning in the generated code fails the build and so the test; unused
    // parameters are exempt. The include directories are searched in the order given, with the
    // directory of generated files last.
    std::string command = compiler + " -std=c++20 -O1 -Wall -Wextra -Werror -Wno-unused-parameter -I'" +
                          source_include + "' -I'" + stand_ins + "' -I'" + dir.string() + "'";
    for (const auto& unit : units) command += " '" + (dir / (unit + ".cpp")).string() + "'";
    // The archive follows the sources because a linker takes from a static library the objects
    // needed by what came before it. The output is redirected to the log before 2>&1, so that
    // errors go to the same file. Paths are quoted for the shell.
    command += " '" + std::string(KORVEL_BINARY_DIR) + "/lib/libkorvel_lib.a' -lz -o '" + binary.string() + "' > '" +
               log.string() + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    // The log is read whether or not the compiler succeeded, so the caller can show it in the
    // failure message.
    log_text = read_file(log);
    return ok;
}

// counter: q <= rst ? 0 : q + 1 on the rising edge of clk (4 bits, wraps).
std::unique_ptr<ir::Module> make_counter() {
    auto m = std::make_unique<ir::Module>("counter");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("rst", 1, SignalDirection::Input));
    m->add_signal(signal("q", 4, SignalDirection::Output));
    auto& p = add_process(*m, "count", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    const ir::ExprPtr q = tree::var("q", 4);
    // The reset is tested inside the clocked expression and rst is not in the sensitivity list, so
    // it takes effect at a rising clock edge and not before. The sum is 4 bits wide, so 15 is
    // followed by 0.
    p.body.push_back(nba(q, tree::cond(tree::var("rst", 1), tree::num(4, 0), tree::op(ir::BinaryOp::Add, q, tree::num(4, 1)))));
    return m;
}

// adder: sum = a + b, nine bits wide.
std::unique_ptr<ir::Module> make_adder() {
    auto m = std::make_unique<ir::Module>("adder");
    m->add_signal(signal("a", 8, SignalDirection::Input));
    m->add_signal(signal("b", 8, SignalDirection::Input));
    m->add_signal(signal("sum", 9, SignalDirection::Output));
    // Both operands are widened to 9 bits before the addition, because op makes its result no
    // wider than its operands. The largest sum, 255 + 255 = 510, then fits.
    add_assign(*m, sig("sum", 9), op(ir::BinaryOp::Add, zext(sig("a", 8), 9), zext(sig("b", 8), 9)));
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
    m->add_signal(signal("seed", 8));
    auto& init = add_process(*m, "init", ir::ProcessKind::Initial);
    // The seed is set once by the initial block, so the driver has to call initial() before it
    // looks at total.
    init.body.push_back(blocking(tree::var("seed", 8), tree::num(8, 42)));
    m->child_instances.push_back(child("u_cnt", "counter"));
    m->child_instances.push_back(child("u_add", "adder"));
    // Child ports are connected by continuous assignments to names with the instance in front,
    // inputs with the child on the left and outputs with it on the right.
    add_assign(*m, "u_cnt.clk", "clk", 1);
    add_assign(*m, "u_cnt.rst", "rst", 1);
    add_assign(*m, "count", "u_cnt.q", 4);
    add_assign(*m, "u_add.a", "seed", 8);
    // Four zero bits above the 4-bit count make up the 8 bits of the adder's port. A concatenation
    // is not a plain name, so this needs the tree overload.
    add_assign(*m, sig("u_add.b", 8), concat({num(4, 0), sig("count", 4)}));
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
    // The drivers of w and o are added alternately, so the generator has to gather the drivers of
    // a net from assignments that do not follow each other.
    add_assign(*m, "w", "a", 4);
    add_assign(*m, "o", "a", 4);
    add_assign(*m, "w", "b", 4);
    add_assign(*m, "o", "b", 4);
    add_assign(*m, sig("o", 4), bits("1000"));
    // The two drivers of bus release it in turn: en high lets a through, en low lets b through,
    // and the other one gives z.
    add_assign(*m, sig("bus", 4), pick(sig("en", 1), sig("a", 4), bits("zzzz")));
    add_assign(*m, sig("bus", 4), pick(sig("en", 1), bits("zzzz"), sig("b", 4)));
    // With en low the only driver gives z, and the tri1 net then has to read as 1.
    add_assign(*m, sig("t", 1), pick(sig("en", 1), bits("0"), bits("z")));
    // One 4-bit value is split over two 2-bit targets, hi taking the upper bits.
    add_assign(*m, concat({sig("hi", 2), sig("lo", 2)}), op(ir::BinaryOp::Xor, sig("a", 4), sig("b", 4)));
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
    // The falling edge of rst_n is in the sensitivity list, so the reset works without a clock
    // edge.
    auto& acc = add_process(*m, "accumulate", ir::ProcessKind::AlwaysFF, {posedge("clk"), negedge("rst_n")});
    const ir::ExprPtr sum = tree::var("sum", 8), wd = tree::var("wd", 8);
    // The reset is active low: a true rst_n selects the addition and a false one selects zero.
    acc.body.push_back(nba(sum, tree::cond(tree::var("rst_n", 1), tree::op(ir::BinaryOp::Add, sum, wd), tree::num(8, 0))));
    auto& write = add_process(*m, "write", ir::ProcessKind::Always, {posedge("clk")});
    // The index is a signal, so the buffer has to remember which element was written at each edge.
    write.body.push_back(nba(tree::element(tree::array("mem"), tree::var("wa", 2), 8, 4), wd));
    // The read is a continuous assignment, so rd follows ra after an eval() without waiting for
    // the clock.
    add_assign(*m, sig("rd", 8), element("mem", 4, 8, sig("ra", 2)));
    return m;
}

// shapes: a declaration of every member shape, each also a register, so that the
// members, next-state buffers and copy lines all have to compile.
std::unique_ptr<ir::Module> make_shapes() {
    auto m = std::make_unique<ir::Module>("shapes");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    ir::Signal r = signal("r", 64, SignalDirection::Input);
    r.data_type = ir::DataType::Real;
    m->add_signal(r);
    ir::Signal string_signal = signal("text", 0);
    string_signal.data_type = ir::DataType::String;
    m->add_signal(initialised(string_signal, text("abc")));
    // The two supply1 signals lie on either side of 64 bits, so both a narrow and a wide constant
    // of ones are generated.
    m->add_signal(signal("s8", 8, SignalDirection::Internal, ir::kNetSupply1));
    m->add_signal(signal("s100", 100, SignalDirection::Internal, ir::kNetSupply1));
    m->add_signal(signal("g1", 1, SignalDirection::Output, ir::kNetSupply0));
    m->add_signal(initialised(signal("v", 8), num(8, 5)));
    m->add_signal(initialised(signal("bit", 1), bits("1")));
    // Sixteen equal elements here and four different ones in list below, so that uniform and mixed
    // initialisers are both compiled.
    m->add_signal(initialised(array_signal("fill", 8, {16}), pattern(std::vector<ir::ExprPtr>(16, num(8, 0xA5)), 0, 15)));
    m->add_signal(initialised(array_signal("list", 8, {4}), pattern({num(8, 1), num(8, 2), num(8, 3), num(8, 4)}, 0, 3)));
    m->add_signal(array_signal("bits", 1, {4}));
    m->add_signal(array_signal("grid", 8, {2, 3}));
    m->add_signal(array_signal("grid1", 1, {2, 3}));
    m->add_signal(array_signal("cube", 4, {2, 2, 2}));
    m->add_signal(array_signal("cube1", 1, {2, 2, 2}));
    ir::Signal assoc = signal("table", 8);
    // The associative array is declared but left out of the clocked writes below, so its
    // declaration is what gets compiled.
    assoc.is_associative = true;
    m->add_signal(assoc);
    auto& p = add_process(*m, "keep", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    const std::vector<ir::ExprPtr> members = {
        ir::make_signal("r", 64, false, ir::ValueType::Real), ir::make_signal("text", 0, false, ir::ValueType::String),
        tree::var("v", 8), tree::var("bit", 1)};
    // Each variable is assigned to itself, which gives it a buffer and a commit without changing
    // its value. The driver can therefore still print the initial values after a clock edge.
    for (const ir::ExprPtr& member : members) p.body.push_back(nba(member, member));
    for (const char* name : {"fill", "list", "bits", "grid", "grid1", "cube", "cube1"})
        p.body.push_back(nba(tree::array(name), tree::array(name)));
    return m;
}

// The main program for the first test. Each clock level is set, settled with eval(), stepped with
// eval_ff() and committed if that returned true, then settled again, so combinational outputs see
// the committed registers. Buffers are loaded before the first step. The final eval_ff() on top
// runs with the clock still high and must not fire again. The printed lines have to match
// expected_output() exactly.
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

// Computes the lines from the design's rules, so a change to the driver's printing or its inputs
// needs the matching change here.
std::string expected_output() {
    std::string out = "reset 0\n";
    // Eighteen steps take the 4-bit count past its wrap: step 15 gives 15, step 16 gives 0 and
    // step 18 gives 2. The total is 42 more, so it runs up to 57 and falls back to 42.
    for (int i = 1; i <= 18; ++i) {
        const int count = i % 16;
        out += "count " + std::to_string(count) + " total " + std::to_string(42 + count) + "\n";
    }
    out += "refire 0\n";
    // The accumulator adds 10, 20, 30 and 40 over four edges, which makes 100, and the same values
    // are read back from the four elements. The falling reset then fires on its own and clears the
    // sum.
    out += "sum 100 rd0 10 rd1 20 rd2 30 rd3 40 reset 1 sum 0\n";
    // a = 1100, b = 1010: wand 1000, wor with 1000 gives 1110, enabled tri bus
    // carries a, tri1 driven to 0; a ^ b = 0110 split into hi 01 and lo 10.
    out += "w 1000 o 1110 bus 1100 t 0 hi 01 lo 10\n";
    // Disabled: the bus carries b, the undriven tri1 pulls up.
    out += "bus 1010 t 1\n";
    // The driver prints fill_[3], which is 0xA5 or 165, and list_[2], the third element, which is
    // 3. An 8-bit supply1 reads as 255.
    out += "v 5 bit 1 fill 165 list 3 s8 255 s100 " + std::string(100, '1') + " text abc\n";
    return out;
}

TEST(GeneratedModelRuns, CounterAdderAndResolvedNets) {
    // A machine without a compiler skips the test instead of failing it.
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
    gen.design = &design;

    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "codegen_modules_runtime";
    // Clears what an earlier run left behind, so that stale sources or output cannot take part in
    // this one.
    fs::remove_all(dir);
    for (const auto& m : design.modules) ASSERT_TRUE(gen.write_to_directory(*m, dir)) << m->name;
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the compiler reads it. The directory must exist by then, because opening
        // a stream does not create it.
        std::ofstream(dir / "main.cpp") << kDriver;
    }

    const fs::path binary = dir / "model";
    std::string log;
    // Every module of the design is listed by its base name, together with the driver. A failure
    // here stops the test, since there would be no program to run.
    ASSERT_TRUE(compile_model(compiler, dir, {"top", "counter", "adder", "nets", "acc", "shapes", "main"}, binary, log))
        << "generated model does not compile:\n" << log;

    const fs::path output = dir / "output.txt";
    // Standard error is discarded, so the comparison covers standard output alone; a nonzero exit
    // status fails the test first.
    ASSERT_EQ(std::system(("'" + binary.string() + "' > '" + output.string() + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(read_file(output), expected_output());
}

// chip (in, out8) > u1: cell with one signal of every registered shape > u2: leaf.
std::unique_ptr<ir::Module> make_chip() {
    auto m = std::make_unique<ir::Module>("chip");
    m->add_signal(signal("in", 1, SignalDirection::Input));
    m->add_signal(signal("out8", 8, SignalDirection::Output));
    // The child's input is left unconnected, since the driver reads and sets members directly and
    // never evaluates the model.
    m->child_instances.push_back(child("u1", "cell"));
    return m;
}

// Gives one signal to each kind of binding: single bits, vectors, a real, a 100-bit vector, and
// arrays of one and two dimensions. It also has a three-dimensional array, cube, for which the
// expected listing holds no line.
std::unique_ptr<ir::Module> make_cell() {
    auto m = std::make_unique<ir::Module>("cell");
    m->add_signal(signal("in", 1, SignalDirection::Input));
    m->add_signal(signal("sig", 8));
    m->add_signal(signal("flag", 1));
    m->add_signal(array_signal("bits", 1, {4}));
    m->add_signal(array_signal("mem", 16, {3}));
    m->add_signal(array_signal("grid", 4, {2, 3}));
    m->add_signal(array_signal("g1", 1, {2, 2}));
    ir::Signal r = signal("r", 64);
    r.data_type = ir::DataType::Real;
    m->add_signal(r);
    m->add_signal(signal("wide", 100));
    m->add_signal(array_signal("cube", 4, {2, 2, 2}));
    // The nested child puts a signal two levels below the top, which the depth limit check needs.
    m->child_instances.push_back(child("u2", "leaf"));
    return m;
}

std::unique_ptr<ir::Module> make_leaf() {
    auto m = std::make_unique<ir::Module>("leaf");
    m->add_signal(signal("sig", 8));
    return m;
}

// The main program for the bridge test. It sets members first, registers the bridge, lists the
// bindings, then goes through the getters, the setters and the VPI value store in turn. Single
// bits and the real use the narrow 64-bit bindings, the real as its bit pattern through
// std::bit_cast, and other vectors use the wide ones. The lookups for the getters and setters are
// dereferenced without a null test, so a binding that is not registered ends the program there.
// The output must match expected_bridge_output().
const char* kBridgeDriver = R"(#include <bit>
#include <iostream>
#include <memory>

#include "chip.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/vpi/vpi_value.hpp"

bool simulation_running = true;
uint64_t sim_time = 0;

using korvel::core::Logic4;
using korvel::core::Logic4State;
using korvel::core::Value4;
using korvel::vpi::SignalBridge;

static const SignalBridge::SignalBinding* narrow(const SignalBridge& b, const std::string& name) {
    for (const auto& x : b.bindings())
        if (x.vpi_name == name) return &x;
    return nullptr;
}

static const SignalBridge::WideSignalBinding* wide(const SignalBridge& b, const std::string& name) {
    for (const auto& x : b.wide_bindings())
        if (x.vpi_name == name) return &x;
    return nullptr;
}

int main() {
    korvel::sim::Chip top;
    auto& u1 = top.u1_;
    u1.sig_ = Value4(8, 0x5A);
    u1.flag_ = Logic4(Logic4State::Z);
    u1.bits_[2] = Logic4(true);
    u1.mem_[1] = Value4(16, 0xBEEF);
    u1.grid_[1][2] = Value4(4, 9);
    u1.g1_[1][0] = Logic4(true);
    u1.r_ = 2.5;
    u1.wide_ = Value4(100, 3);
    u1.u2_.sig_ = Value4(8, 77);

    SignalBridge bridge;
    top.register_signal_bridges(bridge, "chip", true);
    for (const auto& b : bridge.bindings()) std::cout << "n " << b.vpi_name << " " << b.width << " " << b.is_input << "\n";
    for (const auto& b : bridge.wide_bindings()) std::cout << "w " << b.vpi_name << " " << b.width << " " << b.is_input << "\n";

    // Reads through the getters.
    std::cout << "read sig " << wide(bridge, "chip.u1.sig")->wide_getter().to_uint64()
              << " flag " << std::hex << narrow(bridge, "chip.u1.flag")->getter() << std::dec
              << " bits2 " << narrow(bridge, "chip.u1.bits[2]")->getter()
              << " mem1 " << wide(bridge, "chip.u1.mem[1]")->wide_getter().to_uint64()
              << " grid12 " << wide(bridge, "chip.u1.grid[1][2]")->wide_getter().to_uint64()
              << " g110 " << narrow(bridge, "chip.u1.g1[1][0]")->getter()
              << " r " << std::bit_cast<double>(narrow(bridge, "chip.u1.r")->getter())
              << " leaf " << wide(bridge, "chip.u1.u2.sig")->wide_getter().to_uint64() << "\n";

    // Writes through the setters.
    narrow(bridge, "chip.u1.flag")->setter(0x100000000ULL);
    const bool flag_x = u1.flag_.state() == Logic4State::X;
    narrow(bridge, "chip.in")->setter(0x100000001ULL);
    const bool in_z = top.in_.state() == Logic4State::Z;
    narrow(bridge, "chip.u1.g1[0][1]")->setter(5);
    wide(bridge, "chip.u1.mem[2]")->wide_setter(Value4(16, 0x1234));
    wide(bridge, "chip.u1.grid[0][2]")->wide_setter(Value4(4, 6));
    narrow(bridge, "chip.u1.r")->setter(std::bit_cast<uint64_t>(-1.25));
    std::cout << "write flag_x " << flag_x << " in_z " << in_z << " g101 " << u1.g1_[0][1].to_uint64()
              << " mem2 " << u1.mem_[2].to_uint64() << " grid02 " << u1.grid_[0][2].to_uint64()
              << " r " << u1.r_ << "\n";

    // Through the VPI value store, named by the design that build_ir_metadata() builds.
    auto design = std::make_unique<korvel::ir::Design>();
    design->add_module(korvel::sim::Chip::build_ir_metadata());
    design->set_top_module("chip");
    korvel::vpi::VpiValueContext ctx;
    ctx.initialize(design.get());
    bridge.initial_sync_module_to_vpi(ctx);
    const auto* stored = ctx.find_value("chip.u1.grid[1][2]");
    std::cout << "store grid12 " << (stored ? stored->aval[0] : 999u);
    stored = ctx.find_value("chip.u1.u2.sig");
    std::cout << " leaf " << (stored ? stored->aval[0] : 999u) << "\n";
    korvel::vpi::s_vpi_value value{};
    value.format = korvel::vpi::vpiIntVal;
    value.value.integer = 11;
    auto* handle = ctx.handle_by_name("chip.u1.grid[1][1]", nullptr);
    if (handle != nullptr) ctx.put_value(handle, &value, nullptr, korvel::vpi::vpiNoDelay);
    value.value.integer = 0x4321;
    handle = ctx.handle_by_name("chip.u1.mem[0]", nullptr);
    if (handle != nullptr) ctx.put_value(handle, &value, nullptr, korvel::vpi::vpiNoDelay);
    bridge.sync_vpi_to_module(ctx);
    std::cout << "vpi grid11 " << u1.grid_[1][1].to_uint64() << " mem0 " << u1.mem_[0].to_uint64() << "\n";

    // Depth limit: 0 keeps the top's own signals, 1 adds its children's.
    SignalBridge depth0, depth1;
    top.register_signal_bridges(depth0, "chip", true, 0);
    top.register_signal_bridges(depth1, "chip", true, 1);
    std::cout << "depth0 " << depth0.bindings().size() + depth0.wide_bindings().size() << " depth1 "
              << depth1.bindings().size() + depth1.wide_bindings().size() << " leaf1 "
              << (wide(depth1, "chip.u1.u2.sig") != nullptr) << "\n";
    return 0;
}
)";

std::string expected_bridge_output() {
    // The driver prints the narrow bindings before the wide ones, so the lines are grouped by kind
    // and not by module. The last number marks an input.
    std::string out = "n chip.in 1 1\n";
    // The child's signal in is declared as an input too, but is listed with 0: the mark is given
    // to inputs of the top module.
    out += "n chip.u1.in 1 0\nn chip.u1.flag 1 0\n";
    for (int i = 0; i < 4; ++i) out += "n chip.u1.bits[" + std::to_string(i) + "] 1 0\n";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) out += "n chip.u1.g1[" + std::to_string(r) + "][" + std::to_string(c) + "] 1 0\n";
    out += "n chip.u1.r 64 0\n";
    // An 8-bit vector is already a wide binding; in this listing the narrow ones are single bits
    // and the real.
    out += "w chip.out8 8 0\nw chip.u1.sig 8 0\n";
    for (int i = 0; i < 3; ++i) out += "w chip.u1.mem[" + std::to_string(i) + "] 16 0\n";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) out += "w chip.u1.grid[" + std::to_string(r) + "][" + std::to_string(c) + "] 4 0\n";
    out += "w chip.u1.wide 100 0\nw chip.u1.u2.sig 8 0\n";
    // Z packs as bits 0 and 32.
    out += "read sig 90 flag 100000001 bits2 1 mem1 48879 grid12 9 g110 1 r 2.5 leaf 77\n";
    // Setting bit 32 alone gives X, and bits 0 and 32 together give Z. The value 5 written to a
    // single bit leaves its lowest bit, 1. The element mem[2] gets 0x1234, which is 4660.
    out += "write flag_x 1 in_z 1 g101 1 mem2 4660 grid02 6 r -1.25\n";
    out += "store grid12 9 leaf 77\n";
    // The two values were put into the store by name and reach the module through the sync: 11 for
    // the grid element and 0x4321, which is 17185, for the memory word.
    out += "vpi grid11 11 mem0 17185\n";
    // chip: in, out8; chip.u1: 2 + 4 + 3 + 6 + 4 + 1 + 1 + 1 signals.
    out += "depth0 2 depth1 24 leaf1 0\n";
    return out;
}

TEST(GeneratedModelRuns, EverySignalIsReachableThroughTheBridge) {
    const std::string compiler = find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler found";

    ir::Design design;
    design.add_module(make_chip());
    design.add_module(make_cell());
    design.add_module(make_leaf());
    ModuleCodeGenerator gen;
    gen.design = &design;

    // Each test uses a directory of its own, so the generated sources and binaries do not
    // overwrite each other.
    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "codegen_modules_bridge";
    fs::remove_all(dir);
    for (const auto& m : design.modules) ASSERT_TRUE(gen.write_to_directory(*m, dir)) << m->name;
    {
        std::ofstream(dir / "main.cpp") << kBridgeDriver;
    }
    const fs::path binary = dir / "model";
    std::string log;
    // The units are the three modules of the hierarchy and the driver; a compile error shows the
    // log in the failure message.
    ASSERT_TRUE(compile_model(compiler, dir, {"chip", "cell", "leaf", "main"}, binary, log))
        << "generated model does not compile:\n" << log;
    const fs::path output = dir / "output.txt";
    ASSERT_EQ(std::system(("'" + binary.string() + "' > '" + output.string() + "' 2>/dev/null").c_str()), 0);
    EXPECT_EQ(read_file(output), expected_bridge_output());
}

// calc: on the rising clock the task load(inc(d)) writes q through its
// next-state buffer; y = inc(q) combinationally.
std::unique_ptr<ir::Module> make_calc() {
    auto m = std::make_unique<ir::Module>("calc");
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("d", 8, SignalDirection::Input));
    m->add_signal(signal("q", 8, SignalDirection::Output));
    m->add_signal(signal("y", 8, SignalDirection::Output));
    auto inc = std::make_unique<ir::Function>("inc", "logic [7:0]", 8);
    ir::FunctionArgument x;
    x.name = "x";
    x.type = "logic [7:0]";
    x.width = 8;
    inc->arguments.push_back(x);
    // The text and the tree set on the next line express the same sum and have to be kept in
    // agreement by hand. The sum is 8 bits wide, so 255 gives 0.
    auto ret = std::make_unique<ir::ReturnStatement>("(x + 8'd1)");
    ret->value_tree = tree::op(ir::BinaryOp::Add, tree::var("x", 8), tree::num(8, 1));
    inc->body.push_back(std::move(ret));
    m->functions.push_back(std::move(inc));
    auto load = std::make_unique<ir::Function>("load", "void", 0);
    // Starts from a copy of x to take over its type and width; the earlier push_back copied x as
    // well, so it is still intact here.
    ir::FunctionArgument v = x;
    v.name = "v";
    load->arguments.push_back(v);
    // The task writes q with a blocking assignment, so the new value is visible at once and not
    // first at the commit.
    load->body.push_back(blocking(tree::var("q", 8), tree::var("v", 8)));
    m->functions.push_back(std::move(load));
    auto& p = add_process(*m, "step", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // This must stand before the task call: it samples q while q still has its old value, and the
    // commit later writes that value back over what the task stored.
    p.body.push_back(nba(tree::var("q", 8), tree::var("q", 8)));
    auto call = std::make_unique<ir::TaskCallStatement>("load", std::vector<std::string>{"inc(d)"});
    auto inc_of_d = std::make_shared<ir::Expr>();
    inc_of_d->kind = ir::ExprKind::Call;
    inc_of_d->name = "inc";
    inc_of_d->width = 8;
    inc_of_d->operands = {ir::make_signal("d", 8, false)};
    // The typed form of the text argument "inc(d)": its direction, the formal argument as the
    // target, and the call as the value.
    call->arg_trees = {ir::CallArgument{ir::kArgInput, ir::make_signal(ir::kFormalArgument, 8, false), inc_of_d}};
    p.body.push_back(std::move(call));
    // Copies the node and then replaces the operands of the copy, so the task's argument goes on
    // calling inc with d.
    auto inc_of_q = std::make_shared<ir::Expr>(*inc_of_d);
    inc_of_q->operands = {sig("q", 8)};
    add_assign(*m, sig("y", 8), inc_of_q);
    return m;
}

// The main program for the scheduling test. In each round the clock goes low first, where
// eval_ff() must not fire, and then high, where it must fire once and be committed. The last
// eval() brings y up to date with the committed q. The three inputs make the task store 6, 42 and
// 0, the last because 255 + 1 wraps in 8 bits, so a task value that survived the commit would show
// in the first two rounds.
const char* kCalcDriver = R"(#include <iostream>

#include "calc.hpp"

bool simulation_running = true;
uint64_t sim_time = 0;

using korvel::core::Logic4;
using korvel::core::Value4;

int main() {
    korvel::sim::Calc calc;
    calc.initialize_next_buffers();
    for (int d : {5, 41, 255}) {
        calc.d_ = Value4(8, d);
        calc.clk_ = Logic4(false);
        calc.eval();
        const bool before = calc.eval_ff();
        calc.clk_ = Logic4(true);
        calc.eval();
        if (calc.eval_ff()) calc.commit_registers();
        calc.eval();
        std::cout << "fired_low " << before << " q " << calc.q_.to_uint64() << " y " << calc.y_.to_uint64() << "\n";
    }
    return 0;
}
)";

TEST(GeneratedModelRuns, ModuleFunctionsAndTasksFollowTheSchedulingOrder) {
    const std::string compiler = find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler found";
    ir::Design design;
    design.add_module(make_calc());
    ModuleCodeGenerator gen;
    gen.design = &design;
    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "codegen_modules_functions";
    fs::remove_all(dir);
    // The design holds a single module, so index 0 is calc.
    ASSERT_TRUE(gen.write_to_directory(*design.modules[0], dir));
    {
        std::ofstream(dir / "main.cpp") << kCalcDriver;
    }
    const fs::path binary = dir / "model";
    std::string log;
    ASSERT_TRUE(compile_model(compiler, dir, {"calc", "main"}, binary, log))
        << "generated model does not compile:\n" << log;
    const fs::path output = dir / "output.txt";
    ASSERT_EQ(std::system(("'" + binary.string() + "' > '" + output.string() + "' 2>/dev/null").c_str()), 0);
    // The task's blocking write of q (d + 1) takes effect at once; the earlier q <= q, which
    // sampled the old q, then restores it at the commit (as Icarus runs the same design).
    EXPECT_EQ(read_file(output), "fired_low 0 q 0 y 1\nfired_low 0 q 0 y 1\nfired_low 0 q 0 y 1\n");
}

}  // namespace
}  // namespace korvel::codegen
