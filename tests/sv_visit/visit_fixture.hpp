// Compiles SystemVerilog texts for the visitor and Tier 2 tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::sv::test {

// Parses one SystemVerilog text and builds its root in the constructor, so a test can query
// symbols and diagnostics straight away. Lookups go through comp, while sources turns locations
// into line numbers. It is declared first and so outlives comp, which is given a tree built with
// its address.
struct Design {
    explicit Design(const std::string& text) {
        comp.add_syntax_tree(SyntaxTree::from_text(text, "design.sv", {}, &sources));
        comp.get_root();
    }

    const RootSymbol& root() { return comp.get_root(); }

    // "Code line: message" of every diagnostic.
    std::vector<std::string> diagnostics() {
        std::vector<std::string> out;
        // Duplicates are kept, in the order comp returns them, so an expected list with one entry
        // also proves that nothing was reported twice.
        for (const Diagnostic& d : comp.get_all_diagnostics())
            out.push_back(std::string(to_string(d.code)) + " " + std::to_string(sources.get_line_number(d.location)) +
                          ": " + d.format_message());
        return out;
    }

    const InstanceBodySymbol& top(std::string_view name) {
        for (const InstanceSymbol* inst : comp.get_root().top_instances())
            if (inst->name == name) return inst->body();
        ADD_FAILURE() << "no top instance " << name;
        throw std::runtime_error("missing top");
    }

    uint32_t line(SourceLocation loc) const { return sources.get_line_number(loc); }

    SourceManager sources;
    Compilation comp;
};

}  // namespace korvel::sv::test
