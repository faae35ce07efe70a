/*
 * Turns snippets of source text into bound trees and renders the results as short strings that
 * tests can compare. The bind functions wrap a snippet in module text and hand it to parse, which
 * enters packages and module members in scope_ and returns the syntax of the probe item. That
 * syntax is then bound against the filled scope, with types and diagnostics going through env_.
 * Syntax trees, package scopes and enum values stay in fixture members because returned references
 * and lookup entries point into them. The free functions tree, shape and constant only read the
 * bound result.
 */
#include "bind_fixture.hpp"

#include <cstdio>

#include "sv/lex/token.hpp"

namespace korvel::sv::test {

namespace {

// A missing token gives an empty view, so callers need no null check. The view owns nothing:
// whatever backs the token's text must outlive it.
std::string_view text_of(const Token* t) { return t ? t->value_text() : std::string_view(); }

// True when the declaration leaves the type open, either with no type node or with an implicit one
// that has neither signing nor dimensions. `parameter P = 1` is untyped; `parameter signed P = 1`
// and `parameter [3:0] P = 1` are not.
bool is_untyped(const SyntaxNode* type) {
    if (!type) return true;
    if (auto* imp = type->as_if<ImplicitTypeSyntax>())
        return !imp->signing() && (!imp->dimensions() || imp->dimensions()->element_count() == 0);
    return false;
}

}  // namespace

// Nothing is cleared between calls, so a second call on the same fixture adds its declarations to
// those of the first. Tests that need a fresh scope or fresh diagnostics use a new fixture.
const SyntaxNode& BindFixture::parse(const std::string& decls, const std::string& item) {
    // The item goes after the declarations because the return statement picks the last member of
    // the module.
    std::string text = prelude_ + "\nmodule m;\n" + decls + "\n" + item + "\nendmodule\n";
    auto tree = SyntaxTree::from_text(text, "test.sv");
    // The returned node lives inside this tree, so the fixture has to hold the tree after the
    // local pointer is gone.
    trees_.push_back(tree);
    // ADD_FAILURE marks the test as failed but does not stop it, so binding still goes on with
    // whatever the parser recovered.
    for (const Diagnostic& d : tree->diagnostics())
        if (d.is_error()) ADD_FAILURE() << "parse error: " << d.format_message() << " in:\n" << text;
    const SyntaxListSyntax* units = tree->root().members();
    const SyntaxNode* module = nullptr;
    for (size_t i = 0; units && i < units->element_count(); ++i) {
        const SyntaxNode* n = units->element_node(i);
        if (!n) continue;
        auto* decl = n->as_if<ModuleDeclarationSyntax>();
        if (!decl) continue;
        // Packages share the syntax class of modules, so only the node kind tells them apart. They
        // are declared as they are met, which puts them in scope_ before any module member is
        // bound.
        if (n->kind() == SyntaxKind::PackageDeclaration) {
            // Growing a deque at the end leaves references to its existing elements valid, so
            // earlier package scopes keep their addresses. A vector could move them.
            LocalScope& pkg = packages_.emplace_back();
            std::string_view name = decl->header() ? text_of(decl->header()->name()) : std::string_view();
            declare_members(decl->members(), pkg);
            scope_.add_package(name, pkg);
            continue;
        }
        // The last declaration that is not a package wins. A module in the prelude is therefore
        // passed over in favour of `m`, which comes after it.
        module = n;
    }
    // Ends the test here, since the code below dereferences the module.
    if (!module) throw std::runtime_error("no module parsed");
    auto& decl = module->as<ModuleDeclarationSyntax>();
    // The probe goes through this call as well. An `initial` block matches no branch there, but a
    // declaration passed to parse_item is entered in the scope like the others.
    declare_members(decl.members(), scope_);
    // The probe item is the last member.
    const SyntaxListSyntax* members = decl.members();
    return *members->element_node(members->element_count() - 1);
}

// Enters members one by one in source order, using a context over the scope being filled, so a
// declaration can use the names before it. Kinds without a branch are skipped without a report.
void BindFixture::declare_members(const SyntaxListSyntax* members, LocalScope& scope) {
    BindContext ctx(env_, scope);
    for (size_t i = 0; members && i < members->element_count(); ++i) {
        const SyntaxNode* n = members->element_node(i);
        if (!n) continue;
        if (auto* data = n->as_if<DataDeclarationSyntax>()) {
            for (size_t d = 0; data->declarators() && d < data->declarators()->element_count(); ++d) {
                auto* decl = data->declarators()->element_node(d)->as_if<DeclaratorSyntax>();
                if (!decl) continue;
                // Bound once per declarator because unpacked dimensions belong to the name, not to
                // the shared type: `byte a, b [2];` declares two different types.
                const Type& t = bind_data_type(data->type(), decl->dimensions(), ctx);
                scope.add_variable(text_of(decl->name()), t);
                // Enum value names become visible next to the variable: after `enum {A, B} e;` an
                // expression can use A and B. Taking the canonical type looks through typedefs to
                // the enum.
                if (auto* en = t.get_canonical_type().as_if<EnumType>())
                    for (const EnumValue& v : en->values()) {
                        LookupResult r;
                        r.what = LookupResult::What::Value;
                        r.value_kind = ValueSymbolKind::EnumValue;
                        r.type = &t;
                        // The lookup entry keeps a pointer to the value, so the container must not
                        // move its elements as it grows. A deque guarantees that for additions at
                        // the end.
                        r.value = &values_.emplace_back(v.value);
                        r.is_const = true;
                        scope.add(v.name, r);
                    }
            }
        } else if (auto* net = n->as_if<NetDeclarationSyntax>()) {
            for (size_t d = 0; net->declarators() && d < net->declarators()->element_count(); ++d) {
                auto* decl = net->declarators()->element_node(d)->as_if<DeclaratorSyntax>();
                if (!decl) continue;
                scope.add_variable(text_of(decl->name()), bind_data_type(net->type(), decl->dimensions(), ctx),
                                   ValueSymbolKind::Net);
            }
        } else if (auto* ps = n->as_if<ParameterDeclarationStatementSyntax>()) {
            // A null `pd` keeps the loop below from running, so parameter statements of another
            // form enter nothing.
            auto* pd = ps->parameter() ? ps->parameter()->as_if<ParameterDeclarationSyntax>() : nullptr;
            for (size_t d = 0; pd && pd->declarators() && d < pd->declarators()->element_count(); ++d) {
                auto* decl = pd->declarators()->element_node(d)->as_if<DeclaratorSyntax>();
                auto* init = decl && decl->initializer() ? decl->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
                // A parameter without a default value has nothing to evaluate and its name is not
                // entered.
                if (!init || !init->value()) continue;
                // Only the initializer is bound as a constant; the declared type and its
                // dimensions keep the plain context.
                BindContext cctx = ctx.with_flags(BindFlags::Constant);
                const Expression* e;
                // An untyped parameter takes its type from its own initializer, so `parameter
                // DEPTH = clog(100)` gets the return type of clog. A declared type or a dimension
                // on the name leads to the other branch, where the initializer is bound as an
                // assignment to that type.
                if (is_untyped(pd->type()) && !decl->dimensions()) {
                    e = &bind_expression(*init->value(), cctx);
                } else {
                    const Type& t = bind_data_type(pd->type(), decl->dimensions(), ctx);
                    e = &bind_assignment_like(*init->value(), t, cctx);
                }
                // If evaluation failed, the name is still declared, with an empty value, so later
                // uses find it.
                ConstantValue v = e->get_constant() ? *e->get_constant() : ConstantValue();
                scope.add_parameter(text_of(decl->name()), e->type(), v);
            }
        } else if (auto* td = n->as_if<TypedefDeclarationSyntax>()) {
            const Type& target = bind_data_type(td->type(), td->dimensions(), ctx);
            std::string_view name = env_.intern(text_of(td->name()));
            const Type& alias = types_.type_alias(name, target);
            scope.add_type(name, alias);
            // Tests the target itself, not its canonical type. In `typedef odd_t other_t;` the
            // target is an alias, so the values are not entered a second time.
            if (auto* en = target.as_if<EnumType>())
                for (const EnumValue& v : en->values()) {
                    LookupResult r;
                    r.what = LookupResult::What::Value;
                    r.value_kind = ValueSymbolKind::EnumValue;
                    // The values carry the typedef's type, not the bare enum behind it.
                    r.type = &alias;
                    r.value = &values_.emplace_back(v.value);
                    r.is_const = true;
                    scope.add(v.name, r);
                }
        } else if (n->kind() == SyntaxKind::FunctionDeclaration || n->kind() == SyntaxKind::TaskDeclaration) {
            // The context covers the scope being filled, so a package function is set up against
            // its package and not against the module.
            scope.add_subroutine(make_subroutine_info(*n, ctx));
        }
    }
}

// Writes the expression as the argument of a made-up call, which lets the parser accept it in a
// statement. Only the argument is bound, never the `__probe` call, so that name needs no
// declaration. Just the first argument is taken: a comma outside brackets in `expr` would cut the
// rest off.
const Expression& BindFixture::bind(const std::string& decls, const std::string& expr, BindFlags flags,
                                    const Type* target) {
    const SyntaxNode& item = parse(decls, "initial __probe(" + expr + ");");
    auto& block = item.as<ProceduralBlockSyntax>();
    auto& stmt = block.statement()->as<ExpressionStatementSyntax>();
    auto& call = stmt.expr()->as<InvocationExpressionSyntax>();
    auto& args = call.arguments()->as<ArgumentListSyntax>();
    const SyntaxNode* e = args.parameters()->element_node(0)->as<OrderedArgumentSyntax>().expr();
    // Procedural is added to the caller's flags because the probe stands in an `initial` block.
    BindContext ctx(env_, scope_, flags | BindFlags::Procedural);
    // The target only travels along in the context. Binding as an assignment to a type is what
    // bind_into does.
    return bind_expression(*e, target ? ctx.with_target(target) : ctx);
}

// `target_name` must be declared by `decls` or an earlier call, because type_of dereferences the
// type it finds without a check.
const Expression& BindFixture::bind_into(const std::string& decls, const std::string& target_name,
                                         const std::string& expr) {
    const SyntaxNode& item = parse(decls, "initial __probe(" + expr + ");");
    auto& block = item.as<ProceduralBlockSyntax>();
    auto& call = block.statement()->as<ExpressionStatementSyntax>().expr()->as<InvocationExpressionSyntax>();
    const SyntaxNode* e =
        call.arguments()->as<ArgumentListSyntax>().parameters()->element_node(0)->as<OrderedArgumentSyntax>().expr();
    BindContext ctx(env_, scope_, BindFlags::Procedural);
    // type_of has to run after parse, which is what enters the target variable in the scope.
    return bind_assignment_like(*e, type_of(target_name), ctx);
}

// The text is used as written, so `stmt` must bring its own semicolon or `begin`/`end`.
const Statement& BindFixture::bind_stmt(const std::string& decls, const std::string& stmt) {
    const SyntaxNode& item = parse(decls, "initial " + stmt);
    auto& block = item.as<ProceduralBlockSyntax>();
    BindContext ctx(env_, scope_, BindFlags::Procedural);
    return bind_statement(*block.statement(), ctx);
}

// Keeps the order of the diagnostics and any repeats, so comparing with an exact list also checks
// that an error was reported once.
std::vector<std::string> BindFixture::error_codes() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : diags_)
        if (d.is_error()) out.emplace_back(to_string(d.code));
    return out;
}

// Includes warnings, unlike error_codes; tests print it to explain a failed expectation.
std::string BindFixture::all_messages() const {
    std::string out;
    for (const Diagnostic& d : diags_) out += std::string(to_string(d.code)) + ": " + d.format_message() + "\n";
    return out;
}

// Floating types are tested first and named by width: 32 bits reads "shortreal", other widths
// "real". Integral types are spelled out, so `logic signed [7:0]` gives "8s4", and the remaining
// types use their own text.
std::string shape(const Type& t) {
    if (t.is_floating()) return t.get_bit_width() == 32 ? "shortreal" : "real";
    if (!t.is_integral()) return t.to_string();
    return std::to_string(t.get_bit_width()) + (t.is_signed() ? "s" : "u") + (t.is_four_state() ? "4" : "2");
}

// "-" means that no value is attached, which differs from a value of zero. Integers print without
// width, and a signed value keeps its sign.
std::string constant(const Expression& e) {
    const ConstantValue* c = e.get_constant();
    if (!c) return "-";
    if (c->is_integer()) return c->integer().to_string(LiteralBase::Decimal);
    return c->to_string();
}

// Works recursively and puts parentheses around each operator, so grouping shows: `a + b * c`
// reads "(a + (b * c))" when no conversions are added.
std::string tree(const Expression& e) {
    switch (e.kind) {
    case ExpressionKind::IntegerLiteral: {
        const SvInt& v = e.as<IntegerLiteral>().value();
        // The width is left out at 32 bits only. Signedness is not printed, so signed and unsigned
        // 32-bit fives both read "5".
        if (v.get_bit_width() == 32) return v.to_string(LiteralBase::Decimal);
        return std::to_string(v.get_bit_width()) + "'d" + v.to_string(LiteralBase::Decimal);
    }
    case ExpressionKind::RealLiteral: {
        char buf[64];
        // %g keeps six significant digits, so 1.0 reads "1" and smaller differences do not show.
        std::snprintf(buf, sizeof buf, "%g", e.as<RealLiteral>().value());
        return buf;
    }
    case ExpressionKind::UnbasedUnsizedIntegerLiteral:
        // The width comes from the bound type, which reveals the size the context gave: `'1` in an
        // 8-bit context reads "'1:8".
        return std::string("'") + to_char(e.as<UnbasedUnsizedIntegerLiteral>().literal_value()) + ":" +
               std::to_string(e.type().get_bit_width());
    case ExpressionKind::StringLiteral: return "\"" + e.as<StringLiteral>().value() + "\"";
    case ExpressionKind::NamedValue: return std::string(e.as<NamedValueExpression>().name());
    case ExpressionKind::HierarchicalValue: {
        std::string s;
        for (auto& p : e.as<HierarchicalValueExpression>().path()) s += (s.empty() ? "" : ".") + std::string(p.name);
        return s;
    }
    case ExpressionKind::LValueReference: return "lref";
    case ExpressionKind::EmptyArgument: return "empty";
    case ExpressionKind::UnaryOp: {
        auto& u = e.as<UnaryExpression>();
        // Decides the side the operator goes on, keeping "(i++)" distinct from "(++i)".
        bool post = u.op() == UnaryOperator::Postincrement || u.op() == UnaryOperator::Postdecrement;
        if (post) return "(" + tree(u.operand()) + std::string(operator_text(u.op())) + ")";
        return "(" + std::string(operator_text(u.op())) + tree(u.operand()) + ")";
    }
    case ExpressionKind::BinaryOp: {
        auto& b = e.as<BinaryExpression>();
        return "(" + tree(b.left()) + " " + std::string(operator_text(b.op())) + " " + tree(b.right()) + ")";
    }
    case ExpressionKind::ConditionalOp: {
        auto& c = e.as<ConditionalExpression>();
        return "(" + tree(*c.conditions()[0].expr) + " ? " + tree(c.left()) + " : " + tree(c.right()) + ")";
    }
    case ExpressionKind::Inside: {
        auto& in = e.as<InsideExpression>();
        std::string s = "(" + tree(in.left()) + " inside {";
        bool first = true;
        for (const Expression* x : in.range_list()) {
            s += (first ? "" : ", ");
            first = false;
            if (auto* vr = x->as_if<ValueRangeExpression>()) s += "[" + tree(vr->left()) + ":" + tree(vr->right()) + "]";
            else s += tree(*x);
        }
        return s + "})";
    }
    case ExpressionKind::Assignment: {
        auto& a = e.as<AssignmentExpression>();
        // An operator is present only for compound assignments, giving "a += 1"; otherwise the
        // text is "<=" or "=".
        std::string op = a.op() ? std::string(operator_text(*a.op())) + "=" : (a.is_non_blocking() ? "<=" : "=");
        return tree(a.left()) + " " + op + " " + tree(a.right());
    }
    case ExpressionKind::Concatenation: {
        std::string s = "{";
        bool first = true;
        for (const Expression* x : e.as<ConcatenationExpression>().operands()) {
            s += (first ? "" : ", ") + tree(*x);
            first = false;
        }
        return s + "}";
    }
    case ExpressionKind::Replication: {
        auto& r = e.as<ReplicationExpression>();
        // The inner braces come from the concatenation operand itself, so `{3{a}}` reads "{3{a}}".
        return "{" + tree(r.count()) + tree(r.concat()) + "}";
    }
    case ExpressionKind::Streaming: {
        auto& s = e.as<StreamingConcatenationExpression>();
        // A slice size of zero stands for the left-to-right form; otherwise the size is printed,
        // as in "{<<8{a, b}}".
        std::string out = s.slice_size() == 0 ? "{>>{" : "{<<" + std::to_string(s.slice_size()) + "{";
        bool first = true;
        for (auto& st : s.streams()) {
            out += (first ? "" : ", ") + tree(*st.operand);
            if (st.with_expr) out += " with " + tree(*st.with_expr);
            first = false;
        }
        return out + "}}";
    }
    case ExpressionKind::ElementSelect: {
        auto& s = e.as<ElementSelectExpression>();
        return tree(s.value()) + "[" + tree(s.selector()) + "]";
    }
    case ExpressionKind::RangeSelect: {
        auto& s = e.as<RangeSelectExpression>();
        std::string op = s.selection_kind() == RangeSelectionKind::Simple      ? ":"
                         : s.selection_kind() == RangeSelectionKind::IndexedUp ? "+:"
                                                                               : "-:";
        return tree(s.value()) + "[" + tree(s.left()) + op + tree(s.right()) + "]";
    }
    case ExpressionKind::MemberAccess: {
        auto& m = e.as<MemberAccessExpression>();
        return tree(m.value()) + "." + std::string(m.member_name());
    }
    case ExpressionKind::Call: {
        auto& c = e.as<CallExpression>();
        std::string s = std::string(c.get_subroutine_name()) + "(";
        bool first = true;
        for (const Expression* a : c.arguments()) {
            s += (first ? "" : ", ") + tree(*a);
            first = false;
        }
        return s + ")";
    }
    case ExpressionKind::Conversion: {
        auto& c = e.as<ConversionExpression>();
        std::string k = c.is_implicit() ? "i" : "e";
        // Four-state is not shown here, unlike in shape: converting to `int` or to `integer` reads
        // "conv32s" either way.
        std::string t = e.type().is_integral()
                            ? std::to_string(e.type().get_bit_width()) + (e.type().is_signed() ? "s" : "u")
                            : e.type().to_string();
        return "conv" + t + k + "(" + tree(c.operand()) + ")";
    }
    case ExpressionKind::SimpleAssignmentPattern: {
        std::string s = "'{";
        bool first = true;
        for (const Expression* x : e.as<SimpleAssignmentPatternExpression>().elements()) {
            s += (first ? "" : ", ") + tree(*x);
            first = false;
        }
        return s + "}";
    }
    // Prints exactly like the simple pattern, so a test that must tell them apart has to check the
    // kind.
    case ExpressionKind::StructuredAssignmentPattern: {
        std::string s = "'{";
        bool first = true;
        for (const Expression* x : e.as<StructuredAssignmentPatternExpression>().elements()) {
            s += (first ? "" : ", ") + tree(*x);
            first = false;
        }
        return s + "}";
    }
    case ExpressionKind::ReplicatedAssignmentPattern: {
        auto& r = e.as<ReplicatedAssignmentPatternExpression>();
        // The elements are a plain list here, so the inner braces are written by hand, unlike for
        // Replication.
        std::string s = "'{" + tree(r.count()) + "{";
        bool first = true;
        for (const Expression* x : r.elements()) {
            s += (first ? "" : ", ") + tree(*x);
            first = false;
        }
        return s + "}}";
    }
    case ExpressionKind::DataType: return "type(" + e.type().to_string() + ")";
    // A kind without a case shows its name in angle brackets instead of failing.
    default: return std::string("<") + std::string(to_string(e.kind)) + ">";
    }
}

}  // namespace korvel::sv::test
