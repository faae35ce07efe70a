// Calls (user subroutines, system subroutines, built-in methods), member access and
// hierarchical names.

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/system_subroutines.hpp"
#include "sv/binding/hierarchy_binding.hpp"
#include "sv/lex/token.hpp"

namespace korvel::sv {

using namespace detail;

namespace {

// One written argument of a call, split into its parts before anything is bound. `f(1, , .c(x))`
// gives three of these: one with an expression, one with a null `expr`, and one with both `name`
// and `expr` set.
struct ArgSyntax {
    const SyntaxNode* expr = nullptr;  // null for an empty argument
    std::string_view name;             // named argument
    const SyntaxNode* node = nullptr;  // the argument syntax itself
};

// Keeps the written order and does no checks against formals; callers decide whether empty or
// named entries are acceptable. A missing argument list and `f()` both give an empty vector, so
// callers need not tell them apart.
std::vector<ArgSyntax> split_arguments(const ArgumentListSyntax* args) {
    std::vector<ArgSyntax> out;
    if (!args || !args->parameters()) return out;
    const SyntaxListSyntax* list = args->parameters();
    for (size_t i = 0; i < list->element_count(); ++i) {
        const SyntaxNode* n = list->element_node(i);
        if (!n) continue;
        ArgSyntax a;
        a.node = n;
        if (auto* o = n->as_if<OrderedArgumentSyntax>()) {
            a.expr = o->expr();
        } else if (auto* named = n->as_if<NamedArgumentSyntax>()) {
            a.name = value_text_of(named->name());
            a.expr = named->expr();
        }
        out.push_back(a);
    }
    // `f()` parses as one empty argument list; a lone empty argument means no arguments.
    if (out.size() == 1 && !out[0].expr && out[0].name.empty()) out.clear();
    // `f(.x())` also has one entry with a null `expr`, but it survives because its name is set.
    // `f(, b)` keeps its empty first entry, so `b` stays in the second position.
    return out;
}

// Argument count wording for diagnostics: (1, 1) gives "1", (1, 3) gives "1 to 3", and a minimum
// of 2 without an upper limit gives "at least 2".
std::string count_text(uint8_t min, uint8_t max) {
    if (max == SystemSubroutine::kUnlimited) return "at least " + std::to_string(min);
    if (min == max) return std::to_string(min);
    return std::to_string(min) + " to " + std::to_string(max);
}

// Marks an expression that is used where an lvalue is needed; returns false (after reporting
// `code`) when some leaf cannot be assigned.
bool check_assignable(const Expression& e, const BindContext& ctx, DiagCode code, std::string_view name) {
    // Selects and member accesses are as assignable as the value they start from, so the switch
    // recurses down to the leaf. Leaving the switch by `break` means failure and leads to the
    // single report at the end.
    switch (e.kind) {
    case ExpressionKind::NamedValue: {
        auto& nv = e.as<NamedValueExpression>();
        if (nv.value_kind() == ValueSymbolKind::Parameter || nv.value_kind() == ValueSymbolKind::EnumValue ||
            nv.value_kind() == ValueSymbolKind::Genvar)
            break;
        // Value kinds other than parameters, enum values and genvars count as assignable here.
        return true;
    }
    case ExpressionKind::HierarchicalValue:
        return true;
    case ExpressionKind::ElementSelect:
        // For a parameter `p`, `p[3]` recurses to `p` and fails there, so the report points at the
        // range of `p` and not at the whole select.
        return check_assignable(e.as<ElementSelectExpression>().value(), ctx, code, name);
    case ExpressionKind::RangeSelect:
        return check_assignable(e.as<RangeSelectExpression>().value(), ctx, code, name);
    case ExpressionKind::MemberAccess:
        return check_assignable(e.as<MemberAccessExpression>().value(), ctx, code, name);
    case ExpressionKind::Concatenation:
        // Each operand of a concatenation must be assignable. The loop stops at the first that is
        // not, which keeps it to one report per concatenation.
        for (const Expression* op : e.as<ConcatenationExpression>().operands())
            if (!check_assignable(*op, ctx, code, name)) return false;
        return true;
    default:
        break;
    }
    // The leaf's own range is reported, but `name` is whatever the caller passed; for subroutine
    // arguments that is the formal's name.
    report(ctx, code, e.source_range()) << name;
    return false;
}

// True for an actual that names storage of its own: a variable, an element of an unpacked
// array or a member of an unpacked struct (IEEE 1800 13.5.2). Bits of a packed value and
// concatenations are not.
bool names_own_storage(const Expression& e) {
    switch (e.kind) {
    case ExpressionKind::NamedValue:
    case ExpressionKind::HierarchicalValue: return true;
    case ExpressionKind::ElementSelect: {
        const Expression& array = e.as<ElementSelectExpression>().value();
        // Both halves matter. With `logic [7:0] mem [4]`, `mem[2]` passes because `mem` is
        // unpacked and a plain name, while `mem[2][5]` fails because `mem[2]` is a packed vector
        // and the select picks one bit of it.
        return array.type().get_canonical_type().is_unpacked_array() && names_own_storage(array);
    }
    case ExpressionKind::MemberAccess: {
        const Expression& object = e.as<MemberAccessExpression>().value();
        // An integral object is a packed struct or union, whose members are bit ranges of one
        // value, so they are refused even when the object itself is a variable.
        return !object.type().get_canonical_type().is_integral() && names_own_storage(object);
    }
    default: return false;
    }
}

// A ref actual shares its storage with the formal, so it must name storage of its own and
// be of a type equivalent to the formal's; no conversion is made (IEEE 1800 13.5.2).
bool check_reference_actual(const Expression& actual, const Type& formal_type, std::string_view formal,
                            const SyntaxNode* written, const BindContext& ctx) {
    // `written` is the actual as it stands in the source and gives the better location; the bound
    // expression's range is the fallback.
    const SourceRange where = written ? written->source_range() : actual.source_range();
    if (!names_own_storage(actual)) {
        report(ctx, DiagCode::RefArgNotVariable, where) << formal;
        return false;
    }
    // Equivalence is stricter than assignment compatibility. An `int` variable can be assigned to
    // a `logic [31:0]` formal, but it is two-state and the formal four-state, so it cannot share
    // storage with it.
    if (formal_type.is_equivalent(actual.type())) return true;
    report(ctx, DiagCode::RefArgTypeMismatch, where) << actual.type().to_string() << formal << formal_type.to_string();
    return false;
}

// Last step for system subroutines and built-in methods alike: checks the count, lets the entry's
// own `check` find the result type, then builds the call node. For a method, `args` and the
// entry's limits both include the object as the first argument.
const Expression& finish_system_call(const SystemSubroutine& entry, std::string_view name,
                                     std::vector<const Expression*> args, const SyntaxNode& syntax,
                                     const BindContext& ctx) {
    size_t count = args.size();
    if (count < entry.min_args || (entry.max_args != SystemSubroutine::kUnlimited && count > entry.max_args)) {
        uint8_t min = entry.min_args, max = entry.max_args;
        // The report leaves the object out. A method with limits 1 to 2, called with two written
        // arguments, has a count of 3; the message then says "0 to 1" expected and 2 given. The
        // comparison above still uses the unadjusted numbers.
        if (entry.is_method) {
            // The object is not written as an argument.
            min = min ? min - 1 : 0;
            // The unlimited marker must not be decremented, or `count_text` would print it as an
            // ordinary upper bound.
            if (max != SystemSubroutine::kUnlimited) max = max ? max - 1 : 0;
            count = count ? count - 1 : 0;
        }
        report(ctx, DiagCode::WrongArgumentCount, &syntax) << name << count_text(min, max) << count;
        return bad_expr(ctx, &syntax);
    }
    // A null type means the entry rejected the arguments. Nothing is reported at this point, so
    // any message has to come from `check` itself.
    const Type* type = entry.check(args, ctx, syntax);
    if (!type) return bad_expr(ctx, &syntax);
    // Enum next/prev take an unsigned step count.
    if (entry.is_method && args.size() == 2 && (name == "next" || name == "prev"))
        args[1] = &convert_assignment(*args[1], ctx.types().predefined_integer(PredefinedIntegerKind::Int, false), ctx);
    return ctx.env().make<CallExpression>(*type, entry, name, std::move(args), &syntax, range_of(&syntax));
}

// Binds a system task or function written with or without an argument list; a null `arg_list` acts
// like `()`. The arguments are bound here, left to right, and the count and type checks are left
// to `finish_system_call`.
const Expression& bind_system_call(std::string_view name, const ArgumentListSyntax* arg_list,
                                   const SyntaxNode& syntax, const BindContext& ctx) {
    const SystemSubroutine* entry = find_system_subroutine(name);
    if (!entry) {
        report(ctx, DiagCode::UnknownSystemName, &syntax) << name;
        entry = ctx.has(BindFlags::Procedural) && !ctx.target_type() && !ctx.has(BindFlags::Constant)
                    ? &unknown_system_task()
                    : &unknown_system_function();
    }
    // Arguments of system subroutines may name anything (sizes and types of variables are
    // constant even when their values are not); constness is decided by the evaluator.
    BindContext arg_ctx = ctx.without_flags(BindFlags::Constant | BindFlags::LValue).with_target(nullptr);
    std::vector<const Expression*> args;
    std::vector<ArgSyntax> given = split_arguments(arg_list);
    for (size_t i = 0; i < given.size(); ++i) {
        const ArgSyntax& a = given[i];
        // System subroutines are matched by position alone, so a named argument such as `.x(1)`
        // ends the binding.
        if (!a.name.empty()) {
            report(ctx, DiagCode::UnknownNamedArgument, a.node) << name << a.name;
            return bad_expr(ctx, &syntax);
        }
        if (!a.expr) {
            // Format-style subroutines may have gaps, as in `$display("a",,"b")`. The gap becomes
            // a void placeholder so that the later arguments keep their positions; for other
            // entries it is a count error.
            if (entry->args != SystemArgs::Format) {
                report(ctx, DiagCode::WrongArgumentCount, &syntax)
                    << name << count_text(entry->min_args, entry->max_args) << given.size();
                return bad_expr(ctx, &syntax);
            }
            args.push_back(&ctx.env().make<EmptyArgumentExpression>(ctx.types().void_type()));
            continue;
        }
        // A data type in place of a value is accepted just for the first argument, and just where
        // the entry asks for it.
        bool allow_type = entry->args == SystemArgs::TypeOrValue && i == 0;
        const Expression& e = bind_finished(*a.expr, arg_ctx, allow_type);
        if (e.bad()) return bad_expr(ctx, &syntax, &e);
        // This tests `ctx` and not `arg_ctx`, because the Constant flag was removed from `arg_ctx`
        // above and the test would never succeed there. The call node is still built after the
        // report.
        if (e.kind == ExpressionKind::HierarchicalValue && ctx.has(BindFlags::Constant))
            report(ctx, DiagCode::SysFuncHierarchicalNotAllowed, a.expr) << name;
        args.push_back(&e);
    }
    return finish_system_call(*entry, name, std::move(args), syntax, ctx);
}

// Calls a built-in method on an object that is already bound. The object goes first in `args`,
// which is the layout `finish_system_call` and the entry's limits expect.
const Expression& bind_method_call(const Expression& object, const SystemSubroutine& entry, std::string_view name,
                                   const ArgumentListSyntax* arg_list, const SyntaxNode& syntax,
                                   const BindContext& ctx) {
    // The prefix covers the whole family, such as `find`, `find_index` and `find_first`. These
    // need a `with` clause, which has its own binder, so reaching this point means the clause is
    // absent.
    if (name.starts_with("find")) {
        report(ctx, DiagCode::WithClauseRequired, &syntax) << name;
        return bad_expr(ctx, &syntax);
    }
    // Arguments are read even when the call sits inside an assignment target, so LValue is
    // dropped, and the outer target type does not apply to them. Unlike in `bind_system_call`, the
    // Constant flag stays.
    BindContext arg_ctx = ctx.without_flags(BindFlags::LValue).with_target(nullptr);
    std::vector<const Expression*> args{&object};
    for (const ArgSyntax& a : split_arguments(arg_list)) {
        if (!a.name.empty() || !a.expr) {
            report(ctx, DiagCode::WrongArgumentCount, &syntax)
                << name << count_text(entry.min_args - 1, entry.max_args - 1) << split_arguments(arg_list).size();
            return bad_expr(ctx, &syntax);
        }
        const Expression& e = bind_finished(*a.expr, arg_ctx);
        if (e.bad()) return bad_expr(ctx, &syntax, &e);
        args.push_back(&e);
    }
    return finish_system_call(entry, name, std::move(args), syntax, ctx);
}

// Builds the node for a hierarchical name that has already been resolved; `found` describes the
// last name of `path`.
const Expression& bind_hierarchical(const SyntaxNode& syntax, std::span<const std::string_view> path,
                                    const LookupResult& found, const BindContext& ctx) {
    // Constant expressions refuse hierarchical names unless the environment allows them. The path
    // is joined with dots for the message, for example "top.u1.W".
    if (ctx.has(BindFlags::Constant) && !ctx.env().allow_hierarchical_const) {
        std::string text;
        for (auto p : path) {
        if (!text.empty()) text += '.';
        text += p;
    }
        report(ctx, DiagCode::HierarchicalNotAllowedInConstant, &syntax) << text;
        return bad_expr(ctx, &syntax);
    }
    std::vector<HierarchicalPathElement> elements;
    // Path elements carry names, and just the last gets the resolved symbol; the earlier ones keep
    // a null symbol.
    for (std::string_view p : path) elements.push_back(HierarchicalPathElement{nullptr, p, {}});
    if (!elements.empty()) elements.back().symbol = found.symbol;
    const Type& type = found.type ? *found.type : ctx.types().error_type();
    return ctx.env().make<HierarchicalValueExpression>(type, found.symbol, found.name, std::move(elements),
                                                       found.value, &syntax, range_of(&syntax));
}

// A dotted name whose first element is not a value: a hierarchical reference.
// The first simple name of a path written with selects (`u_arr[1].x` gives "u_arr").
const IdentifierNameSyntax* first_name(const SyntaxNode& syntax) {
    // Walks leftwards through member accesses and element selects, so `a[1].b[2].c` ends at `a`.
    // Other syntax, such as a scoped name or a keyword, gives null.
    const SyntaxNode* n = &syntax;
    while (n) {
        if (auto* id = n->as_if<IdentifierNameSyntax>()) return id;
        if (auto* m = n->as_if<MemberAccessExpressionSyntax>()) n = m->left();
        else if (auto* e = n->as_if<ElementSelectExpressionSyntax>()) n = e->expr();
        else return nullptr;
    }
    return nullptr;
}

// Null means that the name is not hierarchical and the caller should go on with ordinary member or
// method binding. A non-null result is final, even when it is a bad expression, because the error
// has then been reported.
const Expression* try_hierarchical(const SyntaxNode& syntax, const ArgumentListSyntax* args, bool is_call,
                                   const BindContext& ctx) {
    // Paths through instance arrays and generate entries (`u_arr[1].x`, `gen[2].y`) and every
    // path whose first name is not a value of its own.
    if (const Scope* scope = ctx.names().symbol_scope(); scope && !is_call) {
        // The first name decides. If it is itself a value or a subroutine, dots after it select
        // members, so this route is skipped and a local `s` in `s.x` is not mistaken for an
        // instance.
        const IdentifierNameSyntax* id = first_name(syntax);
        LookupResult head = id ? ctx.names().lookup(value_text_of(id->identifier()), id->identifier()->location())
                               : LookupResult{};
        if (id && head.what != LookupResult::What::Value && head.what != LookupResult::What::Subroutine)
            if (const Expression* e = bind_hierarchical_reference(*scope, syntax, ctx)) return e;
    }
    std::vector<std::string_view> path = dotted_path(syntax);
    // Paths with selects are not plain dotted paths, so when the attempt above finds nothing for
    // them they go back to the caller as member accesses.
    if (path.size() < 2) return nullptr;
    const Token* first_token = nullptr;
    // The visitor offers each token, and the test keeps the first one, whose position serves both
    // lookups below.
    syntax.for_each_token([&](const Token& t) {
        if (!first_token) first_token = &t;
    });
    SourceLocation loc = first_token ? first_token->location() : SourceLocation();
    LookupResult first = ctx.names().lookup(path[0], loc);
    if (first.what == LookupResult::What::Value || first.what == LookupResult::What::Subroutine) return nullptr;
    LookupResult found = ctx.names().lookup_hierarchical(path, loc);
    // A value cannot be called, so with `is_call` set it falls through to the report. A subroutine
    // is accepted either way, since one without arguments may be written without parentheses.
    if (found.what == LookupResult::What::Value && !is_call) return &bind_hierarchical(syntax, path, found, ctx);
    if (found.what == LookupResult::What::Subroutine) return &bind_user_call(found, args, syntax, ctx);
    std::string text;
    for (auto p : path) {
        if (!text.empty()) text += '.';
        text += p;
    }
    report(ctx, DiagCode::UndeclaredIdentifier, &syntax) << text;
    return &bad_expr(ctx, &syntax);
}

}  // namespace

// Opens the file-local `finish_system_call` to the other translation units, so methods bound there
// get the same count and type checks.
const Expression& detail::finish_method_call(const SystemSubroutine& entry, std::string_view name,
                                             std::vector<const Expression*> args, const SyntaxNode& syntax,
                                             const BindContext& ctx) {
    return finish_system_call(entry, name, std::move(args), syntax, ctx);
}

const Expression& detail::bind_system_name(const SyntaxNode& syntax, std::string_view name, const BindContext& ctx) {
    return bind_system_call(name, nullptr, syntax, ctx);
}

// Works in two passes: the written arguments are first sorted into one slot per formal, then the
// formals are walked in declaration order to bind, convert or default each slot.
// `found.subroutine` must not be null.
const Expression& detail::bind_user_call(const LookupResult& found, const ArgumentListSyntax* arg_list,
                                         const SyntaxNode& syntax, const BindContext& ctx) {
    const SubroutineInfo& info = *found.subroutine;
    if (info.kind == SubroutineKind::Task && (ctx.has(BindFlags::InFunction) || ctx.has(BindFlags::Constant))) {
        report(ctx, DiagCode::TaskInFunction, &syntax) << info.name;
        return bad_expr(ctx, &syntax);
    }
    size_t n = info.arguments.size();
    // For formals a, b, c and the call `f(1, .c(3))` the slots become 1, null, 3. The null slot
    // for `b` is filled from its default in the second pass.
    std::vector<const SyntaxNode*> actual(n, nullptr);
    std::vector<ArgSyntax> given = split_arguments(arg_list);
    size_t position = 0;
    for (const ArgSyntax& a : given) {
        if (!a.name.empty()) {
            size_t i = 0;
            while (i < n && info.arguments[i].name != a.name) ++i;
            if (i == n) {
                report(ctx, DiagCode::UnknownNamedArgument, a.node) << info.name << a.name;
                return bad_expr(ctx, &syntax);
            }
            // `.b()` stores null, so it asks for the default just as leaving `b` out does.
            actual[i] = a.expr;
            continue;
        }
        // `position` counts positional arguments alone. With two formals, the third argument of
        // `f(1, 2, 3)` arrives when it is 2 and is reported as 2 expected, 3 given.
        if (position >= n) {
            report(ctx, DiagCode::WrongArgumentCount, &syntax) << info.name << n << given.size();
            return bad_expr(ctx, &syntax);
        }
        actual[position++] = a.expr;
    }
    BindContext arg_ctx = ctx.without_flags(BindFlags::LValue).with_target(nullptr);
    std::vector<const Expression*> args;
    for (size_t i = 0; i < n; ++i) {
        const SubroutineArgument& formal = info.arguments[i];
        const Type& ftype = formal.type ? *formal.type : ctx.types().error_type();
        if (!actual[i]) {
            // Defaults are used for input formals; an omitted output, inout or ref argument is an
            // error, since there is nothing to write to or share.
            const Expression* def = formal.direction == FormalDirection::In ? ctx.env().get_default(info, i) : nullptr;
            if (!def) {
                report(ctx, DiagCode::WrongArgumentCount, &syntax) << info.name << n << given.size();
                return bad_expr(ctx, &syntax);
            }
            args.push_back(def);
            continue;
        }
        switch (formal.direction) {
        case FormalDirection::In: {
            // The operand is bound without finishing it, so that `convert_assignment` can still
            // widen its inner operands. For 8-bit `a + b` passed to a 16-bit formal, 200 + 100
            // gives 300; finished first at 8 bits it would wrap to 44.
            const Expression& raw = bind_operand(*actual[i], arg_ctx.with_target(&ftype));
            const Expression& e = convert_assignment(raw, ftype, arg_ctx);
            if (e.bad()) return bad_expr(ctx, &syntax, &e);
            args.push_back(&e);
            break;
        }
        case FormalDirection::Out:
        case FormalDirection::InOut: {
            // The actual is bound with its own type and no target, because here the value flows
            // from the formal to the actual.
            const Expression& target = bind_finished(*actual[i], arg_ctx);
            if (target.bad()) return bad_expr(ctx, &syntax, &target);
            if (!check_assignable(target, ctx, DiagCode::OutputArgNotLValue, formal.name))
                return bad_expr(ctx, &syntax, &target);
            // A DPI open-array formal takes the shape of the actual it accepts, so
            // the value copied back has the actual's own type.
            const bool open_shape = ftype.is_dpi_open_array() && ftype.is_assignment_compatible(target.type());
            // The placeholder stands for the formal's value on return. Converting it to the
            // actual's type and wrapping both in an assignment describes the copy back, so a
            // 16-bit formal written to an 8-bit variable is truncated by that conversion.
            const Expression& placeholder = ctx.env().make<EmptyArgumentExpression>(open_shape ? target.type() : ftype);
            const Expression& right = convert_assignment(placeholder, target.type(), arg_ctx);
            if (right.bad()) return bad_expr(ctx, &syntax, &right);
            args.push_back(&ctx.env().make<AssignmentExpression>(target.type(), std::nullopt, false, target, right,
                                                                 nullptr, actual[i], range_of(actual[i])));
            break;
        }
        case FormalDirection::Ref: {
            const Expression& target = bind_finished(*actual[i], arg_ctx);
            if (target.bad()) return bad_expr(ctx, &syntax, &target);
            if (!check_assignable(target, ctx, DiagCode::OutputArgNotLValue, formal.name))
                return bad_expr(ctx, &syntax, &target);
            // `check_assignable` lets bit selects and concatenations through, so this second check
            // is needed to narrow the actual to something with storage of its own. The actual is
            // then passed as it is, without a conversion.
            if (!check_reference_actual(target, ftype, formal.name, actual[i], ctx)) return bad_expr(ctx, &syntax, &target);
            args.push_back(&target);
            break;
        }
        }
    }
    // Without a return type, as for a task, the call has type void.
    const Type& type = info.return_type ? *info.return_type : ctx.types().void_type();
    return ctx.env().make<CallExpression>(type, info, std::move(args), nullptr, &syntax, range_of(&syntax));
}

// Chooses the binder by the form of the callee. Each case either returns or breaks out to the
// report at the end for calls that are not supported.
const Expression& detail::bind_invocation(const InvocationExpressionSyntax& syntax, const BindContext& ctx) {
    const SyntaxNode* left = syntax.left();
    auto* args = syntax.arguments() ? syntax.arguments()->as_if<ArgumentListSyntax>() : nullptr;
    if (!left) return bad_expr(ctx, &syntax);
    switch (left->kind()) {
    case SyntaxKind::SystemName:
        return bind_system_call(value_text_of(left->as<SystemNameSyntax>().identifier()), args, syntax, ctx);
    case SyntaxKind::IdentifierName:
    case SyntaxKind::ScopedName: {
        LookupResult found;
        std::string name;
        if (auto* id = left->as_if<IdentifierNameSyntax>()) {
            name = std::string(value_text_of(id->identifier()));
            found = ctx.names().lookup(name, id->identifier() ? id->identifier()->location() : SourceLocation());
        } else {
            auto& scoped = left->as<ScopedNameSyntax>();
            auto* pkg = scoped.left() ? scoped.left()->as_if<IdentifierNameSyntax>() : nullptr;
            auto* item = scoped.right() ? scoped.right()->as_if<IdentifierNameSyntax>() : nullptr;
            // `C#(8)::f` has a class name on its left and is looked up in that specialization,
            // while `pkg::f` is looked up by its two plain names.
            if (scoped.left() && scoped.left()->kind() == SyntaxKind::ClassName) {
                name = scoped.to_string();
                found = lookup_in_class_name(scoped, ctx);
            } else if (pkg && item) {
                name = std::string(value_text_of(pkg->identifier())) + "::" + std::string(value_text_of(item->identifier()));
                found = ctx.names().lookup_scoped(value_text_of(pkg->identifier()), value_text_of(item->identifier()),
                                                  left->source_range().start);
            }
        }
        // Inside a function its name is also its return variable; a call still calls it.
        if (found.what == LookupResult::What::Value && ctx.subroutine() && found.key &&
            found.key == ctx.return_key()) {
            // In `return n * fact(n - 1)` the lookup of `fact` finds the return variable.
            // Rewriting the result lets the recursive call take the normal path through
            // `bind_user_call`.
            found.what = LookupResult::What::Subroutine;
            found.subroutine = ctx.subroutine();
            found.symbol = ctx.subroutine()->symbol;
        }
        if (found.what == LookupResult::What::Subroutine) return bind_user_call(found, args, syntax, ctx);
        // A name that was not found and one that names something other than a subroutine get
        // different reports.
        if (!found.found()) {
            report(ctx, DiagCode::UndeclaredIdentifier, left) << name;
        } else {
            report(ctx, DiagCode::Unsupported, left) << "call of '" + name + "', which is not a subroutine";
        }
        return bad_expr(ctx, &syntax);
    }
    case SyntaxKind::KeywordName:
        if (is_new_class_syntax(*left)) return bind_new_class(args, syntax, ctx);
        break;
    case SyntaxKind::MemberAccessExpression: {
        // Hierarchical calls such as `top.u1.f(x)` are tried before the left side is bound as an
        // object, because instance names are not values and binding them would fail.
        if (const Expression* h = try_hierarchical(*left, args, true, ctx)) return *h;
        auto& member = left->as<MemberAccessExpressionSyntax>();
        if (!member.left()) return bad_expr(ctx, &syntax);
        std::string_view name = value_text_of(member.name());
        // `super.new(...)` is recognized by its tokens before the left side is bound, since it
        // calls the base constructor and is not a method looked up on an object.
        auto* base_kw = member.left()->as_if<KeywordNameSyntax>();
        if (base_kw && base_kw->keyword() && base_kw->keyword()->kind() == TokenKind::SuperKeyword &&
            member.name() && member.name()->kind() == TokenKind::NewKeyword)
            return bind_super_new(args, syntax, ctx);
        const Expression& object = bind_finished(*member.left(), ctx.without_flags(BindFlags::LValue).with_target(nullptr));
        if (object.bad()) return bad_expr(ctx, &syntax, &object);
        // Class members come first. The result is null when the object is not a class handle, and
        // the built-in methods of its type are tried then.
        if (const Expression* e = bind_class_member(object, name, args, true, syntax,
                                                    ctx.without_flags(BindFlags::LValue)))
            return *e;
        if (const SystemSubroutine* m = find_method(object.type(), name))
            return bind_method_call(object, *m, name, args, syntax, ctx);
        report(ctx, DiagCode::UnknownMember, left) << name << object.type().to_string();
        return bad_expr(ctx, &syntax, &object);
    }
    default:
        break;
    }
    report(ctx, DiagCode::Unsupported, &syntax) << std::string("call '") + syntax.to_string() + "'";
    return bad_expr(ctx, &syntax);
}

// Handles `a.b` without an argument list, trying in turn a hierarchical name, a class member, a
// struct or union field, and a built-in method called without parentheses.
const Expression& detail::bind_method_or_member(const MemberAccessExpressionSyntax& syntax, const BindContext& ctx) {
    if (const Expression* h = try_hierarchical(syntax, nullptr, false, ctx)) return *h;
    if (!syntax.left()) return bad_expr(ctx, &syntax);
    // The LValue flag is kept, unlike in a method call, because in `s.f = 1` the object is part of
    // the assignment target.
    const Expression& value = bind_finished(*syntax.left(), ctx.with_target(nullptr));
    if (value.bad()) return bad_expr(ctx, &syntax, &value);
    std::string_view name = value_text_of(syntax.name());
    if (const Expression* e = bind_class_member(value, name, nullptr, false, syntax, ctx)) return *e;
    const Type& c = value.type().get_canonical_type();
    if (auto* su = c.as_if<StructUnionType>()) {
        if (const StructField* f = su->find_field(name))
            return ctx.env().make<MemberAccessExpression>(*f->type, value, f, nullptr, name, &syntax,
                                                          range_of(&syntax));
    } else if (const SystemSubroutine* m = find_method(value.type(), name)) {
        // `q.size` without parentheses is a call. Its result cannot be assigned, so in an
        // assignment target the name is reported as an unknown member instead.
        if (!ctx.has(BindFlags::LValue)) return bind_method_call(value, *m, name, nullptr, syntax, ctx);
    }
    report(ctx, DiagCode::UnknownMember, &syntax) << name << value.type().to_string();
    return bad_expr(ctx, &syntax, &value);
}

}  // namespace korvel::sv
