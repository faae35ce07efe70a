// Statement and timing-control binding, and the bodies of subroutines.

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/statement.hpp"
#include "sv/lex/token.hpp"

namespace korvel::sv {

using namespace detail;

// The kind list is a macro that expands to one case per kind and turns the enumerator into text
// with #name, so a kind added to that list gets its string without an edit here. The returned
// views point at string literals and stay valid for the whole run.
std::string_view to_string(StatementKind kind) {
    switch (kind) {
#define KORVEL_SV_CASE(name) \
    case StatementKind::name: return #name;
        KORVEL_SV_STATEMENT_KINDS(KORVEL_SV_CASE)
#undef KORVEL_SV_CASE
    }
    // Reached for a value that matches none of the listed enumerators, for example one made by a
    // cast from an integer.
    return "Invalid";
}

std::string_view to_string(AssertionKind kind) {
    switch (kind) {
    case AssertionKind::Assert: return "Assert";
    case AssertionKind::Assume: return "Assume";
    case AssertionKind::CoverProperty: return "CoverProperty";
    case AssertionKind::CoverSequence: return "CoverSequence";
    case AssertionKind::Restrict: return "Restrict";
    case AssertionKind::Expect: return "Expect";
    }
    // A value outside the enumerators reads as "Assert", the same fallback that assertion_kind()
    // uses for syntax kinds it does not list.
    return "Assert";
}

// Hands back the unbound syntax of the property, because bind_statement binds nothing of a
// concurrent assertion except its action block. The result is null when the statement has no
// syntax node or the node is of another class.
const SyntaxNode* ConcurrentAssertionStatement::property_syntax() const {
    const auto* s = syntax() ? syntax()->as_if<ConcurrentAssertionStatementSyntax>() : nullptr;
    return s ? s->property() : nullptr;
}

std::string_view to_string(TimingControlKind kind) {
    switch (kind) {
#define KORVEL_SV_CASE(name) \
    case TimingControlKind::name: return #name;
        KORVEL_SV_TIMING_CONTROL_KINDS(KORVEL_SV_CASE)
#undef KORVEL_SV_CASE
    }
    return "Invalid";
}

namespace {

// Gives callers a real node to return on failure, so binding functions can return references and
// never null. It reports nothing itself: where a diagnostic is due, the caller has to issue it
// before coming here.
const Statement& bad_stmt(const BindContext& ctx, const SyntaxNode& syntax) {
    return ctx.env().make<InvalidStatement>(&syntax, range_of(&syntax));
}

// An expression in a procedural position: bound, folded, never converted.
const Expression& bind_procedural(const SyntaxNode& syntax, const BindContext& ctx) {
    return bind_expression(syntax, ctx.with_target(nullptr));
}

// Shared by if, the loops, wait, iff and immediate assertions. Numeric values, class handles,
// chandles and null are accepted as a condition. Anything else is reported and wrapped in a bad
// expression, so callers need to test bad() and nothing more.
const Expression& bind_condition(const SyntaxNode& syntax, const BindContext& ctx) {
    const Expression& e = bind_procedural(syntax, ctx);
    // bad() is tested first so that an expression which already failed passes through without a
    // second message about its type.
    if (!e.bad() && !e.type().is_numeric() && !e.type().is_class() && !e.type().is_chandle() &&
        !e.type().is_null()) {
        report(ctx, DiagCode::InvalidOperandType, &syntax) << e.type().to_string() << "if";
        return bad_expr(ctx, &syntax, &e);
    }
    return e;
}

// Collects the items of one scope in source order. Declarations are entered into `scope` as they
// are met, and `ctx` looks names up through that same scope, so an item sees the names declared
// before it. Callers take `list` at the end, usually by moving it into a StatementList, after
// which the builder is spent.
struct BlockBuilder {
    const BindContext& outer;
    LocalScope& scope;
    BindContext ctx;
    std::vector<const Statement*> list;

    BlockBuilder(const BindContext& c, LocalScope& s) : outer(c), scope(s), ctx(c.with_names(s)) {}

    void add_declaration(const DataDeclarationSyntax& decl) {
        // IEEE 1800 6.21: block variables are static unless declared automatic or inside an
        // automatic subroutine.
        const SubroutineInfo* sub = ctx.subroutine();
        // Without a subroutine, as in an always block, the default is static. Inside an automatic
        // function `int x;` starts as non-static, and `static int x;` is turned back to static by
        // the modifier loop below.
        bool is_static = !(sub && sub->is_automatic), is_const = false;
        // Modifiers are applied in written order, so the last of static and automatic decides.
        // const is independent of both.
        if (const SyntaxListSyntax* mods = decl.modifiers())
            for (size_t i = 0; i < mods->size(); ++i)
                if (const Token* t = mods->child_token(i)) {
                    if (t->kind() == TokenKind::StaticKeyword) is_static = true;
                    if (t->kind() == TokenKind::AutomaticKeyword) is_static = false;
                    if (t->kind() == TokenKind::ConstKeyword) is_const = true;
                }
        if (!decl.declarators()) return;
        // One statement is made per declarator, because each can carry its own dimensions and
        // initializer: `int a, b[3];` adds two entries to the list, with types int and int[3].
        for (size_t i = 0; i < decl.declarators()->element_count(); ++i) {
            auto* d = decl.declarators()->element_node(i) ? decl.declarators()->element_node(i)->as_if<DeclaratorSyntax>()
                                                          : nullptr;
            if (!d) continue;
            list.push_back(&declare(*d, decl.type(), !is_static, is_const, &decl));
        }
    }

    // `known_type`: the type when it is not written (later variables of a for-loop header).
    const Statement& declare(const DeclaratorSyntax& d, const SyntaxNode* type_syntax, bool automatic, bool is_const,
                             const SyntaxNode* syntax, const Type* known_type = nullptr) {
        // The variable is made by the environment and not on the stack, since the returned
        // statement refers to it and bind_for keeps its address in the finished loop node.
        LocalVariable& var = ctx.env().make<LocalVariable>();
        var.name = value_text_of(d.name());
        // With known_type set, neither type_syntax nor the dimensions of the declarator are read,
        // which is why bind_for may pass a null type_syntax along with it.
        var.type = known_type ? known_type : &bind_data_type(type_syntax, d.dimensions(), ctx);
        var.is_automatic = automatic;
        var.location = d.name() ? d.name()->location() : SourceLocation();
        // The initializer is bound before the name enters the scope, so in `int x = x;` the
        // right-hand x is looked up without the new variable and finds an outer x if there is one.
        // Moving scope.add() above this would change that lookup.
        if (auto* init = d.initializer() ? d.initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
            init && init->value())
            var.initializer = &bind_assignment_like(*init->value(), *var.type, ctx);
        // The entry is filled in by hand, where bind_foreach uses add_variable(), so that is_const
        // travels with the name.
        LookupResult r;
        r.what = LookupResult::What::Value;
        r.value_kind = ValueSymbolKind::Variable;
        r.type = var.type;
        r.is_const = is_const;
        scope.add(var.name, r);
        // The entry was added without a key, so the key is read back by name. This has to follow
        // the add.
        var.key = scope.lookup(var.name, {}).key;
        return ctx.env().make<VariableDeclStatement>(var, syntax, range_of(syntax));
    }

    // Sorts an item by what it contributes. Data declarations and statements append to `list`,
    // while typedefs and parameters change the scope alone and leave no statement behind.
    void add_item(const SyntaxNode& item) {
        if (auto* decl = item.as_if<DataDeclarationSyntax>()) {
            add_declaration(*decl);
        } else if (auto* ds = item.as_if<DeclarationStatementSyntax>()) {
            // Unwrapped here and not left to bind_statement, which would bind the declaration into
            // a scope of its own and hide its names from the items that follow.
            if (ds->declaration()) add_item(*ds->declaration());
        } else if (auto* td = item.as_if<TypedefDeclarationSyntax>()) {
            // The target is bound before the new name is added, so the name cannot refer to itself
            // inside its own definition.
            const Type& target = bind_data_type(td->type(), td->dimensions(), ctx);
            std::string_view name = value_text_of(td->name());
            scope.add_type(name, ctx.types().type_alias(ctx.env().intern(name), target));
            // Enumerators belong to the scope around the typedef: after `typedef enum {A, B} t;`
            // the names A and B can be used next to t, as constants of the enum type.
            if (auto* en = target.as_if<EnumType>())
                for (const EnumValue& v : en->values()) scope.add_parameter(v.name, target, ConstantValue(v.value));
        } else if (auto* ps = item.as_if<ParameterDeclarationStatementSyntax>()) {
            auto* pd = ps->parameter() ? ps->parameter()->as_if<ParameterDeclarationSyntax>() : nullptr;
            if (!pd || !pd->declarators()) return;
            for (size_t i = 0; i < pd->declarators()->element_count(); ++i) {
                auto* d = pd->declarators()->element_node(i) ? pd->declarators()->element_node(i)->as_if<DeclaratorSyntax>()
                                                             : nullptr;
                auto* init = d && d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
                // A parameter without a value has nothing to evaluate and is passed over, so its
                // name does not enter the scope.
                if (!init || !init->value()) continue;
                BindContext cctx = ctx.with_flags(BindFlags::Constant);
                // An implicit type with neither dimensions nor signing counts as no type, and the
                // parameter takes the type of its value. `localparam N = 8'd3` goes that way and
                // is 8 bits wide. `localparam [3:0] P = 20` is typed: it is bound like an
                // assignment to 4 bits, which keeps the low bits 0100, so P is 4.
                bool typed = pd->type() && !(pd->type()->kind() == SyntaxKind::ImplicitType &&
                                             pd->type()->as<ImplicitTypeSyntax>().dimensions() == nullptr &&
                                             !pd->type()->as<ImplicitTypeSyntax>().signing());
                const Expression& e = typed ? bind_assignment_like(*init->value(), bind_data_type(pd->type(), d->dimensions(), ctx), cctx)
                                            : bind_expression(*init->value(), cctx);
                // Added inside the loop and not after it, so a later declarator can use an earlier
                // one: in `localparam A = 2, B = A * 2` the second value comes out as 4.
                scope.add_parameter(value_text_of(d->name()), e.type(), constant_value(e, cctx));
            }
        } else if (item.kind() == SyntaxKind::PortDeclaration || item.kind() == SyntaxKind::PackageImportDeclaration) {
            // Arguments are declared by the subroutine; imports are resolved by the enclosing scope.
        } else {
            // Whatever is not a declaration known above is bound as a statement, with the
            // builder's context so that it sees the names of this scope.
            list.push_back(&bind_statement(item, ctx));
        }
    }
};

// A null token means that no qualifier was written. Both if and case statements pass their
// optional keyword through here.
UniquePriorityCheck check_of(const Token* t) {
    if (!t) return UniquePriorityCheck::None;
    switch (t->kind()) {
    case TokenKind::UniqueKeyword: return UniquePriorityCheck::Unique;
    case TokenKind::Unique0Keyword: return UniquePriorityCheck::Unique0;
    case TokenKind::PriorityKeyword: return UniquePriorityCheck::Priority;
    default: return UniquePriorityCheck::None;
    }
}

const Statement& bind_block(const BlockStatementSyntax& syntax, const BindContext& ctx) {
    // The new scope has the surrounding names as its parent: lookups can reach outward, while
    // names declared in this block are not added to the outer scope.
    LocalScope& scope = ctx.env().make<LocalScope>(&ctx.names());
    BlockBuilder b(ctx, scope);
    if (const SyntaxListSyntax* items = syntax.items())
        for (size_t i = 0; i < items->element_count(); ++i)
            if (const SyntaxNode* n = items->element_node(i)) b.add_item(*n);
    StatementBlockKind kind = StatementBlockKind::Sequential;
    // The syntax kind does not tell the three parallel forms apart; the closing keyword does. A
    // plain join, and also a missing end token, gives JoinAll.
    if (syntax.kind() == SyntaxKind::ParallelBlockStatement) {
        TokenKind end = syntax.end() ? syntax.end()->kind() : TokenKind::Unknown;
        kind = end == TokenKind::JoinAnyKeyword    ? StatementBlockKind::JoinAny
               : end == TokenKind::JoinNoneKeyword ? StatementBlockKind::JoinNone
                                                   : StatementBlockKind::JoinAll;
    }
    std::string_view name;
    if (auto* label = syntax.block_name() ? syntax.block_name()->as_if<NamedLabelSyntax>() : nullptr)
        name = value_text_of(label->name());
    const Statement* body;
    bool has_decl = false;
    // Has to be worked out before the list is moved into a StatementList below.
    for (const Statement* s : b.list) has_decl = has_decl || s->kind == StatementKind::VariableDeclaration;
    // A single statement becomes the body directly, but a lone declaration stays inside a list.
    // `begin x = 1; end` has the assignment as its body, `begin int x; end` a list of one entry,
    // and `begin end` an EmptyStatement, so the body reference is valid in each case.
    if (b.list.size() == 1 && !has_decl) body = b.list.front();
    else if (b.list.empty()) body = &ctx.env().make<EmptyStatement>(&syntax, range_of(&syntax));
    else body = &ctx.env().make<StatementList>(std::move(b.list), &syntax, range_of(&syntax));
    return ctx.env().make<BlockStatement>(kind, name, *body, &syntax, range_of(&syntax));
}

// Works in two passes, because the comparison type depends on all items. The first binds the
// selector and the item expressions as unsized operands and widens `common` as it goes; the
// second, through bring(), converts them to the final type and builds the groups.
const Statement& bind_case(const CaseStatementSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr()) return bad_stmt(ctx, syntax);
    CaseStatementCondition cond = CaseStatementCondition::Normal;
    if (syntax.case_keyword()) {
        if (syntax.case_keyword()->kind() == TokenKind::CaseXKeyword) cond = CaseStatementCondition::WildcardXOrZ;
        if (syntax.case_keyword()->kind() == TokenKind::CaseZKeyword) cond = CaseStatementCondition::WildcardJustZ;
    }
    // Tested after the case keyword, so that inside replaces the wildcard mode which casex or
    // casez has just set.
    if (syntax.matches_or_inside() && syntax.matches_or_inside()->kind() == TokenKind::InsideKeyword)
        cond = CaseStatementCondition::Inside;
    BindContext ectx = ctx.with_target(nullptr);
    // bind_operand is used in place of bind_procedural because the result still has to be
    // propagated to the common type later on. A finished expression would already have settled on
    // its own width.
    const Expression& selector = bind_operand(*syntax.expr(), ectx);
    if (selector.bad()) return bad_stmt(ctx, syntax);
    // Holds an item between the passes: its expressions are not yet converted, while its statement
    // is already bound, since that does not depend on the common type.
    struct Raw {
        std::vector<const Expression*> exprs;
        const Statement* stmt = nullptr;
    };
    std::vector<Raw> raws;
    const Statement* default_case = nullptr;
    // IEEE 12.5.1: the selector and all item expressions are sized to the widest and compared
    // with the common signedness.
    const Type* common = &selector.type();
    // Decided by the selector alone. If it is not numeric, no common type is computed and the
    // items are merely finished as they are.
    bool numeric = selector.type().is_numeric();
    if (const SyntaxListSyntax* items = syntax.items()) {
        for (size_t i = 0; i < items->element_count(); ++i) {
            const SyntaxNode* item = items->element_node(i);
            if (!item) continue;
            // The default is kept apart from the groups, so its position among the items does not
            // matter. default_case stays null when there is none.
            if (auto* d = item->as_if<DefaultCaseItemSyntax>()) {
                if (d->clause()) default_case = &bind_statement(*d->clause(), ctx);
                continue;
            }
            auto* s = item->as_if<StandardCaseItemSyntax>();
            if (!s) continue;
            Raw raw;
            if (const SyntaxListSyntax* exprs = s->expressions()) {
                for (size_t j = 0; j < exprs->element_count(); ++j) {
                    const SyntaxNode* n = exprs->element_node(j);
                    if (!n) continue;
                    const Expression* e;
                    if (auto* vr = n->as_if<ValueRangeExpressionSyntax>(); vr && vr->left() && vr->right()) {
                        const Expression& lo = bind_operand(*vr->left(), ectx);
                        const Expression& hi = bind_operand(*vr->right(), ectx);
                        // One bad expression makes the whole case statement invalid, since without
                        // its type the common type could not be trusted.
                        if (lo.bad() || hi.bad()) return bad_stmt(ctx, syntax);
                        if (numeric && lo.type().is_numeric() && hi.type().is_numeric())
                            common = &binary_common(binary_common(*common, lo.type(), ctx), hi.type(), ctx);
                        // The type given here is provisional, as later items may still widen
                        // `common`. bring() builds a new range with the final type.
                        e = &ctx.env().make<ValueRangeExpression>(*common, lo, hi, n, range_of(n));
                    } else {
                        e = &bind_operand(*n, ectx);
                        if (e->bad()) return bad_stmt(ctx, syntax);
                        // With a 4-bit selector and the items 4'd1 and 8'd200, the common width
                        // goes from 4 to 4 to 8, and the second pass then widens the selector and
                        // 4'd1 to 8 bits. Compared in 4 bits, 200 would shrink to 8 and match the
                        // wrong value.
                        if (numeric && e->type().is_numeric()) common = &binary_common(*common, e->type(), ctx);
                    }
                    raw.exprs.push_back(e);
                }
            }
            // An item without a clause gets an empty statement, so a group's stmt is not null.
            if (s->clause()) raw.stmt = &bind_statement(*s->clause(), ctx);
            else raw.stmt = &ctx.env().make<EmptyStatement>(s, range_of(s));
            raws.push_back(std::move(raw));
        }
    }
    // Second-pass conversion of one expression. It may run only after all items have been seen,
    // because it reads `common` by reference and has to find its final value there.
    auto bring = [&](const Expression& e) -> const Expression& {
        const Expression* r;
        // A range is not propagated as a whole. Its two bounds are converted separately and joined
        // in a new node that keeps the original syntax and source range.
        if (auto* vr = e.as_if<ValueRangeExpression>()) {
            auto& lo = numeric ? propagate(vr->left(), *common, ctx) : finish_expression(vr->left(), ctx);
            auto& hi = numeric ? propagate(vr->right(), *common, ctx) : finish_expression(vr->right(), ctx);
            r = &ctx.env().make<ValueRangeExpression>(*common, lo, hi, e.syntax(), e.source_range());
        } else if (numeric && e.type().is_numeric()) {
            r = &propagate(e, *common, ctx);
        } else {
            // Reached when the selector or this item is not numeric: there is no width to impose,
            // so the expression is completed with its own type.
            r = &finish_expression(e, ctx);
        }
        // Folding follows the conversion so that constants are evaluated at their final width and
        // signedness.
        fold(*r, ctx.env());
        return *r;
    };
    const Expression& sel = bring(selector);
    std::vector<CaseStatement::ItemGroup> groups;
    // The groups are built in source order, which has to be kept because a case statement takes
    // the first item that matches.
    for (Raw& raw : raws) {
        CaseStatement::ItemGroup g;
        for (const Expression* e : raw.exprs) g.expressions.push_back(&bring(*e));
        g.stmt = raw.stmt;
        groups.push_back(std::move(g));
    }
    return ctx.env().make<CaseStatement>(sel, std::move(groups), default_case, cond, check_of(syntax.unique_or_priority()),
                                         &syntax, range_of(&syntax));
}

// One scope covers the header and the body, so a variable declared in the header is visible in the
// condition, the steps and the statement. The variables go into the loop node itself; the builder
// serves here for declare() and its context, not for its list.
const Statement& bind_for(const ForLoopStatementSyntax& syntax, const BindContext& ctx) {
    LocalScope& scope = ctx.env().make<LocalScope>(&ctx.names());
    BlockBuilder b(ctx, scope);
    std::vector<const LocalVariable*> vars;
    std::vector<const Expression*> inits;
    if (const SyntaxListSyntax* list = syntax.initializers()) {
        for (size_t i = 0; i < list->element_count(); ++i) {
            const SyntaxNode* n = list->element_node(i);
            if (!n) continue;
            if (auto* fv = n->as_if<ForVariableDeclarationSyntax>()) {
                auto* d = fv->declarator() ? fv->declarator()->as_if<DeclaratorSyntax>() : nullptr;
                if (!d) continue;
                const SyntaxNode* type_syntax = fv->type();
                if (!type_syntax && !vars.empty()) {
                    // `for (int i = 0, j = 1; ...)`: later variables share the first type.
                    const Statement& s = b.declare(*d, nullptr, true, false, n, vars.front()->type);
                    // The declaration statement is used just to reach the variable and is not
                    // stored in the loop.
                    vars.push_back(&s.as<VariableDeclStatement>().variable());
                    continue;
                }
                // Header variables are declared automatic whatever the enclosing subroutine says,
                // so this path does not consult the static default of add_declaration().
                const Statement& s = b.declare(*d, type_syntax, true, false, n);
                vars.push_back(&s.as<VariableDeclStatement>().variable());
            } else {
                // A header entry that declares nothing, such as `i = 0` for an existing variable,
                // is kept as an expression.
                inits.push_back(&bind_procedural(*n, b.ctx));
            }
        }
    }
    // Null stands for an omitted condition, as in `for (;;)`. A condition that failed to bind
    // stays in the node as a bad expression, so users of the loop have to check for both.
    const Expression* stop = syntax.stop_expr() ? &bind_condition(*syntax.stop_expr(), b.ctx) : nullptr;
    std::vector<const Expression*> steps;
    if (const SyntaxListSyntax* list = syntax.steps())
        for (size_t i = 0; i < list->element_count(); ++i)
            if (const SyntaxNode* n = list->element_node(i)) steps.push_back(&bind_procedural(*n, b.ctx));
    const Statement& body = syntax.statement() ? bind_statement(*syntax.statement(), b.ctx)
                                               : ctx.env().make<EmptyStatement>(&syntax, range_of(&syntax));
    return ctx.env().make<ForLoopStatement>(std::move(vars), std::move(inits), stop, std::move(steps), body, &syntax,
                                            range_of(&syntax));
}

// Matches the loop variables with the dimensions of the array from left to right. `t` starts as
// the array type and moves to the element type after each position: for `int a[2][8]` and `foreach
// (a[i, j])`, i gets the range of 2, j the range of 8, and `t` ends as int.
const Statement& bind_foreach(const ForeachLoopStatementSyntax& syntax, const BindContext& ctx) {
    if (!syntax.array()) return bad_stmt(ctx, syntax);
    // Bound with the outer context, before the loop scope exists, so a loop variable cannot hide a
    // name used in the array expression.
    const Expression& array = bind_procedural(*syntax.array(), ctx);
    if (array.bad()) return bad_stmt(ctx, syntax);
    LocalScope& scope = ctx.env().make<LocalScope>(&ctx.names());
    std::vector<ForeachLoopStatement::LoopDim> dims;
    const Type* t = &array.type();
    if (const SyntaxListSyntax* list = syntax.loop_vars()) {
        for (size_t i = 0; i < list->element_count(); ++i) {
            // No index information means that the type reached so far cannot be indexed any
            // further, for example because there are more loop variables than dimensions.
            std::optional<IndexInfo> info = t ? index_info(*t, ctx) : std::nullopt;
            if (!info) {
                report(ctx, DiagCode::InvalidOperandType, syntax.array()) << array.type().to_string() << "foreach";
                return bad_stmt(ctx, syntax);
            }
            ForeachLoopStatement::LoopDim dim;
            // The range is recorded for packed and fixed-size dimensions, whose bounds are part of
            // the type. For dynamic and associative arrays and queues it is left unset, as their
            // extent is known only at run time.
            if (!info->unpacked || t->get_canonical_type().is_fixed_size_unpacked_array() || info->packed)
                dim.range = info->range;
            // A position can be left blank, as in `foreach (a[, j])`. It gets no variable, but its
            // dimension is still pushed below, so entry i of dims belongs to dimension i.
            if (auto* id = list->element_node(i) ? list->element_node(i)->as_if<IdentifierNameSyntax>() : nullptr) {
                LocalVariable& var = ctx.env().make<LocalVariable>();
                var.name = value_text_of(id->identifier());
                const Type* index_type = &ctx.types().int_type();
                // Loop variables are int, except over an associative array, where they take its
                // key type: for `int m[string]` the variable is a string. An array that gives no
                // key type keeps int.
                if (info->associative) {
                    const Type* key = t->get_canonical_type().as<AssociativeArrayType>().index_type();
                    if (key) index_type = key;
                }
                var.type = index_type;
                var.key = scope.add_variable(var.name, *index_type, ValueSymbolKind::Iterator);
                dim.loop_var = &var;
            }
            dims.push_back(dim);
            t = info->element;
        }
    }
    BindContext inner = ctx.with_names(scope);
    const Statement& body = syntax.statement() ? bind_statement(*syntax.statement(), inner)
                                               : ctx.env().make<EmptyStatement>(&syntax, range_of(&syntax));
    return ctx.env().make<ForeachLoopStatement>(array, std::move(dims), body, &syntax, range_of(&syntax));
}

// The value is bound like an assignment to the return type, so it takes that width: in a function
// returning byte, `return 300;` yields 44, the low 8 bits of 300. A plain return leaves the value
// null.
const Statement& bind_return(const JumpStatementSyntax& syntax, const BindContext& ctx) {
    const SubroutineInfo* sub = ctx.subroutine();
    const Expression* value = nullptr;
    if (syntax.expr()) {
        // Covers three cases with one message: no enclosing subroutine, a subroutine without a
        // return type, and a void function.
        if (!sub || !sub->return_type || sub->return_type->is_void()) {
            report(ctx, DiagCode::Unsupported, syntax.expr()) << "return with a value outside a non-void function";
            return bad_stmt(ctx, syntax);
        }
        value = &bind_assignment_like(*syntax.expr(), *sub->return_type, ctx.with_target(nullptr));
    }
    return ctx.env().make<ReturnStatement>(value, &syntax, range_of(&syntax));
}

// Immediate and concurrent forms share one kind, since the class of the statement node already
// tells them apart. Both assert forms arrive at the default.
AssertionKind assertion_kind(SyntaxKind k) {
    switch (k) {
    case SyntaxKind::ImmediateAssumeStatement:
    case SyntaxKind::AssumePropertyStatement: return AssertionKind::Assume;
    case SyntaxKind::ImmediateCoverStatement:
    case SyntaxKind::CoverPropertyStatement: return AssertionKind::CoverProperty;
    case SyntaxKind::CoverSequenceStatement: return AssertionKind::CoverSequence;
    case SyntaxKind::RestrictPropertyStatement: return AssertionKind::Restrict;
    case SyntaxKind::ExpectPropertyStatement: return AssertionKind::Expect;
    default: return AssertionKind::Assert;
    }
}

// The pass and fail statements of an action block (either may be null).
std::pair<const Statement*, const Statement*> bind_action_block(const SyntaxNode* syntax, const BindContext& ctx) {
    const auto* action = syntax ? syntax->as_if<ActionBlockSyntax>() : nullptr;
    // A missing node or one of another class means that no action was written, which callers see
    // as two null statements.
    if (!action) return {nullptr, nullptr};
    const Statement* pass = action->statement() ? &bind_statement(*action->statement(), ctx) : nullptr;
    const Statement* fail = action->else_statement() ? &bind_statement(*action->else_statement(), ctx) : nullptr;
    return {pass, fail};
}

// wait_order (a, b, c) action: every name must be an event.
const Statement& bind_wait_order(const WaitOrderStatementSyntax& syntax, const BindContext& ctx) {
    std::vector<const Expression*> events;
    bool bad = false;
    const SyntaxListSyntax* names = syntax.names();
    // The loop goes on after a bad name so that each wrong operand in the list gets its own
    // message.
    for (size_t i = 0; names && i < names->element_count(); ++i) {
        const SyntaxNode* n = names->element_node(i);
        if (!n) continue;
        const Expression& e = bind_procedural(*n, ctx);
        if (!e.bad() && !e.type().is_event()) {
            report(ctx, DiagCode::InvalidOperandType, n) << e.type().to_string() << "wait_order";
            bad = true;
        }
        bad = bad || e.bad();
        events.push_back(&e);
    }
    // The action is bound before the early return, so errors inside it are reported even when one
    // of the names was bad.
    auto [pass, fail] = bind_action_block(syntax.action(), ctx);
    if (bad) return bad_stmt(ctx, syntax);
    return ctx.env().make<WaitOrderStatement>(std::move(events), pass, fail, &syntax, range_of(&syntax));
}

// Walks an event expression recursively: parentheses are dropped, combined events become one list,
// and a leaf becomes a SignalEventControl with its edge and optional iff condition.
const TimingControl& bind_event_expression(const SyntaxNode& syntax, const BindContext& ctx) {
    BindEnvironment& env = ctx.env();
    if (auto* p = syntax.as_if<ParenthesizedEventExpressionSyntax>()) {
        if (p->expr()) return bind_event_expression(*p->expr(), ctx);
    }
    if (auto* p = syntax.as_if<ParenthesizedExpressionSyntax>()) {
        if (p->expr()) return bind_event_expression(*p->expr(), ctx);
    }
    if (auto* b = syntax.as_if<BinaryEventExpressionSyntax>()) {
        std::vector<const TimingControl*> events;
        for (const SyntaxNode* side : {b->left(), b->right()}) {
            if (!side) continue;
            const TimingControl& t = bind_event_expression(*side, ctx);
            // Nested lists are flattened. `a or b or c` nests as (a or b) or c, so the left side
            // comes back as the list {a, b}; its entries are copied, c is appended, and the result
            // is {a, b, c}. Users of an EventListControl built here need not descend into inner
            // lists.
            if (auto* list = t.as_if<EventListControl>())
                for (const TimingControl* e : list->events()) events.push_back(e);
            else
                events.push_back(&t);
        }
        return env.make<EventListControl>(std::move(events), &syntax, range_of(&syntax));
    }
    EdgeKind edge = EdgeKind::None;
    // A bare expression can stand as an event without a SignalEventExpression around it, so the
    // node itself is the default operand and the edge stays None.
    const SyntaxNode* expr = &syntax;
    const Expression* iff = nullptr;
    if (auto* s = syntax.as_if<SignalEventExpressionSyntax>()) {
        if (s->edge()) {
            TokenKind k = s->edge()->kind();
            // Anything other than posedge and negedge is taken as the `edge` keyword, which covers
            // both directions.
            edge = k == TokenKind::PosEdgeKeyword   ? EdgeKind::PosEdge
                   : k == TokenKind::NegEdgeKeyword ? EdgeKind::NegEdge
                                                    : EdgeKind::BothEdges;
        }
        expr = s->expr();
        if (s->iff_condition()) iff = &bind_condition(*s->iff_condition(), ctx);
        if (!expr) return env.make<InvalidTimingControl>(&syntax, range_of(&syntax));
    }
    const Expression& e = bind_procedural(*expr, ctx);
    if (e.bad()) return env.make<InvalidTimingControl>(&syntax, range_of(&syntax));
    return env.make<SignalEventControl>(e, edge, iff, &syntax, range_of(&syntax));
}

}  // namespace

// Picks the control by syntax class. Failure comes back as an InvalidTimingControl and not as
// null, so callers can store the reference without a test.
const TimingControl& bind_timing_control(const SyntaxNode& syntax, const BindContext& outer) {
    // The expressions in a delay or event are read and not assigned, so a target type or LValue
    // flag from the surrounding context must not reach them.
    BindContext ctx = outer.with_target(nullptr).without_flags(BindFlags::LValue);
    BindEnvironment& env = ctx.env();
    SourceRange r = range_of(&syntax);
    if (auto* d = syntax.as_if<DelayControlSyntax>()) {
        if (!d->value()) return env.make<InvalidTimingControl>(&syntax, r);
        const Expression& e = bind_procedural(*d->value(), ctx);
        if (e.bad()) return env.make<InvalidTimingControl>(&syntax, r);
        // `#` and `##` delays share one syntax class and differ in kind alone, which is why the
        // kind is tested after the value has been bound.
        if (syntax.kind() == SyntaxKind::CycleDelay) return env.make<CycleDelayControl>(e, &syntax, r);
        return env.make<DelayControl>(e, &syntax, r);
    }
    if (auto* list = syntax.as_if<DelayValueListSyntax>()) {
        std::vector<const Expression*> values;
        if (list->values())
            for (size_t i = 0; i < list->values()->element_count(); ++i)
                if (const SyntaxNode* n = list->values()->element_node(i)) values.push_back(&bind_procedural(*n, ctx));
        // `#(5)` is reduced to the same DelayControl as `#5`. A list such as `#(2, 3)` keeps its
        // values in written order in a Delay3Control.
        if (values.size() == 1) return env.make<DelayControl>(*values.front(), &syntax, r);
        return env.make<Delay3Control>(std::move(values), &syntax, r);
    }
    if (syntax.kind() == SyntaxKind::ImplicitEventControl) return env.make<ImplicitEventControl>(&syntax, r);
    if (auto* ev = syntax.as_if<EventControlSyntax>()) {
        if (!ev->expr()) return env.make<InvalidTimingControl>(&syntax, r);
        // The result carries the syntax and range of the inner expression, not of the whole event
        // control with its @ sign.
        return bind_event_expression(*ev->expr(), ctx);
    }
    if (auto* rep = syntax.as_if<RepeatedEventControlSyntax>()) {
        if (!rep->count() || !rep->event()) return env.make<InvalidTimingControl>(&syntax, r);
        const Expression& count = bind_procedural(*rep->count(), ctx);
        // The repeated event is a timing control in its own right, so `repeat (3) @(posedge clk)`
        // comes back through this function for the part after the count.
        const TimingControl& event = bind_timing_control(*rep->event(), ctx);
        return env.make<RepeatedEventControl>(count, event, &syntax, r);
    }
    report(ctx, DiagCode::Unsupported, &syntax) << std::string("timing control '") + syntax.to_string() + "'";
    return env.make<InvalidTimingControl>(&syntax, r);
}

// The recursive centre of statement binding: compound statements call back into it for their
// parts, and block items reach it through BlockBuilder::add_item. It returns a node in all cases,
// an InvalidStatement where a required part is missing or bad.
const Statement& bind_statement(const SyntaxNode& syntax, const BindContext& outer) {
    // The children are bound with this context, so the Procedural flag reaches the whole subtree
    // and a target type from outside does not.
    BindContext ctx = outer.with_flags(BindFlags::Procedural).with_target(nullptr);
    BindEnvironment& env = ctx.env();
    SourceRange r = range_of(&syntax);
    switch (syntax.kind()) {
    case SyntaxKind::EmptyStatement:
        return env.make<EmptyStatement>(&syntax, r);
    case SyntaxKind::ExpressionStatement: {
        const SyntaxNode* e = syntax.as<ExpressionStatementSyntax>().expr();
        if (!e) return bad_stmt(ctx, syntax);
        const Expression& expr = bind_procedural(*e, ctx);
        if (expr.bad()) return bad_stmt(ctx, syntax);
        return env.make<ExpressionStatement>(expr, &syntax, r);
    }
    case SyntaxKind::SequentialBlockStatement:
    case SyntaxKind::ParallelBlockStatement:
        return bind_block(syntax.as<BlockStatementSyntax>(), ctx);
    case SyntaxKind::ConditionalStatement: {
        auto& c = syntax.as<ConditionalStatementSyntax>();
        if (!c.predicate() || !c.statement()) return bad_stmt(ctx, syntax);
        const Expression& cond = bind_condition(*c.predicate(), ctx);
        // Both branches are bound before the condition is tested for errors, so a bad condition
        // does not suppress the diagnostics inside them. The loops, wait and immediate assertions
        // keep the same order.
        const Statement& then = bind_statement(*c.statement(), ctx);
        const Statement* otherwise = nullptr;
        // `else if` needs no treatment of its own: the else clause is then another conditional
        // statement and is bound by recursion.
        if (auto* e = c.else_clause() ? c.else_clause()->as_if<ElseClauseSyntax>() : nullptr; e && e->clause())
            otherwise = &bind_statement(*e->clause(), ctx);
        if (cond.bad()) return bad_stmt(ctx, syntax);
        std::vector<ConditionalStatement::Condition> conds{{&cond, nullptr}};
        return env.make<ConditionalStatement>(std::move(conds), check_of(c.unique_or_priority()), then, otherwise,
                                              &syntax, r);
    }
    case SyntaxKind::CaseStatement:
        return bind_case(syntax.as<CaseStatementSyntax>(), ctx);
    case SyntaxKind::ForLoopStatement:
        return bind_for(syntax.as<ForLoopStatementSyntax>(), ctx);
    case SyntaxKind::ForeachLoopStatement:
        return bind_foreach(syntax.as<ForeachLoopStatementSyntax>(), ctx);
    case SyntaxKind::RepeatStatement:
    case SyntaxKind::WhileStatement: {
        auto& l = syntax.as<LoopStatementSyntax>();
        if (!l.expr()) return bad_stmt(ctx, syntax);
        const Expression& e = bind_condition(*l.expr(), ctx);
        const Statement& body = l.statement() ? bind_statement(*l.statement(), ctx) : env.make<EmptyStatement>(&syntax, r);
        if (e.bad()) return bad_stmt(ctx, syntax);
        // repeat and while share their syntax class and their checks up to this point; the syntax
        // kind selects the node.
        if (syntax.kind() == SyntaxKind::RepeatStatement) return env.make<RepeatLoopStatement>(e, body, &syntax, r);
        return env.make<WhileLoopStatement>(e, body, &syntax, r);
    }
    case SyntaxKind::DoWhileStatement: {
        auto& l = syntax.as<DoWhileStatementSyntax>();
        if (!l.expr()) return bad_stmt(ctx, syntax);
        // The body comes before the condition, as in the source, so diagnostics appear in reading
        // order. Names declared in the body belong to the scope of its block and are not visible
        // in the condition.
        const Statement& body = l.statement() ? bind_statement(*l.statement(), ctx) : env.make<EmptyStatement>(&syntax, r);
        const Expression& e = bind_condition(*l.expr(), ctx);
        if (e.bad()) return bad_stmt(ctx, syntax);
        return env.make<DoWhileLoopStatement>(e, body, &syntax, r);
    }
    case SyntaxKind::ForeverStatement: {
        auto& f = syntax.as<ForeverStatementSyntax>();
        const Statement& body = f.statement() ? bind_statement(*f.statement(), ctx) : env.make<EmptyStatement>(&syntax, r);
        return env.make<ForeverLoopStatement>(body, &syntax, r);
    }
    case SyntaxKind::ReturnStatement:
        return bind_return(syntax.as<JumpStatementSyntax>(), ctx);
    case SyntaxKind::BreakStatement:
        return env.make<BreakStatement>(&syntax, r);
    case SyntaxKind::ContinueStatement:
        return env.make<ContinueStatement>(&syntax, r);
    case SyntaxKind::TimingControlStatement: {
        auto& t = syntax.as<TimingControlStatementSyntax>();
        if (!t.timing()) return bad_stmt(ctx, syntax);
        // bind_body sets InFunction for functions and not for tasks, because a function must
        // finish without consuming time. The controlled statement is not bound in this case.
        if (ctx.has(BindFlags::InFunction)) {
            report(ctx, DiagCode::Unsupported, t.timing()) << "timing control inside a function";
            return bad_stmt(ctx, syntax);
        }
        const TimingControl& timing = bind_timing_control(*t.timing(), ctx);
        const Statement& stmt = t.statement() ? bind_statement(*t.statement(), ctx) : env.make<EmptyStatement>(&syntax, r);
        return env.make<TimedStatement>(timing, stmt, &syntax, r);
    }
    case SyntaxKind::WaitStatement: {
        auto& w = syntax.as<WaitStatementSyntax>();
        if (!w.expr()) return bad_stmt(ctx, syntax);
        const Expression& cond = bind_condition(*w.expr(), ctx);
        const Statement& stmt = w.statement() ? bind_statement(*w.statement(), ctx) : env.make<EmptyStatement>(&syntax, r);
        if (cond.bad()) return bad_stmt(ctx, syntax);
        return env.make<WaitStatement>(cond, stmt, &syntax, r);
    }
    case SyntaxKind::WaitForkStatement:
        return env.make<WaitForkStatement>(&syntax, r);
    case SyntaxKind::DisableForkStatement:
        return env.make<DisableForkStatement>(&syntax, r);
    case SyntaxKind::WaitOrderStatement:
        return bind_wait_order(syntax.as<WaitOrderStatementSyntax>(), ctx);
    case SyntaxKind::DisableStatement: {
        auto& d = syntax.as<DisableStatementSyntax>();
        // The name is kept as text and is not looked up here.
        std::string name = d.name() ? d.name()->to_string() : std::string();
        // Leading white space that comes with the text is cut off, so "\n  blk" becomes "blk". The
        // npos test matters because substr() throws when the start lies beyond the end, as it
        // would for an empty or blank name. The text is interned because `name` is gone after the
        // return.
        size_t b = name.find_first_not_of(" \t\r\n");
        return env.make<DisableStatement>(env.intern(b == std::string::npos ? "" : name.substr(b)), &syntax, r);
    }
    case SyntaxKind::BlockingEventTriggerStatement:
    case SyntaxKind::NonblockingEventTriggerStatement: {
        auto& t = syntax.as<EventTriggerStatementSyntax>();
        if (!t.name()) return bad_stmt(ctx, syntax);
        const Expression& target = bind_procedural(*t.name(), ctx);
        if (target.bad()) return bad_stmt(ctx, syntax);
        if (!target.type().is_event()) {
            report(ctx, DiagCode::InvalidOperandType, t.name()) << target.type().to_string() << "->";
            return bad_stmt(ctx, syntax);
        }
        // The delay or event is optional, as in `->> #5 ev;`, and null when absent. The flag
        // passed below separates ->> from ->.
        const TimingControl* timing = t.timing() ? &bind_timing_control(*t.timing(), ctx) : nullptr;
        return env.make<EventTriggerStatement>(target, syntax.kind() == SyntaxKind::NonblockingEventTriggerStatement,
                                               timing, &syntax, r);
    }
    case SyntaxKind::ImmediateAssertStatement:
    case SyntaxKind::ImmediateAssumeStatement:
    case SyntaxKind::ImmediateCoverStatement: {
        auto& a = syntax.as<ImmediateAssertionStatementSyntax>();
        if (!a.expr()) return bad_stmt(ctx, syntax);
        const Expression& cond = bind_condition(*a.expr(), ctx);
        auto [pass, fail] = bind_action_block(a.action(), ctx);
        if (cond.bad()) return bad_stmt(ctx, syntax);
        // A `#` token after the keyword marks the deferred form, as in `assert #0 (a);`. Its
        // presence alone is recorded.
        return env.make<ImmediateAssertionStatement>(assertion_kind(syntax.kind()), cond, pass, fail,
                                                     a.deferral_hash() != nullptr, &syntax, r);
    }
    case SyntaxKind::AssertPropertyStatement:
    case SyntaxKind::AssumePropertyStatement:
    case SyntaxKind::CoverPropertyStatement:
    case SyntaxKind::CoverSequenceStatement:
    case SyntaxKind::RestrictPropertyStatement:
    case SyntaxKind::ExpectPropertyStatement: {
        // The property itself is not bound. It stays in the syntax node, where
        // ConcurrentAssertionStatement::property_syntax() finds it again.
        auto [pass, fail] = bind_action_block(syntax.as<ConcurrentAssertionStatementSyntax>().action(), ctx);
        return env.make<ConcurrentAssertionStatement>(assertion_kind(syntax.kind()), pass, fail, &syntax, r);
    }
    case SyntaxKind::RandCaseStatement:
        // The randcase and randsequence nodes carry syntax and range alone; nothing inside them is
        // bound here.
        return env.make<RandCaseStatement>(&syntax, r);
    case SyntaxKind::RandSequenceStatement:
        return env.make<RandSequenceStatement>(&syntax, r);
    case SyntaxKind::ProceduralAssignStatement:
    case SyntaxKind::ProceduralForceStatement: {
        auto& p = syntax.as<ProceduralAssignStatementSyntax>();
        if (!p.expr()) return bad_stmt(ctx, syntax);
        const Expression& e = bind_procedural(*p.expr(), ctx);
        if (e.bad()) return bad_stmt(ctx, syntax);
        // assign and force need a complete assignment as their operand, so `force x = 1;` passes
        // and an operand such as plain `x` is reported.
        if (e.kind != ExpressionKind::Assignment) {
            report(ctx, DiagCode::NotAnLValue, p.expr());
            return bad_stmt(ctx, syntax);
        }
        return env.make<ProceduralAssignStatement>(e, syntax.kind() == SyntaxKind::ProceduralForceStatement, &syntax, r);
    }
    case SyntaxKind::ProceduralDeassignStatement:
    case SyntaxKind::ProceduralReleaseStatement: {
        auto& p = syntax.as<ProceduralAssignStatementSyntax>();
        if (!p.expr()) return bad_stmt(ctx, syntax);
        // deassign and release name a target without a value, so the operand is bound as an lvalue
        // and not as a value to read.
        const Expression& e = bind_lvalue(*p.expr(), ctx);
        if (e.bad()) return bad_stmt(ctx, syntax);
        return env.make<ProceduralDeassignStatement>(e, syntax.kind() == SyntaxKind::ProceduralReleaseStatement,
                                                     &syntax, r);
    }
    case SyntaxKind::DataDeclaration:
    case SyntaxKind::DeclarationStatement: {
        // A declaration outside a block item list: bind it into a block of its own.
        LocalScope& scope = env.make<LocalScope>(&ctx.names());
        BlockBuilder b(ctx, scope);
        // The new scope is not shared with the statements that follow, so these names are not
        // visible to them. Items of a block do not come this way: add_item handles their
        // declarations in the scope of the block.
        b.add_item(syntax);
        return env.make<StatementList>(std::move(b.list), &syntax, r);
    }
    default:
        break;
    }
    // The message quotes the source text of the statement, so an unsupported construct can be
    // recognised from the diagnostic.
    report(ctx, DiagCode::Unsupported, &syntax) << std::string("statement '") + syntax.to_string() + "'";
    return bad_stmt(ctx, syntax);
}

// ---- subroutine bodies ----

const BindEnvironment::BodyInfo& BindEnvironment::bind_body(const SubroutineInfo& info) {
    // This reference is held while the whole body is bound, and that can ask for other bodies.
    // body_info() therefore has to return references that stay valid when further records are
    // added.
    BodyInfo& b = body_info(info);
    // `bound` makes this a one-time computation. `binding` stops endless recursion when the body
    // of a subroutine leads back to itself; such an inner call receives the unfinished record.
    if (b.bound || b.binding) return b;
    // With no declaration or scope there is nothing to bind. Marking the record as bound lets
    // later calls return at once.
    if (!info.declaration || !info.body_scope) {
        b.bound = true;
        return b;
    }
    b.binding = true;
    LocalScope& scope = make<LocalScope>(info.body_scope);
    // Keys are appended in argument order, so arg_keys[i] belongs to arguments[i]. Arguments are
    // added before the items are bound because the items refer to them and add_item skips port
    // declarations. A missing type becomes the error type.
    for (const SubroutineArgument& a : info.arguments)
        b.arg_keys.push_back(scope.add_variable(a.name, a.type ? *a.type : types_.error_type(),
                                                ValueSymbolKind::FormalArgument, a.symbol));
    // A function can return its result by assigning to its own name, as in `f = a + b;`, so the
    // name is declared as a variable of the return type. Tasks and void functions get no such
    // variable.
    if (info.kind == SubroutineKind::Function && info.return_type && !info.return_type->is_void())
        b.return_key = scope.add_variable(info.name, *info.return_type, ValueSymbolKind::Variable);
    BindFlags flags = BindFlags::Procedural;
    if (info.kind == SubroutineKind::Function) flags = flags | BindFlags::InFunction;
    // The return key must already be set here, as the context is given it by in_subroutine(). The
    // same call supplies the subroutine that bind_return and add_declaration consult through
    // ctx.subroutine().
    BindContext ctx = BindContext(*this, scope, flags).in_subroutine(info, b.return_key);
    // Works directly in the argument scope, so the locals of the body are entered beside the
    // arguments and not in a nested scope.
    BlockBuilder builder(ctx, scope);
    if (auto* decl = info.declaration->as_if<FunctionDeclarationSyntax>())
        if (const SyntaxListSyntax* items = decl->items())
            for (size_t i = 0; i < items->element_count(); ++i)
                if (const SyntaxNode* n = items->element_node(i)) builder.add_item(*n);
    // The body is a StatementList even for one statement or none, unlike in bind_block, which
    // unwraps a single statement.
    b.body = &make<StatementList>(std::move(builder.list), info.declaration, range_of(info.declaration));
    // The state changes after the body is stored, so a record marked as bound here already has its
    // body.
    b.binding = false;
    b.bound = true;
    return b;
}

// Binds the body on first use. A caller must allow for null, which stands for a subroutine that
// has no body to bind.
const Statement* BindEnvironment::get_body(const SubroutineInfo& info) { return bind_body(info).body; }

// Binds the default value of an argument on first request and keeps it per subroutine and index.
// Null is returned when the index is out of range or the argument has no default, type or scope to
// bind with.
const Expression* BindEnvironment::get_default(const SubroutineInfo& info, size_t index) {
    if (index >= info.arguments.size()) return nullptr;
    std::vector<const Expression*>& list = defaults_[&info];
    // The list is sized once for all arguments, so slot i matches argument i. A null slot means
    // not bound yet, or no default available; in the latter case the checks below simply run
    // again.
    if (list.empty()) list.assign(info.arguments.size(), nullptr);
    if (list[index]) return list[index];
    const SubroutineArgument& a = info.arguments[index];
    if (!a.default_value || !a.type || !info.body_scope) return nullptr;
    // Names in a default value are resolved in the scope of the subroutine and not at the place of
    // the call, so one bound expression can serve all calls.
    BindContext ctx(*this, *info.body_scope);
    list[index] = &bind_assignment_like(*a.default_value, *a.type, ctx);
    return list[index];
}

}  // namespace korvel::sv
