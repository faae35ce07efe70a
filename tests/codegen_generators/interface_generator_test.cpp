// Golden texts of the interface generator and its file writing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "codegen/modules/interface_code_generator.hpp"
#include "ir_builders.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using namespace korvel::testing;

// Each call builds a fresh interface that the caller owns. The four signals pair one-bit and wider
// widths with port and internal directions: one bit becomes a Logic4 member, a wider signal
// becomes a Value4 with its range as a comment, so width 8 gives `[7:0]`. Internal signals carry
// no direction word in that comment.
std::unique_ptr<ir::Interface> bus_interface() {
    auto iface = std::make_unique<ir::Interface>("simple_bus");
    iface->signals.emplace_back("clk", 1, ir::SignalDirection::Input);
    iface->signals.emplace_back("data", 8, ir::SignalDirection::Output);
    iface->signals.emplace_back("state", 3, ir::SignalDirection::Internal);
    iface->signals.emplace_back("flag", 1, ir::SignalDirection::Internal);
    auto m = std::make_unique<ir::Modport>("master");
    // Direction 3 has no word in the generated text, so the golden header lists this port as `// :
    // x` instead of dropping it. The interface has no signal `x` either; a modport's port names
    // are printed without being matched to signals.
    m->ports = {{"data", ir::kArgOutput}, {"clk", ir::kArgInput}, {"x", 3}};
    iface->modports.push_back(std::move(m));
    return iface;
}

// The comparison is exact, so section order, blank lines and indentation all count. The two buffer
// methods copy in opposite directions: commit_registers() takes the next values into the signals,
// initialize_next_buffers() seeds the next values from them. A modport view holds a reference to
// its parent and must not outlive it.
TEST(InterfaceHeader, WholeHeaderOfASmallInterface) {
    const std::string expected =
        "#pragma once\n\n"
        "#include <cstdint>\n#include <array>\n#include \"korvel/core/logic4.hpp\"\n"
        "#include \"korvel/core/value4.hpp\"\n#include \"korvel/core/value4_expression.hpp\"\n\n"
        "namespace korvel {\nnamespace sim {\n\n"
        "/**\n * @brief Generated interface struct: simple_bus\n */\n"
        "struct SimpleBus {\n"
        "\n    // Signals\n"
        "    core::Logic4 clk_{core::Logic4State::ZERO};  // input\n"
        "    core::Value4 data_{8, 0ULL};  // output [7:0]\n"
        "    core::Value4 state_{3, 0ULL};  // [2:0]\n"
        "    core::Logic4 flag_{core::Logic4State::ZERO};\n"
        "\n    // Next-state buffers for nonblocking assignment semantics\n"
        "    core::Logic4 clk_next_{core::Logic4State::ZERO};  // next-state buffer\n"
        "    core::Value4 data_next_{8, 0ULL};  // next-state buffer [7:0]\n"
        "    core::Value4 state_next_{3, 0ULL};  // next-state buffer [2:0]\n"
        "    core::Logic4 flag_next_{core::Logic4State::ZERO};  // next-state buffer\n"
        "\n    void commit_registers() {\n"
        "        clk_ = clk_next_;\n        data_ = data_next_;\n        state_ = state_next_;\n"
        "        flag_ = flag_next_;\n    }\n"
        "\n    void initialize_next_buffers() {\n"
        "        clk_next_ = clk_;\n        data_next_ = data_;\n        state_next_ = state_;\n"
        "        flag_next_ = flag_;\n    }\n"
        "\n    void eval() {}\n    bool eval_ff() { return false; }\n"
        "\n    // Modports\n"
        "    /**\n     * @brief Modport view: master\n     */\n"
        "    struct master_ref {\n"
        "        // output: data\n        // input: clk\n        // : x\n"
        "        SimpleBus& parent_;\n"
        "        explicit master_ref(SimpleBus& p) : parent_(p) {}\n"
        "    };\n\n"
        "    [[nodiscard]] master_ref master() {\n        return master_ref(*this);\n    }\n\n"
        "};\n\n} // namespace sim\n} // namespace korvel\n";
    EXPECT_EQ(InterfaceCodeGenerator().generate_header(*bus_interface()), expected);
}

// With no signals both buffer methods are still emitted, with empty bodies, while a section
// heading appears only when its section has entries.
TEST(InterfaceHeader, EmptyInterfaceKeepsTheBufferMethodsAndNoHeadings) {
    ir::Interface iface("e");
    const std::string text = InterfaceCodeGenerator().generate_header(iface);
    EXPECT_NE(text.find("    void commit_registers() {\n    }\n"), std::string::npos);
    EXPECT_NE(text.find("    void initialize_next_buffers() {\n    }\n"), std::string::npos);
    // `// Next-state` is just the start of its heading, which is enough because find() matches any
    // part of the text.
    for (const char* heading : {"// Parameters", "// Signals", "// Next-state", "// Modports", "// Functions"})
        EXPECT_EQ(text.find(heading), std::string::npos) << heading;
}

// Width 0 gives neither a range comment nor a Value4, which would otherwise have to be built with
// no bits.
TEST(InterfaceHeader, ZeroWidthSignalIsDeclaredLikeOneBit) {
    ir::Interface iface("z");
    iface.signals.emplace_back("w", 0, ir::SignalDirection::Internal);
    EXPECT_EQ(InterfaceCodeGenerator().generate_signals(iface), "    core::Logic4 w_{core::Logic4State::ZERO};\n");
}

// The cases sit on both sides of each boundary: 8 and 9, 16 and 17, 32 and 33. Zero gives uint32_t
// and a negative value gives int64_t, so the sign is never lost.
TEST(InterfaceParameters, ConstantTypeFollowsTheValue) {
    struct Case {
        std::int64_t value;
        std::string type;
    };
    for (const Case& c : std::vector<Case>{{0, "uint32_t"}, {1, "uint8_t"}, {8, "uint8_t"}, {9, "uint16_t"},
                                           {16, "uint16_t"}, {17, "uint32_t"}, {32, "uint32_t"}, {33, "uint64_t"},
                                           {100, "uint64_t"}, {-1, "int64_t"}}) {
        EXPECT_EQ(InterfaceCodeGenerator::generate_parameter_line("P", c.value, false),
                  "    static constexpr " + c.type + " P = " + std::to_string(c.value) + ";  // parameter\n");
    }
    // The last argument marks a localparam; it changes the trailing comment, not the declaration.
    EXPECT_EQ(InterfaceCodeGenerator::generate_parameter_line("DEPTH", 16, true),
              "    static constexpr uint16_t DEPTH = 16;  // localparam\n");
    // The smallest 64-bit value cannot be written as one literal: C++ reads the minus as an
    // operator on 9223372036854775808, which does not fit a signed long long. Hence the largest
    // value is negated and 1 is subtracted.
    EXPECT_EQ(InterfaceCodeGenerator::generate_parameter_line("M", std::numeric_limits<std::int64_t>::min(), false),
              "    static constexpr int64_t M = (-9223372036854775807LL - 1);  // parameter\n");
}

TEST(InterfaceParameters, ValueIsEmittedNeverTheTypeWidth) {
    // `parameter int DEPTH = 16`: the IR's width field holds 32, the type's width.
    ir::Interface iface("p");
    auto depth = std::make_unique<ir::Parameter>("DEPTH", 32, false);
    depth->value = 16;
    iface.parameters.push_back(std::move(depth));
    // No value is set here, so the generator has nothing to emit but a comment line; falling back
    // to the width would declare a wrong constant.
    iface.parameters.push_back(std::make_unique<ir::Parameter>("UNKNOWN", 32, true));
    const std::string text = InterfaceCodeGenerator().generate_parameters(iface);
    // The first expected line comes from generate_parameter_line() itself, whose format the
    // previous test pins. What is checked here is which number is passed on and that the
    // parameters keep their order.
    EXPECT_EQ(text, InterfaceCodeGenerator::generate_parameter_line("DEPTH", 16, false) +
                        "    // localparam UNKNOWN: value not known at compile time\n");
    EXPECT_EQ(text.find("= 32;"), std::string::npos);
}

// Underscores are dropped and the letter after one is raised, so the empty pieces of `a__b` and
// `_x` vanish. Letters that are already capital stay, which keeps `AXI4` whole.
TEST(InterfaceNaming, PascalCaseAndDirections) {
    EXPECT_EQ(InterfaceCodeGenerator::to_pascal_case("my_bus_if"), "MyBusIf");
    EXPECT_EQ(InterfaceCodeGenerator::to_pascal_case("a__b"), "AB");
    EXPECT_EQ(InterfaceCodeGenerator::to_pascal_case("_x"), "X");
    EXPECT_EQ(InterfaceCodeGenerator::to_pascal_case("AXI4_lite"), "AXI4Lite");
    EXPECT_EQ(InterfaceCodeGenerator::direction_to_string(ir::SignalDirection::InOut), "inout");
    EXPECT_EQ(InterfaceCodeGenerator::direction_to_string(ir::SignalDirection::Internal), "");
    EXPECT_EQ(InterfaceCodeGenerator::get_cpp_type_for_width(0), "core::Logic4");
    EXPECT_EQ(InterfaceCodeGenerator::get_cpp_type_for_width(2), "core::Value4");
}

TEST(InterfaceFunctions, FunctionsAreDefinedInTheStruct) {
    ir::Interface iface("bus");
    iface.signals.emplace_back("data", 8, ir::SignalDirection::Internal);
    auto fn = function("next_data", "logic", 8, {arg("step", "logic", 8)});
    // Assigning to the function's own name sets its return value in SystemVerilog. The generator
    // turns that name into the local next_data_result, declared with the 8-bit return width and
    // returned at the end.
    fn->body.push_back(assign(codegen::testing::tree::var("next_data", 8), codegen::testing::tree::var("step", 8)));
    iface.functions.push_back(std::move(fn));
    const std::string text = InterfaceCodeGenerator().generate_functions(iface);
    EXPECT_EQ(text,
              "    core::Value4 next_data([[maybe_unused]] core::Value4 step /*8 bits [7:0]*/) {\n"
              "        core::Value4 next_data_result(8);\n"
              "        core::ex::store_read(next_data_result, step, 8);\n"
              "        return next_data_result;\n"
              "    }\n\n");
}

// A file that cannot be opened yields an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(InterfaceFiles, WritesIntoNewDirectoriesAndShortensLongNames) {
    // The process id keeps test processes running side by side apart. Two directory levels are
    // missing at the start, so the writer has to create the parent as well.
    const fs::path dir = fs::temp_directory_path() / ("korvel_generators_iface_" + std::to_string(::getpid())) / "nested";
    fs::remove_all(dir.parent_path());
    auto iface = bus_interface();
    ASSERT_TRUE(InterfaceCodeGenerator().write_to_directory(*iface, dir));
    EXPECT_EQ(read_file(dir / "simple_bus.hpp"), InterfaceCodeGenerator().generate_header(*iface));

    // The name has 163 characters, more than the 150 that the file stem is allowed to keep below.
    ir::Interface long_iface(std::string(160, 'a') + "_if");
    ASSERT_TRUE(InterfaceCodeGenerator().write_to_directory(long_iface, dir));
    int shortened = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string stem = entry.path().stem().string();
        // The stem is cut to exactly 150 characters, whereas the struct inside keeps the full
        // name. The size test also skips simple_bus.hpp, which lies in the same directory.
        if (stem.size() == 150 && stem.rfind("aaaa", 0) == 0) {
            ++shortened;
            EXPECT_NE(read_file(entry.path()).find("struct " + std::string(1, 'A') + std::string(159, 'a') + "If {"),
                      std::string::npos);
        }
    }
    // Without this count the test would pass when no file matched, since the check inside the loop
    // would never run.
    EXPECT_EQ(shortened, 1);
    fs::remove_all(dir.parent_path());
}

TEST(InterfaceFiles, UncreatableDirectoryGivesFalse) {
    const fs::path blocker = fs::temp_directory_path() / ("korvel_generators_blocker_" + std::to_string(::getpid()));
    fs::remove_all(blocker);
    // A regular file stands where a directory is needed, so creating `sub` below it fails whatever
    // the user's permissions. The temporary stream closes at the end of the statement, so the file
    // exists before the generator runs.
    std::ofstream(blocker) << "file";
    EXPECT_FALSE(InterfaceCodeGenerator().write_to_directory(*bus_interface(), blocker / "sub"));
    EXPECT_FALSE(InterfaceCodeGenerator().write_header(*bus_interface(), blocker / "sub" / "x.hpp"));
    fs::remove_all(blocker);
}

}  // namespace
}  // namespace korvel::codegen
