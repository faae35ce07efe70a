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
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sv/diag/diagnostic.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/types/type_factory.hpp"

namespace korvel::sv {

class SyntaxTree;
class SourceManager;
class SyntaxListSyntax;
class BindEnvironment;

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

class Compilation {
public:
    explicit Compilation(CompilationOptions options = {});
    ~Compilation();
    Compilation(const Compilation&) = delete;
    Compilation& operator=(const Compilation&) = delete;

    const CompilationOptions& options() const { return options_; }
    bool allow_hierarchical_const() const { return has_flag(options_.flags, CompilationFlags::AllowHierarchicalConst); }

    // Adds a tree (a compilation unit); trees are kept in the order added. Adding after
    // get_root() is not allowed (ignored).
    void add_syntax_tree(std::shared_ptr<SyntaxTree> tree);
    std::span<const std::shared_ptr<SyntaxTree>> get_syntax_trees() const { return trees_; }
    // The source manager of the first tree (null without trees).
    const SourceManager* get_source_manager() const;

    // Builds the whole design (top instances and everything below) once and returns the root.
    const RootSymbol& get_root();
    // Definitions and packages, sorted by name (equal names in declaration order). The built-in
    // package "std" is among the packages.
    std::vector<const PackageSymbol*> get_packages() const;
    std::vector<const DefinitionSymbol*> get_definitions() const;
    const PackageSymbol* get_package(std::string_view name) const;
    const DefinitionSymbol* get_definition(std::string_view name) const;
    // A body of `definition` with default parameter values (not a member of the root).
    const InstanceSymbol& create_default_instance(const DefinitionSymbol& definition);

    // Parse diagnostics of every tree, then semantic diagnostics, sorted by (tree order,
    // buffer, offset); identical duplicates removed. Forces get_root().
    std::span<const Diagnostic> get_all_diagnostics();
    // Semantic diagnostics reported so far (no sorting, no parse diagnostics).
    const Diagnostics& semantic_diagnostics() const { return diagnostics_; }

    // ---- services for the symbol, binding and elaboration layers ----
    TypeFactory& types() { return types_; }
    const TypeFactory& types() const { return types_; }
    Diagnostic& add_diag(DiagCode code, SourceLocation location);
    Diagnostic& add_diag(DiagCode code, SourceRange range);
    // Counts one more elaborated instance; false once the design has more than
    // limits.max_instances (reported once, at `location`).
    bool count_instance(SourceLocation location);
    // Implicit nets that `default_nettype none forbids: reported once where the symbol layer
    // finds them, so binding the same name later does not report it again as undeclared.
    Diagnostic& add_forbidden_implicit_net(SourceLocation location);
    bool is_forbidden_implicit_net(SourceLocation location) const;
    // The environment every expression, statement and constant the symbol layer binds lives
    // in (made on first use; its diagnostics are this compilation's semantic diagnostics).
    BindEnvironment& bind_environment();

    // The type written by `type_syntax` (a data type node, or null / ImplicitType for the
    // implicit logic type) followed by `unpacked_dims` (Declarator dimensions), looked up
    // from `location` in `scope`. Errors are reported and give the error type.
    // `dpi_open_arrays`: `[]` dimensions are DPI open arrays (arguments of DPI imports).
    const Type& get_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims, const Scope& scope,
                         LookupLocation location, bool dpi_open_arrays = false);
    // The field symbols of a struct/union type (made once per type, in member order).
    std::span<const FieldSymbol* const> get_field_symbols(const StructUnionType& type);

    // A non-symbol object owned by the compilation (port connections, override tables).
    template <class T, class... Args>
    T& create_object(Args&&... args) {
        auto owned = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        objects_.push_back(std::move(owned));
        return ref;
    }
    // ---- hierarchy elaboration ----
    // An empty body of `definition` whose parent scope is `parent` (the scope holding the
    // instance); populate_body fills it (parameters, ports, members, nested instances).
    InstanceBodySymbol& create_instance_body(const DefinitionSymbol& definition, const Scope* parent);
    void populate_body(InstanceBodySymbol& body);
    // The time scale in force for `definition`: its timeunit/timeprecision declarations, else
    // the `timescale directive before it; nullopt when neither exists.
    std::optional<TimeScale> time_scale_of(const DefinitionSymbol& definition) const;
    // The interface body a virtual interface type of `definition` stands for: one default
    // instance per interface definition, made on first use (its diagnostics are discarded).
    const InstanceSymbol& get_virtual_interface_instance(const DefinitionSymbol& definition);
    // Defparams collected while building bodies (applied before the target bodies are built).
    struct DefParamEntry {
        const Scope* scope = nullptr;
        const SyntaxNode* target = nullptr;  // the dotted name
        const SyntaxNode* value = nullptr;
        bool applied = false;
    };
    std::vector<DefParamEntry>& defparams() { return defparams_; }

    template <class T, class... Args>
    T& create(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        symbols_.push_back(std::move(owned));
        return ref;
    }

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
    // A copy of `text` that lives as long as the compilation (made-up names such as "A0").
    std::string_view intern(std::string text);
    // The compilation unit made for a tree.
    const CompilationUnitSymbol* unit_for(const SyntaxTree& tree) const;

private:
    uint64_t instance_count_ = 0;
    void build_units();
    void choose_tops();
    void apply_param_overrides(Symbol& param, InstanceBodySymbol& body);
    void check_override_ranges();
    void report_missing_top(const std::vector<const DefinitionSymbol*>& tops,
                            const std::unordered_set<std::string_view>& instantiated);
    void force_all(const Scope& scope);
    void assign_default_net_kinds(const SyntaxTree& tree);
    InstanceBodySymbol& build_body(const DefinitionSymbol& definition, const Scope* parent);
    void assign_time_scales(const SyntaxTree& tree);
    void check_top_interface_ports(const InstanceSymbol& top);
    void check_defparams();

    CompilationOptions options_;
    TypeFactory types_;
    std::vector<std::shared_ptr<SyntaxTree>> trees_;
    std::vector<std::unique_ptr<Symbol>> symbols_;
    std::vector<std::shared_ptr<void>> objects_;
    std::unordered_map<const DefinitionSymbol*, TimeScale> time_scales_;
    std::vector<DefParamEntry> defparams_;
    std::unordered_map<const DefinitionSymbol*, const InstanceSymbol*> virtual_interfaces_;
    RootSymbol* root_ = nullptr;
    bool units_built_ = false;
    bool finalized_ = false;
    bool drivers_checked_ = false;
    std::vector<CompilationUnitSymbol*> units_;
    std::vector<const PackageSymbol*> packages_;
    std::vector<const DefinitionSymbol*> definitions_;
    std::unordered_map<std::string_view, const PackageSymbol*> package_map_;
    std::unordered_map<std::string_view, const DefinitionSymbol*> definition_map_;
    Diagnostics diagnostics_;
    Diagnostics all_diagnostics_;
    std::set<std::pair<uint32_t, uint32_t>> forbidden_implicit_nets_;
    std::unique_ptr<BindEnvironment> bind_env_;
    struct KeyHash {
        size_t operator()(const std::pair<const Scope*, const SyntaxNode*>& k) const noexcept {
            return std::hash<const void*>{}(k.first) * 31 + std::hash<const void*>{}(k.second);
        }
    };
    std::unordered_map<std::pair<const Scope*, const SyntaxNode*>, std::vector<EnumValueSymbol*>, KeyHash> enum_values_;
    std::unordered_map<std::pair<const Scope*, const SyntaxNode*>, const Type*, KeyHash> type_cache_;
    std::unordered_map<const StructUnionType*, std::vector<const FieldSymbol*>> field_symbols_;
    std::deque<std::string> interned_;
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
