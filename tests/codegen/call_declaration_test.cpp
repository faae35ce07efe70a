// Task, function, DPI and memory-file calls; variable declarations and returns.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// Gives each test, and each memory-file case, a generator of its own. The argument widths and
// directions are parallel lists with one entry per formal: f takes a single 8-bit argument, which
// is why the call tree in the declaration test resizes sig to 8 bits.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"mem", 8}, {"sig", 32}, {"bit1", 1}, {"byte8", 8}, {"en", 1}};
    gen.tables.array_signals = {"mem"};
    gen.tables.array_dims = {{"mem", {16}}};
    gen.tables.module_function_arg_widths = {{"do_task", {1, 8}}, {"f", {8}}};
    gen.tables.module_function_arg_dirs = {{"do_task", {0, 1}}, {"f", {0}}};
    return gen;
}

// Calls tree_memory_file_task() directly instead of going through generate(), so a call that the
// trees do not cover shows up as an empty optional. In the expected MemorySpan the first number is
// the lowest index of the memory, followed by the start and finish addresses.
TEST(CallStatement, MemoryFilesFromArgumentTrees) {
    // Builds a string constant node, whose text is kept in the name field. The golden texts pass
    // its length too, as in std::string("m.hex", 5).
    const auto file = [](const std::string& name) {
        auto e = std::make_shared<ir::Expr>();
        e->kind = ir::ExprKind::StringConstant;
        e->type = ir::ValueType::String;
        e->name = name;
        return ir::ExprPtr(e);
    };
    // Width 0 and type Other mark a whole memory here, in contrast to sig, a 32-bit value that can
    // serve as an address.
    const ir::ExprPtr mem = ir::make_signal("mem", 0, false, ir::ValueType::Other);
    const ir::ExprPtr sig = ir::make_signal("sig", 32, false);
    struct Case {
        std::string name;
        std::vector<ir::ExprPtr> args;
        std::string expected;  // "" when the trees do not cover the call
    };
    // A memory declared [3:10]; a sub-array [7:4] of a two-dimensional memory.
    auto declared = std::make_shared<ir::Expr>(*mem);
    // The range is set on a copy, so mem itself stays unchanged. With no addresses given, [3:10]
    // yields the span {3, 3, 10}.
    declared->range_left = 3;
    declared->range_right = 10;
    auto row = std::make_shared<ir::Expr>();
    row->kind = ir::ExprKind::ElementSelect;
    row->type = ir::ValueType::Other;
    // msb and lsb hold the range of the selected sub-array, while range_left and range_right hold
    // that of the dimension being indexed. The constant index 1 lies within [0:2], hence
    // at_inside(&grid_, 1), and [7:4] gives the span {4, 4, 7}, lowest index first.
    row->msb = 7;
    row->lsb = 4;
    row->range_left = 0;
    row->range_right = 2;
    row->operands = {ir::make_signal("grid", 0, false, ir::ValueType::Other), ir::make_constant(32, 1, false)};
    // The text expected for sig wherever it is used as a start or finish address.
    const std::string address = "static_cast<int64_t>((core::ex::v(sig_, 32)).to_uint64())";
    const std::string task = "    korvel::sim::helpers::";
    const std::vector<Case> cases = {
        {"$readmemh", {file("m.hex"), declared},
         task + "sv_load_memory(\"$readmemh\", true, std::string(\"m.hex\", 5), &mem_, "
                "korvel::sim::helpers::MemorySpan{3, 3, 10});"},
        {"$readmemb", {file("m.bin"), declared, sig, sig},
         task + "sv_load_memory(\"$readmemb\", false, std::string(\"m.bin\", 5), &mem_, "
                "korvel::sim::helpers::MemorySpan{3, " + address + ", " + address + "});"},
        // A start address alone: up to the highest index.
        {"$readmemh", {file("m.hex"), declared, sig},
         task + "sv_load_memory(\"$readmemh\", true, std::string(\"m.hex\", 5), &mem_, "
                "korvel::sim::helpers::MemorySpan{3, " + address + ", 10});"},
        {"$readmemh", {file("m.hex"), row},
         task + "sv_load_memory(\"$readmemh\", true, std::string(\"m.hex\", 5), core::ex::at_inside(&grid_, 1), "
                "korvel::sim::helpers::MemorySpan{4, 4, 7});"},
        {"$writememh", {file("o.hex"), declared},
         task + "sv_store_memory(\"$writememh\", true, std::string(\"o.hex\", 5), &mem_, "
                "korvel::sim::helpers::MemorySpan{3, 3, 10});"},
        {"$writememb", {file("o.bin"), declared, sig},
         task + "sv_store_memory(\"$writememb\", false, std::string(\"o.bin\", 5), &mem_, "
                "korvel::sim::helpers::MemorySpan{3, " + address + ", 10});"},
        // Not a memory: no memory-file form.
        {"$readmemh", {file("m.hex"), sig}, ""},
    };
    for (const Case& c : cases) {
        StatementCodeGenerator gen = make_generator();
        // grid is used by the sub-array case alone and is not among the arrays that
        // make_generator() registers.
        gen.tables.array_signals.insert("grid");
        // The argument texts differ from the trees on purpose of the check: the expected file
        // names and memories can only come from arg_trees.
        ir::TaskCallStatement statement(c.name, {"\"f\"", "x"});
        for (const ir::ExprPtr& arg : c.args)
            statement.arg_trees.push_back(ir::CallArgument{ir::kArgInput, nullptr, arg});
        const std::optional<std::string> tree = gen.tree_memory_file_task(statement, 1);
        // An empty optional becomes "", which is how the table marks a call that gets no
        // memory-file form.
        EXPECT_EQ(tree.value_or(""), c.expected) << c.name;
    }
}

// A pattern for an array [0:n-1] with `values` (element 0 first).
ir::ExprPtr pattern(std::vector<ir::ExprPtr> values) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Pattern;
    e->type = ir::ValueType::Other;
    // The size has to be read before the values are moved into the operands on the next line. Four
    // values give a right bound of 3.
    e->range_right = static_cast<int32_t>(values.size()) - 1;
    e->operands = std::move(values);
    return e;
}

// One generator runs through the whole table because generate() also records what it declares, and
// the checks after the loop depend on those records. Names in the table must therefore be
// distinct, or a row would yield the duplicate notice instead of a declaration.
TEST(Declarations, Forms) {
    StatementCodeGenerator gen = make_generator();
    const ir::ExprPtr sig = tree::var("sig", 32);
    // A user function call as initialiser. Its argument is expected inside core::ex::Arg and its
    // result is read back at the call's width, 8 bits.
    auto call_f = std::make_shared<ir::Expr>();
    call_f->kind = ir::ExprKind::Call;
    call_f->name = "f";
    call_f->width = 8;
    call_f->operands = {tree::resize(sig, 8)};
    struct Case {
        std::string name, type;
        // For a vector of Value4 this packs two numbers, the element count above bit 16 and the
        // element width below: (3 << 16) | 12 means 3 elements of 12 bits. For a vector of Logic4
        // it is the plain element count.
        int32_t width;
        ir::ExprPtr init;
        std::string expected;
        // Without an initialiser a four-state local starts at x, a two-state one at 0.
        bool four_state = true;
    };
    const std::string v8 = "core::Value4(8, UINT64_C(";
    const std::vector<Case> cases = {
        {"l", "core::Logic4", 1, nullptr, "    [[maybe_unused]] core::Logic4 l(false);", false},
        {"lx", "core::Logic4", 1, nullptr, "    [[maybe_unused]] core::Logic4 lx;"},
        {"v", "core::Value4", 8, tree::num(8, 5), "    [[maybe_unused]] core::Value4 v = " + v8 + "0x5));"},
        {"e", "core::Value4", 8, nullptr, "    [[maybe_unused]] core::Value4 e(8);"},
        {"b", "core::Value4", 8, nullptr, "    [[maybe_unused]] core::Value4 b(8, 0ULL);", false},
        {"fv", "core::Value4", 8, call_f,
         "    [[maybe_unused]] core::Value4 fv = core::ex::v(f(core::ex::Arg{core::ex::resize(core::ex::v(sig_, 32), 8, "
         "false)}), 8);"},
        {"n", "int", 32, sig, "    [[maybe_unused]] int n = static_cast<int>((core::ex::v(sig_, 32)).to_uint64());"},
        {"z", "int", 32, nullptr, "    [[maybe_unused]] int z = 0;"},
        {"d", "double", 64, nullptr, "    [[maybe_unused]] double d;"},
        {"lv", "std::vector<core::Logic4>", 4, nullptr,
         "    [[maybe_unused]] std::vector<core::Logic4> lv(4, core::Logic4());"},
        {"bv", "std::vector<core::Logic4>", 4, nullptr,
         "    [[maybe_unused]] std::vector<core::Logic4> bv(4, core::Logic4(false));", false},
        {"vv", "std::vector<core::Value4>", (3 << 16) | 12, nullptr,
         "    [[maybe_unused]] std::vector<core::Value4> vv(3, core::Value4(12));"},
        {"wv", "std::vector<core::Value4>", (3 << 16) | 12, nullptr,
         "    [[maybe_unused]] std::vector<core::Value4> wv(3, core::Value4(12, 0ULL));", false},
        // Array patterns: one value for every element fills them, else each element gets its own.
        {"vd", "std::vector<core::Value4>", (4 << 16) | 8,
         pattern({tree::num(8, 17), tree::num(8, 17), tree::num(8, 17), tree::num(8, 17)}),
         "    [[maybe_unused]] std::vector<core::Value4> vd(4, " + v8 + "0x11)));"},
        {"vl", "std::vector<core::Value4>", (2 << 16) | 8, pattern({tree::num(8, 1), tree::var("byte8", 8)}),
         "    [[maybe_unused]] std::vector<core::Value4> vl{" + v8 + "0x1)), core::ex::v(byte8_, 8)};"},
        {"ld", "std::vector<core::Logic4>", 3, pattern({tree::num(1, 1), tree::num(1, 1), tree::num(1, 1)}),
         "    [[maybe_unused]] std::vector<core::Logic4> ld(3, core::Logic4((core::Value4(1, UINT64_C(0x1))).get_bit(0)));"},
    };
    for (const auto& c : cases) {
        auto d = decl(c.name, c.type, c.width, c.init);
        // The flag is set on the finished statement through a cast, which relies on decl()
        // returning a VariableDeclStatement.
        static_cast<ir::VariableDeclStatement&>(*d).four_state = c.four_state;
        EXPECT_EQ(gen.generate(*d, 1), c.expected) << c.name;
    }
    // These look up what the loop left behind: v as a four-state value, vv as an array and n as a
    // local name.
    EXPECT_TRUE(gen.is_value4_parameter("v"));
    EXPECT_TRUE(gen.is_array_identifier("vv"));
    EXPECT_EQ(gen.scope.local_names.count("n"), 1u);
    // n is already declared, so the statement shrinks to a notice without indentation and its
    // initialiser is dropped.
    EXPECT_EQ(gen.generate(*decl("n", "int", 32, tree::int_num(1)), 1), "/* skipped duplicate var: n */");
    // The last argument asks for a static variable. That form is printed in full even though n is
    // already known.
    EXPECT_EQ(gen.generate(*decl("n", "int", 32, tree::int_num(1), true), 1),
              "    [[maybe_unused]] static int n = static_cast<int>((core::Value4(32, UINT64_C(0x1))).to_uint64());");
}

TEST(Returns, FitTheResultWidth) {
    StatementCodeGenerator gen = make_generator();
    // A null value stands for a return without an expression.
    auto ret = [&](const ir::ExprPtr& value) {
        return value ? gen.generate(*return_stmt(value), 1) : gen.generate(ir::ReturnStatement(), 1);
    };
    EXPECT_EQ(ret(nullptr), "    return;");
    const ir::ExprPtr sig = tree::var("sig", 32);
    // The value comes at the result's width; it is returned as the result's C++ type.
    gen.tables.return_width = 32;
    EXPECT_EQ(ret(sig), "    return core::Value4(32, core::ex::v(sig_, 32));");
    // Width 1 switches the result type: bit 0 is taken out and returned as a Logic4, while the
    // widths 32 and 8 return a Value4 of that width.
    gen.tables.return_width = 1;
    EXPECT_EQ(ret(tree::var("en", 1)), "    return core::Logic4((core::ex::v(en_, 1)).get_bit(0));");
    gen.tables.return_width = 8;
    EXPECT_EQ(ret(tree::num(8, 5)), "    return core::Value4(8, core::Value4(8, UINT64_C(0x5)));");
    // Makes k a local, so that it is printed bare in the sum below.
    gen.scope.local_names = {"k"};
    const std::string k_plus_1 = ret(tree::resize(tree::op(ir::BinaryOp::Add, tree::int_var("k"), tree::int_num(1)), 8));
    // rfind with position 0 matches only at the start of the text, so this pins the opening up to
    // the is_known(k) test and leaves the rest of the expression open.
    EXPECT_EQ(k_plus_1.rfind("    return core::Value4(8, (core::ex::is_known(k) ? ", 0), 0u) << k_plus_1;
}

}  // namespace
}  // namespace korvel::codegen
