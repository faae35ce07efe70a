/*
 * Builds the symbols at the top of a design and links them together. The root enters each
 * compilation unit and top instance twice: as a scope member, and in a typed list kept in call
 * order. An instance points to a body, and a body refers to its definition; the definition's
 * syntax node is handed down that path at construction. These links are plain references and
 * pointers, so their targets must outlive the symbols holding them.
 */
#include "sv/symbols/design_symbols.hpp"

#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

std::string_view to_string(DefinitionKind kind) {
    switch (kind) {
        case DefinitionKind::Module: return "module";
        case DefinitionKind::Interface: return "interface";
        case DefinitionKind::Program: return "program";
    }
    return "";
}

CompilationUnitSymbol::CompilationUnitSymbol(CompilationBase& compilation, const SyntaxTree* tree)
    : Symbol(SymbolKind::CompilationUnit, "", SourceLocation()), Scope(compilation, *this), tree_(tree) {
    // A unit built without a tree has no syntax node set here.
    if (tree) set_syntax(&tree->root());
}

PackageSymbol::PackageSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location)
    : Symbol(SymbolKind::Package, name, location), Scope(compilation, *this) {}

const CompilationUnitSymbol* PackageSymbol::compilation_unit_symbol() const {
    const Scope* parent = get_parent_scope();
    // Null while the package has no parent scope, or when that scope belongs to another kind of
    // symbol.
    return parent ? parent->as_symbol().as_if<CompilationUnitSymbol>() : nullptr;
}

DefinitionSymbol::DefinitionSymbol(std::string_view name, SourceLocation location, DefinitionKind kind,
                                   const CompilationUnitSymbol& unit)
    : Symbol(SymbolKind::Definition, name, location), kind_(kind), unit_(unit) {}

bool DefinitionSymbol::has_parameter_port_list() const {
    const auto* decl = get_syntax() ? get_syntax()->as_if<ModuleDeclarationSyntax>() : nullptr;
    // Declaration and header may each be absent, and both cases end as false.
    const auto* header = decl && decl->header() ? decl->header()->as_if<ModuleHeaderSyntax>() : nullptr;
    return header && header->parameters() != nullptr;
}

InstanceBodySymbol::InstanceBodySymbol(CompilationBase& compilation, const DefinitionSymbol& definition)
    : Symbol(SymbolKind::InstanceBody, definition.name, definition.location),
      Scope(compilation, *this),
      definition_(definition) {
    set_syntax(definition.get_syntax());
}

InstanceSymbol::InstanceSymbol(std::string_view name, SourceLocation location, InstanceBodySymbol& body)
    : Symbol(SymbolKind::Instance, name, location), body_(&body) {
    set_syntax(body.get_syntax());
}

const PortConnection* InstanceSymbol::get_port_connection(const Symbol& port) const {
    // Ports are matched by address, so pass the port symbol of this instance's own body; a
    // same-named port from another instance's body gives null.
    for (const PortConnection* c : connections_)
        if (&c->port() == &port) return c;
    return nullptr;
}

std::string_view to_string(TimeUnit unit) {
    switch (unit) {
        case TimeUnit::Seconds: return "s";
        case TimeUnit::Milliseconds: return "ms";
        case TimeUnit::Microseconds: return "us";
        case TimeUnit::Nanoseconds: return "ns";
        case TimeUnit::Picoseconds: return "ps";
        case TimeUnit::Femtoseconds: return "fs";
    }
    return "";
}

RootSymbol::RootSymbol(CompilationBase& compilation)
    : Symbol(SymbolKind::Root, "$root", SourceLocation()), Scope(compilation, *this) {}

void RootSymbol::add_compilation_unit(CompilationUnitSymbol& unit) {
    add_unnamed_member(unit);
    units_.push_back(&unit);
}

void RootSymbol::add_top_instance(InstanceSymbol& instance) {
    // Top instances are entered by name, unlike units, whose names are empty.
    add_member(instance);
    tops_.push_back(&instance);
}

}  // namespace korvel::sv
