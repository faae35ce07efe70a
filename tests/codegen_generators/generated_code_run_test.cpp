// Generated functions, interfaces and DPI glue compiled with the host compilers
// and run: the values computed by the programs are checked against the values
// the SystemVerilog source would give.

#include <gtest/gtest.h>
#include <unistd.h>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/modules/function_code_generator.hpp"
#include "codegen/modules/interface_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "compile_support.hpp"
#include "ir_builders.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace korvel::testing;

// The runtime's packed and open-array conversions, compiled into the programs
// whose DPI glue passes packed vectors.
const std::string kOpenArraySource = std::string(KORVEL_SOURCE_DIR) + "/src/dpi/dpi_open_array.cpp";

// Fixture for tests that turn an IR design into C++ text, write it with a small main program into
// a private directory, build both with the host compilers and compare the printed output with
// fixed expectations. A test first writes its sources under dir_, then builds by file name. A
// generator change that alters a signature shows up as a build failure, and one that alters a
// value as an output mismatch.
class GeneratedCodeRun : public ::testing::Test {
protected:
    // The compiler checks come before dir_ is assigned, because GTEST_SKIP returns from here at
    // once. A skipped test therefore leaves dir_ empty, which TearDown tests for.
    void SetUp() override {
        if (cxx_compiler().empty()) GTEST_SKIP() << "no C++ compiler found";
        if (c_compiler().empty()) GTEST_SKIP() << "no C compiler found";
        // The process id keeps test processes running at the same time apart, and the test name
        // separates the tests inside one process.
        dir_ = fs::temp_directory_path() /
               ("korvel_generators_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Failed tests leave their directory behind and process ids get reused, so old content is
        // cleared before the new sources are written.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs after a skipped SetUp too, hence the check for an empty path. After a failure the
    // directory stays, with the generated sources in it.
    void TearDown() override {
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }
    // Builds and runs the named C++ and C sources, for programs that must end with exit code 0. It
    // uses EXPECT rather than ASSERT because it returns a value, so after a failed build the
    // caller still goes on to compare the output. A program that is meant to exit with an error
    // has to call build_and_run directly.
    ProgramResult run(const std::vector<std::string>& cxx, const std::vector<std::string>& c = {}) {
        ProgramResult r = build_and_run(dir_, cxx, c);
        EXPECT_TRUE(r.built) << r.build_log;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return r;
    }
    fs::path dir_;
};

// Design-wide functions.hpp with a recursive function (terminating and
// runaway) and functions with implicit results, called from a small program.
TEST_F(GeneratedCodeRun, RecursiveAndImplicitResultFunctions) {
    namespace t = codegen::testing::tree;
    using Op = ir::BinaryOp;
    ir::Design design;
    // These nodes are shared pointers that several expression trees reuse. That works for both
    // fact and depth because each declares its argument as an 8-bit n.
    const ir::ExprPtr n = t::var("n", 8), zero = t::num(8, 0), one = t::num(8, 1);
    auto fact = function("fact", "logic", 8, {arg("n", "logic", 8)});
    auto branch = std::make_unique<ir::IfStatement>();
    branch->condition_tree = t::op(Op::Eq, n, zero);
    // The statement carries its condition as a tree and as text. Deriving the text from the tree
    // keeps the two in agreement.
    branch->condition = ir::to_ir_text(*branch->condition_tree);
    branch->then_body.push_back(ret(one));
    // The product is 8 bits wide and wraps: 5! is 120, but 6! is 720, which leaves 720 - 512 =
    // 208. With an unknown n the comparison with zero is unknown too, so the else branch is taken,
    // and n - 1 stays unknown, so the recursion never reaches its end by itself.
    branch->else_body.push_back(ret(t::op(Op::Mul, n, t::call("fact", 8, {t::op(Op::Sub, n, one)}))));
    fact->body.push_back(std::move(branch));
    design.functions.push_back(std::move(fact));
    auto depth = function("depth", "logic", 8, {arg("n", "logic", 8)});
    // There is no return statement: assigning to the variable named after the function sets the
    // result. The value equals the number of nested calls below the first, which makes this
    // function a probe for how deep the generated code lets recursion go.
    depth->body.push_back(assign(t::var("depth", 8), t::cond(t::op(Op::Eq, n, zero), zero,
                                                              t::op(Op::Add, t::call("depth", 8, {t::op(Op::Sub, n, one)}), one))));
    design.functions.push_back(std::move(depth));
    auto add3 = function("add3", "logic", 8, {arg("a", "logic", 8), arg("b", "logic", 1)});
    // The one-bit b is widened to 8 bits before the addition so that both operands have the same
    // width. For a = 10 and b = 1 the result is 10 + 1 + 1 = 12.
    add3->body.push_back(assign(t::var("add3", 8), t::op(Op::Add, t::op(Op::Add, t::var("a", 8), t::resize(t::var("b", 1), 8)), one)));
    design.functions.push_back(std::move(add3));
    auto inv = function("inv", "logic", 1, {arg("b", "logic", 1)});
    inv->body.push_back(assign(t::var("inv", 1), t::un(ir::UnaryOp::Not, t::var("b", 1))));
    design.functions.push_back(std::move(inv));
    auto use_inv = function("use_inv", "logic", 1, {arg("v", "logic", 4)});
    // A vector passed to a one-bit argument.
    use_inv->body.push_back(assign(t::var("use_inv", 1),
                                   t::call("inv", 1, {t::resize(t::op(Op::And, t::var("v", 4), t::num(4, 1)), 1)})));
    design.functions.push_back(std::move(use_inv));
    auto pick = function("pick", "logic", 1, {arg("v", "logic", 4)});
    // Selects bit 2 of v, so 4 (binary 100) gives 1 and 3 (binary 011) gives 0.
    pick->body.push_back(assign(t::var("pick", 1), t::bit(t::var("v", 4), t::int_num(2))));
    // The function lives in a package instead of the design's own list. The program calls it both
    // as util_pick and as pick, so the header has to provide both names.
    design.packages.push_back(std::make_unique<ir::Package>("util"));
    design.packages.back()->functions.push_back(std::move(pick));
    write_text(dir_ / "functions.hpp", generate_functions_header(design));
    // The depth calls come in a deliberate order. 60 levels complete, 100 levels give an all-x
    // result instead of 100, and the second call with 60 must work again, which fails if the
    // runaway call leaves any recursion count behind. An argument built from a width alone, as for
    // factx, is unknown in every bit.
    write_text(dir_ / "main.cpp", R"(#include <cstdio>
#include <string>
#include "functions.hpp"
using namespace korvel;
using namespace korvel::sim;
static std::string bits(const core::Value4& v) {
    std::string s;
    for (int i = static_cast<int>(v.width()) - 1; i >= 0; --i) {
        core::Logic4 b = v[static_cast<uint32_t>(i)];
        s += b.has_unknown() ? 'x' : (b.is_one() ? '1' : '0');
    }
    return s;
}
int main() {
    std::printf("fact5=%llu\n", (unsigned long long)fact(core::Value4(8, 5)).to_uint64());
    std::printf("fact6=%llu\n", (unsigned long long)fact(core::Value4(8, 6)).to_uint64());
    std::printf("depth60=%llu\n", (unsigned long long)depth(core::Value4(8, 60)).to_uint64());
    std::printf("depth100=%s\n", bits(depth(core::Value4(8, 100))).c_str());
    std::printf("depth60again=%llu\n", (unsigned long long)depth(core::Value4(8, 60)).to_uint64());
    std::printf("factx=%s\n", bits(fact(core::Value4(8))).c_str());
    std::printf("add3=%llu\n", (unsigned long long)add3(core::Value4(8, 10), core::Logic4(true)).to_uint64());
    std::printf("pick=%d,%d\n", (int)util_pick(core::Value4(4, 4)).is_one(), (int)pick(core::Value4(4, 3)).is_one());
    std::printf("use_inv=%d,%d\n", (int)use_inv(core::Value4(4, 3)).is_one(), (int)use_inv(core::Value4(4, 2)).is_one());
    return 0;
}
)");
    const ProgramResult r = run({"main.cpp"});
    // For use_inv, 3 & 1 is 1 and inverts to 0, while 2 & 1 is 0 and inverts to 1.
    EXPECT_EQ(r.output,
              "fact5=120\nfact6=208\ndepth60=60\ndepth100=xxxxxxxx\ndepth60again=60\nfactx=xxxxxxxx\n"
              "add3=12\npick=1,0\nuse_inv=0,1\n");
}

// Calls compile against the generated signature for every argument width: one bit,
// narrow, wide, string and real, and an output written through its reference.
TEST_F(GeneratedCodeRun, CallsOfEveryArgumentWidthCompile) {
    ir::Design design;
    auto mix = function("mix", "logic", 8,
                        {arg("a", "logic", 1), arg("b", "logic", 8), arg("c", "logic", 100), arg("s", "string", 0),
                         arg("r", "real", 64), arg("o", "logic", 8, ir::kArgOutput)});
    namespace t = codegen::testing::tree;
    // The output is assigned like an ordinary variable. The caller sees b + 1 in its own variable,
    // next to the function result.
    mix->body.push_back(assign(t::var("o", 8), t::op(ir::BinaryOp::Add, t::var("b", 8), t::num(8, 1))));
    // The result is the low byte of the 100-bit argument: 0x1234 gives 0x34, printed as 52.
    mix->body.push_back(assign(t::var("mix", 8), t::part(t::var("c", 100), 7, 0)));
    design.functions.push_back(std::move(mix));
    write_text(dir_ / "functions.hpp", generate_functions_header(design));

    StatementCodeGenerator gen;
    gen.tables.module_function_arg_widths["mix"] = {1, 8, 100, 0, 0, 8};
    gen.tables.module_function_arg_dirs["mix"] = {0, 0, 0, 0, 0, 1};
    gen.tables.signal_widths = {{"x", 1}, {"y", 8}, {"big", 100}, {"name", 0}, {"ratio", 64}, {"out", 8}};
    // The first call passes a plain variable for each formal. With y_ = 7, the output becomes 8.
    const std::string call1 = "mix(x_, y_, big_, name_, ratio_, out_)";
    // The second call passes temporaries and literals for most inputs, which the signature must
    // accept as well. The output still needs a variable, since it is written through a reference.
    // Here b is 7 + 2 = 9, so out_ becomes 10.
    const std::string call2 = "mix(core::Logic4(true), y_ + core::Value4(8, 2ULL), big_, std::string(\"text\"), 2.5, out_)";
    write_text(dir_ / "main.cpp", "#include <cstdio>\n#include <string>\n#include \"functions.hpp\"\n"
                                  "using namespace korvel;\nusing namespace korvel::sim;\nint main() {\n"
                                  "    core::Logic4 x_(true);\n    core::Value4 y_(8, 7), big_(100, 0x1234), out_(8, 0ULL), res_(8, 0ULL);\n"
                                  "    std::string name_ = \"n\";\n    double ratio_ = 0.5;\n"
                                  "    res_ = " + call1 + ";\n"
                                  "    std::printf(\"%llu %llu\\n\", (unsigned long long)res_.to_uint64(), (unsigned long long)out_.to_uint64());\n"
                                  "    res_ = " + call2 + ";\n"
                                  "    std::printf(\"%llu %llu\\n\", (unsigned long long)res_.to_uint64(), (unsigned long long)out_.to_uint64());\n"
                                  "    return 0;\n}\n");
    const ProgramResult r = run({"main.cpp"});
    EXPECT_EQ(r.output, "52 8\n52 10\n");
}

// An interface with two modports, used by a producer and a consumer module
// through their views; its function is defined in the struct and reads a signal.
TEST_F(GeneratedCodeRun, InterfaceWithModportsSharedByTwoModules) {
    ir::Interface iface("bus_if");
    iface.signals.emplace_back("req", 1, ir::SignalDirection::Internal);
    iface.signals.emplace_back("data", 8, ir::SignalDirection::Internal);
    iface.signals.emplace_back("count", 4, ir::SignalDirection::Internal);
    auto master = std::make_unique<ir::Modport>("master");
    // Directions are as seen by the module holding the view: what master drives, slave reads, and
    // count flows the other way.
    master->ports = {{"req", ir::kArgOutput}, {"data", ir::kArgOutput}, {"count", ir::kArgInput}};
    auto slave = std::make_unique<ir::Modport>("slave");
    slave->ports = {{"req", ir::kArgInput}, {"data", ir::kArgInput}, {"count", ir::kArgOutput}};
    iface.modports.push_back(std::move(master));
    iface.modports.push_back(std::move(slave));
    auto inc = function("inc_data", "logic", 8, {arg("step", "logic", 8)});
    namespace t = codegen::testing::tree;
    // data is neither an argument nor a local of the function, so the name has to resolve to the
    // interface's own signal. This is why the function must be a member of the generated struct.
    inc->body.push_back(assign(t::var("inc_data", 8), t::op(ir::BinaryOp::Add, t::var("data", 8), t::var("step", 8))));
    iface.functions.push_back(std::move(inc));
    iface.parameters.push_back(std::make_unique<ir::Parameter>("WIDTH", 32, false));
    // The program includes the header written here, so the test stops at once if writing it fails.
    ASSERT_TRUE(InterfaceCodeGenerator().write_to_directory(iface, dir_));
    // Modules write the _next_ fields and read the current ones, and commit_registers moves the
    // new values across. The consumer's first eval therefore sees no request and keeps seen at 0.
    // After the first commit it reads 0x41 and writes count_next_, which needs the second commit
    // to become visible in count_.
    write_text(dir_ / "main.cpp", R"(#include <cstdio>
#include "bus_if.hpp"
using namespace korvel;
using namespace korvel::sim;
struct Producer {
    BusIf::master_ref port;
    void eval_ff() {
        port.parent_.req_next_ = core::Logic4(true);
        port.parent_.data_next_ = core::Value4(8, 0x41);
    }
};
struct Consumer {
    BusIf::slave_ref port;
    core::Value4 seen{8, 0ULL};
    void eval() {
        if (port.parent_.req_.is_one()) {
            seen = port.parent_.data_;
            port.parent_.count_next_ = core::Value4(4, 3);
        }
    }
};
int main() {
    BusIf bus;
    Producer producer{bus.master()};
    Consumer consumer{bus.slave()};
    bus.initialize_next_buffers();
    producer.eval_ff();
    consumer.eval();
    std::printf("before=%llu\n", (unsigned long long)consumer.seen.to_uint64());
    bus.commit_registers();
    consumer.eval();
    bus.commit_registers();
    std::printf("seen=%llu count=%llu\n", (unsigned long long)consumer.seen.to_uint64(),
                (unsigned long long)bus.count_.to_uint64());
    std::printf("inc=%llu\n", (unsigned long long)bus.inc_data(core::Value4(8, 2)).to_uint64());
    std::printf("same=%d\n", (int)(&producer.port.parent_ == &consumer.port.parent_));
    return 0;
}
)");
    const ProgramResult r = run({"main.cpp"});
    // 0x41 is 65, and inc_data(2) gives 67 because data still holds 65 after the second commit.
    // The last value compares addresses: both views must refer to one bus object, not to copies.
    EXPECT_EQ(r.output, "before=0\nseen=65 count=3\ninc=67\nsame=1\n");
}

// DPI imports called with input and output arguments against a C file: the
// calls are written by the expression and statement emitters, which
// pass outputs through temporaries of the declared C types.
TEST_F(GeneratedCodeRun, DpiImportsWithInputAndOutputArguments) {
    ir::Design design;
    // The same import is declared again in the module below. The generated header and stubs must
    // cope with the repeat, or the program would not build.
    design.dpi_imports.push_back(dpi_import("dpi_add", "int", 32, {arg("a", "int", 32), arg("b", "int", 32)}));
    auto m = std::make_unique<ir::Module>("top");
    m->dpi_imports.push_back(dpi_import("dpi_split", "void", 0,
                                        {arg("v", "logic", 8), arg("hi", "bit", 1, ir::kArgOutput),
                                         arg("low", "logic", 8, ir::kArgOutput),
                                         arg("flag", "logic", 1, ir::kArgInOut),
                                         arg("count", "int", 32, ir::kArgInOut)}));
    m->dpi_imports.push_back(dpi_import("dpi_parity", "bit", 1, {arg("v", "bit", 8)}));
    m->dpi_imports.push_back(dpi_import("dpi_greet", "string", 0, {arg("who", "string", 0), arg("n", "int", 32)}));
    m->dpi_imports.push_back(dpi_import("dpi_mul", "int", 32, {arg("a", "int", 32), arg("b", "int", 32)}));
    // The C symbol differs from the SystemVerilog name: model code calls dpi_mul, and the C file
    // defines c_mul.
    m->dpi_imports.back().c_name = "c_mul";
    // The C file has no function of this name. The program must still link, and the call must fail
    // only when it is reached.
    m->dpi_imports.push_back(dpi_import("dpi_missing", "int", 32, {arg("a", "int", 32)}));
    m->dpi_imports.push_back(dpi_import("dpi_add", "int", 32, {arg("a", "int", 32), arg("b", "int", 32)}));
    // A 16-bit vector input (svBitVecVal units) and an integer input (a C int).
    m->dpi_imports.push_back(dpi_import("dpi_wide", "int", 32, {arg("w", "bit", 16), arg("n", "integer", 32)}));
    // An output string, passed to the string wrapper as the std::string target itself.
    m->dpi_imports.push_back(
        dpi_import("dpi_name", "void", 0, {arg("s", "string", 0, ir::kArgOutput), arg("n", "int", 32)}));
    design.add_module(std::move(m));
    write_text(dir_ / "dpi_extern.hpp", generate_dpi_extern_header(design));
    write_text(dir_ / "dpi_stubs.cpp", generate_dpi_stubs_file(design));

    StatementCodeGenerator gen;
    // The emitter's table is filled from the collected imports of the design, so the calls it
    // writes use the same types, directions and widths as the generated declarations.
    for (const auto& import : collect_design_dpi_imports(design)) {
        std::vector<std::string> types;
        std::vector<int32_t> dirs;
        std::vector<uint32_t> widths;
        std::vector<bool> open;
        for (const auto& a : import.arguments) {
            types.push_back(a.type);
            dirs.push_back(a.direction);
            widths.push_back(static_cast<uint32_t>(a.width));
            open.push_back(a.is_open_array);
        }
        gen.tables.add_dpi_function(import.name, types, dirs, widths, open);
    }
    // Calls as values: each operand is the argument converted to its formal's type.
    namespace t = codegen::testing::tree;
    // Builds a call node and returns the C++ text emitted for it. The result is marked two-state
    // because the imports called this way return int or bit, which hold no x or z. If no text
    // comes out, the expectation fails and an empty string is returned, which avoids reading an
    // empty optional.
    const auto value_call = [&gen](const std::string& name, uint32_t width, bool is_signed,
                                   std::vector<ir::ExprPtr> args) {
        auto call = t::node(ir::ExprKind::Call, width, is_signed);
        call->name = name;
        call->operands = std::move(args);
        call->two_state = true;
        const std::optional<std::string> text = gen.tree_value(call.get());
        EXPECT_TRUE(text.has_value()) << name;
        return text.value_or("");
    };
    const auto int_arg = [](const std::string& name) { return ir::make_convert(t::var(name, 32), 32, true); };
    const auto bits_arg = [](const std::string& name, uint32_t width) {
        // The two-state flag is set on a copy of the converted node, leaving the node that
        // make_convert returned unchanged. It matches formals of type bit, such as v of
        // dpi_parity.
        auto e = std::make_shared<ir::Expr>(*ir::make_convert(t::var(name, width), width, false));
        e->two_state = true;
        return ir::ExprPtr(e);
    };
    const std::string add_call = value_call("dpi_add", 32, true, {int_arg("a"), int_arg("b")});
    const std::string parity_call = value_call("dpi_parity", 1, false, {bits_arg("v", 8)});
    const std::string mul_call = value_call("dpi_mul", 32, true, {int_arg("a"), int_arg("b")});
    const std::string wide_call = value_call("dpi_wide", 32, true, {bits_arg("w", 16), int_arg("n")});
    gen.tables.signal_widths = {{"v", 8}, {"hi", 1}, {"low", 8}, {"flag", 1}, {"count", 32}};
    // The call statements with their arguments as trees: each formal of its C type, inputs and
    // inouts converted to it, outputs and inouts copied back into the actual.
    const auto formal = [](uint32_t width, bool is_signed, bool two_state,
                           ir::ValueType type = ir::ValueType::Integral) {
        // Makes the tree that stands for the formal itself inside a call. The same node can serve
        // as the formal and as the source of the copy back, so a conversion on the way out is
        // written around it.
        auto e = std::make_shared<ir::Expr>(*ir::make_signal(ir::kFormalArgument, width, is_signed, type));
        e->two_state = two_state;
        return ir::ExprPtr(e);
    };
    const auto argument = [](int32_t direction, ir::ExprPtr formal_tree, ir::ExprPtr value, ir::ExprPtr target,
                             ir::ExprPtr copy_out) {
        return ir::CallArgument{direction, std::move(formal_tree), std::move(value), std::move(target),
                                std::move(copy_out)};
    };
    const auto sig = [](const std::string& name, uint32_t width) { return ir::make_signal(name, width, false); };
    const ir::ExprPtr count_formal = formal(32, true, true);
    const ir::ExprPtr hi_formal = formal(1, false, true);
    const ir::ExprPtr low_formal = formal(8, false, false);
    const ir::ExprPtr flag_formal = formal(1, false, false);
    ir::TaskCallStatement split("dpi_split", {"v", "hi", "low", "flag", "count"});
    // The entries follow the order of the formals. An input has a value but no target or copy-out,
    // an output has a target and a copy-out but no value, and an inout has them all. count is
    // converted both ways because the C int is signed while the signal is unsigned; for the other
    // arguments the formal is copied back as it is.
    split.arg_trees = {
        argument(ir::kArgInput, formal(8, false, false), sig("v", 8), nullptr, nullptr),
        argument(ir::kArgOutput, hi_formal, nullptr, sig("hi", 1), hi_formal),
        argument(ir::kArgOutput, low_formal, nullptr, sig("low", 8), low_formal),
        argument(ir::kArgInOut, flag_formal, sig("flag", 1), sig("flag", 1), flag_formal),
        argument(ir::kArgInOut, count_formal, ir::make_convert(sig("count", 32), 32, true), sig("count", 32),
                 ir::make_convert(count_formal, 32, false))};
    const ir::ExprPtr name_formal = formal(0, false, false, ir::ValueType::String);
    ir::TaskCallStatement name("dpi_name", {"label", "n"});
    name.arg_trees = {argument(ir::kArgOutput, name_formal, nullptr,
                               ir::make_signal("label", 0, false, ir::ValueType::String), name_formal),
                      argument(ir::kArgInput, formal(32, true, true), ir::make_convert(sig("n", 32), 32, true),
                               nullptr, nullptr)};
    const std::string split_call = gen.generate(split, 1);
    const std::string name_call = gen.generate(name, 1);
    // With v = 0x9E, hi is bit 7, so 1, and low is 0x9F with bit 0 set in both aval and bval,
    // which reads as x: 1001111x. The parity is 1 because 0x9E has five ones. The string functions
    // use static buffers because the returned pointer must stay valid after the C function ends.
    write_text(dir_ / "user.c", R"(#include <stdint.h>
#include <stdio.h>
/* The svBitVecVal and svLogicVecVal layouts of IEEE 1800 Annex H. */
typedef uint32_t bit_units;
typedef struct { uint32_t aval, bval; } logic_units;
int dpi_add(int a, int b) { return a + b; }
void dpi_split(const logic_units* v, unsigned char* hi, logic_units* low, unsigned char* flag, int* count) {
    *hi = (v->aval >> 7) & 1;
    low->aval = (v->aval + 1) & 0xFF;
    low->bval = 0x01; /* bit 0 becomes z or x */
    *flag = !*flag;
    *count = *count + 10;
}
unsigned char dpi_parity(const bit_units* v) {
    unsigned char p = 0;
    for (int i = 0; i < 8; ++i) p ^= (v[0] >> i) & 1;
    return p;
}
const char* dpi_greet(const char* who, int n) {
    static char buffer[64];
    snprintf(buffer, sizeof buffer, "hello %s %d", who, n);
    return buffer;
}
int c_mul(int a, int b) { return a * b; }
int dpi_wide(const bit_units* w, int n) { return (int)w[0] + n; }
void dpi_name(const char** s, int n) {
    static char buffer[32];
    snprintf(buffer, sizeof buffer, "unit%d", n);
    *s = buffer;
}
)");
    // The emitted calls are spliced between raw string pieces. Each piece ends at the first
    // parenthesis followed by a quote, so that parenthesis is not part of the program: the mul
    // line becomes core::Value4(call).to_uint64(). The flush before dpi_missing is needed because
    // the stub ends the program there, and the earlier output has to come out ahead of the error
    // message.
    write_text(dir_ / "main.cpp", std::string(R"(#include <cstdio>
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"
#include "dpi_extern.hpp"
using namespace korvel;
using namespace korvel::sim;  // the string wrappers, as model code sees them
int main() {
    core::Value4 a_(32, 5), b_(32, 7), v_(8, 0x9E), low_(8, 0ULL), count_(32, 3), sum_(32, 0ULL);
    core::Logic4 hi_, flag_(true), parity_;
    core::Value4 w_(16, 0xBEEF), n_(32, 5);
    std::string label_("none");
    sum_ = )") + add_call + R"(;
    parity_ = )" + parity_call + R"(;
    )" + split_call + R"(
    std::printf("sum=%llu parity=%d\n", (unsigned long long)sum_.to_uint64(), (int)parity_.is_one());
    std::printf("hi=%d low=%s flag=%d count=%llu\n", (int)hi_.is_one(), low_.to_binary_string().c_str(),
                (int)flag_.is_one(), (unsigned long long)count_.to_uint64());
    std::printf("greet=%s\n", dpi_greet(std::string("bob"), 4).c_str());
    std::printf("mul=%llu\n", (unsigned long long)core::Value4()" + mul_call + R"().to_uint64());
    std::printf("wide=%d\n", (int)core::Value4()" + wide_call + R"().to_uint64());
    )" + name_call + R"(
    std::printf("name=%s\n", label_.c_str());
    std::fflush(stdout);
    // No C function: the stub ends the program with an error.
    std::printf("missing=%d\n", (int)dpi_missing(9));
    return 0;
}
)");
    // Calls build_and_run directly because this program must exit with code 1, which run() would
    // report as a failure. The conversion source is built in because the glue passes packed
    // vectors.
    const ProgramResult r = build_and_run(dir_, {"main.cpp", "dpi_stubs.cpp", kOpenArraySource}, {"user.c"});
    ASSERT_TRUE(r.built) << r.build_log;
    EXPECT_EQ(r.exit_code, 1);
    // wide is 0xBEEF + 5 = 48879 + 5 = 48884. No "missing=" line may appear, since the stub never
    // returns to the printf.
    EXPECT_EQ(r.output, "sum=12 parity=1\nhi=1 low=1001111x flag=0 count=13\ngreet=hello bob 4\nmul=35\n"
                        "wide=48884\nname=unit5\n"
                        "Error: DPI import 'dpi_missing' was called, but no C function 'dpi_missing' is linked "
                        "into the simulator\n");
}

// A DPI export called back from C: the C function behind an import calls the
// exported functions through the generated C-callable wrappers.
TEST_F(GeneratedCodeRun, DpiExportCalledBackFromC) {
    // Control goes from main into the C function c_drive, from there through the generated
    // wrappers of split and c_twice, and on to sv_split and sv_twice.
    std::vector<ir::DPIImport> imports = {dpi_import("c_drive", "int", 32, {arg("x", "int", 32)})};
    auto twice = dpi_export("twice", "int", 32, {arg("x", "int", 32)});
    // The wrapper takes the C name c_twice, while the model function it calls keeps the
    // SystemVerilog name, as sv_twice.
    twice.c_name = "c_twice";
    auto split = dpi_export("split", "void", 0,
                            {arg("x", "int", 32), arg("hi", "logic", 8, ir::kArgOutput),
                             arg("lo", "bit", 1, ir::kArgOutput)},
                            ir::DPISubroutineKind::Task);
    const std::vector<ir::DPIExport> exports = {twice, split};
    DPICodeGenerator gen;
    write_text(dir_ / "dpi_declarations.hpp", gen.generate_dpi_header(imports, exports, ""));
    // The generated wrappers are appended to the file that defines the sv_ functions. For x =
    // 0x0305, sv_split puts bits 15 to 8, which are 3, into hi and bit 0, which is 1, into lo.
    write_text(dir_ / "exports.cpp", std::string(R"(#include "dpi_declarations.hpp"
#include "korvel/core/value4.hpp"
using namespace korvel;
// The model side of the exports: computed over the four-state values.
int32_t sv_twice(int32_t x) {
    return static_cast<int32_t>((core::Value4(32, x) + core::Value4(32, x)).to_uint64());
}
void sv_split(int32_t x, svLogicVecVal* hi, uint8_t* lo) {
    core::Value4 v(32, x);
    hi->aval = static_cast<uint32_t>(v.slice(15, 8).to_uint64());
    hi->bval = 0;
    *lo = static_cast<uint8_t>(v.slice(0, 0).to_uint64());
}
)") + gen.generate_export_wrapper(twice) + gen.generate_export_wrapper(split));
    // hi starts with bval = 1 so that an output that is not written back shows: a leftover bval
    // would add 10 to the sum. The factors 1000 and 10 keep the three results apart in a single
    // number.
    write_text(dir_ / "user.c", R"(extern int c_twice(int x);
typedef struct { unsigned aval, bval; } logic_units; /* svLogicVecVal */
extern void split(int x, logic_units* hi, unsigned char* lo);
int c_drive(int x) {
    logic_units hi = {0, 1};
    unsigned char lo = 0;
    split(x, &hi, &lo);
    return c_twice(x) * 1000 + (int)(hi.aval + hi.bval) * 10 + lo;
}
)");
    write_text(dir_ / "main.cpp", R"(#include <cstdio>
#include "dpi_declarations.hpp"
int main() {
    std::printf("%d\n", c_drive(0x0305));
    return 0;
}
)");
    const ProgramResult r = run({"main.cpp", "exports.cpp"}, {"user.c"});
    // 0x0305 is 773, so the printed number is 1546 * 1000 + 3 * 10 + 1 = 1546031.
    EXPECT_EQ(r.output, std::to_string(0x0305 * 2 * 1000 + 3 * 10 + 1) + "\n");
}

}  // namespace
}  // namespace korvel::codegen
