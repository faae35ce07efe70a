// Golden texts of the DPI glue generator: type mapping, declarations,
// wrappers, stubs, exports and the design-wide DPI texts.

#include <gtest/gtest.h>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "ir_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::testing;
using G = DPICodeGenerator;

// Each row fixes the C type for one pair of type name and bit width. Widths round up to the next C
// integer size: a 9-bit logic becomes uint16_t and a 33-bit bit becomes uint64_t. The sign depends
// on the family: bit and logic give unsigned types, while a 1-bit reg gives int8_t.
TEST(DpiTypes, CTypeTable) {
    struct Case {
        std::string type;
        std::uint32_t width;
        std::string expected;
    };
    // A width of 0 turns int and reg into void, but string and real keep their type at that width,
    // so the type name has to be looked at before the width.
    const std::vector<Case> cases = {
        {"chandle", 64, "void*"},  {"string", 0, "const char*"}, {"void", 32, "void"},
        {"int", 0, "void"},        {"reg", 0, "void"},           {"int", 32, "int32_t"},
        {"shortint", 16, "int16_t"}, {"byte", 8, "int8_t"},      {"longint", 64, "int64_t"},
        {"bit", 1, "uint8_t"},     {"logic", 1, "uint8_t"},      {"logic", 9, "uint16_t"},
        {"bit", 32, "uint32_t"},   {"bit", 33, "uint64_t"},      {"logic", 65, "void*"},
        {"reg", 1, "int8_t"},      {"integer", 32, "int32_t"},   {"reg", 40, "int64_t"},
        {"reg", 65, "int32_t"},    {"real", 64, "double"},       {"real", 0, "double"},
        {"realtime", 64, "double"}, {"shortreal", 32, "float"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong row; the streamed type and width tell which row it was.
    for (const auto& c : cases) EXPECT_EQ(G::get_c_type(c.type, c.width), c.expected) << c.type << " " << c.width;
}

// Arguments follow other rules than results. A one-bit bit or logic output and the native C types
// gain one star, while packed vectors become pointers to svBitVecVal or svLogicVecVal units in
// both directions, with const added for inputs.
TEST(DpiTypes, OutputArgumentsArePointersToTheCType) {
    struct Case {
        ir::FunctionArgument argument;
        std::string expected;
    };
    // Width stops mattering for a packed vector once it is wider than one bit: bit gives
    // svBitVecVal* at 40 bits and at 100 bits alike. The open array output stays a bare handle
    // with no star added, because the C side reaches the elements through the handle.
    const std::vector<Case> cases = {
        {arg("o", "int", 32, ir::kArgOutput), "int32_t*"},
        {arg("o", "bit", 1, ir::kArgOutput), "uint8_t*"},
        {arg("o", "logic", 1, ir::kArgInOut), "uint8_t*"},
        // Packed vectors: svBitVecVal or svLogicVecVal units, any width.
        {arg("o", "logic", 16, ir::kArgOutput), "svLogicVecVal*"},
        {arg("o", "bit", 40, ir::kArgOutput), "svBitVecVal*"},
        {arg("o", "bit", 100, ir::kArgOutput), "svBitVecVal*"},
        {arg("o", "byte", 8, ir::kArgOutput), "int8_t*"},
        {arg("o", "reg", 8, ir::kArgInOut), "svLogicVecVal*"},
        {arg("i", "bit", 8), "const svBitVecVal*"},
        {arg("i", "integer", 32), "int32_t"},
        {arg("o", "chandle", 64, ir::kArgOutput), "void**"},
        {arg("o", "string", 0, ir::kArgOutput), "const char**"},
        {arg("i", "logic", 16), "const svLogicVecVal*"},
        {arg("i", "int", 32, ir::kArgRef), "int32_t"},
        {open_arg("a", "int", 32, 1, ir::kArgOutput), "svOpenArrayHandle"},
    };
    // The message names only the type, which several rows share, so the expected text in the
    // failure is what tells them apart.
    for (const auto& c : cases) EXPECT_EQ(G::get_c_argument_type(c.argument), c.expected) << c.argument.type;
}

// These predicates decide which extra C++ glue an import needs, so each one is checked on the
// smallest import that turns it on or leaves it off.
TEST(DpiTypes, Predicates) {
    // A string result is enough by itself, with no arguments at all; the next check has a string
    // argument and a void result.
    EXPECT_TRUE(G::has_string_types(dpi_import("f", "string", 0, {})));
    EXPECT_TRUE(G::has_string_types(dpi_import("f", "void", 0, {arg("s", "string", 0)})));
    // A chandle is also passed as a C pointer, but it must not count as a string, or the import
    // would be given std::string conversions.
    EXPECT_FALSE(G::has_string_types(dpi_import("f", "int", 32, {arg("s", "chandle", 64)})));
    EXPECT_TRUE(G::has_open_arrays(dpi_import("f", "void", 0, {open_arg("a", "bit", 1, 1)})));
    // Context purity alone asks for a wrapper, even for a function with no arguments and no
    // result.
    EXPECT_TRUE(G::needs_wrapper(dpi_import("f", "void", 0, {}, ir::DPISubroutineKind::Function,
                                            ir::DPIPurity::Context)));
    // A 4-bit reg argument asks for a wrapper, while the 4-bit bit argument on the next line does
    // not: the element type makes the difference, not the width.
    EXPECT_TRUE(G::needs_wrapper(dpi_import("f", "void", 0, {arg("r", "reg", 4)})));
    EXPECT_FALSE(G::needs_wrapper(dpi_import("f", "void", 0, {arg("b", "bit", 4)})));
}

// The four imports cover a plain function, a pure one, a context task and one whose C name
// differs, so a single golden text shows each comment and the order in which they are written.
TEST(DpiImports, DeclarationBlockWithCommentsAndForwarders) {
    auto plain = dpi_import("reset_all", "void", 0, {});
    auto pure = dpi_import("add", "int", 32, {arg("a", "int", 32), arg("b", "int", 32)},
                           ir::DPISubroutineKind::Function, ir::DPIPurity::Pure);
    auto task = dpi_import("wait_for", "void", 0, {arg("n", "int", 32)}, ir::DPISubroutineKind::Task,
                           ir::DPIPurity::Context);
    // After c_name is changed, the extern block must declare c_sum, the symbol the linker looks
    // for. Generated code still calls sv_sum, so an inline forwarder of that name follows the
    // block and passes its arguments on unchanged.
    auto renamed = dpi_import("sv_sum", "int", 32, {arg("o", "int", 32, ir::kArgOutput)});
    renamed.c_name = "c_sum";
    // A single declaration comes without its semicolon, so the same text can also head a function
    // body; the block generator adds the semicolon and the indentation.
    EXPECT_EQ(G().generate_extern_declaration(plain), "void reset_all()");
    // Declarations keep the order of the input list. The context task gets two comment lines,
    // purity first and then the task's name. The forwarder stands after the closing brace, since
    // it is an inline C++ function and not a C symbol.
    EXPECT_EQ(G().generate_extern_declarations({plain, pure, task, renamed}),
              "extern \"C\" {\n"
              "    void reset_all();\n"
              "    // Pure function (no side effects)\n"
              "    int32_t add(int32_t a, int32_t b);\n"
              "    // Context function (can access SV scope)\n"
              "    // DPI Task: wait_for\n"
              "    void wait_for(int32_t n);\n"
              "    int32_t c_sum(int32_t* o);\n"
              "}\n"
              "\n// Imports called under a SystemVerilog name that differs from their C name\n"
              "inline int32_t sv_sum(int32_t* o) {\n    return c_sum(o);\n}\n\n");
    // An empty list gives empty text, not an extern block with nothing in it.
    EXPECT_EQ(G().generate_extern_declarations({}), "");
}

// The wrapper shares its name with the C function and differs only in its parameter types. Its
// call starts with :: and passes const char* values, which match the C signature exactly, so it
// reaches the C function and not the wrapper itself.
TEST(DpiImports, StringWrappers) {
    auto both = dpi_import("greet", "string", 0, {arg("name", "string", 0), arg("n", "int", 32)});
    EXPECT_EQ(G().generate_extern_declaration(both), "const char* greet(const char* name, int32_t n)");
    // The returned pointer is kept in a local and tested before use, because building a
    // std::string from a null pointer is undefined behaviour; a null result becomes an empty
    // string.
    EXPECT_EQ(G().generate_string_wrapper(both),
              "inline std::string greet(const std::string& name, int32_t n) {\n"
              "    const char* __result = ::greet(name.c_str(), n);\n"
              "    return __result ? std::string(__result) : std::string();\n"
              "}\n");
    // With no string result there is nothing to convert after the call, so the wrapper returns the
    // C value directly and needs no __result local.
    auto takes = dpi_import("log_msg", "int", 32, {arg("msg", "string", 0)});
    EXPECT_EQ(G().generate_string_wrapper(takes),
              "inline int32_t log_msg(const std::string& msg) {\n"
              "    return ::log_msg(msg.c_str());\n"
              "}\n");
    // Each output string goes through a local const char* whose address is passed, so the C
    // function can point it at its own text. An output starts at \"\" and an inout at the caller's
    // text. The integer result waits in __result, because the strings must be copied back before
    // the return.
    auto out = dpi_import("fill", "int", 32, {arg("s", "string", 0, ir::kArgOutput), arg("t", "string", 0, ir::kArgInOut)});
    EXPECT_EQ(G().generate_string_wrapper(out),
              "inline int32_t fill(std::string& s, std::string& t) {\n"
              "    const char* __str_s = \"\";\n"
              "    const char* __str_t = t.c_str();\n"
              "    int32_t __result = ::fill(&__str_s, &__str_t);\n"
              "    s = __str_s ? std::string(__str_s) : std::string();\n"
              "    t = __str_t ? std::string(__str_t) : std::string();\n"
              "    return __result;\n"
              "}\n");
}

// The template turns vectors into handles for the C call, and the SvArray overload only forwards
// its element storage to that template. Inputs hand over data_ directly, while written arrays go
// through written_data().
TEST(DpiImports, OneDimensionalOpenArrayWrapperWithSvArrayOverload) {
    auto sum = dpi_import("sum_arr", "int", 32,
                          {open_arg("data", "logic", 8, 1), arg("n", "int", 32), open_arg("res", "int", 32, 1, ir::kArgOutput)});
    // Storage numbers count the open arrays and not the arguments: res is the third argument but
    // gets __storage_1. The constructor takes the element width and the four-state flag; the pure
    // output res gets one more false, which the inout array of the two-dimensional test does not.
    // Copying back has to follow the call and precede the return.
    EXPECT_EQ(G().generate_open_array_wrapper(sum),
              "template<typename T>\n"
              "inline int32_t sum_arr(const std::vector<T>& data, int32_t n, std::vector<T>& res) {\n"
              "    // Storage for data (one svBitVecVal or svLogicVecVal unit per 32 bits of an element)\n"
              "    korvel::dpi::OpenArrayStorage __storage_0(data, 8, true);\n"
              "    // Storage for res (one svBitVecVal or svLogicVecVal unit per 32 bits of an element)\n"
              "    korvel::dpi::OpenArrayStorage __storage_1(res, 32, false, false);\n"
              "    int32_t __result = sum_arr(__storage_0.handle(), n, __storage_1.handle());\n"
              "    // Copy back res\n"
              "    __storage_1.copy_back(res);\n"
              "    return __result;\n"
              "}\n"
              "\n// SvArray overload for sum_arr\n"
              "inline int32_t sum_arr(const SvArray& data, int32_t n, SvArray& res) {\n"
              "    return sum_arr(data.data_, n, res.written_data());\n"
              "}\n");
}

// The element layout follows the element's type: four-state (svLogicVecVal
// units) for logic, reg, integer and time, also as the base of a packed type.
TEST(DpiImports, OpenArrayFourStateFlagFollowsTheElementType) {
    // The entry logical makes sure that a type which merely begins with logic is not taken for
    // four-state, while logic[7:0] must still match by its base name.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"logic", true},   {"logic[7:0]", true}, {"reg", true},  {"integer", true}, {"time", true},
        {"bit", false},    {"bit[69:0]", false}, {"int", false}, {"byte", false},   {"logical", false},
    };
    for (const auto& [type, four_state] : cases) {
        auto f = dpi_import("f", "void", 0, {open_arg("a", type, 8, 1)});
        const std::string text = G().generate_open_array_wrapper(f);
        // The width is 8 in every case, whatever the type name says, so the flag is the only part
        // of the searched text that can vary. The closing parenthesis in the pattern also rules
        // out a further constructor argument for these inputs.
        EXPECT_TRUE(text.find(four_state ? "(a, 8, true);" : "(a, 8, false);") != std::string::npos) << type << "\n" << text;
    }
}

// Each open dimension adds one level of std::vector around T. The SvArray overload takes a single
// flat array, so it is expected for one dimension only, and the exact texts here would fail if it
// appeared.
TEST(DpiImports, MultiDimensionalOpenArraysHaveNoSvArrayOverload) {
    auto mat = dpi_import("scale", "void", 0, {open_arg("m", "bit", 4, 2, ir::kArgInOut)});
    // A void import has no __result line. The inout matrix is taken by non-const reference and
    // copied back after the call.
    EXPECT_EQ(G().generate_open_array_wrapper(mat),
              "template<typename T>\n"
              "inline void scale(std::vector<std::vector<T>>& m) {\n"
              "    // Storage for m (one svBitVecVal or svLogicVecVal unit per 32 bits of an element)\n"
              "    korvel::dpi::OpenArrayStorage __storage_0(m, 4, false);\n"
              "    scale(__storage_0.handle());\n"
              "    // Copy back m\n"
              "    __storage_0.copy_back(m);\n"
              "}\n");
    // An input array is taken by const reference and has no copy back. With one unit per 32 bits,
    // a 70-bit element takes three units, the last one holding 6 bits.
    auto cube = dpi_import("cube", "int", 32, {open_arg("c", "logic", 70, 3)});
    EXPECT_EQ(G().generate_open_array_wrapper(cube),
              "template<typename T>\n"
              "inline int32_t cube(const std::vector<std::vector<std::vector<T>>>& c) {\n"
              "    // Storage for c (one svBitVecVal or svLogicVecVal unit per 32 bits of an element)\n"
              "    korvel::dpi::OpenArrayStorage __storage_0(c, 70, true);\n"
              "    int32_t __result = cube(__storage_0.handle());\n"
              "    return __result;\n"
              "}\n");
    // More dimensions than the element functions address are not laid out.
    auto four = dpi_import("four", "void", 0, {open_arg("q", "int", 32, 4)});
    // With four dimensions the wrapper still exists, so callers compile, but it passes nullptr in
    // place of a handle and creates no storage object.
    const std::string text = G().generate_open_array_wrapper(four);
    EXPECT_NE(text.find("    four(nullptr);\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("__storage_"), std::string::npos);
    EXPECT_EQ(text.find("SvArray"), std::string::npos);
}

// Two imports with open arrays share one introduction and one include, so the generator has to
// write these per block and not per import.
TEST(DpiImports, OpenArrayIntroductionIsWrittenOnce) {
    auto a = dpi_import("a_fn", "void", 0, {open_arg("x", "int", 32, 1)});
    auto b = dpi_import("b_fn", "void", 0, {open_arg("y", "int", 32, 1), open_arg("z", "int", 32, 1)});
    const std::string text = G().generate_extern_declarations({a, b});
    const std::string intro = "// Open array wrappers (convert std::vector<T> <-> svOpenArrayHandle)\n";
    // The presence check has to come first: find and rfind are also equal when the text is
    // missing, since both then return npos.
    ASSERT_NE(text.find(intro), std::string::npos);
    EXPECT_EQ(text.find(intro), text.rfind(intro));
    EXPECT_EQ(text.find("#include \"korvel/dpi/dpi_open_array.hpp\""),
              text.rfind("#include \"korvel/dpi/dpi_open_array.hpp\""));
    // Both arrays of b_fn use the same template parameter T, so a caller must pass vectors of one
    // element type or deduction fails.
    EXPECT_NE(text.find("inline void b_fn(const std::vector<T>& y, const std::vector<T>& z) {"), std::string::npos);
    EXPECT_LT(text.find(intro), text.find("template<typename T>"));
}

// The prologue is the same with and without a namespace and is checked as a whole once; the second
// header is then tested only at its start and at its end.
TEST(DpiImports, HeaderWithAndWithoutNamespace) {
    const std::string head =
        "#pragma once\n\n/**\n * @file dpi_declarations.hpp\n"
        " * @brief DPI extern \"C\" declarations for linking with C code\n *\n"
        " * Generated from SystemVerilog DPI import declarations.\n"
        " * IEEE 1800-2023 Section 35.5: Imported tasks and functions\n */\n\n"
        "#include <cstdint>\n#include <cstddef>\n#include <string>\n";
    // With no imports the header is the prologue and a blank line, with neither an extern block
    // nor the handle typedef.
    EXPECT_EQ(G().generate_dpi_header(std::vector<ir::DPIImport>{}, ""), head + "\n");
    auto f = dpi_import("f", "void", 0, {open_arg("a", "int", 32, 1)});
    const std::string text = G().generate_dpi_header({f}, "dpi");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this string. The typedef comes before the namespace opens, which keeps
    // svOpenArrayHandle a global name.
    EXPECT_EQ(text.rfind(head + "typedef void* svOpenArrayHandle;  // IEEE 1800-2023 DPI open array handle\n\n"
                                "namespace dpi {\n\nextern \"C\" {\n",
                         0),
              0u)
        << text;
    // The closing line is 20 characters long with its two newlines, so this compares exactly the
    // end of the text.
    EXPECT_EQ(text.substr(text.size() - 20), "\n} // namespace dpi\n");
}

// The import is_set is passed twice but must give one stub, because a second definition of the
// same function in one source file would not compile.
TEST(DpiStubs, WeakDefinitionsOncePerSymbol) {
    auto chandle = dpi_import("get_handle", "chandle", 64, {});
    auto str = dpi_import("name_of", "string", 0, {arg("id", "int", 32)});
    auto bit = dpi_import("is_set", "bit", 1, {arg("o", "bit", 1, ir::kArgOutput)});
    auto task = dpi_import("do_it", "void", 0, {open_arg("a", "int", 32, 1)}, ir::DPISubroutineKind::Task);
    // A stub that is called reports the missing C function and ends the program.
    const auto fails = [](const std::string& name) {
        return "    std::fprintf(stderr, \"Error: DPI import '" + name + "' was called, but no C function '" + name +
               "' is linked into the simulator\\n\");\n    std::exit(1);\n";
    };
    // Stubs follow the order of first appearance and use the same C types as the declarations, so
    // a one-bit output is uint8_t* and an open array is the handle type. A task is written like a
    // void function.
    EXPECT_EQ(G().generate_dpi_stubs({chandle, str, bit, task, bit}),
              "/**\n * @file dpi_stubs.cpp\n * @brief Weak stub implementations for DPI import functions\n *\n"
              " * Auto-generated by Korvel. A definition in the user's C code takes the\n"
              " * place of each stub; a stub that is called ends the simulation with an error.\n */\n\n"
              "#include <cstdint>\n#include <cstddef>\n#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n\n"
              "typedef void* svOpenArrayHandle;\n\n"
              "extern \"C\" {\n\n"
              "__attribute__((weak))\nvoid* get_handle() {\n" + fails("get_handle") + "}\n\n"
              "__attribute__((weak))\nconst char* name_of(int32_t id) {\n" + fails("name_of") + "}\n\n"
              "__attribute__((weak))\nuint8_t is_set(uint8_t* o) {\n" + fails("is_set") + "}\n\n"
              "__attribute__((weak))\nvoid do_it(svOpenArrayHandle a) {\n" + fails("do_it") + "}\n\n"
              "} // extern \"C\"\n");
    // A packed vector argument brings in the svBitVecVal type.
    const std::string packed = G().generate_dpi_stubs({dpi_import("pack", "void", 0, {arg("v", "bit", 8)})});
    EXPECT_TRUE(packed.find("#include \"korvel/dpi/svdpi.h\"\n") != std::string::npos) << packed;
    EXPECT_TRUE(packed.find("void pack(const svBitVecVal* v) {\n") != std::string::npos) << packed;
    // Without imports there is no stub file text at all, not even the leading comment.
    EXPECT_EQ(G().generate_dpi_stubs({}), "");
}

// Exports run the other way: C code calls the exported C name, and the generated wrapper passes
// the call on to the SystemVerilog function.
TEST(DpiExports, DeclarationsWrappersAndCombinedHeader) {
    auto fn = dpi_export("sv_double", "int", 32, {arg("x", "int", 32), arg("o", "int", 32, ir::kArgOutput)});
    fn.c_name = "c_double";
    auto task = dpi_export("tick", "int", 32, {}, ir::DPISubroutineKind::Task);
    // The task was built with an int result of 32 bits, yet it is declared void, so the subroutine
    // kind overrides the return type.
    EXPECT_EQ(G().generate_export_declaration(task), "void tick()");
    EXPECT_EQ(G().generate_export_declarations({fn, task}),
              "extern \"C\" {\n"
              "    // DPI Export: sv_double\n    int32_t c_double(int32_t x, int32_t* o);\n"
              "    // DPI Export Task: tick\n    void tick();\n"
              "}\n");
    // The callee is the SystemVerilog name with sv_ put in front. That name already begins with
    // sv_ here, which gives sv_sv_double, while the wrapper itself carries the C name c_double.
    EXPECT_EQ(G().generate_export_wrapper(fn), "int32_t c_double(int32_t x, int32_t* o) {\n    return sv_sv_double(x, o);\n}\n");
    EXPECT_EQ(G().generate_export_wrapper(task), "void tick() {\n    sv_tick();\n}\n");
    EXPECT_EQ(G().generate_export_declarations({}), "");

    // The banner line is 80 characters wide: three for the comment start and blank, then 77 equals
    // signs.
    const std::string rule = "// " + std::string(77, '=') + "\n";
    // A section whose list is empty is left out with its banner, so a header with only exports
    // must not mention imports, and the reverse is checked below.
    const std::string only_exports = G().generate_dpi_header({}, {task}, "");
    EXPECT_EQ(only_exports.find("DPI IMPORTS"), std::string::npos);
    EXPECT_NE(only_exports.find("\n" + rule + "// DPI EXPORTS\n" + rule + "\nextern \"C\" {\n"), std::string::npos);
    EXPECT_NE(only_exports.find(" * IEEE 1800-2023 Section 35.5/35.6: DPI imports and exports\n"), std::string::npos);
    const std::string only_imports = G().generate_dpi_header({dpi_import("f", "void", 0, {})}, {}, "ns");
    EXPECT_EQ(only_imports.find("DPI EXPORTS"), std::string::npos);
    // The pattern runs from the opening of the namespace to its close, which shows that the import
    // section is the only thing inside it.
    EXPECT_NE(only_imports.find("namespace ns {\n\n" + rule + "// DPI IMPORTS\n" + rule +
                                "\nextern \"C\" {\n    void f();\n}\n\n\n} // namespace ns\n"),
              std::string::npos)
        << only_imports;
}

// The wrapper takes its name from dpi_ and the SystemVerilog name but calls the C name, so scale
// becomes dpi_scale and calls c_scale.
TEST(DpiWrappers, PlainCallThroughWrapper) {
    auto f = dpi_import("scale", "int", 32, {arg("x", "int", 32)});
    f.c_name = "c_scale";
    EXPECT_EQ(G().generate_wrapper_function(f),
              "// Wrapper for scale\ninline int32_t dpi_scale(int32_t x) {\n    return c_scale(x);\n}\n");
    // Strings stay const char* here, unlike in the string wrapper, and a void import is called
    // without a return.
    auto s = dpi_import("put", "void", 0, {arg("t", "string", 0)});
    EXPECT_EQ(G().generate_wrapper_function(s),
              "// Wrapper for put\ninline void dpi_put(const char* t) {\n    put(t);\n}\n");
}

// Two design-level imports and two in each of two modules make six declarations, which come down
// to three names. The design's own imports are collected first, then those of the modules.
TEST(DpiDesign, ImportsAreCollectedOncePerName) {
    ir::Design design;
    design.dpi_imports.push_back(dpi_import("shared", "int", 32, {}));
    design.dpi_imports.push_back(dpi_import("top_only", "void", 0, {}));
    for (const char* name : {"m1", "m2"}) {
        auto m = std::make_unique<ir::Module>(name);
        // The modules declare shared with another return type than the design does, so the result
        // shows which declaration was kept.
        m->dpi_imports.push_back(dpi_import("shared", "bit", 1, {}));
        m->dpi_imports.push_back(dpi_import("mod_fn", "void", 0, {}));
        design.add_module(std::move(m));
    }
    const auto imports = collect_design_dpi_imports(design);
    // ASSERT stops the test here if the count is wrong, because the next lines index into the
    // vector.
    ASSERT_EQ(imports.size(), 3u);
    EXPECT_EQ(imports[0].return_type, "int");  // the design-level import wins
    EXPECT_EQ(imports[2].name, "mod_fn");
    const std::string header = generate_dpi_extern_header(design);
    // The design-wide header is the generator's header for the collected list with no namespace,
    // so the two paths cannot drift apart unnoticed.
    EXPECT_EQ(header, G().generate_dpi_header(imports, ""));
    EXPECT_EQ(header.find("mod_fn"), header.rfind("mod_fn"));
    const std::string stubs = generate_dpi_stubs_file(design);
    EXPECT_EQ(stubs.find("int32_t shared()"), stubs.rfind("int32_t shared()"));
    // A stub returning uint8_t could come only from the modules' one-bit version of shared, which
    // must have been dropped.
    EXPECT_EQ(stubs.find("uint8_t shared"), std::string::npos);

    ir::Design empty;
    // A design without imports gives empty text, whereas generate_dpi_header called directly with
    // an empty list still writes its prologue.
    EXPECT_EQ(generate_dpi_extern_header(empty), "");
    EXPECT_EQ(generate_dpi_stubs_file(empty), "");
}

// An import declared in a package is part of the design's DPI files and is called like one
// declared in the module (before, the module's C++ called an undeclared function).
TEST(DpiDesign, PackageImportsAreDeclaredAndCalledLikeModuleImports) {
    // The same import object is put into a package here and into a module further down, so any
    // difference in the results comes from where it was declared.
    const ir::DPIImport import = dpi_import("pkg_add", "int", 32, {arg("a", "int", 32), arg("b", "int", 32)});
    ir::Design design;
    auto package = std::make_unique<ir::Package>("p");
    package->dpi_imports.push_back(import);
    design.packages.push_back(std::move(package));
    // This module declares no imports of its own, so whatever is collected or registered for it
    // must come from the package.
    design.add_module(std::make_unique<ir::Module>("m"));
    const auto imports = collect_design_dpi_imports(design);
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].name, "pkg_add");
    EXPECT_NE(generate_dpi_extern_header(design).find("int32_t pkg_add(int32_t a, int32_t b);"), std::string::npos);
    EXPECT_NE(generate_dpi_stubs_file(design).find("pkg_add"), std::string::npos);

    // The module registers the package's import as it registers its own.
    StatementCodeGenerator through_package;
    through_package.tables.signal_widths = {{"x", 32}, {"y", 32}};
    // The design is passed along so that registration can reach its packages. The module own below
    // holds its import itself and passes nullptr instead.
    assign_support::register_dpi_imports(through_package.tables, *design.modules[0], &design);
    ir::Module own("own");
    own.dpi_imports.push_back(import);
    StatementCodeGenerator in_module;
    // Both generators start from the same signal widths, which leaves the source of the import as
    // the only difference between them.
    in_module.tables.signal_widths = through_package.tables.signal_widths;
    assign_support::register_dpi_imports(in_module.tables, own, nullptr);
    EXPECT_TRUE(in_module.is_dpi_function("pkg_add"));
    // A fresh generator does not know the name, so the true results around this line come from the
    // registration and not from a built-in rule.
    EXPECT_FALSE(StatementCodeGenerator().is_dpi_function("pkg_add"));
    EXPECT_TRUE(through_package.is_dpi_function("pkg_add"));
    // Types, directions, widths and open array flags must all match, since a call is to be
    // generated alike for both kinds of import.
    EXPECT_EQ(through_package.tables.dpi_arg_types, in_module.tables.dpi_arg_types);
    EXPECT_EQ(through_package.tables.dpi_arg_dirs, in_module.tables.dpi_arg_dirs);
    EXPECT_EQ(through_package.tables.dpi_arg_widths, in_module.tables.dpi_arg_widths);
    EXPECT_EQ(through_package.tables.dpi_arg_open_arrays, in_module.tables.dpi_arg_open_arrays);
}

}  // namespace
}  // namespace korvel::codegen
