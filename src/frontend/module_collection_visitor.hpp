// Walks the elaborated hierarchy and makes one IR module for every group of instance bodies that
// convert alike (BodySignatures), from the group's first body in pre-order (a body before the
// bodies of the instances inside it, siblings in member order). A later body of a group is
// skipped with everything below it: the bodies below it are in the groups met below the first.
// Each module gets its definition name, unique definition name, source position, interface flag,
// time unit, ports (signals or interface ports), members and DPI exports.
//
// Usage:
//   ConversionContext context(compilation.get_source_manager());
//   ModuleCollectionVisitor visitor(context);
//   visitor.visit(compilation.get_root());
//   for (auto& module : visitor.modules()) design.add_module(std::move(module));
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "korvel/ir/module.hpp"
#include "sv/visit/ast_visitor.hpp"

namespace korvel::frontend {

// The walk is the library's default one (instances lead to their bodies, scopes to their members
// in order; statements and expressions are not visited); only instance bodies are handled.
class ModuleCollectionVisitor : public sv::AstVisitor<ModuleCollectionVisitor, false, false> {
public:
    explicit ModuleCollectionVisitor(ConversionContext& context) : context_(context) {}

    // Builds and appends the module of one body, then walks the body's members; does nothing for
    // a body whose group has a module already.
    void handle(const sv::InstanceBodySymbol& body);

    std::vector<std::unique_ptr<ir::Module>>& modules() { return modules_; }

private:
    ConversionContext& context_;
    std::unordered_set<std::size_t> converted_groups_;
    std::vector<std::unique_ptr<ir::Module>> modules_;
};

}  // namespace korvel::frontend
