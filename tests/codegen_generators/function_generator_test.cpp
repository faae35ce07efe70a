// Golden texts of the function generator: types, signatures, guards, result
// variables, the recursion and result-variable analyses.

#include <gtest/gtest.h>

#include "codegen/modules/function_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "ir_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::testing;

// Width chooses between Logic4 and Value4 only for integral types. Reals, strings and chandles
// keep their C++ type at any width, and output, inout and ref arguments add a reference so that
// writes reach the caller.
TEST(FunctionTypes, ArgumentTypesByWidthTypeAndDirection) {
    struct Case {
        ir::FunctionArgument argument;
        std::string expected;
    };
    // REALTIME in capitals checks that type names are matched without regard to case. The chandle
    // of width 1 must stay void*&, although a one-bit integral output would be core::Logic4&.
    const std::vector<Case> cases = {
        {arg("a", "logic", 1), "core::Logic4"},  // callers pass one-bit values as Logic4
        {arg("a", "logic", 8), "core::Value4"},
        {arg("a", "logic", 4, ir::kArgOutput), "core::Value4&"},
        {arg("a", "logic", 1, ir::kArgOutput), "core::Logic4&"},
        {arg("a", "bit", 1, ir::kArgInOut), "core::Logic4&"},
        {arg("a", "int", 32, ir::kArgRef), "core::Value4&"},
        {arg("a", "real", 64), "double"},
        {arg("a", "REALTIME", 64), "double"},
        {arg("a", "shortreal", 32, ir::kArgOutput), "double&"},  // the result reaches the caller
        {arg("a", "string", 0), "std::string"},
        {arg("a", "string", 0, ir::kArgOutput), "std::string&"},
        {arg("a", "chandle", 0), "void*"},  // a C pointer, as chandle variables are
        {arg("a", "chandle", 1, ir::kArgOutput), "void*&"},
    };
    FunctionCodeGenerator gen;
    for (const auto& c : cases) EXPECT_EQ(gen.generate_arg_type(c.argument), c.expected) << c.argument.type;
}

// The width-only helper maps 0 to void, 1 to Logic4 and wider values to Value4. The full return
// type has to look at the type name first.
TEST(FunctionTypes, ReturnTypes) {
    FunctionCodeGenerator gen;
    EXPECT_EQ(FunctionCodeGenerator::get_cpp_type_for_width(0), "void");
    EXPECT_EQ(FunctionCodeGenerator::get_cpp_type_for_width(1), "core::Logic4");
    EXPECT_EQ(FunctionCodeGenerator::get_cpp_type_for_width(65), "core::Value4");
    EXPECT_EQ(gen.get_cpp_return_type(*function("t", "void", 0, {})), "void");
    // A void function stays void even when a width of 8 is recorded for it. In the other
    // direction, the string function below has width 0 and must not become void.
    EXPECT_EQ(gen.get_cpp_return_type(*function("t", "void", 8, {})), "void");
    EXPECT_EQ(gen.get_cpp_return_type(*function("f", "logic", 1, {})), "core::Logic4");
    EXPECT_EQ(gen.get_cpp_return_type(*function("f", "int", 32, {})), "core::Value4");
    EXPECT_EQ(gen.get_cpp_return_type(*function("f", "real", 64, {})), "double");
    EXPECT_EQ(gen.get_cpp_return_type(*function("f", "string", 0, {})), "std::string");
    EXPECT_EQ(gen.get_cpp_return_type(*function("f", "chandle", 1, {})), "void*");
}

TEST(FunctionText, SignatureDeclarationAndCall) {
    FunctionCodeGenerator gen;
    auto fn = function("f", "logic", 1, {arg("a", "logic", 8), arg("b", "logic", 1, ir::kArgOutput)});
    // The prefix is joined to the function name. An argument wider than one bit carries a comment
    // with its width and range, here 8 bits [7:0], and a one-bit argument has none.
    EXPECT_EQ(gen.generate_signature_with_prefix(*fn, "pkg_"),
              "core::Logic4 pkg_f([[maybe_unused]] core::Value4 a /*8 bits [7:0]*/, "
              "[[maybe_unused]] core::Logic4& b)");
    EXPECT_EQ(gen.generate_declaration(*function("t", "void", 0, {})), "void t();");
    // Call arguments are copied in as text, separated by commas, so y_ + 1 comes through
    // unchanged.
    EXPECT_EQ(gen.generate_call(ir::FunctionCallStatement("g", {"x", "y_ + 1"})), "g(x, y_ + 1);");
    EXPECT_EQ(gen.generate_call(ir::FunctionCallStatement("g", {})), "g();");
}

// The unknown-value guard comes before the depth counter, so its early return leaves the counter
// untouched. The counter lets 64 nested calls run; the 65th raises it to 65, lowers it again and
// returns. That lowering is written out because the guard object, whose destructor does it on
// every later return, does not exist yet at that point.
TEST(FunctionText, SelfRecursiveFunctionGetsBothGuards) {
    auto fn = function("f", "logic", 8, {arg("a", "logic", 8), arg("b", "logic", 1)});
    fn->body.push_back(ret("f(a - 1, b)"));
    const std::string expected =
        "core::Value4 f([[maybe_unused]] core::Value4 a /*8 bits [7:0]*/, [[maybe_unused]] core::Logic4 b) {\n"
        "    if (a.has_unknown() || b.has_unknown()) {\n"
        "        return core::Value4(8);\n"
        "    }\n"
        "    static thread_local int f_depth_ = 0;\n"
        "    if (++f_depth_ > 64) {\n"
        "        --f_depth_;\n"
        "        return core::Value4(8);\n"
        "    }\n"
        "    struct f_DepthGuard_ { int& d; ~f_DepthGuard_() { --d; } } f_guard_{f_depth_};\n"
        "    return f(a - 1, b);\n"
        "    return core::Value4(8);\n"
        "}\n";
    EXPECT_EQ(FunctionCodeGenerator().generate_definition(*fn), expected);
}

// The prefix goes on the emitted function name only. The depth counter is still f_depth_, without
// pkg_, and the one-bit result is built as core::Logic4() with no width argument.
TEST(FunctionText, PrefixChangesOnlyTheSignatureName) {
    auto fn = function("f", "logic", 1, {arg("n", "int", 32)});
    fn->body.push_back(ret("f(n)"));
    const std::string text = FunctionCodeGenerator().generate_definition_with_prefix(*fn, "pkg_");
    EXPECT_EQ(text.rfind("core::Logic4 pkg_f(", 0), 0u) << text;
    EXPECT_NE(text.find("static thread_local int f_depth_ = 0;\n"), std::string::npos);
    EXPECT_NE(text.find("        return core::Logic4();\n"), std::string::npos);
    EXPECT_NE(text.find("    return core::Logic4();\n}\n"), std::string::npos);
}

// A task has no result to return for unknown arguments, so it gets the depth guard alone, and that
// guard leaves with a plain return.
TEST(FunctionText, SelfRecursiveTaskReturnsPlainlyAndHasNoXGuard) {
    auto fn = function("t", "void", 0, {arg("n", "int", 32)});
    fn->body.push_back(call("t", {"n - 1"}));
    const std::string text = FunctionCodeGenerator().generate_definition(*fn);
    EXPECT_EQ(text.find("has_unknown"), std::string::npos);
    EXPECT_NE(text.find("        --t_depth_;\n        return;\n    }\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_EQ(text.find("return core::"), std::string::npos);
}

// Assigning to the function's own name makes the generator declare f_result and return it. No
// statement generator is attached here, so the assignment itself stays as the text f = a; the last
// test attaches one and expects f_result as the target.
TEST(FunctionText, ImplicitResultVariable) {
    auto fn = function("f", "logic", 1, {arg("a", "logic", 1)});
    fn->body.push_back(assign("f", "a"));
    EXPECT_EQ(FunctionCodeGenerator().generate_definition(*fn),
              "core::Logic4 f([[maybe_unused]] core::Logic4 a) {\n"
              "    core::Logic4 f_result;\n"
              "    f = a;\n"
              "    return f_result;\n"
              "}\n");
    // Writing only the part g[3:0] also counts as using the result variable. A result wider than
    // one bit is constructed with its full width, 16 here, not with the width of the part written.
    auto wide = function("g", "logic", 16, {});
    wide->body.push_back(assign("g[3:0]", "4'h1"));
    const std::string text = FunctionCodeGenerator().generate_definition(*wide);
    EXPECT_NE(text.find("    core::Value4 g_result(16);\n"), std::string::npos);
    EXPECT_NE(text.find("    return g_result;\n}\n"), std::string::npos);
}

TEST(FunctionText, RealAndStringResultsHaveValuesOfTheirOwnType) {
    // The body both assigns to r and calls r, so one function shows the result variable and the
    // recursion guard together; both must use 0.0 instead of a four-state value.
    auto real = function("r", "real", 64, {arg("x", "real", 64)});
    real->body.push_back(assign("r", "x"));
    real->body.push_back(ret("r(x)"));
    const std::string text = FunctionCodeGenerator().generate_definition(*real);
    EXPECT_NE(text.find("double r([[maybe_unused]] double x /*64 bits [63:0]*/) {\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("x.has_unknown()"), std::string::npos) << text;  // a double has no unknown bits
    EXPECT_NE(text.find("        return 0.0;\n"), std::string::npos);
    EXPECT_NE(text.find("    double r_result = 0.0;\n"), std::string::npos);

    // Even with an empty body and width 0, a string function must end by returning an empty
    // std::string, not be treated as void.
    auto str = function("s", "string", 0, {arg("x", "string", 0)});
    EXPECT_EQ(FunctionCodeGenerator().generate_definition(*str),
              "std::string s([[maybe_unused]] std::string x) {\n    return std::string();\n}\n");
}

TEST(FunctionAnalysis, SelfRecursionIsFoundOnlyWhereItCanRun) {
    struct Case {
        std::string label;
        // The owning pointer makes Case movable but not copyable, which is why the rows below are
        // pushed one by one with std::move instead of standing in a braced list.
        std::unique_ptr<ir::Function> fn;
        bool expected;
    };
    std::vector<Case> cases;
    // The blank before the parenthesis must not hide the call, so the search cannot simply look
    // for the text f( in the value.
    auto in_value = function("f", "int", 32, {});
    in_value->body.push_back(assign("x", "1 + f (2)"));
    cases.push_back({"call in a value with a blank before (", std::move(in_value), true});
    // Neither gf( nor f_1( is a call of f, and f without a parenthesis only reads the name, so the
    // match has to cover a whole identifier.
    auto suffix = function("f", "int", 32, {});
    suffix->body.push_back(assign("x", "gf(2) + f_1(3) + f"));
    cases.push_back({"longer names and a plain read", std::move(suffix), false});
    auto in_loop_header = function("f", "int", 32, {});
    auto loop = std::make_unique<ir::ForLoopStatement>();
    loop->condition = "i < f(3)";
    in_loop_header->body.push_back(std::move(loop));
    cases.push_back({"for-loop header", std::move(in_loop_header), false});
    auto in_case = function("f", "int", 32, {});
    auto cs = std::make_unique<ir::CaseStatement>();
    cs->selector = "f(1)";
    // The item is added with an empty body and filled afterwards, because statements are held by
    // owning pointers, which a braced initializer list cannot move from.
    cs->items.push_back({{"f(2)"}, {}});
    cs->items.back().body.push_back(ret(""));
    cs->default_body.push_back(ret("f(0)"));
    in_case->body.push_back(std::move(cs));
    cases.push_back({"case default body", std::move(in_case), true});
    auto in_if = function("f", "int", 32, {});
    auto branch = std::make_unique<ir::IfStatement>();
    branch->condition = "a";
    branch->else_body.push_back(call("f", {"1"}));
    in_if->body.push_back(std::move(branch));
    cases.push_back({"call statement in else", std::move(in_if), true});
    auto nonblocking = function("f", "int", 32, {});
    nonblocking->body.push_back(std::make_unique<ir::NonblockingAssignment>("q", "f(1)"));
    cases.push_back({"nonblocking assignment", std::move(nonblocking), false});
    for (const auto& c : cases) EXPECT_EQ(FunctionCodeGenerator::is_self_recursive(*c.fn), c.expected) << c.label;
}

// The first function hides its assignment to f[7:0] in a while loop, so the search must enter
// nested bodies and accept a part of the result as target. In the second, the longer name ff, a
// nonblocking assignment to f and a return that reads f must all leave the answer false.
TEST(FunctionAnalysis, ImplicitResultVariableDetection) {
    FunctionCodeGenerator gen;
    auto nested = function("f", "int", 32, {});
    auto loop = std::make_unique<ir::WhileLoopStatement>();
    loop->body.push_back(assign("f[7:0]", "1"));
    nested->body.push_back(std::move(loop));
    EXPECT_TRUE(gen.uses_implicit_return_variable(*nested));
    auto other = function("f", "int", 32, {});
    other->body.push_back(assign("ff", "1"));
    other->body.push_back(std::make_unique<ir::NonblockingAssignment>("f", "1"));
    other->body.push_back(ret("f"));
    EXPECT_FALSE(gen.uses_implicit_return_variable(*other));
}

TEST(FunctionText, StatementGeneratorReceivesLocalsAndIsResetAfterwards) {
    StatementCodeGenerator stmt;
    // This entry stands for a local known before the function is generated; it must still be there
    // afterwards.
    stmt.scope.value4_locals.insert("earlier");
    FunctionCodeGenerator gen;
    gen.stmt_gen = &stmt;
    auto fn = function("f", "logic", 8, {arg("a", "logic", 8), arg("r", "real", 64), arg("s", "string", 0)});
    fn->body.push_back(assign(codegen::testing::tree::var("f", 8), codegen::testing::tree::var("a", 8)));
    const std::string text = gen.generate_definition(*fn);
    // With the statement generator attached, the assignment to f is redirected to f_result and
    // written as a store of 8 bits.
    EXPECT_NE(text.find("    core::ex::store_read(f_result, a, 8);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    return f_result;\n}\n"), std::string::npos) << text;
    // Every argument, the function name and its result variable are registered as local names, but
    // only the four-state ones also enter value4_locals. The real r and the string s stay out,
    // since they are a double and a std::string.
    for (const char* name : {"a", "r", "s", "f", "f_result"}) EXPECT_TRUE(stmt.scope.local_names.count(name)) << name;
    for (const char* name : {"earlier", "a", "f", "f_result"}) EXPECT_TRUE(stmt.scope.value4_locals.count(name)) << name;
    EXPECT_FALSE(stmt.scope.value4_locals.count("r"));
    EXPECT_FALSE(stmt.scope.value4_locals.count("s"));
    // The return width and the replacement of f by f_result belong to this one function. Left in
    // place, they would affect statements generated later with the same generator, so both must be
    // cleared, while the sets of local names keep their entries.
    EXPECT_EQ(stmt.tables.return_width, 0);
    EXPECT_TRUE(stmt.tables.lhs_replacements.empty());
}

}  // namespace
}  // namespace korvel::codegen
