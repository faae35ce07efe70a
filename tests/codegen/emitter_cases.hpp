#pragma once

// Tables of expression trees with their expected values, emitted, compiled into one program
// over a model and run (tests of the tree emitter).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen::testing {

struct EmitterCase {
    std::string name;
    ir::ExprPtr tree;
    std::string expected;  // bits, most significant first
};

// Statements printing each case's value as "name=bits".
inline std::string print_cases(const ExpressionEmitter& emitter, const std::vector<EmitterCase>& cases) {
    std::string body;
    for (const EmitterCase& c : cases) {
        std::optional<std::string> text = emitter.value(*c.tree);
        EXPECT_TRUE(text) << c.name;
        if (!text) continue;
        body += "    std::printf(\"" + c.name + "=%s\\n\", (" + *text + ").to_binary_string().c_str());\n";
    }
    return body;
}

// Compiles `model` (a struct Model declaring run()) with `body` as run() and runs it.
inline RunResult run_model(const std::string& compiler, const std::string& model, const std::string& body,
                           const std::string& name) {
    const std::string program =
        model + "void Model::run() {\n" + body + "}\nint main() { Model m; m.run(); return 0; }\n";
    return compile_and_run(compiler, program, name);
}

inline void expect_cases(const RunResult& result, const std::vector<EmitterCase>& cases) {
    for (const EmitterCase& c : cases) {
        auto it = result.values.find(c.name);
        ASSERT_NE(it, result.values.end()) << c.name;
        EXPECT_EQ(it->second, c.expected) << c.name << ": " << ir::to_text(*c.tree);
    }
}

// A part select [msb:lsb] of a value declared [width-1:0].
inline ir::ExprPtr part_select(ir::ExprPtr from, int32_t msb, int32_t lsb) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::PartSelect;
    e->width = static_cast<uint32_t>(msb - lsb + 1);
    e->range_left = static_cast<int32_t>(from->width) - 1;
    e->range_right = 0;
    e->msb = msb;
    e->lsb = lsb;
    e->operands.push_back(std::move(from));
    return e;
}

// Programs that print every case twice per iteration, as "<name>_<it>_word" (as
// emitted) and "<name>_<it>_four" (the known-value tests forced false): both forms
// must have printed the same.
inline void expect_forms_agree(const RunResult& result, const std::vector<std::string>& names, int iterations) {
    for (const std::string& name : names) {
        for (int it = 0; it < iterations; ++it) {
            const std::string key = name + "_" + std::to_string(it) + "_";
            ASSERT_TRUE(result.values.count(key + "word") && result.values.count(key + "four")) << key;
            EXPECT_EQ(result.values.at(key + "word"), result.values.at(key + "four")) << key;
        }
    }
}

}  // namespace korvel::codegen::testing
