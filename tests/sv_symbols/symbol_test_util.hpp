// Helpers for the symbol tests: compile source texts and find symbols.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv::test {

// One compilation of source texts that share a source manager (one tree per text).
struct Compiled {
    explicit Compiled(const std::vector<std::string>& texts, CompilationOptions options = {})
        : comp(std::move(options)) {
        int n = 0;
        for (const std::string& text : texts) {
            // Trees are named t0.sv, t1.sv and so on in the order of the texts; tests that print
            // file names rely on this.
            comp.add_syntax_tree(
                SyntaxTree::from_text(text, "t" + std::to_string(n++) + ".sv", {}, &sources));
        }
        // Called once all trees have been added, so the root covers every text.
        comp.get_root();
    }
    explicit Compiled(const std::string& text, CompilationOptions options = {})
        : Compiled(std::vector<std::string>{text}, std::move(options)) {}

    // The body of the top instance `name`.
    const InstanceBodySymbol& top(std::string_view name) {
        // Searches the top instances alone, so a module instantiated inside another is not found
        // here.
        for (const InstanceSymbol* inst : comp.get_root().top_instances()) {
            if (inst->name == name) return inst->body();
        }
        ADD_FAILURE() << "no top instance " << name;
        // A reference cannot express "not found". The failure is recorded first, then the
        // exception ends the test before the caller can use a result.
        throw std::runtime_error("missing top");
    }
    const Symbol& member(const Scope& scope, std::string_view name) {
        const Symbol* s = scope.find(name);
        if (!s) {
            ADD_FAILURE() << "no member " << name;
            throw std::runtime_error("missing member");
        }
        return *s;
    }
    // Codes of all diagnostics, in order.
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (const Diagnostic& d : comp.get_all_diagnostics()) out.emplace_back(to_string(d.code));
        return out;
    }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const Diagnostic& d : comp.get_all_diagnostics()) {
            // Warnings are dropped. The "Code: message" form matters to callers that filter by the
            // code at the start.
            if (d.is_error()) out.push_back(std::string(to_string(d.code)) + ": " + d.format_message());
        }
        return out;
    }
    // "line:column" of a location.
    std::string where(SourceLocation loc) const {
        return std::to_string(sources.get_line_number(loc)) + ":" + std::to_string(sources.get_column_number(loc));
    }

    // Must stay declared before `comp`: the trees are given its address, and members are destroyed
    // in reverse order, so it outlives the compilation.
    SourceManager sources;
    Compilation comp;
};

inline std::string integer_text(const ConstantValue& v) {
    // A value that is not an integer gives a readable mismatch in the test output instead of a
    // call to integer().
    return v.is_integer() ? v.integer().to_string(LiteralBase::Decimal) : std::string("<not integer>");
}

}  // namespace korvel::sv::test
