// CompilationBase: the part of a compilation the symbol layer and the layers above it work
// with: options, the symbols, types and diagnostics it owns, its compilation units, packages
// and definitions, and the caches of declarations. Compilation (sv/compilation) derives from it.
//
// Symbols resolve themselves lazily (a parameter's value, a variable's initializer, a body's
// instances), which needs binding, constant evaluation and hierarchy elaboration: layers that
// sit above the symbols. The symbol layer reaches them only through the pure virtual functions
// below, which Compilation implements, so no symbol file includes a higher layer.
//
// Usage (symbol layer):
//   CompilationBase& comp = scope.compilation();
//   auto& sym = comp.create<VariableSymbol>(name, location);   // owned by the compilation
//   comp.add_diag(DiagCode::Redefinition, location) << name;
//   const Type& t = comp.get_type(type_syntax, dims, scope, LookupLocation::before(sym));
//   ConstantResult r = comp.bind_constant(expr_syntax, scope, location, &target_type);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sv/diag/diagnostic.hpp"
#include "sv/numeric/constant_value.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/types/type_factory.hpp"

namespace korvel::sv {

class SyntaxTree;
class SourceManager;
class SyntaxListSyntax;
class SymbolBuilder;
class BindEnvironment;
class Expression;
class Statement;

enum class CompilationFlags : uint32_t { None = 0, AllowHierarchicalConst = 1 };
constexpr CompilationFlags operator|(CompilationFlags a, CompilationFlags b) {
    return static_cast<CompilationFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool has_flag(CompilationFlags set, CompilationFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// Documented defaults; exceeding one is an error diagnostic.
struct CompilationLimits {
    uint32_t max_instance_depth = 128;
    uint32_t max_generate_steps = 131072;
    uint32_t max_constexpr_steps = 1000000;
    uint32_t max_constexpr_depth = 128;
    uint32_t max_instance_array = 65535;
    // Instances elaborated in the whole design: bounds designs whose size grows
    // exponentially with their depth (two recursive instances per level).
    uint32_t max_instances = 250000;
};

struct CompilationOptions {
    CompilationFlags flags = CompilationFlags::None;
    // "NAME=VALUE": overrides of top-level module parameters.
    std::vector<std::string> param_overrides;
    // Names of top modules; empty: the definitions nothing instantiates.
    std::vector<std::string> top_modules;
    CompilationLimits limits;
};

// A constant expression bound and evaluated for the symbol layer.
struct ConstantResult {
    ConstantValue value;                     // bad when not constant (reported)
    const Type* type = nullptr;              // the type of the value (target when given)
    const Expression* expression = nullptr;  // the bound expression (never null)
};

class CompilationBase {
public:
    CompilationBase(const CompilationBase&) = delete;
    CompilationBase& operator=(const CompilationBase&) = delete;

    const CompilationOptions& options() const { return options_; }
    bool allow_hierarchical_const() const { return has_flag(options_.flags, CompilationFlags::AllowHierarchicalConst); }
    std::span<const std::shared_ptr<SyntaxTree>> get_syntax_trees() const { return trees_; }
    // The source manager of the first tree (null without trees).
    const SourceManager* get_source_manager() const;

    // Definitions and packages, sorted by name (equal names in declaration order). The built-in
    // package "std" is among the packages.
    std::vector<const PackageSymbol*> get_packages() const;
    std::vector<const DefinitionSymbol*> get_definitions() const;
    const PackageSymbol* get_package(std::string_view name) const;
    const DefinitionSymbol* get_definition(std::string_view name) const;
    // The compilation unit made for a tree.
    const CompilationUnitSymbol* unit_for(const SyntaxTree& tree) const;

    // Semantic diagnostics reported so far (no sorting, no parse diagnostics).
    const Diagnostics& semantic_diagnostics() const { return diagnostics_; }
    Diagnostic& add_diag(DiagCode code, SourceLocation location);
    Diagnostic& add_diag(DiagCode code, SourceRange range);

    TypeFactory& types() { return types_; }
    const TypeFactory& types() const { return types_; }
    // The type written by `type_syntax` (a data type node, or null / ImplicitType for the
    // implicit logic type) followed by `unpacked_dims` (Declarator dimensions), looked up
    // from `location` in `scope`. Errors are reported and give the error type.
    // `dpi_open_arrays`: `[]` dimensions are DPI open arrays (arguments of DPI imports).
    const Type& get_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims, const Scope& scope,
                         LookupLocation location, bool dpi_open_arrays = false);
    // The field symbols of a struct/union type (made once per type, in member order).
    std::span<const FieldSymbol* const> get_field_symbols(const StructUnionType& type);

    template <class T, class... Args>
    T& create(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        symbols_.push_back(std::move(owned));
        return ref;
    }
    // A non-symbol object owned by the compilation (port connections, override tables).
    template <class T, class... Args>
    T& create_object(Args&&... args) {
        auto owned = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        objects_.push_back(std::move(owned));
        return ref;
    }
    // A copy of `text` that lives as long as the compilation (made-up names such as "A0").
    std::string_view intern(std::string text);

    // Enum value symbols made in `scope` for an EnumType syntax node (filled when the type is built).
    std::vector<EnumValueSymbol*>& enum_values_for(const Scope& scope, const SyntaxNode& enum_syntax) {
        return enum_values_[{&scope, &enum_syntax}];
    }
    // Cache of types built in `scope` from a data type syntax node (without unpacked dimensions),
    // so that `enum {A} x, y;` declares one type.
    const Type* cached_type(const Scope& scope, const SyntaxNode& syntax) const;
    void cache_type(const Scope& scope, const SyntaxNode& syntax, const Type& type) {
        type_cache_[{&scope, &syntax}] = &type;
    }

    // ---- hierarchy ----
    // An empty body of `definition` whose parent scope is `parent` (the scope holding the
    // instance); populate_body fills it (parameters, ports, members, nested instances).
    InstanceBodySymbol& create_instance_body(const DefinitionSymbol& definition, const Scope* parent);
    void populate_body(InstanceBodySymbol& body);
    // The time scale in force for `definition`: its timeunit/timeprecision declarations, else
    // the `timescale directive before it; nullopt when neither exists.
    std::optional<TimeScale> time_scale_of(const DefinitionSymbol& definition) const;
    // Counts one more elaborated instance; false once the design has more than
    // limits.max_instances (reported once, at `location`), and after stop_instances().
    bool count_instance(SourceLocation location);
    // Ends the elaboration of instances: every later instance stays uninstantiated. Called
    // when an instantiation passes limits.max_instance_depth, which only endless recursion
    // does; with more than one recursive instance per level, going on would elaborate the
    // whole instance count limit's worth of bodies only to report follow-on errors.
    void stop_instances() { instances_stopped_ = true; }
    bool instances_stopped() const { return instances_stopped_; }
    // Implicit nets that `default_nettype none forbids: reported once where the symbol layer
    // finds them, so binding the same name later does not report it again as undeclared.
    Diagnostic& add_forbidden_implicit_net(SourceLocation location);
    bool is_forbidden_implicit_net(SourceLocation location) const;
    // Defparams collected while building bodies (applied before the target bodies are built).
    struct DefParamEntry {
        const Scope* scope = nullptr;
        const SyntaxNode* target = nullptr;  // the dotted name
        const SyntaxNode* value = nullptr;
        bool applied = false;
    };
    std::vector<DefParamEntry>& defparams() { return defparams_; }

    // ---- binding and evaluation (implemented above the symbol layer) ----
    // The environment every expression, statement and constant the symbol layer binds lives
    // in (made on first use; its diagnostics are this compilation's semantic diagnostics).
    virtual BindEnvironment& bind_environment() = 0;
    // Binds `syntax` as a constant expression looked up from `location` in `scope` and
    // evaluates it; converts to `target` when given (assignment-like context). Problems are
    // reported into the compilation.
    virtual ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                                         const Type* target = nullptr) = 0;
    // The type of the expression in `type(expr)` (null: reported).
    virtual const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location) = 0;
    // The initializer of `symbol` bound against its declared type (null: none). A parameter's
    // is the tree its value was evaluated from; a formal argument's is its default value.
    virtual const Expression* bind_initializer(const ValueSymbol& symbol) = 0;
    // The body of a subroutine (null for DPI imports).
    virtual const Statement* bind_subroutine_body(const SubroutineSymbol& subroutine) = 0;
    virtual const Statement* bind_procedural_body(const ProceduralBlockSymbol& block) = 0;
    virtual const Expression* bind_continuous_assign(const ContinuousAssignSymbol& assign) = 0;
    virtual std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol& gate) = 0;
    // A port connection bound as PortConnection::get_expression describes.
    virtual const Expression* bind_port_connection(const PortConnection& connection) = 0;

    // ---- hierarchy elaboration (implemented above the symbol layer) ----
    // Adds the members made by a generate construct, an instantiation or a defparam of the
    // builder's scope; false when `member` is none of these.
    virtual bool add_hierarchy_member(SymbolBuilder& builder, const SyntaxNode& member) = 0;
    // The interface instance (and modport) an interface port connection leads to; `pending` is
    // set when it cannot be known yet (an outer body is still being built).
    virtual InterfaceConnection resolve_interface_connection(const PortConnection& connection, bool& pending) = 0;
    // The interface body a virtual interface type of `definition` stands for: one default
    // instance per interface definition, made on first use (its diagnostics are discarded).
    virtual const InstanceSymbol& get_virtual_interface_instance(const DefinitionSymbol& definition) = 0;

protected:
    explicit CompilationBase(CompilationOptions options);
    virtual ~CompilationBase();

    // Makes the root, the compilation units, packages and definitions of every tree and the
    // members of packages and units (once).
    void build_units();
    void force_units_built() const { const_cast<CompilationBase*>(this)->build_units(); }
    bool units_built() const { return units_built_; }
    Diagnostics& diagnostics() { return diagnostics_; }

    CompilationOptions options_;
    std::vector<std::shared_ptr<SyntaxTree>> trees_;
    RootSymbol* root_ = nullptr;
    std::vector<CompilationUnitSymbol*> units_;
    std::vector<const PackageSymbol*> packages_;
    std::vector<const DefinitionSymbol*> definitions_;

private:
    void assign_default_net_kinds(const SyntaxTree& tree);
    void assign_time_scales(const SyntaxTree& tree);

    TypeFactory types_;
    std::vector<std::unique_ptr<Symbol>> symbols_;
    std::vector<std::shared_ptr<void>> objects_;
    uint64_t instance_count_ = 0;
    bool instances_stopped_ = false;
    std::set<std::pair<uint32_t, uint32_t>> forbidden_implicit_nets_;
    bool units_built_ = false;
    std::unordered_map<const DefinitionSymbol*, TimeScale> time_scales_;
    std::vector<DefParamEntry> defparams_;
    std::unordered_map<std::string_view, const PackageSymbol*> package_map_;
    std::unordered_map<std::string_view, const DefinitionSymbol*> definition_map_;
    Diagnostics diagnostics_;
    struct KeyHash {
        size_t operator()(const std::pair<const Scope*, const SyntaxNode*>& k) const noexcept {
            return std::hash<const void*>{}(k.first) * 31 + std::hash<const void*>{}(k.second);
        }
    };
    std::unordered_map<std::pair<const Scope*, const SyntaxNode*>, std::vector<EnumValueSymbol*>, KeyHash> enum_values_;
    std::unordered_map<std::pair<const Scope*, const SyntaxNode*>, const Type*, KeyHash> type_cache_;
    std::unordered_map<const StructUnionType*, std::vector<const FieldSymbol*>> field_symbols_;
    std::deque<std::string> interned_;
};

}  // namespace korvel::sv
