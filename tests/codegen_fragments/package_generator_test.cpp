// Package headers: the exact text of each section, writing to a directory, and a
// package compiled from SystemVerilog whose header is included by a program that
// prints the parameters' values and types.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codegen/fragments/package_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"
#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;

// A `value` of nullopt stands for a parameter with no compile-time value, which the generator
// turns into a comment line and not a constant. Values travel as signed 64-bit integers, so an
// unsigned 64-bit value above the signed maximum has to be passed as its bit pattern. `is_signed`
// picks the signed or unsigned C++ type of the constant.
std::unique_ptr<ir::Parameter> parameter(const std::string& name, std::int32_t width, bool local,
                                         std::optional<std::int64_t> value, bool is_signed = false) {
    auto p = std::make_unique<ir::Parameter>(name, width, local);
    p->value = value;
    p->is_signed = is_signed;
    return p;
}

// The whole text is compared, so the section headings have to be absent when a package holds
// nothing, while the includes and the three nested namespaces stay.
TEST(PackageCodeGenerator, EmptyPackageHeader) {
    EXPECT_EQ(PackageCodeGenerator().generate_header(ir::Package("p")),
              "#pragma once\n\n#include <cstdint>\n#include <array>\n#include \"korvel/core/logic4.hpp\"\n"
              "#include \"korvel/core/value4.hpp\"\n\nnamespace korvel {\nnamespace pkg {\nnamespace p {\n\n"
              "} // namespace p\n} // namespace pkg\n} // namespace korvel\n");
}

TEST(PackageCodeGenerator, SectionTexts) {
    ir::Package pkg("cfg");
    pkg.parameters.push_back(parameter("DEPTH", 8, false, 8));
    pkg.parameters.push_back(parameter("OFFSET", 32, true, -4, true));
    // As a 64-bit pattern -1 has every bit set; read as unsigned it is 2^64 - 1, hence
    // 18446744073709551615 with a ULL suffix in the expected text.
    pkg.parameters.push_back(parameter("MASK", 64, false, -1));
    // C++ has no literal for this value: -9223372036854775808 is a minus applied to
    // 9223372036854775808, which does not fit in a long long. The expected text therefore starts
    // from -9223372036854775807 and subtracts one.
    pkg.parameters.push_back(parameter("LOW", 64, false, std::numeric_limits<std::int64_t>::min(), true));
    pkg.parameters.push_back(parameter("SCALE", 32, false, std::nullopt));
    // A width of one bit selects Logic4, the 16-bit typedef after it Value4.
    pkg.typedefs.push_back(std::make_unique<ir::TypeDef>("flag_t", "logic", 1));
    pkg.typedefs.push_back(std::make_unique<ir::TypeDef>("word_t", "logic [15:0]", 16));
    pkg.typedefs.push_back(std::make_unique<ir::TypeDef>("none_t", "", 0));
    auto f = std::make_unique<ir::Function>("pick", "logic [7:0]", 8);
    // `sel` and `a` leave out the direction and get its default, which the expected signature
    // treats as input: one bit goes by value as Logic4, eight bits by const reference.
    f->arguments = {{.name = "sel", .width = 1}, {.name = "a", .width = 8}, {.name = "o", .width = 8, .direction = 1}};
    pkg.functions.push_back(std::move(f));
    pkg.functions.push_back(std::make_unique<ir::Function>("nothing", "void", 0));
    pkg.functions.push_back(std::make_unique<ir::Function>("bit_of", "logic", 1));

    const PackageCodeGenerator gen;
    EXPECT_EQ(gen.generate_parameters(pkg),
              "constexpr uint8_t DEPTH = 8;  // parameter (width: 8)\n"
              "constexpr int32_t OFFSET = -4;  // localparam (width: 32)\n"
              "constexpr uint64_t MASK = 18446744073709551615ULL;  // parameter (width: 64)\n"
              "constexpr int64_t LOW = (-9223372036854775807LL - 1);  // parameter (width: 64)\n"
              "// parameter SCALE: value not known at compile time (width: 32)\n");
    EXPECT_EQ(gen.generate_typedefs(pkg),
              "using flag_t = core::Logic4;  // logic\n"
              "using word_t = core::Value4;  // logic [15:0] [15:0]\n"
              "using none_t = core::Value4;  //  [4294967295:0]\n");
    EXPECT_EQ(gen.generate_functions(pkg),
              "core::Value4 pick(core::Logic4 sel, const core::Value4& a, core::Value4 o);\n"
              "core::Value4 nothing();\n"
              "core::Logic4 bit_of();\n");
    // The sections were compared in full above, so only the joins are checked here: the blank line
    // after the namespace opens, the one between two sections and the one before the namespace
    // closes.
    const std::string header = gen.generate_header(pkg);
    EXPECT_NE(header.find("namespace cfg {\n\n// Parameters\nconstexpr uint8_t DEPTH"), std::string::npos);
    EXPECT_NE(header.find("\n\n// Type definitions\nusing flag_t"), std::string::npos);
    EXPECT_NE(header.find("core::Logic4 bit_of();\n\n} // namespace cfg\n"), std::string::npos);

    // The pairs sit on both sides of each step from one type to the next, such as 8 and 9 or 32
    // and 33. A width of 0 falls back to uint32_t.
    const std::vector<std::pair<std::uint32_t, std::string>> widths = {
        {0, "uint32_t"}, {8, "uint8_t"},  {9, "uint16_t"}, {16, "uint16_t"},
        {17, "uint32_t"}, {32, "uint32_t"}, {33, "uint64_t"}, {64, "uint64_t"},
    };
    for (const auto& [w, type] : widths) EXPECT_EQ(PackageCodeGenerator::get_cpp_type_for_width(w), type) << w;
}

TEST(PackageCodeGenerator, WritesIntoDirectoryUnderTheShortenedName) {
    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "tests" / "fragments_package_write" / "a" / "b";
    // Two steps up from a/b is fragments_package_write, so the output of an earlier run is removed
    // and write_to_directory has to create the nested directories itself.
    fs::remove_all(dir.parent_path().parent_path());
    const std::string long_name(200, 'p');
    ir::Package pkg(long_name);
    const PackageCodeGenerator gen;
    ASSERT_TRUE(gen.write_to_directory(pkg, dir));
    // Only the file name is shortened. The expected name comes from the same function that
    // shortens module names, and the namespace inside the file keeps all 200 characters.
    const fs::path file = dir / (ModuleCodeGenerator::truncate_def_name(long_name) + ".hpp");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(testing::read_file(file), gen.generate_header(pkg));
    EXPECT_NE(testing::read_file(file).find("namespace " + long_name + " {"), std::string::npos);

    // A directory path through a regular file cannot be created; an unopenable file is refused.
    EXPECT_FALSE(gen.write_to_directory(pkg, file / "sub"));
    // The parent directory does not exist here, and write_header reports failure where
    // write_to_directory would have created it.
    EXPECT_FALSE(gen.write_header(pkg, dir / "missing" / "x.hpp"));
}

// SystemVerilog -> IR -> header -> C++ program: typed parameters keep their values.
TEST(PackageCodeGenerator, HeaderOfCompiledPackageGivesParameterValues) {
    const std::string compiler = testing::fragment_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    frontend::SlangCompiler sv;
    sv.add_source("cfg.sv",
                  "package cfg;\n"
                  "  parameter DEPTH = 8;\n"
                  "  parameter logic [7:0] WIDTH = 8'd200;\n"
                  "  localparam int signed OFFSET = -4;\n"
                  "  parameter bit [39:0] BIG = 40'h12_3456_789A;\n"
                  "  parameter logic [63:0] ALL = '1;\n"
                  "  parameter shortint SMALL = -300;\n"
                  "  parameter real RATIO = 1.5;\n"
                  "  parameter logic [3:0] UNKNOWN = 4'b10x1;\n"
                  "  typedef logic [15:0] word_t;\n"
                  "  function automatic logic [7:0] twice(input logic [7:0] x); return x * 2; endfunction\n"
                  "endpackage\nmodule top; endmodule\n");
    sv.compile();
    ASSERT_EQ(sv.error_count(), 0u);
    const auto design = frontend::SlangToIrConverter(sv.get_compilation()).convert();
    // This pointer does not own the package; `design` does, and has to stay alive for as long as
    // `pkg` is used.
    const ir::Package* pkg = nullptr;
    for (const auto& p : design->packages)
        if (p->name == "cfg") pkg = p.get();
    ASSERT_NE(pkg, nullptr);

    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "tests" / "fragments_package" / "include";
    ASSERT_TRUE(PackageCodeGenerator().write_to_directory(*pkg, dir));
    const std::string header = testing::read_file(dir / "cfg.hpp");
    // A real value and a value with an x bit have no integer constant, so RATIO and UNKNOWN appear
    // only as comment lines. The program below must not name them, or it would fail to compile.
    EXPECT_NE(header.find("// parameter RATIO: value not known"), std::string::npos) << header;
    EXPECT_NE(header.find("// parameter UNKNOWN: value not known"), std::string::npos) << header;

    // type_of compares against const types because decltype of a constexpr variable includes the
    // const; without it each check would fall through to "other". The unary plus in SHOW promotes
    // uint8_t to int, so WIDTH prints as 200 and not as a character. Each line has the form
    // name=value type, and the text before the equals sign becomes the key looked up in
    // `result.values`.
    const std::string program = "#include <iostream>\n#include <type_traits>\n#include \"" + (dir / "cfg.hpp").string() +
                                "\"\n"
                                "using namespace korvel::pkg::cfg;\n"
                                "template <class T> const char* type_of() {\n"
                                "    if (std::is_same_v<T, const uint8_t>) return \"u8\";\n"
                                "    if (std::is_same_v<T, const int16_t>) return \"i16\";\n"
                                "    if (std::is_same_v<T, const uint32_t>) return \"u32\";\n"
                                "    if (std::is_same_v<T, const int32_t>) return \"i32\";\n"
                                "    if (std::is_same_v<T, const uint64_t>) return \"u64\";\n"
                                "    return \"other\";\n}\n"
                                "#define SHOW(P) std::cout << #P << \"=\" << +P << \" \" << type_of<decltype(P)>() << \"\\n\"\n"
                                "int main() {\n    SHOW(DEPTH);\n    SHOW(WIDTH);\n    SHOW(OFFSET);\n    SHOW(BIG);\n"
                                "    SHOW(ALL);\n    SHOW(SMALL);\n    word_t w(16, 0x1234);\n"
                                "    std::cout << \"word=\" << w.to_uint64() << \"\\n\";\n}\n";
    const auto result = testing::compile_and_run(compiler, program, "fragments_package");
    // Both conditions are asserted, not just expected, because the `at` lookups below throw when a
    // key was never printed.
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.values.at("DEPTH"), "8 i32");  // an untyped parameter of an integer value is an int
    // The declared type logic [7:0] is unsigned, so 200 fits in eight bits; a signed 8-bit type
    // would stop at 127.
    EXPECT_EQ(result.values.at("WIDTH"), "200 u8");
    EXPECT_EQ(result.values.at("OFFSET"), "-4 i32");
    // 40 bits need the 64-bit type, and 0x123456789A is 78187493530 in decimal, so no upper bits
    // were lost on the way through the IR.
    EXPECT_EQ(result.values.at("BIG"), "78187493530 u64");
    // The literal '1 fills all 64 bits. The IR holds that as a signed integer, and the header has
    // to give back the unsigned maximum.
    EXPECT_EQ(result.values.at("ALL"), "18446744073709551615 u64");
    EXPECT_EQ(result.values.at("SMALL"), "-300 i16");
    // 0x1234 is 4660; the line also shows that the generated alias word_t can be constructed and
    // used as a Value4.
    EXPECT_EQ(result.values.at("word"), "4660");
}

}  // namespace
}  // namespace korvel::codegen
