// The symbol layer's calls into binding and evaluation. Until the binder exists these bodies
// evaluate integer constant expressions directly on the syntax and bind nothing else; the
// binding layer switches each body to its binder and evaluator.
#include "sv/symbols/semantic_bridge.hpp"

#include <cmath>
#include <string>

#include "sv/compilation/compilation.hpp"
#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

SourceLocation location_of(const SyntaxNode& node) {
    const Token* t = node.first_token();
    return t ? t->location() : SourceLocation();
}

SvInt from_logic_bit(Logic l) { return SvInt::from_logic(l); }

// Integer constant folding over syntax: enough for dimensions, parameters and enum values
// written with literals, parameters, enum values and the usual operators.
class SyntaxFolder {
public:
    SyntaxFolder(const Scope& scope, LookupLocation location) : scope_(scope), location_(location) {}

    std::optional<ConstantValue> fold(const SyntaxNode& node) {
        if (++steps_ > 100000) return fail(node);
        switch (node.kind()) {
            case SyntaxKind::IntegerLiteralExpression:
            case SyntaxKind::UnbasedUnsizedLiteralExpression: {
                const Token* t = node.as<LiteralExpressionSyntax>().literal();
                return literal(node, t ? std::string(t->raw_text()) : std::string());
            }
            case SyntaxKind::IntegerVectorExpression: {
                const auto& v = node.as<IntegerVectorExpressionSyntax>();
                std::string text;
                for (const Token* t : {v.size(), v.base(), v.value()})
                    if (t) text += t->raw_text();
                return literal(node, text);
            }
            case SyntaxKind::RealLiteralExpression: {
                const Token* t = node.as<LiteralExpressionSyntax>().literal();
                std::string text;
                for (char c : t ? t->raw_text() : std::string_view())
                    if (c != '_') text += c;
                try {
                    return ConstantValue(std::stod(text));
                } catch (...) {
                    return fail(node);
                }
            }
            case SyntaxKind::StringLiteralExpression: {
                const Token* t = node.as<LiteralExpressionSyntax>().literal();
                return ConstantValue(std::string(t ? t->value_text() : std::string_view()));
            }
            case SyntaxKind::ParenthesizedExpression: {
                const SyntaxNode* e = node.as<ParenthesizedExpressionSyntax>().expr();
                return e ? fold(*e) : fail(node);
            }
            case SyntaxKind::IdentifierName:
            case SyntaxKind::ScopedName: return name(node);
            case SyntaxKind::PrefixUnaryExpression: return unary(node.as<PrefixUnaryExpressionSyntax>());
            case SyntaxKind::BinaryExpression: return binary(node.as<BinaryExpressionSyntax>());
            case SyntaxKind::ConditionalExpression: {
                const auto& c = node.as<ConditionalExpressionSyntax>();
                if (!c.predicate() || !c.left() || !c.right()) return fail(node);
                auto p = integer(*c.predicate());
                if (!p) return std::nullopt;
                Logic t = p->truth();
                if (t == Logic::One) return fold(*c.left());
                if (t == Logic::Zero) return fold(*c.right());
                auto l = integer(*c.left());
                auto r = integer(*c.right());
                if (!l || !r) return std::nullopt;
                return ConstantValue(SvInt::conditional(t, *l, *r));
            }
            case SyntaxKind::InvocationExpression: return call(node.as<InvocationExpressionSyntax>());
            default: return fail(node);
        }
    }

    std::optional<ConstantValue> fail(const SyntaxNode& node) {
        if (!reported_) {
            scope_.compilation().add_diag(DiagCode::ExpressionNotConstant, location_of(node));
            reported_ = true;
        }
        return std::nullopt;
    }

private:
    std::optional<SvInt> integer(const SyntaxNode& node) {
        auto v = fold(node);
        if (!v) return std::nullopt;
        if (v->is_integer()) return v->integer();
        if (v->is_real()) return SvInt::from_double(v->real(), 64, true);
        fail(node);
        return std::nullopt;
    }

    std::optional<ConstantValue> literal(const SyntaxNode& node, const std::string& text) {
        LiteralParseResult r = SvInt::parse_literal(text);
        if (!r.value) return fail(node);
        return ConstantValue(*r.value);
    }

    std::optional<ConstantValue> name(const SyntaxNode& node) {
        const Symbol* sym = Lookup::name(node, scope_, location_);
        if (!sym) {
            reported_ = true;
            return std::nullopt;
        }
        if (auto* p = sym->as_if<ParameterSymbol>()) {
            const ConstantValue& v = p->get_value();
            if (v.bad()) {
                reported_ = true;
                return std::nullopt;
            }
            return v;
        }
        if (auto* e = sym->as_if<EnumValueSymbol>()) {
            const ConstantValue& v = e->get_value();
            if (v.bad()) {
                reported_ = true;
                return std::nullopt;
            }
            return v;
        }
        return fail(node);
    }

    std::optional<ConstantValue> unary(const PrefixUnaryExpressionSyntax& u) {
        if (!u.operand() || !u.op()) return fail(u);
        auto v = integer(*u.operand());
        if (!v) return std::nullopt;
        switch (u.op()->kind()) {
            case TokenKind::Plus: return ConstantValue(*v);
            case TokenKind::Minus: return ConstantValue(-*v);
            case TokenKind::Tilde: return ConstantValue(~*v);
            case TokenKind::Exclamation: return ConstantValue(from_logic_bit(v->logical_not()));
            case TokenKind::And: return ConstantValue(from_logic_bit(v->reduction_and()));
            case TokenKind::Or: return ConstantValue(from_logic_bit(v->reduction_or()));
            case TokenKind::Xor: return ConstantValue(from_logic_bit(v->reduction_xor()));
            default: return fail(u);
        }
    }

    std::optional<ConstantValue> binary(const BinaryExpressionSyntax& b) {
        if (!b.left() || !b.right() || !b.op()) return fail(b);
        auto l = integer(*b.left());
        if (!l) return std::nullopt;
        auto r = integer(*b.right());
        if (!r) return std::nullopt;
        switch (b.op()->kind()) {
            case TokenKind::Plus: return ConstantValue(*l + *r);
            case TokenKind::Minus: return ConstantValue(*l - *r);
            case TokenKind::Star: return ConstantValue(*l * *r);
            case TokenKind::Slash: return ConstantValue(*l / *r);
            case TokenKind::Percent: return ConstantValue(*l % *r);
            case TokenKind::DoubleStar: return ConstantValue(l->pow(*r));
            case TokenKind::And: return ConstantValue(*l & *r);
            case TokenKind::Or: return ConstantValue(*l | *r);
            case TokenKind::Xor: return ConstantValue(*l ^ *r);
            case TokenKind::LeftShift:
            case TokenKind::TripleLeftShift: return ConstantValue(l->shl(*r));
            case TokenKind::RightShift: return ConstantValue(l->lshr(*r));
            case TokenKind::TripleRightShift: return ConstantValue(l->ashr(*r));
            case TokenKind::DoubleEquals: return ConstantValue(from_logic_bit(l->eq(*r)));
            case TokenKind::ExclamationEquals: return ConstantValue(from_logic_bit(l->ne(*r)));
            case TokenKind::LessThan: return ConstantValue(from_logic_bit(l->lt(*r)));
            case TokenKind::LessThanEquals: return ConstantValue(from_logic_bit(l->le(*r)));
            case TokenKind::GreaterThan: return ConstantValue(from_logic_bit(l->gt(*r)));
            case TokenKind::GreaterThanEquals: return ConstantValue(from_logic_bit(l->ge(*r)));
            case TokenKind::DoubleAnd: return ConstantValue(from_logic_bit(l->logical_and(*r)));
            case TokenKind::DoubleOr: return ConstantValue(from_logic_bit(l->logical_or(*r)));
            default: return fail(b);
        }
    }

    std::optional<ConstantValue> call(const InvocationExpressionSyntax& inv) {
        const auto* sys = inv.left() ? inv.left()->as_if<SystemNameSyntax>() : nullptr;
        const auto* args = inv.arguments() ? inv.arguments()->as_if<ArgumentListSyntax>() : nullptr;
        if (!sys || !args || !args->parameters() || args->parameters()->element_count() != 1) return fail(inv);
        const auto* arg = args->parameters()->element_node(0) ? args->parameters()->element_node(0)->as_if<OrderedArgumentSyntax>()
                                                              : nullptr;
        if (!arg || !arg->expr()) return fail(inv);
        std::string_view fn = sys->identifier() ? sys->identifier()->value_text() : std::string_view();
        if (fn == "$clog2") {
            auto v = integer(*arg->expr());
            if (!v) return std::nullopt;
            if (v->has_unknown()) return ConstantValue(SvInt(32, 0, true));
            uint32_t result = 0;
            SvInt n = v->with_signed(false);
            SvInt one(n.get_bit_width(), 1, false);
            SvInt p = one;
            while (p.lt(n) == Logic::One && result < n.get_bit_width()) {
                p = p.shl(1);
                ++result;
            }
            return ConstantValue(SvInt(32, result, true));
        }
        if (fn == "$bits") {
            const SyntaxNode* e = arg->expr();
            const Type* t = nullptr;
            if (auto* te = e->as_if<TypeExpressionSyntax>()) {
                t = &scope_.compilation().get_type(te->type(), nullptr, scope_, location_);
            } else if (e->is<IdentifierNameSyntax>() || e->is<ScopedNameSyntax>()) {
                const Symbol* sym = Lookup::name(*e, scope_, location_, LookupFlags::NoDiagnostics);
                if (auto* alias = sym ? sym->as_if<TypeAliasSymbol>() : nullptr) t = &alias->get_type();
                else if (auto* v = sym ? sym->as_if<ValueSymbol>() : nullptr) t = &v->get_type();
            }
            if (!t || t->is_error()) return fail(inv);
            return ConstantValue(SvInt(32, t->get_bitstream_width(), true));
        }
        return fail(inv);
    }

    const Scope& scope_;
    LookupLocation location_;
    uint64_t steps_ = 0;
    bool reported_ = false;
};

const Type& type_of_value(TypeFactory& f, const ConstantValue& v) {
    if (v.is_real()) return f.real_type();
    if (v.is_string()) return f.string_type();
    if (!v.is_integer()) return f.error_type();
    const SvInt& i = v.integer();
    if (i.get_bit_width() == 32 && i.is_signed() && !i.has_unknown()) return f.int_type();
    ScalarKind k = i.has_unknown() ? ScalarKind::Logic : ScalarKind::Bit;
    if (i.get_bit_width() == 1) return f.scalar(k, i.is_signed());
    return f.vector(k, ConstantRange{static_cast<int32_t>(i.get_bit_width()) - 1, 0}, i.is_signed());
}

// Converts `v` to `target` as an assignment would.
ConstantValue convert_to(const ConstantValue& v, const Type& target) {
    const Type& t = target.get_canonical_type();
    if (t.is_integral()) {
        uint32_t w = t.get_bit_width();
        if (v.is_real()) return ConstantValue(SvInt::from_double(v.real(), w, t.is_signed()));
        if (!v.is_integer()) return v;
        SvInt i = v.integer().resize(w).with_signed(t.is_signed());
        if (!t.is_four_state() && i.has_unknown()) {
            // x/z become 0 in a two-state type.
            SvInt clean(w, 0, t.is_signed());
            for (uint32_t b = 0; b < w; ++b) {
                if (i.bit(b) == Logic::One) clean = clean | SvInt(w, 1, false).shl(b).with_signed(t.is_signed());
            }
            i = clean.resize(w).with_signed(t.is_signed());
        }
        return ConstantValue(i);
    }
    if (t.is_floating() && v.is_integer()) return ConstantValue(v.integer().to_double());
    return v;
}

}  // namespace

ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location, const Type* target) {
    ConstantResult result;
    SyntaxFolder folder(scope, location);
    std::optional<ConstantValue> v = folder.fold(syntax);
    TypeFactory& f = scope.compilation().types();
    if (!v) {
        result.type = target ? target : &f.error_type();
        return result;
    }
    if (target && !target->is_error()) {
        result.value = convert_to(*v, *target);
        result.type = target;
    } else {
        result.type = &type_of_value(f, *v);
        result.value = std::move(*v);
    }
    return result;
}

const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation) {
    const Token* t = expr.first_token();
    scope.compilation().add_diag(DiagCode::Unsupported, t ? t->location() : SourceLocation())
        << "type(expression) without the expression binder";
    return nullptr;
}

const Expression* bind_initializer(const ValueSymbol&) { return nullptr; }
const Statement* bind_subroutine_body(const SubroutineSymbol&) { return nullptr; }
const Statement* bind_procedural_body(const ProceduralBlockSymbol&) { return nullptr; }
const Expression* bind_continuous_assign(const ContinuousAssignSymbol&) { return nullptr; }
std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol&) { return {}; }
void run_elab_system_task(const ElabSystemTaskSymbol&) {}

}  // namespace korvel::sv
