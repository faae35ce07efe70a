// Class expressions (IEEE 1800 clause 8): `new`, `new(args)`, `new h`, `this`, `super`,
// `super.new(...)`, property access and method calls on class handles, and covergroup `new`.

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/binding/system_subroutines.hpp"
#include "sv/lex/token.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

using namespace detail;

namespace detail {

// Typedefs are resolved through the canonical type first. A covergroup handle also has a class
// type, but its symbol is not a ClassTypeSymbol, so it gives null here; bind_new_class and
// bind_class_member test for covergroups themselves.
const ClassTypeSymbol* class_of_type(const Type& type) {
    const Type& c = type.get_canonical_type();
    if (!c.is_class()) return nullptr;
    const Symbol* s = c.as<ClassType>().class_symbol();
    return s ? s->as_if<ClassTypeSymbol>() : nullptr;
}

// The walk starts at `scope` itself and stops at the first class, so inside a nested class the
// inner one is returned.
const ClassTypeSymbol* enclosing_class(const Scope* scope) {
    for (const Scope* s = scope; s; s = s->get_parent_scope())
        if (auto* cls = s->as_symbol().as_if<ClassTypeSymbol>()) return cls;
    return nullptr;
}

// The derived class is searched before its bases, so a redeclared member hides the inherited one.
// The depth limit ends the walk if the base links ever form a cycle; `cls` itself is depth 0, so
// at most 63 bases above it are searched.
const Symbol* find_class_member(const ClassTypeSymbol& cls, std::string_view name) {
    int depth = 0;
    for (const ClassTypeSymbol* c = &cls; c && depth < 64; c = c->base_class(), ++depth)
        if (const Symbol* s = c->find(name)) return s;
    return nullptr;
}

// A class counts as derived from itself, since the first step compares `derived` with `base`.
// Classes are compared by symbol address, not by name.
bool derives_from(const ClassTypeSymbol& derived, const ClassTypeSymbol& base) {
    int depth = 0;
    for (const ClassTypeSymbol* c = &derived; c && depth < 64; c = c->base_class(), ++depth)
        if (c == &base) return true;
    return false;
}

}  // namespace detail

namespace {

// The subroutine whose body `scope` is in (directly or through nested blocks), or null.
const SubroutineSymbol* enclosing_subroutine(const Scope* scope) {
    for (const Scope* s = scope; s; s = s->get_parent_scope()) {
        // The class check below ends the walk at the class boundary. Without it, a property
        // initializer of a class declared inside a subroutine would be taken as part of that outer
        // subroutine's body.
        if (auto* sub = s->as_symbol().as_if<SubroutineSymbol>()) return sub;
        if (s->as_symbol().kind == SymbolKind::ClassType) return nullptr;
    }
    return nullptr;
}

// `this` or `super` as a value: a NamedValue of the class (or base class) handle type.
const Expression& make_self(const ClassTypeSymbol& cls, std::string_view name, const SyntaxNode& syntax,
                            const BindContext& ctx) {
    // The node's symbol is the class, as there is no variable behind `this` or `super`. For
    // `super` the caller passes the base class, so a later member lookup on this handle starts
    // there and skips overrides in the current class. The node keeps `name` as a view; the callers
    // pass string literals, which outlive it.
    auto& e = ctx.env().make<NamedValueExpression>(cls.get_type(), &cls, name, ValueSymbolKind::Other, nullptr,
                                                   &syntax, range_of(&syntax));
    return e;
}

// The class `this` refers to at the binding position; reports and returns null outside a
// class method (or in a static one).
const ClassTypeSymbol* this_class(std::string_view keyword, const SyntaxNode& syntax, const BindContext& ctx) {
    const Scope* scope = ctx.names().symbol_scope();
    const ClassTypeSymbol* cls = enclosing_class(scope);
    const SubroutineSymbol* sub = enclosing_subroutine(scope);
    // A null `sub` inside a class is accepted: that is code in the class but in no method, such as
    // a property initializer.
    if (!cls || (sub && has_flag(sub->flags(), MethodFlags::Static))) {
        report(ctx, DiagCode::ThisOutsideClass, &syntax) << keyword;
        return nullptr;
    }
    return cls;
}

// Either failure is reported once, here or in this_class, so callers turn a null result into a bad
// expression without a second diagnostic.
const ClassTypeSymbol* super_class(const SyntaxNode& syntax, const BindContext& ctx) {
    const ClassTypeSymbol* cls = this_class("super", syntax, ctx);
    if (!cls) return nullptr;
    const ClassTypeSymbol* base = cls->base_class();
    if (!base) report(ctx, DiagCode::SuperWithoutBase, &syntax) << cls->name;
    return base;
}

// A call of the user method `method` (found in a class scope) with `object` as its `this`.
const Expression& call_method(const Symbol& method, const Expression* object, const ArgumentListSyntax* args,
                              const SyntaxNode& syntax, const BindContext& ctx) {
    // The resolver works from the scope that declares the method, which for an inherited method is
    // a base class and not the class of the handle.
    ScopeNameResolver names(ctx.env(), *method.get_parent_scope());
    LookupResult found = names.describe(method);
    const Expression& call = bind_user_call(found, args, syntax, ctx);
    // The object is attached after the call is bound because bind_user_call does not take one.
    // With a null `object`, as for constructors, this_object() stays null.
    if (!call.bad() && object) {
        if (auto* c = call.as_if<CallExpression>()) const_cast<CallExpression*>(c)->set_this_object(object);
    }
    return call;
}

// Gives the number of written arguments: 0 for `new` (null `args`) and for `new()`, 2 for `new(a,
// b)`. A nonzero result also guarantees that `args` and its parameter list are not null, which
// bind_new_covergroup relies on.
size_t argument_count(const ArgumentListSyntax* args) {
    if (!args || !args->parameters()) return 0;
    const SyntaxListSyntax* list = args->parameters();
    size_t n = 0;
    for (size_t i = 0; i < list->element_count(); ++i)
        if (list->element_node(i)) ++n;
    // `new()` parses as one empty argument.
    if (n == 1) {
        const SyntaxNode* only = nullptr;
        for (size_t i = 0; i < list->element_count() && !only; ++i) only = list->element_node(i);
        // An empty argument may be its own node kind or an ordered argument without an expression;
        // both mean `()`. A lone named argument matches neither and still counts as one.
        if (only && only->kind() == SyntaxKind::EmptyArgument) return 0;
        if (auto* o = only ? only->as_if<OrderedArgumentSyntax>() : nullptr; o && !o->expr()) return 0;
    }
    return n;
}

// The class's constructor call (`new` of the class or its nearest base declaring one), or null
// when none is declared; `bad` is set after an error.
const Expression* constructor_call(const ClassTypeSymbol& cls, const ArgumentListSyntax* args,
                                   const SyntaxNode& syntax, const BindContext& ctx, bool& bad) {
    // The search includes base classes, so a class without its own `new` has its arguments checked
    // against the nearest inherited constructor.
    const Symbol* ctor = find_class_member(cls, "new");
    if (ctor && ctor->kind == SymbolKind::Subroutine) {
        const Expression& call = call_method(*ctor, nullptr, args, syntax, ctx);
        bad = call.bad();
        return &call;
    }
    // Without a declared constructor no argument is allowed: `new(1, 2)` reports 0 expected and 2
    // given. A null result with `bad` still false means plain default construction. This path
    // leaves `bad` untouched when there is no error, so the caller must start it at false.
    if (size_t n = argument_count(args)) {
        report(ctx, DiagCode::WrongArgumentCount, &syntax) << "new" << 0 << n;
        bad = true;
    }
    return nullptr;
}

// The arguments are not matched against the covergroup's formals. Each one is bound without a
// target type and so keeps its own type, and the first bad one makes the whole expression bad.
const Expression& bind_new_covergroup(const ClassType& type, const ArgumentListSyntax* args,
                                      const SyntaxNode& syntax, const BindContext& ctx) {
    std::vector<const Expression*> values;
    if (argument_count(args)) {
        const SyntaxListSyntax* list = args->parameters();
        for (size_t i = 0; i < list->element_count(); ++i) {
            auto* o = list->element_node(i) ? list->element_node(i)->as_if<OrderedArgumentSyntax>() : nullptr;
            if (!o || !o->expr()) continue;
            const Expression& e = bind_finished(*o->expr(), ctx.with_target(nullptr));
            if (e.bad()) return bad_expr(ctx, &syntax, &e);
            values.push_back(&e);
        }
    }
    return ctx.env().make<NewCovergroupExpression>(type, std::move(values), &syntax, range_of(&syntax));
}

// Built-in methods every class has (IEEE 1800 18.5, 18.13) and those of covergroup handles
// (19.8); counts include the object.
constexpr uint8_t kAny = SystemSubroutine::kUnlimited;
// As the counts include the object, 1, 1 allows no written argument and 2, 2 requires exactly one,
// as in `h.srandom(5)`. bind_class_member consults this table after the class and its bases, so a
// declared member of the same name wins.
const SystemSubroutine kClassMethods[] = {
    {"randomize", SubroutineKind::Function, SystemResult::Int, 1, 1, SystemArgs::Values, false, true},
    {"srandom", SubroutineKind::Function, SystemResult::Void, 2, 2, SystemArgs::Values, false, true},
    {"get_randstate", SubroutineKind::Function, SystemResult::String, 1, 1, SystemArgs::Values, false, true},
    {"set_randstate", SubroutineKind::Function, SystemResult::Void, 2, 2, SystemArgs::Values, false, true},
};
// For covergroup handles this table is the whole member set; another name is reported as an
// unknown member. The range 1, 3 means the object plus up to two written arguments.
const SystemSubroutine kCovergroupMethods[] = {
    {"sample", SubroutineKind::Function, SystemResult::Void, 1, kAny, SystemArgs::Values, false, true},
    {"get_coverage", SubroutineKind::Function, SystemResult::Real, 1, 3, SystemArgs::Values, false, true},
    {"get_inst_coverage", SubroutineKind::Function, SystemResult::Real, 1, 3, SystemArgs::Values, false, true},
    {"set_inst_name", SubroutineKind::Function, SystemResult::Void, 2, 2, SystemArgs::Values, false, true},
    {"start", SubroutineKind::Function, SystemResult::Void, 1, 1, SystemArgs::Values, false, true},
    {"stop", SubroutineKind::Function, SystemResult::Void, 1, 1, SystemArgs::Values, false, true},
};

// The result points into a table with static storage, so a bound call node may keep it.
template <size_t N>
const SystemSubroutine* find_builtin(const SystemSubroutine (&table)[N], std::string_view name) {
    for (const SystemSubroutine& m : table)
        if (m.name == name) return &m;
    return nullptr;
}

// A built-in method call with the object as its first argument.
const Expression& call_builtin(const SystemSubroutine& entry, const Expression& object, std::string_view name,
                               const ArgumentListSyntax* args, const SyntaxNode& syntax, const BindContext& ctx) {
    std::vector<const Expression*> values{&object};
    // Arguments are read as plain values with their own types, whatever the call's surroundings
    // ask for.
    BindContext arg_ctx = ctx.without_flags(BindFlags::LValue).with_target(nullptr);
    if (args && args->parameters()) {
        const SyntaxListSyntax* list = args->parameters();
        for (size_t i = 0; i < list->element_count(); ++i) {
            const SyntaxNode* n = list->element_node(i);
            auto* o = n ? n->as_if<OrderedArgumentSyntax>() : nullptr;
            // The lone empty argument of `f()` ends the loop with just the object in `values`. In
            // `f(a, )` the count is not 0, so the gap falls through to the error below.
            if (o && !o->expr() && argument_count(args) == 0) break;  // `f()`
            if (!o || !o->expr()) {
                // A gap in the list may have no node of its own; the diagnostic is then placed on
                // the whole call.
                report(ctx, DiagCode::Unsupported, n ? n : &syntax) << "named or empty argument of '" + std::string(name) + "'";
                return bad_expr(ctx, &syntax, &object);
            }
            const Expression& e = bind_finished(*o->expr(), arg_ctx);
            if (e.bad()) return bad_expr(ctx, &syntax, &e);
            values.push_back(&e);
        }
    }
    return finish_method_call(entry, name, std::move(values), syntax, ctx);
}

}  // namespace

// Matches `new` alone and `new(...)`, where the keyword is the left side of an invocation. The
// `new h` form has its own syntax class and goes to bind_copy_class.
bool detail::is_new_class_syntax(const SyntaxNode& syntax) {
    const SyntaxNode* n = &syntax;
    if (auto* inv = n->as_if<InvocationExpressionSyntax>()) n = inv->left();
    auto* kw = n ? n->as_if<KeywordNameSyntax>() : nullptr;
    return kw && kw->keyword() && kw->keyword()->kind() == TokenKind::NewKeyword;
}

// `new` names no class, so the class comes from the context's target type, normally the left side
// of an assignment. Where there is no target, or it is not a class, the expression is an error.
const Expression& detail::bind_new_class(const ArgumentListSyntax* args, const SyntaxNode& syntax,
                                         const BindContext& ctx) {
    const Type* target = ctx.target_type();
    const Type* canonical = target ? &target->get_canonical_type() : nullptr;
    if (!canonical || !canonical->is_class()) {
        report(ctx, DiagCode::NewClassNoContext, &syntax);
        return bad_expr(ctx, &syntax);
    }
    const auto& type = canonical->as<ClassType>();
    const Symbol* sym = type.class_symbol();
    // This must come before the ClassTypeSymbol test, which would reject a covergroup as having no
    // class context.
    if (sym && sym->kind == SymbolKind::Covergroup) return bind_new_covergroup(type, args, syntax, ctx);
    const ClassTypeSymbol* cls = sym ? sym->as_if<ClassTypeSymbol>() : nullptr;
    if (!cls) {
        report(ctx, DiagCode::NewClassNoContext, &syntax);
        return bad_expr(ctx, &syntax);
    }
    // Tested before the arguments are bound, so an abstract class gives one error and none about
    // its arguments. bind_super_new has no such test, because a derived constructor may construct
    // the base part of an abstract class.
    if (cls->is_virtual() || cls->is_interface_class()) {
        report(ctx, DiagCode::NewAbstractClass, &syntax) << cls->name;
        return bad_expr(ctx, &syntax);
    }
    bool bad = false;
    // The target is cleared because it describes the new handle, not the constructor call or its
    // arguments.
    const Expression* ctor = constructor_call(*cls, args, syntax, ctx.with_target(nullptr), bad);
    if (bad) return bad_expr(ctx, &syntax, ctor);
    // The node takes the target type as given and not its canonical form, so a typedef name is
    // kept.
    return ctx.env().make<NewClassExpression>(*target, ctor, false, &syntax, range_of(&syntax));
}

const Expression& detail::bind_super_new(const ArgumentListSyntax* args, const SyntaxNode& syntax,
                                         const BindContext& ctx) {
    const ClassTypeSymbol* base = super_class(syntax, ctx);
    if (!base) return bad_expr(ctx, &syntax);
    // The search passes through nested blocks, so `super.new` inside a begin/end block of the
    // constructor is accepted too.
    const SubroutineSymbol* sub = enclosing_subroutine(ctx.names().symbol_scope());
    if (!sub || !has_flag(sub->flags(), MethodFlags::Constructor)) {
        report(ctx, DiagCode::SuperNewOutsideConstructor, &syntax);
        return bad_expr(ctx, &syntax);
    }
    bool bad = false;
    // If the direct base declares no `new`, the search goes on to its own bases; if none declares
    // one, `ctor` is null and arguments are an error.
    const Expression* ctor = constructor_call(*base, args, syntax, ctx.with_target(nullptr), bad);
    if (bad) return bad_expr(ctx, &syntax, ctor);
    return ctx.env().make<NewClassExpression>(base->get_type(), ctor, true, &syntax, range_of(&syntax));
}

// Resolves `C::member` where the left side is class name syntax. An empty result means that some
// step failed; the name lookup itself is silent, so the caller decides what to report.
LookupResult detail::lookup_in_class_name(const ScopedNameSyntax& syntax, const BindContext& ctx) {
    auto* cn = syntax.left() ? syntax.left()->as_if<ClassNameSyntax>() : nullptr;
    auto* item = syntax.right() ? syntax.right()->as_if<IdentifierNameSyntax>() : nullptr;
    const Scope* scope = ctx.names().symbol_scope();
    if (!cn || !item || !scope) return {};
    const Symbol* sym = scope->lookup_name(value_text_of(cn->identifier()), LookupLocation::max(),
                                           LookupFlags::NoDiagnostics);
    const Type* type = sym ? class_type_for(*sym, cn, *scope, LookupLocation::max()) : nullptr;
    const ClassTypeSymbol* cls = type ? class_of_type(*type) : nullptr;
    const Symbol* member = cls ? find_class_member(*cls, value_text_of(item->identifier())) : nullptr;
    if (!member) return {};
    // The member may come from a base class, so it is described from the scope that declares it.
    return ScopeNameResolver(ctx.env(), *member->get_parent_scope()).describe(*member);
}

const Expression& detail::bind_keyword_name(const KeywordNameSyntax& syntax, const BindContext& ctx) {
    // A missing keyword token becomes Unknown and ends in the default case, which reports it as
    // unsupported.
    TokenKind k = syntax.keyword() ? syntax.keyword()->kind() : TokenKind::Unknown;
    switch (k) {
    case TokenKind::NewKeyword:
        return bind_new_class(nullptr, syntax, ctx);
    case TokenKind::ThisKeyword:
        if (const ClassTypeSymbol* cls = this_class("this", syntax, ctx)) return make_self(*cls, "this", syntax, ctx);
        return bad_expr(ctx, &syntax);
    case TokenKind::SuperKeyword:
        if (const ClassTypeSymbol* base = super_class(syntax, ctx)) return make_self(*base, "super", syntax, ctx);
        return bad_expr(ctx, &syntax);
    default:
        report(ctx, DiagCode::Unsupported, &syntax) << std::string("expression '") + syntax.to_string() + "'";
        return bad_expr(ctx, &syntax);
    }
}

const Expression& detail::bind_copy_class(const CopyClassExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr()) return bad_expr(ctx, &syntax);
    // The source is bound without the target, so the copy has the handle's own static type.
    // Fitting that type to the assignment's left side is not done here.
    const Expression& source = bind_finished(*syntax.expr(), ctx.with_target(nullptr));
    if (source.bad()) return bad_expr(ctx, &syntax, &source);
    // This also rejects covergroup handles, for which class_of_type gives null.
    if (!class_of_type(source.type())) {
        report(ctx, DiagCode::CopyClassNotHandle, &syntax) << source.type().to_string();
        return bad_expr(ctx, &syntax, &source);
    }
    return ctx.env().make<CopyClassExpression>(source.type(), source, &syntax, range_of(&syntax));
}

// Null means the object is not a class or covergroup handle; nothing has been reported and the
// caller can try other kinds of member. Failures on a handle are reported and return a bad
// expression. A property node keeps `name` as a view, so its text must outlive the bound tree.
const Expression* detail::bind_class_member(const Expression& object, std::string_view name,
                                            const ArgumentListSyntax* args, bool is_call, const SyntaxNode& syntax,
                                            const BindContext& ctx) {
    const Type& canonical = object.type().get_canonical_type();
    if (canonical.is_class() && canonical.as<ClassType>().class_symbol() &&
        canonical.as<ClassType>().class_symbol()->kind == SymbolKind::Covergroup) {
        if (const SystemSubroutine* m = find_builtin(kCovergroupMethods, name); m && !ctx.has(BindFlags::LValue))
            return &call_builtin(*m, object, name, args, syntax, ctx);
        report(ctx, DiagCode::UnknownMember, &syntax) << name << object.type().to_string();
        return &bad_expr(ctx, &syntax, &object);
    }
    const ClassTypeSymbol* cls = class_of_type(object.type());
    if (!cls) return nullptr;
    const Symbol* member = find_class_member(*cls, name);
    // Built-ins are tried after declared members and not for an assignment target, where the name
    // ends as an unknown member. `is_call` is not consulted, so `h.get_randstate` without
    // parentheses is a call as well.
    if (!member && !ctx.has(BindFlags::LValue)) {
        if (const SystemSubroutine* m = find_builtin(kClassMethods, name))
            return &call_builtin(*m, object, name, args, syntax, ctx);
    }
    if (!member) {
        report(ctx, DiagCode::UnknownMember, &syntax) << name << object.type().to_string();
        return &bad_expr(ctx, &syntax, &object);
    }
    if (member->kind == SymbolKind::Subroutine) {
        // Something like `h.f = 1` stops here, before the call and its arguments are bound.
        if (ctx.has(BindFlags::LValue)) {
            report(ctx, DiagCode::NotAnLValue, &syntax);
            return &bad_expr(ctx, &syntax, &object);
        }
        return &call_method(*member, &object, args, syntax, ctx);
    }
    // Methods have already returned, so this is a property or other member written with an
    // argument list, as in `h.count(3)`.
    if (is_call) {
        report(ctx, DiagCode::Unsupported, &syntax) << "call of '" + std::string(name) + "', which is not a method";
        return &bad_expr(ctx, &syntax, &object);
    }
    ScopeNameResolver names(ctx.env(), *member->get_parent_scope());
    LookupResult found = names.describe(*member);
    // Members such as types are found by name too but have no value to access.
    if (found.what != LookupResult::What::Value || !found.type) {
        report(ctx, DiagCode::NotAValue, &syntax) << name;
        return &bad_expr(ctx, &syntax, &object);
    }
    return &ctx.env().make<MemberAccessExpression>(*found.type, object, nullptr, member, name, &syntax,
                                                   range_of(&syntax));
}

}  // namespace korvel::sv
