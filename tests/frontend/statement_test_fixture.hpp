// Test helper for the statement, loop, target and process tests: compiles SystemVerilog text
// through the language library and extracts the procedural blocks of the top module into IR
// processes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/process_extraction.hpp"
#include "korvel/ir/process.hpp"
#include "korvel/ir/statements.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"

namespace korvel::frontend::test {

class CompiledDesign {
public:
    explicit CompiledDesign(const std::string& text) {
        compilation_.add_syntax_tree(sv::SyntaxTree::from_text(text, "test.sv", {}, &sources_));
        compilation_.get_root();
    }
    CompiledDesign(const CompiledDesign&) = delete;
    CompiledDesign& operator=(const CompiledDesign&) = delete;

    // Messages of the error diagnostics, one per line.
    std::string errors() {
        std::string out;
        for (const sv::Diagnostic& d : compilation_.get_all_diagnostics()) {
            if (d.is_error()) out += d.format_message() + "\n";
        }
        return out;
    }

    // The body of the top instance named `name` (the only top when `name` is empty).
    const sv::InstanceBodySymbol& top(const std::string& name = "") {
        for (const sv::InstanceSymbol* instance : compilation_.get_root().top_instances()) {
            if (name.empty() || instance->name == name) return instance->body();
        }
        throw std::runtime_error("no top instance " + name);
    }

    // The procedural blocks of the top module, in declaration order.
    std::vector<const sv::ProceduralBlockSymbol*> blocks(const std::string& name = "") {
        std::vector<const sv::ProceduralBlockSymbol*> out;
        for (const sv::Symbol* member : top(name).members()) {
            if (auto* block = member->as_if<sv::ProceduralBlockSymbol>()) out.push_back(block);
        }
        return out;
    }

    // Procedural block `index` of the top module extracted into a process, in a conversion
    // context of its own (with this design's source lines unless `with_lines` is false).
    ir::Process process(size_t index = 0, bool with_lines = true) {
        ConversionContext context(with_lines ? &sources_ : nullptr);
        return process(context, index);
    }

    // The same in the given context.
    ir::Process process(ConversionContext& context, size_t index = 0) {
        auto all = blocks();
        if (index >= all.size()) throw std::runtime_error("no procedural block " + std::to_string(index));
        ir::Process process("p", ir::ProcessKind::Always);
        const sv::Statement* body = all[index]->get_body();
        if (!body) throw std::runtime_error("procedural block without body");
        extract_process_statements(context, process, *body);
        return process;
    }

    sv::SourceManager& sources() { return sources_; }
    sv::Compilation& compilation() { return compilation_; }

private:
    sv::SourceManager sources_;
    sv::Compilation compilation_;
};

// The statements of the first `initial` (or other) block of a module built from `decls` and
// `body`, converted in `context` when one is given; fails the test on compile errors.
inline ir::Process body_of(const std::string& decls, const std::string& body, ConversionContext* context = nullptr) {
    CompiledDesign design("module m;\n" + decls + "\ninitial begin\n" + body + "\nend\nendmodule\n");
    std::string errors = design.errors();
    EXPECT_EQ(errors, "") << body;
    return context != nullptr ? design.process(*context) : design.process();
}

template <class T>
const T& as(const std::unique_ptr<ir::Statement>& statement) {
    const T* typed = dynamic_cast<const T*>(statement.get());
    if (!typed) throw std::runtime_error("statement of another class");
    return *typed;
}

}  // namespace korvel::frontend::test
