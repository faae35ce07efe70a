// What the binder needs around an expression: where names come from (NameResolver), where
// nodes, types and diagnostics go (BindEnvironment), and how the expression is used
// (BindContext flags and target type).
//
// Usage:
//   BindEnvironment env(types, diags, constant_evaluation());  // one per compilation (or per test)
//   MyResolver names;                                   // implements NameResolver
//   BindContext ctx(env, names);                        // self-determined, not constant
//   const Expression& e = bind_expression(syntax, ctx);
//   BindContext c2 = ctx.with_target(lhs_type);          // assignment-like context
//   BindContext c3 = ctx.with_flags(BindFlags::Constant);// constant expression required
//
// The resolver decouples binding from the symbol layer: the compilation adapts its scopes
// (Scope::lookup_name) to it, and tests may declare names directly (LocalScope).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/diag/diagnostic.hpp"
#include "sv/types/type_factory.hpp"

namespace korvel::sv {

class Statement;
class TimingControl;

enum class FormalDirection : uint8_t { In, Out, InOut, Ref };

struct SubroutineArgument {
    std::string_view name;
    FormalDirection direction = FormalDirection::In;
    const Type* type = nullptr;
    // Default value expression syntax, or null.
    const SyntaxNode* default_value = nullptr;
    // Identity of the argument as a value inside the body (the symbol, when one exists).
    const void* key = nullptr;
    const Symbol* symbol = nullptr;
};

// A user subroutine (function, task, DPI import) as the binder sees it.
struct SubroutineInfo {
    std::string_view name;
    SubroutineKind kind = SubroutineKind::Function;
    const Type* return_type = nullptr;  // void for tasks and void functions
    std::vector<SubroutineArgument> arguments;
    const Symbol* symbol = nullptr;
    // Package that declares it ("" when none).
    std::string_view package_name;
    bool is_dpi_import = false;
    bool is_automatic = false;
    // FunctionDeclarationSyntax (body items); null for DPI imports and prototypes.
    const SyntaxNode* declaration = nullptr;
    // Names visible in the body (the declaring scope); null when the body cannot be bound.
    const class NameResolver* body_scope = nullptr;
};

// The result of looking a name up.
struct LookupResult {
    enum class What : uint8_t { NotFound, Value, Subroutine, Type, Other };
    What what = What::NotFound;
    const Symbol* symbol = nullptr;
    std::string_view name;
    // Value:
    ValueSymbolKind value_kind = ValueSymbolKind::Other;
    const Type* type = nullptr;
    const ConstantValue* value = nullptr;  // parameters, enum values, genvars
    bool is_const = false;                 // may not be assigned (parameters, enum values, const vars)
    const void* key = nullptr;             // identity of the storage (symbol when present)
    bool hierarchical = false;
    // Subroutine:
    const SubroutineInfo* subroutine = nullptr;
    // Type (typedef, type parameter); also set as `type`.
    bool found() const { return what != What::NotFound; }
};

class NameResolver {
public:
    virtual ~NameResolver() = default;
    // A simple name as written at `location`. Reports nothing: the binder reports names that
    // are not found.
    virtual LookupResult lookup(std::string_view name, SourceLocation location) const = 0;
    // `pkg::name` (also `$unit::name`).
    virtual LookupResult lookup_scoped(std::string_view package, std::string_view name,
                                       SourceLocation location) const;
    // False when `package` of a `pkg::name` names no package (reported as an unknown package
    // rather than an undeclared name); default: every package is assumed known.
    virtual bool has_package(std::string_view) const { return true; }
    // The code reported for a simple name `lookup` did not find (e.g. a name declared only
    // after the place it is used); default UndeclaredIdentifier.
    virtual DiagCode not_found_code(std::string_view) const { return DiagCode::UndeclaredIdentifier; }
    // A dotted path whose first element is not a local value (`u_core.sig`); default none.
    virtual LookupResult lookup_hierarchical(std::span<const std::string_view> path, SourceLocation location) const;
    // The symbol scope names are finally looked up in (hierarchical paths start there); null
    // for resolvers outside a compilation.
    virtual const Scope* symbol_scope() const { return nullptr; }
};

// Names declared directly, layered over an optional parent: test scopes and the locals of
// subroutine bodies bound by the binder (arguments, block variables, loop variables).
class LocalScope final : public NameResolver {
public:
    explicit LocalScope(const NameResolver* parent = nullptr) : parent_(parent) {}
    LocalScope(const LocalScope&) = delete;
    LocalScope& operator=(const LocalScope&) = delete;

    // A variable (or net) of `type`; returns its storage key.
    const void* add_variable(std::string_view name, const Type& type, ValueSymbolKind kind = ValueSymbolKind::Variable,
                             const Symbol* symbol = nullptr);
    void add_parameter(std::string_view name, const Type& type, ConstantValue value);
    void add_subroutine(const SubroutineInfo& info);
    void add_type(std::string_view name, const Type& type);
    void add(std::string_view name, LookupResult result);

    LookupResult lookup(std::string_view name, SourceLocation location) const override;
    LookupResult lookup_scoped(std::string_view package, std::string_view name,
                               SourceLocation location) const override;
    LookupResult lookup_hierarchical(std::span<const std::string_view> path, SourceLocation location) const override;
    const Scope* symbol_scope() const override { return parent_ ? parent_->symbol_scope() : nullptr; }
    // Packages visible to `pkg::name` lookups.
    void add_package(std::string_view name, const LocalScope& package);
    // A value reachable by a dotted path ("u.sig"), for scopes that stand in for a hierarchy.
    void add_hierarchical(std::string_view dotted_path, LookupResult result);

private:
    struct Slot {
        std::string name;
    };
    const NameResolver* parent_;
    std::map<std::string, LookupResult, std::less<>> names_;
    std::map<std::string, const LocalScope*, std::less<>> packages_;
    std::map<std::string, LookupResult, std::less<>> hierarchical_;
    std::deque<Slot> slots_;
    std::deque<ConstantValue> values_;
};

class BindEnvironment;
class BindContext;

// Constant evaluation as the binder uses it: values of constant expressions (dimensions,
// replication counts, parameters of local scopes) and folding after binding. The constant
// evaluator (sv/eval) sits above the binder and implements it (constant_evaluation()); the
// environment is given one when it is made.
class ConstantEvaluation {
public:
    virtual ~ConstantEvaluation() = default;
    // Constant context: evaluates, reports what is not constant at the offending node and
    // attaches the value of every evaluated subexpression. Bad on failure.
    virtual ConstantValue evaluate(const Expression& expr, const BindContext& context) const = 0;
    // Attaches folded constants after binding (never reports).
    virtual void fold(const Expression& expr, BindEnvironment& env) const = 0;
};

// Limits of constant evaluation (the library's defaults).
struct EvalLimits {
    uint64_t max_steps = 1'000'000;
    uint32_t max_call_depth = 128;
};

// Owns what binding makes, and the type cache the conversion rules need.
class BindEnvironment {
public:
    BindEnvironment(TypeFactory& types, Diagnostics& diags, const ConstantEvaluation& evaluation)
        : types_(types), diags_(diags), evaluation_(evaluation) {}
    BindEnvironment(const BindEnvironment&) = delete;
    BindEnvironment& operator=(const BindEnvironment&) = delete;
    ~BindEnvironment();

    TypeFactory& types() const { return types_; }
    Diagnostics& diags() const { return diags_; }
    const ConstantEvaluation& evaluation() const { return evaluation_; }
    EvalLimits limits;
    // Evaluate hierarchical names in constant expressions (the compilation flag).
    bool allow_hierarchical_const = false;

    // A new object owned by the environment (expressions, statements, timing controls,
    // local scopes, subroutine descriptions).
    // Objects live in one arena (bound trees are made in their millions on large designs);
    // those with destructors are destroyed with the environment.
    template <class T, class... Args>
    T& make(Args&&... args) {
        void* memory = arena_.allocate(sizeof(T), alignof(T));
        T* object = new (memory) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>)
            destructors_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
        return *object;
    }

    // An integral vector type: scalar bit/logic for width 1, else bit/logic [w-1:0]; the
    // predefined `int`/`integer`/`byte`/... shape is not produced (callers keep existing types).
    const Type& integral(uint32_t width, bool is_signed, bool four_state);
    // Interned text that lives as long as the environment.
    std::string_view intern(std::string_view text);
    // The bound body of a subroutine (bound on first use; null when it has none).
    const Statement* get_body(const SubroutineInfo& info);
    // Bound default value of an argument (bound on first use in the subroutine's scope).
    const Expression* get_default(const SubroutineInfo& info, size_t index);

    // A bound subroutine body: its statements, the storage keys of its arguments (in order)
    // and of the return variable (named after the function).
    struct BodyInfo {
        const Statement* body = nullptr;
        std::vector<const void*> arg_keys;
        const void* return_key = nullptr;
        bool binding = false;
        bool bound = false;
    };
    const BodyInfo& bind_body(const SubroutineInfo& info);

    // Subroutine descriptions made for symbols (one per symbol).
    const SubroutineInfo* find_subroutine(const void* symbol) const {
        auto it = subroutine_infos_.find(symbol);
        return it == subroutine_infos_.end() ? nullptr : it->second;
    }
    void remember_subroutine(const void* symbol, const SubroutineInfo& info) { subroutine_infos_[symbol] = &info; }

private:
    BodyInfo& body_info(const SubroutineInfo& info);

    TypeFactory& types_;
    Diagnostics& diags_;
    const ConstantEvaluation& evaluation_;
    std::pmr::monotonic_buffer_resource arena_;
    struct Destructor {
        void* object;
        void (*destroy)(void*);
    };
    std::vector<Destructor> destructors_;
    std::map<std::tuple<uint32_t, bool, bool>, const Type*> integral_cache_;
    std::deque<std::string> strings_;
    std::unordered_map<const SubroutineInfo*, BodyInfo> bodies_;
    std::unordered_map<const SubroutineInfo*, std::vector<const Expression*>> defaults_;
    std::unordered_map<const void*, const SubroutineInfo*> subroutine_infos_;
};

enum class BindFlags : uint32_t {
    None = 0,
    // A constant expression is required: non-constant parts are errors, every evaluated
    // subexpression carries its value.
    Constant = 1,
    // Inside a procedural statement (assignments, increments, task calls allowed).
    Procedural = 2,
    // Inside a function body: task calls are errors.
    InFunction = 4,
    // The expression is an assignment target.
    LValue = 8,
    // Inside the body of a constant function being evaluated (locals are allowed).
    ConstantFunction = 16,
};
constexpr BindFlags operator|(BindFlags a, BindFlags b) {
    return static_cast<BindFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr BindFlags operator&(BindFlags a, BindFlags b) {
    return static_cast<BindFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr BindFlags without(BindFlags a, BindFlags b) {
    return static_cast<BindFlags>(static_cast<uint32_t>(a) & ~static_cast<uint32_t>(b));
}

class BindContext {
public:
    BindContext(BindEnvironment& env, const NameResolver& names, BindFlags flags = BindFlags::None)
        : env_(&env), names_(&names), flags_(flags) {}

    BindEnvironment& env() const { return *env_; }
    const NameResolver& names() const { return *names_; }
    TypeFactory& types() const { return env_->types(); }
    Diagnostics& diags() const { return env_->diags(); }
    BindFlags flags() const { return flags_; }
    bool has(BindFlags f) const { return (static_cast<uint32_t>(flags_) & static_cast<uint32_t>(f)) != 0; }
    // The type of the assignment-like position the expression is bound into, or null.
    const Type* target_type() const { return target_; }
    // The subroutine whose body is being bound (return statements, function-name assignment).
    const SubroutineInfo* subroutine() const { return subroutine_; }
    const void* return_key() const { return return_key_; }

    BindContext with_target(const Type* target) const {
        BindContext c = *this;
        c.target_ = target;
        return c;
    }
    BindContext with_flags(BindFlags f) const {
        BindContext c = *this;
        c.flags_ = c.flags_ | f;
        return c;
    }
    BindContext without_flags(BindFlags f) const {
        BindContext c = *this;
        c.flags_ = without(c.flags_, f);
        return c;
    }
    BindContext with_names(const NameResolver& names) const {
        BindContext c = *this;
        c.names_ = &names;
        return c;
    }
    BindContext in_subroutine(const SubroutineInfo& info, const void* return_key) const {
        BindContext c = *this;
        c.subroutine_ = &info;
        c.return_key_ = return_key;
        return c;
    }

private:
    BindEnvironment* env_;
    const NameResolver* names_;
    BindFlags flags_;
    const Type* target_ = nullptr;
    const SubroutineInfo* subroutine_ = nullptr;
    const void* return_key_ = nullptr;
};

}  // namespace korvel::sv
