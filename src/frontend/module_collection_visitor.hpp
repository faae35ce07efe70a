// Walks the elaborated hierarchy and makes one IR module for every instance body it reaches, in
// pre-order (a body before the bodies of the instances inside it, siblings in member order).
// Each module gets its definition name, unique definition name, source position, interface flag,
// time unit, ports (signals or interface ports), members and DPI exports.
//
// Usage:
//   ModuleCollectionVisitor visitor(compilation.get_source_manager());
//   visitor.visit(compilation.get_root());
//   for (auto& module : visitor.modules()) design.add_module(std::move(module));
#pragma once

#include <memory>
#include <vector>

#include "korvel/ir/module.hpp"
#include "sv/visit/ast_visitor.hpp"

namespace korvel::frontend {

// The walk is the library's default one (instances lead to their bodies, scopes to their members
// in order; statements and expressions are not visited); only instance bodies are handled.
class ModuleCollectionVisitor : public sv::AstVisitor<ModuleCollectionVisitor, false, false> {
public:
    explicit ModuleCollectionVisitor(const sv::SourceManager* source_manager) : source_manager_(source_manager) {}

    // Builds and appends the module of one body, then walks the body's members.
    void handle(const sv::InstanceBodySymbol& body);

    std::vector<std::unique_ptr<ir::Module>>& modules() { return modules_; }

private:
    const sv::SourceManager* source_manager_;
    std::vector<std::unique_ptr<ir::Module>> modules_;
};

}  // namespace korvel::frontend
