// Conversion limits: scopes nested through instances and generate blocks (each level well
// within the parser's own nesting limit) stop the conversion with a located error naming
// the limit, instead of exhausting the stack or memory.
#include <pthread.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "frontend/scope_member_collection.hpp"
#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/design.hpp"
#include "support/large_stack.hpp"

namespace korvel::frontend {
namespace {

using korvel::testing::on_large_stack;

// A chain of `levels` instances of `fz`, each inside `blocks` nested generate blocks.
std::string nested_chain(int blocks, int levels) {
    std::string text = "module fz #(parameter N = " + std::to_string(levels) + ") (input logic i, output logic o);\n";
    for (int b = 0; b < blocks; ++b) text += "if (1) begin : b ";
    text += "if (N > 0) begin : g fz #(N - 1) u(.i(i), .o(o)); end else begin : l assign o = i; end\n";
    for (int b = 0; b < blocks; ++b) text += "end ";
    return text + "\nendmodule\nmodule top(input logic i, output logic o); fz u(.i(i), .o(o)); endmodule\n";
}

std::unique_ptr<ir::Design> convert(SlangCompiler& compiler, const std::string& text) {
    compiler.add_source("t.sv", text);
    EXPECT_TRUE(compiler.compile());
    return SlangToIrConverter(compiler.get_compilation()).convert();
}

void check_deep_scope_nesting() {
    {
        // 40 generate blocks in each of 60 levels: 2,400 nested scopes.
        SlangCompiler compiler;
        try {
            convert(compiler, nested_chain(40, 60));
            FAIL() << "the conversion did not stop";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("t.sv:2:", 0), 0u) << message;
            EXPECT_NE(message.find("scope nesting depth limit of 1024 exceeded"), std::string::npos) << message;
        }
    }
    // The depth count unwound with the error: a design just below the limit converts.
    SlangCompiler compiler;
    const auto design = convert(compiler, nested_chain(20, 40));
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->modules.size(), 42u);  // top and 41 levels of fz
}

TEST(ConversionLimits, DeepScopeNestingIsALocatedErrorAndLaterConversionsWork) {
    on_large_stack(check_deep_scope_nesting);
}

// `depth` named generate loops nested in module `name`, one per line from line 2, around
// an instance of `inner` (none when empty).
std::string generate_nest(const std::string& name, int depth, const std::string& inner) {
    std::string text = "module " + name + ";\n";
    for (int d = 0; d < depth; ++d)
        text += "for (genvar g" + std::to_string(d) + " = 0; g" + std::to_string(d) + " < 1; g" + std::to_string(d) +
                "++) begin : b\n";
    text += inner.empty() ? "wire w;\n" : inner + " u();\n";
    for (int d = 0; d < depth; ++d) text += "end\n";
    return text + "endmodule\n";
}

void check_deep_generate_nesting() {
    const int limit = kMaxGenerateNestingDepth;
    {
        SlangCompiler compiler;
        try {
            convert(compiler, generate_nest("top", limit + 40, ""));
            FAIL() << "the conversion did not stop";
        } catch (const std::runtime_error& error) {
            // The first block past the limit, on line limit + 2.
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("t.sv:" + std::to_string(limit + 2) + ":", 0), 0u) << message;
            EXPECT_NE(message.find(": generate block nesting depth limit of " + std::to_string(limit) +
                                   " exceeded (named generate blocks nested in one another in one module)"),
                      std::string::npos)
                << message;
        }
    }
    // The limit holds per module: three modules, each at the limit, nested through instances.
    SlangCompiler compiler;
    const auto design = convert(compiler, generate_nest("top", limit, "mid") + generate_nest("mid", limit, "leaf") +
                                              generate_nest("leaf", limit, ""));
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->modules.size(), 3u);
}

TEST(ConversionLimits, DeepGenerateNestingInOneModuleIsALocatedError) {
    on_large_stack(check_deep_generate_nesting);
}

}  // namespace
}  // namespace korvel::frontend
