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

StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"mem", 8}, {"sig", 32}, {"bit1", 1}, {"byte8", 8}, {"en", 1}};
    gen.tables.array_signals = {"mem"};
    gen.tables.array_dims = {{"mem", {16}}};
    gen.tables.module_function_arg_widths = {{"do_task", {1, 8}}, {"f", {8}}};
    gen.tables.module_function_arg_dirs = {{"do_task", {0, 1}}, {"f", {0}}};
    return gen;
}

std::string call(StatementCodeGenerator& gen, const std::string& name, std::vector<std::string> args,
                 int indent = 1) {
    return gen.generate(ir::TaskCallStatement(name, std::move(args)), indent);
}

TEST(CallStatement, MemoryFiles) {
    StatementCodeGenerator gen = make_generator();
    EXPECT_EQ(call(gen, "$readmemh", {"\"m.hex\""}), "    // $readmemb/$readmemh: insufficient arguments\n");
    EXPECT_EQ(call(gen, "$readmemb", {"\"m.bin\"", "mem", "0", "3"}),
              "    sv_readmemb(\"m.bin\", mem_, mem_[0].width(), -1);\n");
    EXPECT_EQ(call(gen, "$writememh", {"\"o.hex\"", "mem"}),
              "    sv_writememh(\"o.hex\", mem_, mem_[0].width(), 0, SIZE_MAX, -1);\n");
    EXPECT_EQ(call(gen, "$writememh", {"\"o.hex\"", "mem", "sig"}),
              "    sv_writememh(\"o.hex\", mem_, mem_[0].width(), sig_.to_uint64(), SIZE_MAX, -1);\n");
    EXPECT_EQ(call(gen, "$writememb", {"\"o.bin\"", "mem", "sig", "sig"}),
              "    sv_writememb(\"o.bin\", mem_, mem_[0].width(), sig_.to_uint64(), sig_.to_uint64(), -1);\n");
    // A function call statement never takes the memory-file form.
    EXPECT_EQ(gen.generate(ir::FunctionCallStatement("$readmemh", {"\"m.hex\"", "mem"}), 0),
              "$readmemh(\"m.hex\", mem_);");
}

TEST(CallStatement, MemoryFilesFromArgumentTrees) {
    const auto file = [](const std::string& name) {
        auto e = std::make_shared<ir::Expr>();
        e->kind = ir::ExprKind::StringConstant;
        e->type = ir::ValueType::String;
        e->name = name;
        return ir::ExprPtr(e);
    };
    const ir::ExprPtr mem = ir::make_signal("mem", 0, false, ir::ValueType::Other);
    const ir::ExprPtr sig = ir::make_signal("sig", 32, false);
    struct Case {
        std::string name;
        std::vector<ir::ExprPtr> args;
        std::string expected;  // "" when the trees do not cover the call
    };
    // A memory declared [3:10]; a sub-array [7:4] of a two-dimensional memory.
    auto declared = std::make_shared<ir::Expr>(*mem);
    declared->range_left = 3;
    declared->range_right = 10;
    auto row = std::make_shared<ir::Expr>();
    row->kind = ir::ExprKind::ElementSelect;
    row->type = ir::ValueType::Other;
    row->msb = 7;
    row->lsb = 4;
    row->range_left = 0;
    row->range_right = 2;
    row->operands = {ir::make_signal("grid", 0, false, ir::ValueType::Other), ir::make_constant(32, 1, false)};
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
        // Not a memory: the text path takes the call.
        {"$readmemh", {file("m.hex"), sig}, ""},
    };
    for (const Case& c : cases) {
        StatementCodeGenerator gen = make_generator();
        gen.tables.array_signals.insert("grid");
        ir::TaskCallStatement statement(c.name, {"\"f\"", "x"});
        for (const ir::ExprPtr& arg : c.args)
            statement.arg_trees.push_back(ir::CallArgument{ir::kArgInput, nullptr, arg});
        const std::optional<std::string> tree = gen.tree_memory_file_task(statement, 1);
        EXPECT_EQ(tree.value_or(""), c.expected) << c.name;
    }
}

TEST(CallStatement, PlainCallsAndOutputsOfClockedProcesses) {
    StatementCodeGenerator gen = make_generator();
    EXPECT_EQ(call(gen, "do_task", {"en", "byte8"}), "    do_task(core::Logic4(en_), byte8_);");
    EXPECT_EQ(call(gen, "do_task", {"core::Logic4(true)", "byte8"}), "    do_task(core::Logic4(true), byte8_);");
    gen.tables.in_always_ff = true;
    EXPECT_EQ(call(gen, "do_task", {"en", "byte8"}), "    do_task(core::Logic4(en_), byte8_next_);");
    EXPECT_EQ(call(gen, "unknown_fn", {"sig"}, 0), "unknown_fn(sig_);");
    // Bare integers for vector parameters become values; real and string parameters take them as they are.
    gen.tables.in_always_ff = false;
    gen.tables.module_function_arg_widths["mix"] = {8, 0, 1};
    gen.tables.module_function_arg_dirs["mix"] = {0, 0, 0};
    EXPECT_EQ(call(gen, "mix", {"3", "2", "1"}, 0), "mix(core::Value4(32, 3), 2, core::Logic4(1));");
    EXPECT_EQ(call(gen, "mix", {"-7", "r", "en"}, 0), "mix(core::Value4(32, -7), r_, core::Logic4(en_));");
}

TEST(CallStatement, DpiOutputsUseTheDeclaredCTypes) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.add_dpi_function("c_get", {"int"}, {1}, {32}, {false});
    EXPECT_EQ(call(gen, "c_get", {"sig"}, 2),
              "        int32_t __dpi_tmp_0;\n        c_get(&__dpi_tmp_0);\n"
              "        sig_ = core::Value4(32, static_cast<uint64_t>(__dpi_tmp_0));\n");

    gen.tables.add_dpi_function("c_bits", {"bit", "logic", "logic"}, {2, 1, 0}, {8, 1, 8}, {false, false, false});
    // Packed vectors go through svBitVecVal or svLogicVecVal units: an inout
    // starts from the target's value and is read back from the units.
    EXPECT_EQ(call(gen, "c_bits", {"byte8", "bit1", "byte8"}, 0),
              "korvel::dpi::PackedArgument __dpi_tmp_1(byte8_, 8, false);\nuint8_t __dpi_tmp_2;\n"
              "c_bits(__dpi_tmp_1.bits(), &__dpi_tmp_2, korvel::dpi::PackedArgument(byte8_, 8, true).logic());\n"
              "byte8_ = __dpi_tmp_1.value();\n"
              "bit1_ = core::Logic4::from_svLogic(__dpi_tmp_2);\n");

    // An open-array output takes a number but no temporary.
    gen.tables.add_dpi_function("c_fill", {"int"}, {1}, {32}, {true});
    EXPECT_EQ(call(gen, "c_fill", {"mem"}, 0), "c_fill(mem_);\n");
    EXPECT_EQ(gen.scope.dpi_temp_counter, 4);

    // A local target is assigned the temporary as it is; clocked processes write buffers.
    gen.scope.local_names.insert("r");
    gen.tables.in_always_ff = true;
    EXPECT_EQ(call(gen, "c_get", {"r"}, 0), "int32_t __dpi_tmp_4;\nc_get(&__dpi_tmp_4);\nr = __dpi_tmp_4;\n");
    EXPECT_EQ(call(gen, "c_get", {"sig"}, 0),
              "int32_t __dpi_tmp_5;\nc_get(&__dpi_tmp_5);\nsig_next_ = core::Value4(32, static_cast<uint64_t>(__dpi_tmp_5));\n");
}

TEST(CallStatement, DpiStringOutputsAndFourStateInouts) {
    StatementCodeGenerator gen = make_generator();
    gen.scope.local_names.insert("label");
    // An output string goes to the import's string wrapper (a std::string&) as it is.
    gen.tables.add_dpi_function("c_name", {"string", "int"}, {1, 0}, {0, 32}, {false, false});
    EXPECT_EQ(call(gen, "c_name", {"label", "sig"}, 0), "c_name(label, static_cast<int32_t>((sig_).to_uint64()));\n");
    gen.tables.add_dpi_function("c_edit", {"string"}, {2}, {0}, {false});
    EXPECT_EQ(call(gen, "c_edit", {"label"}, 1), "    c_edit(label);\n");
    // A one-bit logic inout starts in the svLogic encoding that its result is read back in.
    gen.tables.add_dpi_function("c_flip", {"logic", "bit"}, {2, 2}, {1, 16}, {false, false});
    EXPECT_EQ(call(gen, "c_flip", {"en", "sig"}, 0),
              "uint8_t __dpi_tmp_2 = static_cast<uint8_t>((en_).to_svLogic());\n"
              "korvel::dpi::PackedArgument __dpi_tmp_3(sig_, 16, false);\n"
              "c_flip(&__dpi_tmp_2, __dpi_tmp_3.bits());\n"
              "en_ = core::Logic4::from_svLogic(__dpi_tmp_2);\n"
              "sig_ = __dpi_tmp_3.value();\n");
}

TEST(Declarations, Forms) {
    StatementCodeGenerator gen = make_generator();
    struct Case {
        std::string name, type;
        int32_t width;
        std::string init, expected;
        // Without an initialiser a four-state local starts at x, a two-state one at 0.
        bool four_state = true;
    };
    const std::vector<Case> cases = {
        {"l", "core::Logic4", 1, "", "    [[maybe_unused]] core::Logic4 l(false);", false},
        {"lx", "core::Logic4", 1, "", "    [[maybe_unused]] core::Logic4 lx;"},
        {"v", "core::Value4", 8, "5", "    [[maybe_unused]] core::Value4 v(8, 5);"},
        {"e", "core::Value4", 8, "", "    [[maybe_unused]] core::Value4 e(8);"},
        {"b", "core::Value4", 8, "", "    [[maybe_unused]] core::Value4 b(8, 0ULL);", false},
        {"fv", "core::Value4", 8, "f(sig)", "    [[maybe_unused]] core::Value4 fv = f(sig_);"},
        {"n", "int", 32, "sig", "    [[maybe_unused]] int n = sig_.to_uint64();"},
        {"z", "int", 32, "", "    [[maybe_unused]] int z = 0;"},
        {"d", "double", 64, "", "    [[maybe_unused]] double d;"},
        {"lv", "std::vector<core::Logic4>", 4, "",
         "    [[maybe_unused]] std::vector<core::Logic4> lv(4, core::Logic4());"},
        {"bv", "std::vector<core::Logic4>", 4, "",
         "    [[maybe_unused]] std::vector<core::Logic4> bv(4, core::Logic4(false));", false},
        {"vv", "std::vector<core::Value4>", (3 << 16) | 12, "",
         "    [[maybe_unused]] std::vector<core::Value4> vv(3, core::Value4(12));"},
        {"wv", "std::vector<core::Value4>", (3 << 16) | 12, "",
         "    [[maybe_unused]] std::vector<core::Value4> wv(3, core::Value4(12, 0ULL));", false},
        // Array patterns: a default fills every element, a list of the right length gives each.
        {"vd", "std::vector<core::Value4>", (4 << 16) | 8, "'{default: 8'd17}",
         "    [[maybe_unused]] std::vector<core::Value4> vd(4, core::Value4(8, core::Value4(8, 17)));"},
        {"vl", "std::vector<core::Value4>", (2 << 16) | 8, "'{8'd1, sig}",
         "    [[maybe_unused]] std::vector<core::Value4> vl{core::Value4(8, core::Value4(8, 1)), "
         "core::Value4(8, sig_)};"},
        {"ld", "std::vector<core::Logic4>", 3, "'{default: 1'd1}",
         "    [[maybe_unused]] std::vector<core::Logic4> ld(3, core::Logic4(core::Logic4(true)));"},
        {"vs", "std::vector<core::Value4>", (3 << 16) | 8, "'{8'd1, 8'd2}",
         "    [[maybe_unused]] std::vector<core::Value4> vs(3, core::Value4(8));"},
    };
    for (const auto& c : cases) {
        ir::VariableDeclStatement d(c.name, c.type, c.width, c.init);
        d.four_state = c.four_state;
        EXPECT_EQ(gen.generate(d, 1), c.expected) << c.name;
    }
    EXPECT_TRUE(gen.is_value4_parameter("v"));
    EXPECT_TRUE(gen.is_array_identifier("vv"));
    EXPECT_EQ(gen.scope.local_names.count("n"), 1u);
    ir::VariableDeclStatement again("n", "int", 32, "1");
    EXPECT_EQ(gen.generate(again, 1), "/* skipped duplicate var: n */");
    ir::VariableDeclStatement fixed("n", "int", 32, "1");
    fixed.is_static = true;
    EXPECT_EQ(gen.generate(fixed, 1), "    [[maybe_unused]] static int n = 1;");
}

TEST(Returns, FitTheResultWidth) {
    StatementCodeGenerator gen = make_generator();
    auto ret = [&](const std::string& value) { return gen.generate(ir::ReturnStatement(value), 1); };
    EXPECT_EQ(ret(""), "    return;");
    EXPECT_EQ(ret("sig"), "    return sig_;");
    gen.tables.return_width = 1;
    EXPECT_EQ(ret("true"), "    return true;");
    EXPECT_EQ(ret("en"), "    return core::Logic4(en_);");
    gen.tables.return_width = 8;
    EXPECT_EQ(ret("(5)"), "    return core::Value4(8, (5));");
    gen.scope.local_names = {"k"};
    EXPECT_EQ(ret("(k + 1)"), "    return core::Value4(8, (k + 1));");
    gen.tables.return_width = 4;
    EXPECT_EQ(ret("(sig & byte8)"), "    return ((sig_ & byte8_)).slice(3, 0);");
}

}  // namespace
}  // namespace korvel::codegen
