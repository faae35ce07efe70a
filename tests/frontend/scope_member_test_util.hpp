// Test helper for the scope-member collection tests: compiles SystemVerilog text through the
// language library and collects the members of one top instance's body into an IR module,
// capturing what the collection writes on standard error.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/scope_member_collection.hpp"
#include "korvel/ir/module.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/design_symbols.hpp"

namespace korvel::frontend::test {

class CollectedModule {
public:
    // Compiles `text` and collects the body of the top instance `top` (the only top when empty).
    // `preset` signals are entered first, as the module collection enters port signals.
    explicit CollectedModule(const std::string& text, const std::string& top = "",
                             std::vector<ir::Signal> preset = {})
        : module("collected") {
        for (ir::Signal& s : preset) module.add_signal(std::move(s));
        compilation_.add_syntax_tree(sv::SyntaxTree::from_text(text, "test.sv", {}, &sources_));
        compilation_.get_root();
        const sv::InstanceBodySymbol& body = top_body(top);
        testing::internal::CaptureStderr();
        try {
            ConversionContext context(&sources_);
            collect_members_from_scope(context, body, module, process_counter, "");
        } catch (...) {
            stderr_text = testing::internal::GetCapturedStderr();
            throw;
        }
        stderr_text = testing::internal::GetCapturedStderr();
    }

    CollectedModule(const CollectedModule&) = delete;
    CollectedModule& operator=(const CollectedModule&) = delete;

    // Messages of the error diagnostics, one per line ("" when the text compiled cleanly).
    std::string errors() {
        std::string out;
        for (const sv::Diagnostic& d : compilation_.get_all_diagnostics()) {
            if (d.is_error()) out += d.format_message() + "\n";
        }
        return out;
    }

    const ir::Signal& signal(const std::string& name) const { return signal_of(module, name); }

    static const ir::Signal& signal_of(const ir::Module& m, const std::string& name) {
        const ir::Signal* found = m.find_signal(name);
        if (!found) throw std::runtime_error("no signal " + name + " in " + m.name);
        return *found;
    }

    std::vector<std::string> signal_names() const {
        std::vector<std::string> names;
        for (const ir::Signal& s : module.signals) names.push_back(s.name);
        return names;
    }

    // "lhs = rhs (width)" of every continuous assignment, in order.
    std::vector<std::string> assigns() const { return assigns_of(module); }
    static std::vector<std::string> assigns_of(const ir::Module& m) {
        std::vector<std::string> out;
        for (const ir::ContinuousAssign& a : m.continuous_assigns) {
            out.push_back(a.lhs + " = " + a.rhs + " (" + std::to_string(a.width) + ")");
        }
        return out;
    }

    const ir::Module& child(const std::string& name) const {
        for (const auto& c : module.child_instances) {
            if (c->name == name) return *c;
        }
        throw std::runtime_error("no child instance " + name);
    }

    sv::Compilation& compilation() { return compilation_; }

    ir::Module module;
    int process_counter = 0;
    std::string stderr_text;

private:
    const sv::InstanceBodySymbol& top_body(const std::string& name) {
        for (const sv::InstanceSymbol* instance : compilation_.get_root().top_instances()) {
            if (name.empty() || instance->name == name) return instance->body();
        }
        throw std::runtime_error("no top instance " + name);
    }

    sv::SourceManager sources_;
    sv::Compilation compilation_;
};

}  // namespace korvel::frontend::test
