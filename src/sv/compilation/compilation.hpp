// Compilation: the semantic model of a set of syntax trees (compilation units, packages,
// definitions, bodies, symbols and their types).
//
// Usage:
//   CompilationOptions opts;
//   opts.param_overrides = {"WIDTH=16"};                 // top-level parameter overrides
//   opts.flags = CompilationFlags::AllowHierarchicalConst;
//   Compilation comp(opts);
//   comp.add_syntax_tree(SyntaxTree::from_text(src, "top.sv"));   // in order
//   const RootSymbol& root = comp.get_root();            // builds everything (eager)
//   comp.get_packages(); comp.get_definitions();         // sorted by name
//   comp.get_package("pkg"); comp.get_definition("top");
//   const InstanceSymbol& inst = comp.create_default_instance(*comp.get_definition("m"));
//   for (const Diagnostic& d : comp.get_all_diagnostics()) ...;   // parse + semantic
//   comp.types();                                        // the TypeFactory owning every type
//   comp.get_type(type_syntax, dims, scope, location);   // a type from data-type syntax
//   comp.bind_environment();                             // owns bound trees; reports into the compilation
//   T& sym = comp.create<T>(ctor args...);               // symbols owned by the compilation
// Symbols, types and diagnostics live as long as the compilation; it keeps its trees alive.
// The state the lower layers share is CompilationBase (sv/symbols); Compilation adds the
// design-wide steps (top selection, parameter overrides, defparams, diagnostics collection) and
// implements the services CompilationBase declares for the symbol layer with the binder, the
// constant evaluator and the hierarchy elaboration.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sv/symbols/compilation_base.hpp"

namespace korvel::sv {

class Compilation final : public CompilationBase {
public:
    explicit Compilation(CompilationOptions options = {});
    ~Compilation() override;

    // Adds a tree (a compilation unit); trees are kept in the order added. Adding after
    // get_root() is not allowed (ignored).
    void add_syntax_tree(std::shared_ptr<SyntaxTree> tree);

    // Builds the whole design (top instances and everything below) once and returns the root.
    const RootSymbol& get_root();
    // A body of `definition` with default parameter values (not a member of the root).
    const InstanceSymbol& create_default_instance(const DefinitionSymbol& definition);

    // Parse diagnostics of every tree, then semantic diagnostics, sorted by (tree order,
    // buffer, offset); identical duplicates removed. Forces get_root().
    std::span<const Diagnostic> get_all_diagnostics();

    // ---- the services of the layers above the symbols ----
    BindEnvironment& bind_environment() override;
    ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                                 const Type* target = nullptr) override;
    const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location) override;
    const Expression* bind_initializer(const ValueSymbol& symbol) override;
    const Statement* bind_subroutine_body(const SubroutineSymbol& subroutine) override;
    const Statement* bind_procedural_body(const ProceduralBlockSymbol& block) override;
    const Expression* bind_continuous_assign(const ContinuousAssignSymbol& assign) override;
    std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol& gate) override;
    const Expression* bind_port_connection(const PortConnection& connection) override;
    bool add_hierarchy_member(SymbolBuilder& builder, const SyntaxNode& member) override;
    InterfaceConnection resolve_interface_connection(const PortConnection& connection, bool& pending) override;
    const InstanceSymbol& get_virtual_interface_instance(const DefinitionSymbol& definition) override;

private:
    void choose_tops();
    void apply_param_overrides(Symbol& param, InstanceBodySymbol& body);
    void check_override_ranges();
    void report_missing_top(const std::vector<const DefinitionSymbol*>& tops,
                            const std::unordered_set<std::string_view>& instantiated);
    void force_all(const Scope& scope);
    InstanceBodySymbol& build_body(const DefinitionSymbol& definition, const Scope* parent);
    void check_top_interface_ports(const InstanceSymbol& top);
    void check_defparams();

    std::unordered_map<const DefinitionSymbol*, const InstanceSymbol*> virtual_interfaces_;
    bool finalized_ = false;
    bool drivers_checked_ = false;
    Diagnostics all_diagnostics_;
    std::unique_ptr<BindEnvironment> bind_env_;
    std::vector<std::shared_ptr<SyntaxTree>> override_trees_;
    std::unordered_set<std::string> overridden_names_;
    // Each override given to a parameter: the parameter, the value syntax, the scope it is
    // evaluated in and the option text.
    struct AppliedOverride {
        const ParameterSymbol* param;
        const SyntaxNode* value;
        const Scope* scope;
        std::string text;
    };
    std::vector<AppliedOverride> applied_overrides_;
};

}  // namespace korvel::sv
