// File naming, class naming, out-of-line rewriting and the assembled header and
// source file of a module class.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "codegen/modules/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// A file that cannot be opened gives an empty string rather than an error, because nothing is
// inserted into the stream. Comparing the result with non-empty generated text therefore also
// fails when the file is missing.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Deletes whatever an earlier run left under this name but does not create the directory, so tests
// that need it to exist must create it themselves. Each caller needs its own name: two tests
// sharing one would delete each other's output. A path that does not exist yet is not an error for
// remove_all.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "codegen_modules_frame" / name;
    fs::remove_all(dir);
    return dir;
}

TEST(FileNaming, LongDefinitionNamesAreCutToOneHundredFiftyCharacters) {
    // Exactly 150 characters is still within the limit, so the name comes back unchanged and
    // without a hash.
    const std::string exact(150, 'a');
    EXPECT_EQ(ModuleCodeGenerator::truncate_def_name(exact), exact);

    // The two names differ only in character 151, so a plain cut at 150 would map both to the same
    // file.
    const std::string long_a = std::string(151, 'b');
    const std::string long_b = std::string(150, 'b') + "c";
    const std::string a = ModuleCodeGenerator::truncate_def_name(long_a);
    const std::string b = ModuleCodeGenerator::truncate_def_name(long_b);
    EXPECT_EQ(a.size(), 150u);
    EXPECT_EQ(b.size(), 150u);
    EXPECT_NE(a, b);
    // The tail is an underscore plus the hash of the full, uncut name in hex. std::hash differs
    // between standard libraries and the hex text is not zero-padded, so the test computes the
    // suffix and takes its length from the string. With 16 digits the suffix is 17 characters,
    // leaving the first 133 of the name.
    std::stringstream hex;
    hex << "_" << std::hex << std::hash<std::string>{}(long_a);
    EXPECT_EQ(a.substr(150 - hex.str().size()), hex.str());
    EXPECT_EQ(a.substr(0, 150 - hex.str().size()), long_a.substr(0, 150 - hex.str().size()));
}

// A module named like a design-wide file ("functions.hpp", "main.cpp") would overwrite it or
// be overwritten by it, depending on which is written last.
TEST(FileNaming, DefinitionsNamedLikeDesignWideFilesKeepTheirOwnFiles) {
    // The suffix uses a hyphen, which an ordinary identifier cannot contain, so the new name does
    // not collide with a module that is really called functions_unit.
    for (const std::string name : {"functions", "main", "sim_globals", "sv_helpers", "dpi_extern", "dpi_stubs",
                                   "design_metadata", "sim_loop", "vpi_api", "svdpi"})
        EXPECT_EQ(ModuleCodeGenerator::truncate_def_name(name), name + "-unit");
    // Only a match of the whole name is reserved. An underscore variant or a longer name that
    // merely starts with a reserved word passes through untouched.
    EXPECT_EQ(ModuleCodeGenerator::truncate_def_name("functions_unit"), "functions_unit");
    EXPECT_EQ(ModuleCodeGenerator::truncate_def_name("mains"), "mains");
}

TEST(ClassNaming, UnderscoresStartUpperCaseWords) {
    // Underscores are dropped and the character after one is upper-cased; the rest keeps its case,
    // so CPU stays CPU. In x_9y the digit uses up the word start, and the y after it stays lower
    // case. A name made only of underscores yields an empty string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"my_fifo", "MyFifo"}, {"top", "Top"}, {"a__b", "AB"},         {"_x", "X"},
        {"CPU_core2", "CPUCore2"}, {"_", ""},  {"abc_", "Abc"},        {"x_9y", "X9y"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ModuleCodeGenerator::to_pascal_case(name), expected) << name;
}

TEST(OutOfLine, MethodHeadsGetThePrefixAndEveryLineLosesOneLevel) {
    // The input mixes what must and must not be taken for a method head: a comment at class level,
    // a nested if, a lambda with its own parameter list and body, a directive in column zero, and
    // a one-line method. The last line deliberately has no newline.
    const std::string in =
        "    // comment between methods\n"
        "    void eval() {\n"
        "        if (x) {\n"
        "            auto f = [](int a) { return a; };\n"
        "        }\n"
        "    }\n"
        "\n"
        "#pragma something\n"
        "    bool eval_ff() { return false; }\n"
        "    void last() {\n"
        "    }";
    // Only the heads at class-body level gain the prefix, while the if and the lambda are merely
    // shifted left by four spaces. The directive has no indentation to lose and stays as it is,
    // and the unterminated last line gains a newline.
    const std::string expected =
        "// comment between methods\n"
        "void Top::eval() {\n"
        "    if (x) {\n"
        "        auto f = [](int a) { return a; };\n"
        "    }\n"
        "}\n"
        "\n"
        "#pragma something\n"
        "bool Top::eval_ff() { return false; }\n"
        "void Top::last() {\n"
        "}\n";
    EXPECT_EQ(make_out_of_line(in, "Top::"), expected);
    // Empty input must stay empty: the newline added to an unterminated last line must not appear
    // here.
    EXPECT_EQ(make_out_of_line("", "Top::"), "");
}

TEST(HeaderFrame, EmptyModuleYieldsTheFixedFrame) {
    ir::Module m("plain");
    ModuleCodeGenerator gen;
    // With no signals, processes or generator flags, the common methods are still declared, while
    // functions.hpp, the edge-tracking section and initial() are absent. The whole header is
    // compared, so any change to the fixed frame has to be repeated here.
    const std::string expected =
        "#pragma once\n\n"
        "#include <array>\n#include <cstdint>\n#include <memory>\n#include <string>\n#include <vector>\n"
        "#include \"korvel/core/logic4.hpp\"\n#include \"korvel/core/value4.hpp\"\n"
        "#include \"korvel/core/value4_expression.hpp\"\n"
        "#include \"korvel/ir/module.hpp\"\n#include \"korvel/ir/signal.hpp\"\n"
        "#include \"korvel/vpi/signal_bridge.hpp\"\n#include \"sv_helpers.hpp\"\n"
        "\nnamespace korvel {\nnamespace sim {\n\n"
        "/**\n * @brief Generated simulation class for module: plain\n */\n"
        "class Plain {\npublic:\n    Plain() = default;\n\n"
        "\n    // Method declarations (implementations in .cpp)\n"
        "    void commit_registers();\n    void initialize_next_buffers();\n"
        "    void eval();\n    bool eval_ff();\n    bool settled() const;\n"
        "    static std::unique_ptr<korvel::ir::Module> build_ir_metadata();\n"
        "    void register_signal_bridges(korvel::vpi::SignalBridge& bridge,\n"
        "                                 const std::string& vpi_prefix,\n"
        "                                 bool is_top,\n"
        "                                 int max_depth = -1,\n"
        "                                 int current_depth = 0);\n"
        "\nprivate:\n"
        "    // Internal signals (to be generated)\n"
        "};\n\n"
        "} // namespace sim\n} // namespace korvel\n";
    EXPECT_EQ(gen.generate_header(m), expected);
}

TEST(HeaderFrame, CounterHeaderGolden) {
    auto m = counter_module("u_counter");
    // The two names differ so that the test shows where each is used: the instance name u_counter
    // appears in the doc comment, the definition name counter becomes the class name.
    m->set_definition_name("counter");
    ModuleCodeGenerator gen;
    // This flag alone adds the functions.hpp include, which comes after the fixed includes.
    gen.has_functions = true;
    const std::string header = gen.generate_header(*m);
    // Only the text from functions.hpp onward is pinned. The includes before it are covered by the
    // empty-module test.
    const std::string expected_tail =
        "#include \"functions.hpp\"\n"
        "\nnamespace korvel {\nnamespace sim {\n\n"
        "/**\n * @brief Generated simulation class for module: u_counter\n */\n"
        "class Counter {\npublic:\n    Counter() = default;\n\n"
        "    // Ports\n"
        "    core::Logic4 clk_{core::Logic4State::ZERO};  // input\n"
        "    core::Value4 q_{4, 0ULL};  // output [3:0]\n"
        "\n    // Method declarations (implementations in .cpp)\n"
        "    void commit_registers();\n    void initialize_next_buffers();\n"
        "    void eval_ff_count();\n"
        "    void eval();\n    bool eval_ff();\n    bool settled() const;\n"
        "    static std::unique_ptr<korvel::ir::Module> build_ir_metadata();\n"
        "    void register_signal_bridges(korvel::vpi::SignalBridge& bridge,\n"
        "                                 const std::string& vpi_prefix,\n"
        "                                 bool is_top,\n"
        "                                 int max_depth = -1,\n"
        "                                 int current_depth = 0);\n"
        "\n    // Register next-state buffers for nonblocking assignment semantics\n"
        "    core::NextStateValue<core::Value4> q_next_{4, 0ULL};  // next-state buffer [3:0], committed when written\n"
        "\nprivate:\n"
        "\n    // Edge detection previous value tracking\n"
        "    bool clk_edge_prev_ = false;\n"
        "};\n\n"
        "} // namespace sim\n} // namespace korvel\n";
    // Without this check a header shorter than the expected tail would make the unsigned
    // subtraction below wrap around, and substr would throw instead of reporting a readable
    // failure.
    ASSERT_GE(header.size(), expected_tail.size());
    EXPECT_EQ(header.substr(header.size() - expected_tail.size()), expected_tail);
}

TEST(SourceFrame, CounterSourceGolden) {
    auto m = counter_module();
    ModuleCodeGenerator gen;
    gen.has_dpi = true;
    // The increment has two paths: when q_ holds only known bits, it is done on a plain word and
    // masked with 0xf, so 15 + 1 wraps to 0; otherwise the four-state add runs. Both write
    // q_next_, and q_ changes only in commit_registers(). In eval_ff() the previous clock value is
    // updated after the edge test, so a second call with the clock still high fires nothing. It
    // starts as false, so a clock that is already one on the first call counts as a rising edge.
    const std::string expected =
        "#include \"counter.hpp\"\n#include \"sim_globals.hpp\"\n#include <bit>\n#include <iostream>\n"
        "#include \"korvel/ir/signal.hpp\"\n#include \"dpi_extern.hpp\"\n"
        "\nnamespace korvel {\nnamespace sim {\n\n"
        "/**\n * @brief Commit nonblocking assignments at end of time step\n *\n"
        " * IEEE 1800-2023 Section 10.4.2: Copies _next_ buffers to current state.\n */\n"
        "void Counter::commit_registers() {\n    q_next_.commit_narrow_to(q_);\n}\n\n"
        "/**\n * @brief Initialize next-state buffers with current values\n *\n"
        " * Called at initialization to ensure _next_ buffers have valid values.\n */\n"
        "void Counter::initialize_next_buffers() {\n    q_next_.load_from(q_);\n}\n\n"
        "// always_ff: count @(posedge clk)\n"
        "void Counter::eval_ff_count() {\n"
        "    (core::ex::is_known(q_)) ? core::ex::store_word(((core::ex::word(q_, 4) + UINT64_C(0x1)) & UINT64_C(0xf)), 4, "
        "q_next_) : [&]() KORVEL_FOUR_STATE_PATH { core::ex::store(q_next_, core::Value4::add(core::ex::v(q_, 4), "
        "core::Value4(4, UINT64_C(0x1)))); }();\n"
        "}\n\n\n"
        "/**\n * @brief Evaluate all combinational logic\n *\n"
        " * Calls all always_comb/always_latch process methods,\n"
        " * continuous assignment methods, and child module eval().\n */\n"
        "void Counter::eval() {\n}\n\n"
        "/**\n * @brief Evaluate sequential logic with edge detection\n *\n"
        " * Reads clock/reset signals from member variables, detects edges\n"
        " * using internally stored previous values, and calls always_ff\n"
        " * process methods. Also forwards eval_ff() to child instances.\n */\n"
        "bool Counter::eval_ff() {\n"
        "    bool edge_fired_ = false;\n"
        "    bool clk_curr = clk_.is_one();\n"
        "    if ((!clk_edge_prev_ && clk_curr)) {\n"
        "        eval_ff_count();\n"
        "        edge_fired_ = true;\n"
        "    }\n"
        "    clk_edge_prev_ = clk_curr;\n"
        "    return edge_fired_;\n"
        "}\n\n";
    const std::string source = gen.generate_implementation(*m);
    ASSERT_GE(source.size(), expected.size());
    // Only the beginning of the source is compared exactly. Of what follows eval_ff(), just the
    // closing namespaces are checked.
    EXPECT_EQ(source.substr(0, expected.size()), expected);
    EXPECT_NE(source.find("} // namespace sim\n} // namespace korvel\n"), std::string::npos);
}

TEST(SourceFrame, LeafWithoutRegistersGetsEmptyBufferMethods) {
    ir::Module m("leaf");
    m.add_signal(signal("a", 1, SignalDirection::Input));
    m.add_signal(signal("y", 1, SignalDirection::Output));
    // The output is driven by a continuous assignment, so nothing needs a next-state buffer. Both
    // buffer methods must still be defined, because the header declares them for every module.
    add_assign(m, "y", "a", 1);
    ModuleCodeGenerator gen;
    const std::string source = gen.generate_implementation(m);
    EXPECT_NE(source.find("void Leaf::commit_registers() {}\n\nvoid Leaf::initialize_next_buffers() {}\n\n"),
              std::string::npos);
    // has_dpi was left at its default, so the include seen in the counter source must not appear.
    EXPECT_EQ(source.find("dpi_extern.hpp"), std::string::npos);
}

TEST(HeaderFrame, DeclarationOrderOfAssignmentsAndProcesses) {
    // Assignments are numbered in the order they are added: a is 0, y is 1, c is 2 and the second
    // driver of y is 3. The expected text declares 0 and 2 first, then a single eval_assign_1 for
    // both drivers of y, with no eval_assign_3.
    ir::Module m("m");
    add_assign(m, "a", "b", 1);
    add_assign(m, "y", "b", 1);
    add_assign(m, "c", "b", 1);
    add_assign(m, "y", "d", 1);
    // One edge in the sensitivity list is enough to make a general always process clocked, even
    // next to a level entry, so it gets the eval_ff_ prefix. The next process has levels only and
    // becomes a plain eval_levels().
    add_process(m, "clocked", ir::ProcessKind::Always, {level("a"), posedge("clk")});
    add_process(m, "levels", ir::ProcessKind::Always, {level("a"), level("b")});
    add_process(m, "start", ir::ProcessKind::Initial);
    // A process without a name is declared with "anonymous" in its place, since the bare prefix
    // would not identify it.
    add_process(m, "", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    ModuleCodeGenerator gen;
    const std::string header = gen.generate_header(m);
    const std::string expected =
        "    void initialize_next_buffers();\n"
        "    void eval_assign_0();\n    void eval_assign_2();\n    void eval_assign_1();\n"
        // Two clocked processes: both are inlined into eval_ff().
        "    [[gnu::always_inline]] inline void eval_ff_clocked();\n    void eval_levels();\n    void eval_start();\n"
        "    [[gnu::always_inline]] inline void eval_ff_anonymous();\n"
        "    void eval();\n    bool eval_ff();\n    bool settled() const;\n    void initial();\n";
    EXPECT_NE(header.find(expected), std::string::npos) << header;
}

TEST(Writers, WriteToDirectoryWritesHeaderAndSource) {
    // Neither the directory nor its parent exists at this point, so the call has to create the
    // whole path.
    const fs::path dir = fresh_dir("ok") / "nested";
    auto m = counter_module();
    ModuleCodeGenerator gen;
    ASSERT_TRUE(gen.write_to_directory(*m, dir));
    // The expected text comes from a second run of the same generator, so this also requires that
    // generating twice gives identical output.
    EXPECT_EQ(read_file(dir / "counter.hpp"), gen.generate_header(*m));
    EXPECT_EQ(read_file(dir / "counter.cpp"), gen.generate_implementation(*m));
}

TEST(Writers, UncreatableDirectoryFailsWithoutFiles) {
    const fs::path base = fresh_dir("blocked");
    fs::create_directories(base);
    // The temporary stream closes at the end of this statement, so a regular file is on disk
    // before the call. A directory cannot be created beneath it.
    std::ofstream(base / "file") << "x";
    auto m = counter_module();
    ModuleCodeGenerator gen;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(gen.write_to_directory(*m, base / "file" / "sub"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("  write_to_directory: create_directories failed for "), std::string::npos) << err;
}

TEST(Writers, UnopenableHeaderStopsBeforeTheSource) {
    const fs::path dir = fresh_dir("header");
    fs::create_directories(dir / "counter.hpp");  // a directory where the header should go
    auto m = counter_module();
    ModuleCodeGenerator gen;
    ::testing::internal::CaptureStderr();
    // The output directory already exists, which must not count as a failure. The error has to
    // come from opening the header.
    EXPECT_FALSE(gen.write_to_directory(*m, dir));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("  write_header: failed to open "), std::string::npos) << err;
    // The header is written first, and its failure ends the call, so no source is left without a
    // matching header.
    EXPECT_FALSE(fs::exists(dir / "counter.cpp"));
}

TEST(Writers, ArrayOfFourDimensionsIsRejectedWithItsSourceLine) {
    auto m = counter_module();
    // Four unpacked dimensions are one more than the supported three. The source position set
    // below becomes the prefix of the message.
    ir::Signal deep = array_signal("deep", 8, {2, 2, 2, 2});
    deep.source_file = "counter.sv";
    deep.source_line = 17;
    m->add_signal(deep);
    ModuleCodeGenerator gen;
    const std::string expected =
        "Error: counter.sv:17: signal 'deep' of module 'counter' has 4 unpacked dimensions; at most 3 are "
        "supported";
    // Comparing the whole vector also shows that the counter's own signals raise no message.
    ASSERT_EQ(gen.check_module(*m), std::vector<std::string>{expected});
    // Calling either generator directly reports the problem as an exception, whereas
    // write_to_directory() below turns it into a false result and text on stderr.
    EXPECT_THROW(gen.generate_header(*m), ModuleGenerationError);
    EXPECT_THROW(gen.generate_implementation(*m), ModuleGenerationError);

    const fs::path dir = fresh_dir("deep");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(gen.write_to_directory(*m, dir));
    // An exact comparison proves that the message is printed once, although both the header and
    // the source are affected by the same signal.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected + "\n");
    EXPECT_FALSE(fs::exists(dir / "counter.hpp"));
    EXPECT_FALSE(fs::exists(dir / "counter.cpp"));
}

TEST(Writers, AssignmentWithoutCppFormWritesNoFile) {
    auto m = counter_module();
    // The assignment below is reported at the module's position, which is why the expected message
    // starts with counter.sv:3.
    m->source_file = "counter.sv";
    m->source_line = 3;
    m->add_signal(signal("a", 8));
    // The assignment is pushed directly with its target and value as text and no expression tree,
    // which the message reports as "(no tree)".
    m->continuous_assigns.push_back(ir::ContinuousAssign{"{a[N-1:0], q}", "v", 12});
    ModuleCodeGenerator gen;
    const fs::path dir = fresh_dir("target");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(gen.write_to_directory(*m, dir));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "counter.sv:3: internal error: no C++ form for the continuous assignment '{a[N-1:0], q} = v' (no "
              "tree)\n");
    EXPECT_FALSE(fs::exists(dir / "counter.hpp"));
}

TEST(Writers, AssociativeArraysAreNotCountedAsDeepArrays) {
    ir::Module m("assoc");
    ir::Signal s = signal("table", 8);
    s.is_associative = true;
    m.add_signal(s);
    ModuleCodeGenerator gen;
    // An associative array must pass the dimension check, which applies to fixed unpacked arrays.
    EXPECT_TRUE(gen.check_module(m).empty());
    // The member is built from the element width alone: 8 bits gives the constructor argument 8
    // and the range [7:0] in the trailing comment.
    EXPECT_NE(gen.generate_header(m).find("    AssociativeArray table_{8};  // associative array [7:0]\n"),
              std::string::npos);
}

}  // namespace
}  // namespace korvel::codegen
