// Expression binding: literals, names, operators, selects and the entry points.

#include <cmath>
#include <cstdlib>

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/system_subroutines.hpp"
#include "sv/lex/token.hpp"

namespace korvel::sv {

using namespace detail;

namespace detail {

// A null token yields an empty view, so callers can pass an optional syntax child straight in and
// test the text instead of the pointer.
std::string_view value_text_of(const Token* t) { return t ? t->value_text() : std::string_view(); }

Diagnostic& report(const BindContext& ctx, DiagCode code, const SyntaxNode* where) {
    return report(ctx, code, range_of(where));
}

// An invalid range falls back to a default SourceLocation, so a diagnostic without a known
// position is still recorded. The returned reference lets the caller stream the message arguments
// into the diagnostic just added.
Diagnostic& report(const BindContext& ctx, DiagCode code, SourceRange where) {
    if (where.valid()) return ctx.diags().add(code, where);
    return ctx.diags().add(code, SourceLocation());
}

// Adds no diagnostic of its own: a caller that finds a new problem reports it before calling. The
// node has the error type and keeps the failed child, and later steps test bad() and return early,
// so one mistake does not set off a chain of messages.
const Expression& bad_expr(const BindContext& ctx, const SyntaxNode* syntax, const Expression* child) {
    return ctx.env().make<InvalidExpression>(ctx.types().error_type(), child, syntax, range_of(syntax));
}

const Type& one_bit(const BindContext& ctx, bool four_state) { return ctx.env().integral(1, false, four_state); }

// Collects the names from right to left, because the outermost member access holds the last name,
// and inserts at the front to restore source order: a.b.c gives {"a", "b", "c"}. If the leftmost
// part is not a plain identifier, as in f(x).b, the result is empty, which callers must read as
// "not a simple path" and not as a path of length zero.
std::vector<std::string_view> dotted_path(const SyntaxNode& syntax) {
    std::vector<std::string_view> out;
    const SyntaxNode* n = &syntax;
    while (auto* m = n->as_if<MemberAccessExpressionSyntax>()) {
        out.insert(out.begin(), value_text_of(m->name()));
        n = m->left();
        if (!n) return {};
    }
    if (auto* id = n->as_if<IdentifierNameSyntax>()) {
        out.insert(out.begin(), value_text_of(id->identifier()));
        return out;
    }
    return {};
}

}  // namespace detail

namespace {

// ---- literals ----

const Expression& bind_integer_literal(const LiteralExpressionSyntax& syntax, const BindContext& ctx) {
    std::string_view text = value_text_of(syntax.literal());
    LiteralParseResult r = SvInt::parse_decimal_number(text);
    if (!r.value) return bad_expr(ctx, &syntax);
    const SvInt& v = *r.value;
    // A 32-bit signed value gets the shared int type object instead of a generic integral of the
    // same shape. Other widths get a signed two-state type as wide as the parsed value.
    const Type* type = (v.get_bit_width() == 32 && v.is_signed()) ? static_cast<const Type*>(&ctx.types().int_type())
                                                                   : &ctx.env().integral(v.get_bit_width(), true, false);
    return ctx.env().make<IntegerLiteral>(*type, v, &syntax, range_of(&syntax));
}

const Expression& bind_vector_literal(const IntegerVectorExpressionSyntax& syntax, const BindContext& ctx) {
    std::optional<uint64_t> size;
    if (const Token* s = syntax.size()) {
        // Underscores are legal separators in a size but strtoull would stop at them, so they are
        // dropped first: 1_6 becomes 16.
        std::string digits;
        for (char c : s->raw_text())
            if (c != '_') digits += c;
        char* end = nullptr;
        unsigned long long n = std::strtoull(digits.c_str(), &end, 10);
        if (digits.empty()) return bad_expr(ctx, &syntax);  // the lexer reported the malformed size
        if (n == 0) {
            report(ctx, DiagCode::LiteralSizeZero, &syntax);
            return bad_expr(ctx, &syntax);
        }
        // A size too big for unsigned long long is caught here too, since strtoull then returns
        // its maximum value, which exceeds the width limit.
        if (n > SvInt::max_width || end == digits.c_str()) {
            report(ctx, DiagCode::LiteralSizeTooLarge, &syntax) << SvInt::max_width;
            return bad_expr(ctx, &syntax);
        }
        size = n;
    }
    std::string_view base_text = value_text_of(syntax.base());
    bool is_signed = false;
    // Decimal is the starting value, so a base token that holds just the apostrophe and a sign
    // letter is read as decimal. The letters are scanned one by one, which lets the sign marker
    // combine with the radix: 'sh sets is_signed and then Hex.
    LiteralBase base = LiteralBase::Decimal;
    for (char c : base_text) {
        switch (c) {
        case 's': case 'S': is_signed = true; break;
        case 'b': case 'B': base = LiteralBase::Binary; break;
        case 'o': case 'O': base = LiteralBase::Octal; break;
        case 'd': case 'D': base = LiteralBase::Decimal; break;
        case 'h': case 'H': base = LiteralBase::Hex; break;
        default: break;
        }
    }
    const Token* value = syntax.value();
    if (!value || value->is_missing()) return bad_expr(ctx, &syntax);
    // An absent size is passed on as an empty optional, leaving the width to the parser. The type
    // below is therefore built from the parsed value's own width and not from size.
    LiteralParseResult r = SvInt::parse_literal_parts(size, is_signed, base, value->raw_text());
    if (!r.value) return bad_expr(ctx, &syntax);  // the lexer reported malformed digits
    const SvInt& v = *r.value;
    // The type is four-state only when the digits contain unknown bits: 4'b1010 is two-state and
    // 4'b10x0 is four-state. Operators combine this with their other operand, so a plain literal
    // does not by itself make a two-state expression four-state.
    const Type& type = ctx.env().integral(v.get_bit_width(), v.is_signed(), v.has_unknown());
    return ctx.env().make<IntegerLiteral>(type, v, &syntax, range_of(&syntax));
}

double parse_real_text(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '_') s += c;
    return std::strtod(s.c_str(), nullptr);
}

const Expression& bind_time_literal(const LiteralExpressionSyntax& syntax, const BindContext& ctx) {
    std::string_view text = value_text_of(syntax.literal());
    // The 1step literal has no number and unit to split. It is marked by the boolean flag, and
    // consumers must look at that flag before using the value 1.0 and power 0.
    if (text == "1step")
        return ctx.env().make<TimeLiteral>(ctx.types().realtime_type(), 1.0, 0, true, &syntax, range_of(&syntax));
    // The order matters: "s" is a suffix of each other unit, so it has to be tried last. With "s"
    // first, 10ns would match seconds and leave "10n" as the number.
    static constexpr std::pair<std::string_view, int> units[] = {{"fs", -15}, {"ps", -12}, {"ns", -9},
                                                                 {"us", -6},  {"ms", -3},  {"s", 0}};
    int power = 0;
    size_t number_len = text.size();
    for (auto [unit, p] : units) {
        // The strict size comparison demands at least one character before the unit. For 10ns the
        // match gives power -9 and a number length of 2, so the node holds 10 and -9 separately
        // and no scaling is done here.
        if (text.size() > unit.size() && text.substr(text.size() - unit.size()) == unit) {
            power = p;
            number_len = text.size() - unit.size();
            break;
        }
    }
    double value = parse_real_text(text.substr(0, number_len));
    return ctx.env().make<TimeLiteral>(ctx.types().realtime_type(), value, power, false, &syntax, range_of(&syntax));
}

const Expression& bind_literal(const LiteralExpressionSyntax& syntax, const BindContext& ctx) {
    BindEnvironment& env = ctx.env();
    SourceRange r = range_of(&syntax);
    switch (syntax.kind()) {
    case SyntaxKind::IntegerLiteralExpression:
        return bind_integer_literal(syntax, ctx);
    case SyntaxKind::RealLiteralExpression: {
        const double value = parse_real_text(value_text_of(syntax.literal()));
        // Overflow, for example 1e400, is reported but a RealLiteral is still built, so the
        // surrounding expression keeps its real type and can go on binding.
        if (!std::isfinite(value)) report(ctx, DiagCode::RealLiteralOverflow, r) << std::string(value_text_of(syntax.literal()));
        return env.make<RealLiteral>(ctx.types().real_type(), value, &syntax, r);
    }
    case SyntaxKind::TimeLiteralExpression:
        return bind_time_literal(syntax, ctx);
    case SyntaxKind::StringLiteralExpression: {
        std::string value(value_text_of(syntax.literal()));
        // A string literal is typed as an unsigned two-state vector of eight bits per byte, so
        // "ab" is 16 bits wide. The empty string takes 8 bits because a zero-width vector is not
        // used. This integral type is why later code tests the expression kind as well as
        // is_string().
        uint32_t width = value.empty() ? 8 : uint32_t(value.size() * 8);
        return env.make<StringLiteral>(env.integral(width, false, false), std::move(value), &syntax, r);
    }
    case SyntaxKind::UnbasedUnsizedLiteralExpression: {
        std::string_view text = value_text_of(syntax.literal());
        Logic bit = Logic::Zero;
        // Index 0 is the apostrophe, so the digit sits at index 1. Text that is too short, or a
        // character not matched below, leaves the bit at zero.
        char c = text.size() >= 2 ? text[1] : '0';
        if (c == '1') bit = Logic::One;
        else if (c == 'x' || c == 'X') bit = Logic::X;
        else if (c == 'z' || c == 'Z' || c == '?') bit = Logic::Z;
        // The one-bit type is provisional. When the literal meets an integral context, propagate
        // or convert_assignment rewrites the type of this same node to the context's type.
        return env.make<UnbasedUnsizedIntegerLiteral>(one_bit(ctx, is_unknown(bit)), bit, &syntax, r);
    }
    case SyntaxKind::NullLiteralExpression:
        return env.make<NullLiteral>(ctx.types().null_type(), &syntax, r);
    case SyntaxKind::WildcardLiteralExpression:
        return env.make<UnboundedLiteral>(ctx.types().unbounded_type(), &syntax, r);
    default:
        report(ctx, DiagCode::Unsupported, &syntax) << "expression";
        return bad_expr(ctx, &syntax);
    }
}

// ---- names ----

const Expression& make_value(const LookupResult& found, const SyntaxNode& syntax, const BindContext& ctx) {
    // A symbol found without a type gets the error type here instead of a null reference.
    // Conversions to or from it are then skipped without another message.
    const Type& type = found.type ? *found.type : ctx.types().error_type();
    auto& e = ctx.env().make<NamedValueExpression>(type, found.symbol, found.name, found.value_kind, found.value,
                                                   &syntax, range_of(&syntax));
    e.set_storage_key(found.key);
    return e;
}

const Expression& bind_found(const LookupResult& found, std::string_view name, const SyntaxNode& syntax,
                             const BindContext& ctx, bool allow_type) {
    // Shared by plain and scoped names, so that both treat a lookup result alike. A subroutine
    // name without parentheses becomes a call with no argument syntax, and a type is accepted only
    // where the caller set allow_type. NotFound leaves the switch and is reported at the end.
    switch (found.what) {
    case LookupResult::What::Value:
        // A genvar has a value only inside the entries of its loop, where the entry's
        // parameter of that name hides it (IEEE 1800 27.4).
        if (found.symbol && found.symbol->kind == SymbolKind::Genvar) {
            report(ctx, DiagCode::GenvarMisuse, &syntax) << name;
            return bad_expr(ctx, &syntax);
        }
        return make_value(found, syntax, ctx);
    case LookupResult::What::Subroutine:
        return bind_user_call(found, nullptr, syntax, ctx);
    case LookupResult::What::Type:
        if (allow_type) return ctx.env().make<DataTypeExpression>(*found.type, &syntax, range_of(&syntax));
        report(ctx, DiagCode::NotAValue, &syntax) << name;
        return bad_expr(ctx, &syntax);
    case LookupResult::What::Other:
        report(ctx, DiagCode::NotAValue, &syntax) << name;
        return bad_expr(ctx, &syntax);
    case LookupResult::What::NotFound:
        break;
    }
    report(ctx, ctx.names().not_found_code(name), &syntax) << name;
    return bad_expr(ctx, &syntax);
}

const Expression& bind_identifier(const IdentifierNameSyntax& syntax, const BindContext& ctx, bool allow_type) {
    std::string_view name = value_text_of(syntax.identifier());
    // A missing identifier is a placeholder for absent source text, so it gives a bad expression
    // without a lookup and without an undeclared-name message.
    if (!syntax.identifier() || syntax.identifier()->is_missing()) return bad_expr(ctx, &syntax);
    LookupResult found = ctx.names().lookup(name, syntax.identifier()->location());
    return bind_found(found, name, syntax, ctx, allow_type);
}

const Expression& bind_scoped(const ScopedNameSyntax& syntax, const BindContext& ctx, bool allow_type) {
    // A class name on the left carries more than one identifier can, so it has its own lookup. The
    // found entry supplies the name here, as none has been extracted from the syntax at this
    // point.
    if (syntax.left() && syntax.left()->kind() == SyntaxKind::ClassName) {
        LookupResult found = lookup_in_class_name(syntax, ctx);
        if (found.found()) return bind_found(found, found.name, syntax, ctx, allow_type);
        report(ctx, DiagCode::UndeclaredIdentifier, &syntax) << syntax.to_string();
        return bad_expr(ctx, &syntax);
    }
    std::string_view package;
    // The prefix may be an identifier, as in pkg::x, or a system name, as in $unit::x. Other forms
    // leave package empty and are rejected below as unsupported.
    if (auto* id = syntax.left() ? syntax.left()->as_if<IdentifierNameSyntax>() : nullptr)
        package = value_text_of(id->identifier());
    else if (auto* sys = syntax.left() ? syntax.left()->as_if<SystemNameSyntax>() : nullptr)
        package = value_text_of(sys->identifier());
    std::string_view name;
    if (auto* id = syntax.right() ? syntax.right()->as_if<IdentifierNameSyntax>() : nullptr)
        name = value_text_of(id->identifier());
    if (package.empty() || name.empty()) {
        report(ctx, DiagCode::Unsupported, &syntax) << "scoped name";
        return bad_expr(ctx, &syntax);
    }
    LookupResult found = ctx.names().lookup_scoped(package, name, syntax.source_range().start);
    // has_package is consulted only after the lookup failed, to choose the message: an unknown
    // prefix is reported as the package, while a known package lacking the name is reported as
    // pkg::name.
    if (!found.found() && !ctx.names().has_package(package)) {
        report(ctx, DiagCode::UnknownPackage, &syntax) << package;
        return bad_expr(ctx, &syntax);
    }
    if (!found.found()) {
        report(ctx, DiagCode::UndeclaredIdentifier, &syntax) << std::string(package) + "::" + std::string(name);
        return bad_expr(ctx, &syntax);
    }
    return bind_found(found, name, syntax, ctx, allow_type);
}

// ---- operators ----

std::optional<UnaryOperator> unary_operator(TokenKind k, bool postfix) {
    // The same token kinds are used for both positions of ++ and --, so postfix decides between
    // them, and the other operators ignore it. A token that is no unary operator gives nullopt,
    // which bind_unary turns into a bad expression.
    switch (k) {
    case TokenKind::Plus: return UnaryOperator::Plus;
    case TokenKind::Minus: return UnaryOperator::Minus;
    case TokenKind::Tilde: return UnaryOperator::BitwiseNot;
    case TokenKind::And: return UnaryOperator::BitwiseAnd;
    case TokenKind::Or: return UnaryOperator::BitwiseOr;
    case TokenKind::Xor: return UnaryOperator::BitwiseXor;
    case TokenKind::TildeAnd: return UnaryOperator::BitwiseNand;
    case TokenKind::TildeOr: return UnaryOperator::BitwiseNor;
    case TokenKind::TildeXor:
    case TokenKind::XorTilde: return UnaryOperator::BitwiseXnor;
    case TokenKind::Exclamation: return UnaryOperator::LogicalNot;
    case TokenKind::DoublePlus: return postfix ? UnaryOperator::Postincrement : UnaryOperator::Preincrement;
    case TokenKind::DoubleMinus: return postfix ? UnaryOperator::Postdecrement : UnaryOperator::Predecrement;
    default: return std::nullopt;
    }
}

std::optional<BinaryOperator> binary_operator(TokenKind k) {
    // Tokens such as & and ^ also appear in unary_operator, where they are reductions; which table
    // applies depends on the syntax node and not on the token. Both spellings of xnor map to one
    // operator.
    switch (k) {
    case TokenKind::Plus: return BinaryOperator::Add;
    case TokenKind::Minus: return BinaryOperator::Subtract;
    case TokenKind::Star: return BinaryOperator::Multiply;
    case TokenKind::Slash: return BinaryOperator::Divide;
    case TokenKind::Percent: return BinaryOperator::Mod;
    case TokenKind::And: return BinaryOperator::BinaryAnd;
    case TokenKind::Or: return BinaryOperator::BinaryOr;
    case TokenKind::Xor: return BinaryOperator::BinaryXor;
    case TokenKind::TildeXor:
    case TokenKind::XorTilde: return BinaryOperator::BinaryXnor;
    case TokenKind::DoubleEquals: return BinaryOperator::Equality;
    case TokenKind::ExclamationEquals: return BinaryOperator::Inequality;
    case TokenKind::TripleEquals: return BinaryOperator::CaseEquality;
    case TokenKind::ExclamationDoubleEquals: return BinaryOperator::CaseInequality;
    case TokenKind::GreaterThanEquals: return BinaryOperator::GreaterThanEqual;
    case TokenKind::GreaterThan: return BinaryOperator::GreaterThan;
    case TokenKind::LessThanEquals: return BinaryOperator::LessThanEqual;
    case TokenKind::LessThan: return BinaryOperator::LessThan;
    case TokenKind::DoubleEqualsQuestion: return BinaryOperator::WildcardEquality;
    case TokenKind::ExclamationEqualsQuestion: return BinaryOperator::WildcardInequality;
    case TokenKind::DoubleAnd: return BinaryOperator::LogicalAnd;
    case TokenKind::DoubleOr: return BinaryOperator::LogicalOr;
    case TokenKind::MinusArrow: return BinaryOperator::LogicalImplication;
    case TokenKind::LessThanMinusArrow: return BinaryOperator::LogicalEquivalence;
    case TokenKind::LeftShift: return BinaryOperator::LogicalShiftLeft;
    case TokenKind::RightShift: return BinaryOperator::LogicalShiftRight;
    case TokenKind::TripleLeftShift: return BinaryOperator::ArithmeticShiftLeft;
    case TokenKind::TripleRightShift: return BinaryOperator::ArithmeticShiftRight;
    case TokenKind::DoubleStar: return BinaryOperator::Power;
    default: return std::nullopt;
    }
}

bool is_context_determined(UnaryOperator op) {
    // Only these three operators let the surrounding width reach their operand. Reductions,
    // logical not and the increment forms have a result type that does not come from the context,
    // so widening must stop at them.
    return op == UnaryOperator::Plus || op == UnaryOperator::Minus || op == UnaryOperator::BitwiseNot;
}

bool is_arith_or_bitwise(BinaryOperator op) {
    // For this group both operands take the type of the node, which is the condition push_down
    // uses before it touches the right operand.
    switch (op) {
    case BinaryOperator::Add: case BinaryOperator::Subtract: case BinaryOperator::Multiply:
    case BinaryOperator::Divide: case BinaryOperator::Mod: case BinaryOperator::BinaryAnd:
    case BinaryOperator::BinaryOr: case BinaryOperator::BinaryXor: case BinaryOperator::BinaryXnor:
        return true;
    default:
        return false;
    }
}

bool is_shift_or_power(BinaryOperator op) {
    // Kept apart from the arithmetic group because only the left operand follows the context. The
    // right one is a self-determined amount or exponent and is settled in make_binary.
    switch (op) {
    case BinaryOperator::LogicalShiftLeft: case BinaryOperator::LogicalShiftRight:
    case BinaryOperator::ArithmeticShiftLeft: case BinaryOperator::ArithmeticShiftRight:
    case BinaryOperator::Power:
        return true;
    default:
        return false;
    }
}

bool is_bitwise(BinaryOperator op) {
    return op == BinaryOperator::BinaryAnd || op == BinaryOperator::BinaryOr || op == BinaryOperator::BinaryXor ||
           op == BinaryOperator::BinaryXnor;
}

bool is_comparison(BinaryOperator op) {
    // Comparisons are deliberately absent from is_context_node: their one-bit result says nothing
    // about operand width, so make_binary must bring the operands to a common type itself.
    switch (op) {
    case BinaryOperator::Equality: case BinaryOperator::Inequality: case BinaryOperator::CaseEquality:
    case BinaryOperator::CaseInequality: case BinaryOperator::GreaterThanEqual: case BinaryOperator::GreaterThan:
    case BinaryOperator::LessThanEqual: case BinaryOperator::LessThan: case BinaryOperator::WildcardEquality:
    case BinaryOperator::WildcardInequality:
        return true;
    default:
        return false;
    }
}

bool is_equality(BinaryOperator op) {
    // The wildcard forms are left out, so handles and aggregates cannot be compared with ==? or
    // !=?; make_binary rejects those.
    return op == BinaryOperator::Equality || op == BinaryOperator::Inequality || op == BinaryOperator::CaseEquality ||
           op == BinaryOperator::CaseInequality;
}

// A context-determined operator node whose operands follow its type.
bool is_context_node(const Expression& e) {
    // propagate, finish_expression and convert_assignment all rely on this test. A new operator
    // kind whose operands follow the context has to be added both here and in push_down, or its
    // operands will keep their bound widths.
    if (auto* u = e.as_if<UnaryExpression>()) return is_context_determined(u->op());
    if (auto* b = e.as_if<BinaryExpression>()) return is_arith_or_bitwise(b->op()) || is_shift_or_power(b->op());
    return e.kind == ExpressionKind::ConditionalOp;
}

// A ?: of one enum type stays that enum in a position of the same enum: its branches need no
// conversion through the enum's base type.
bool keeps_enum_type(const Expression& e, const Type& target) {
    return e.kind == ExpressionKind::ConditionalOp && e.type().get_canonical_type().is_enum() &&
           e.type().is_matching(target);
}

// Pushes `type` (already set on e) into its context-determined operands.
void push_down(const Expression& e, const Type& type, const BindContext& ctx) {
    // The tree is changed in place: propagate may return the same operand or a new conversion
    // wrapped round it, and the result is stored back. Running this again with the same type adds
    // no conversion, because the operands then already have the right shape.
    if (auto* u = e.as_if<UnaryExpression>()) {
        const_cast<UnaryExpression*>(u)->set_operand(propagate(u->operand(), type, ctx));
    } else if (auto* b = e.as_if<BinaryExpression>()) {
        auto* m = const_cast<BinaryExpression*>(b);
        m->set_left(propagate(b->left(), type, ctx));
        // The right operand of a shift or power is skipped since it does not take the context's
        // width. In x16 << n4, widening the node to 32 bits widens x16 and leaves n4 at 4 bits.
        if (is_arith_or_bitwise(b->op())) m->set_right(propagate(b->right(), type, ctx));
    } else if (auto* c = e.as_if<ConditionalExpression>()) {
        auto* m = const_cast<ConditionalExpression*>(c);
        m->set_left(propagate(c->left(), type, ctx));
        m->set_right(propagate(c->right(), type, ctx));
    }
}

bool is_string_like(const Expression& e) {
    // Both tests are needed because a string literal has an integral type until it is converted to
    // string.
    return e.type().is_string() || e.kind == ExpressionKind::StringLiteral;
}

const Expression& bind_unary(const SyntaxNode& syntax, const Token* op_token, const SyntaxNode* operand_syntax,
                             bool postfix, const BindContext& ctx) {
    // A null operator token maps to Unknown, which has no entry in the table, so malformed syntax
    // takes the same exit as an unsupported operator.
    auto op = unary_operator(op_token ? op_token->kind() : TokenKind::Unknown, postfix);
    if (!op || !operand_syntax) return bad_expr(ctx, &syntax);
    SourceRange r = range_of(&syntax);
    if (*op == UnaryOperator::Preincrement || *op == UnaryOperator::Predecrement ||
        *op == UnaryOperator::Postincrement || *op == UnaryOperator::Postdecrement) {
        // Increment and decrement write to their operand, so it goes through bind_lvalue, which
        // rejects parameters and non-assignable expressions. The result has the variable's own
        // type, and since the node is not context-determined, a wider context converts the result
        // and not the operand.
        const Expression& target = bind_lvalue(*operand_syntax, ctx);
        if (target.bad()) return bad_expr(ctx, &syntax, &target);
        if (!target.type().is_numeric()) {
            report(ctx, DiagCode::InvalidOperandType, &syntax) << target.type().to_string() << operator_text(*op);
            return bad_expr(ctx, &syntax, &target);
        }
        return ctx.env().make<UnaryExpression>(target.type(), *op, target, &syntax, r);
    }
    const Expression& operand = bind_operand(*operand_syntax, ctx);
    if (operand.bad()) return bad_expr(ctx, &syntax, &operand);
    const Type& t = operand.type();
    // A handle is false when null (IEEE 1800 6.14, 8.4), so it may be negated as a condition.
    bool ok = *op == UnaryOperator::LogicalNot ? t.is_numeric() || t.is_chandle() || t.is_class()
              : *op == UnaryOperator::Plus || *op == UnaryOperator::Minus ? t.is_numeric()
                                                                           : t.is_integral();
    if (!ok) {
        report(ctx, DiagCode::InvalidOperandType, &syntax) << t.to_string() << operator_text(*op);
        return bad_expr(ctx, &syntax, &operand);
    }
    if (is_context_determined(*op)) {
        // The operator works on the enum's integral base (IEEE 6.19.3).
        const Type& rt = t.get_canonical_type().is_enum()
                             ? ctx.env().integral(t.get_bit_width(), t.is_signed(), t.is_four_state())
                             : t;
        // The operand is left unfinished on purpose. The final width may be larger than the
        // operand's, and ~a8 used in a 16-bit context must invert 16 bits, so push_down converts
        // the operand once the context is known.
        return ctx.env().make<UnaryExpression>(rt, *op, operand, &syntax, r);
    }
    // Reductions and logical not: self-determined operand, one-bit result.
    const Expression& done = finish_expression(operand, ctx);
    // An unknown input bit can make the result unknown, so the one-bit type follows the operand's
    // four-state property.
    return ctx.env().make<UnaryExpression>(one_bit(ctx, t.is_four_state()), *op, done, &syntax, r);
}

}  // namespace

const Type& detail::binary_common(const Type& a, const Type& b, const BindContext& ctx) {
    // A floating operand decides the result whatever the other is. Two shortreals stay shortreal,
    // a 64-bit floating operand supplies the result type, and a shortreal with an integer gives
    // real.
    if (a.is_floating() || b.is_floating()) {
        const Type& ca = a.get_canonical_type();
        const Type& cb = b.get_canonical_type();
        bool both_short = ca.is_floating() && cb.is_floating() &&
                          ca.as<FloatingType>().floating_kind() == FloatingKind::ShortReal &&
                          cb.as<FloatingType>().floating_kind() == FloatingKind::ShortReal;
        if (both_short) return a;
        if (ca.is_floating() && ca.get_bit_width() == 64) return a;
        if (cb.is_floating() && cb.get_bit_width() == 64) return b;
        return ctx.types().real_type();
    }
    // The result is as wide as the wider operand, signed only if both are, and four-state if
    // either is. A signed two-state 8-bit operand with an unsigned four-state 4-bit one gives an
    // unsigned four-state 8-bit type.
    uint32_t w = std::max(a.get_bit_width(), b.get_bit_width());
    bool s = a.is_signed() && b.is_signed();
    bool four = a.is_four_state() || b.is_four_state();
    // An operand's type is reused when it already has the wanted shape, which keeps its identity
    // and name in messages. Enums are excluded because the result of arithmetic on an enum is not
    // a member of that enum.
    auto fits = [&](const Type& t) {
        return !t.is_enum() && t.get_bit_width() == w && t.is_signed() == s && t.is_four_state() == four;
    };
    if (fits(a)) return a;
    if (fits(b)) return b;
    return ctx.env().integral(w, s, four);
}

const Expression& detail::make_binary(BinaryOperator op, const Expression& left, const Expression& right,
                                      const SyntaxNode* syntax, const BindContext& ctx) {
    BindEnvironment& env = ctx.env();
    SourceRange r = range_of(syntax);
    // Expects operands that are bound but not yet finished. Arithmetic nodes keep them in that
    // state so that a wider context can still reach them; comparisons, logical operators and shift
    // amounts settle theirs here because no later push_down will do so.
    if (left.bad() || right.bad()) return bad_expr(ctx, syntax, left.bad() ? &left : &right);
    const Type& lt = left.type();
    const Type& rt = right.type();
    auto invalid = [&]() -> const Expression& {
        report(ctx, DiagCode::InvalidBinaryOperands, r) << lt.to_string() << rt.to_string() << operator_text(op);
        return bad_expr(ctx, syntax, &left);
    };

    // Bitwise operators need integral operands, while arithmetic also accepts reals.
    if (is_arith_or_bitwise(op)) {
        bool ok = is_bitwise(op) ? (lt.is_integral() && rt.is_integral()) : (lt.is_numeric() && rt.is_numeric());
        if (!ok) return invalid();
        // The type given here is a minimum and not the final one. For c16 = a8 + b8 the node
        // starts at 8 bits, then convert_assignment raises it to 16 and widens a8 and b8, so the
        // carry is kept. Converting the operands at this point would compute the sum in 8 bits.
        return env.make<BinaryExpression>(binary_common(lt, rt, ctx), op, left, right, syntax, r);
    }
    if (is_shift_or_power(op)) {
        bool ok = op == BinaryOperator::Power ? (lt.is_numeric() && rt.is_numeric())
                                              : (lt.is_integral() && rt.is_integral());
        if (!ok) return invalid();
        if (op == BinaryOperator::Power && (lt.is_floating() || rt.is_floating())) {
            // A real operand makes both real (IEEE 11.4.3).
            const Type& real = binary_common(lt, rt, ctx);
            // Both operands are converted now since push_down does not visit the exponent. The
            // later pass over the left operand finds it already real and leaves it alone.
            const Expression& l = propagate(left, real, ctx);
            const Expression& rr = propagate(right, real, ctx);
            return env.make<BinaryExpression>(real, op, l, rr, syntax, r);
        }
        // This is the last chance to settle the amount. In x << (a4 + b4) the sum is computed in 4
        // bits, whatever width the shift itself takes on.
        const Expression& amount = finish_expression(right, ctx);
        // The result has the left operand's type, but an amount or exponent with x or z bits
        // makes it all x: a two-state left operand (a literal) with a four-state right one
        // gives a four-state result.
        const Type& result = !lt.is_four_state() && rt.is_four_state()
                                 ? env.integral(lt.get_bit_width(), lt.is_signed(), true)
                                 : lt;
        return env.make<BinaryExpression>(result, op, left, amount, syntax, r);
    }
    if (is_comparison(op)) {
        if (lt.is_numeric() && rt.is_numeric()) {
            const Type& common = binary_common(lt, rt, ctx);
            // The operands form their own context, closed off from what surrounds the comparison.
            // In a4 + b4 == c8 the sum is computed in 8 bits, so 15 + 1 compares as 16 and not as
            // 0.
            const Expression& l = propagate(left, common, ctx);
            const Expression& rr = propagate(right, common, ctx);
            bool four = common.is_four_state();
            // Case equality compares x and z as ordinary values, so its result is a known bit even
            // for four-state operands.
            if (op == BinaryOperator::CaseEquality || op == BinaryOperator::CaseInequality) four = false;
            return env.make<BinaryExpression>(one_bit(ctx, four), op, l, rr, syntax, r);
        }
        if (is_equality(op) || op == BinaryOperator::LessThan || op == BinaryOperator::LessThanEqual ||
            op == BinaryOperator::GreaterThan || op == BinaryOperator::GreaterThanEqual) {
            // Strings compare with strings and string literals (IEEE 6.16).
            if (is_string_like(left) && is_string_like(right) && (lt.is_string() || rt.is_string())) {
                const Type& str = ctx.types().string_type();
                const Expression& l = convert_assignment(left, str, ctx);
                const Expression& rr = convert_assignment(right, str, ctx);
                return env.make<BinaryExpression>(one_bit(ctx, false), op, l, rr, syntax, r);
            }
            // Aggregates and handles of equivalent types (IEEE 11.4.5, 7.10).
            if (is_equality(op) && (lt.is_equivalent(rt) || (lt.is_null() || rt.is_null()))) {
                const Expression& l = finish_expression(left, ctx);
                const Expression& rr = finish_expression(right, ctx);
                return env.make<BinaryExpression>(one_bit(ctx, false), op, l, rr, syntax, r);
            }
        }
        return invalid();
    }
    // Logical operators: self-determined operands, one-bit result.
    if (!lt.is_numeric() && !lt.is_null() && !lt.is_class() && !lt.is_chandle()) return invalid();
    if (!rt.is_numeric() && !rt.is_null() && !rt.is_class() && !rt.is_chandle()) return invalid();
    const Expression& l = finish_expression(left, ctx);
    const Expression& rr = finish_expression(right, ctx);
    // Only integral operands can bring in unknown bits; reals and handles have a definite truth
    // value, so they do not make the result four-state.
    bool four = (lt.is_integral() && lt.is_four_state()) || (rt.is_integral() && rt.is_four_state());
    return env.make<BinaryExpression>(one_bit(ctx, four), op, l, rr, syntax, r);
}

namespace {

const Expression& bind_binary(const BinaryExpressionSyntax& syntax, const BindContext& ctx) {
    auto op = binary_operator(syntax.op() ? syntax.op()->kind() : TokenKind::Unknown);
    if (!op || !syntax.left() || !syntax.right()) return bad_expr(ctx, &syntax);
    // For this syntax kind dispatch has already cleared the target type, so neither operand sees
    // the type of the position the whole expression is assigned to.
    const Expression& left = bind_operand(*syntax.left(), ctx);
    const Expression& right = bind_operand(*syntax.right(), ctx);
    return make_binary(*op, left, right, &syntax, ctx);
}

// The branches are bound in the context's target type, so that an assignment pattern branch
// takes the type of the position the whole operator is assigned to; the predicate never does.
const Expression& bind_conditional(const ConditionalExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.predicate() || !syntax.left() || !syntax.right()) return bad_expr(ctx, &syntax);
    // The predicate is finished at once because its width is independent of the branches, whereas
    // the numeric branches stay open to the context like the operands of an addition.
    const Expression& cond = bind_finished(*syntax.predicate(), ctx.with_target(nullptr));
    const Expression& left = bind_operand(*syntax.left(), ctx);
    const Expression& right = bind_operand(*syntax.right(), ctx);
    if (cond.bad() || left.bad() || right.bad())
        return bad_expr(ctx, &syntax, cond.bad() ? &cond : left.bad() ? &left : &right);
    if (!cond.type().is_numeric() && !cond.type().is_class() && !cond.type().is_chandle()) {
        report(ctx, DiagCode::InvalidOperandType, syntax.predicate()) << cond.type().to_string() << "?:";
        return bad_expr(ctx, &syntax, &cond);
    }
    const Type& lt = left.type();
    const Type& rt = right.type();
    std::vector<ConditionalExpression::Condition> conds{{&cond, nullptr}};
    SourceRange r = range_of(&syntax);
    // Two operands of one enum type give that enum type (IEEE 6.19.3), so the result can be
    // assigned to a variable of the enum without a cast.
    if (lt.get_canonical_type().is_enum() && lt.is_matching(rt))
        return ctx.env().make<ConditionalExpression>(lt, std::move(conds), left, right, &syntax, r);
    // The branches are not converted here. The node is context-determined, so push_down later
    // brings both to its final type: c ? a4 : b8 assigned to 16 bits widens both branches to 16.
    if (lt.is_numeric() && rt.is_numeric()) {
        const Type* common = &binary_common(lt, rt, ctx);
        // An unknown condition merges the branches bit by bit into x (IEEE 11.4.11).
        if (common->is_integral() && !common->is_four_state() && cond.type().is_integral() &&
            cond.type().is_four_state())
            common = &ctx.env().integral(common->get_bit_width(), common->is_signed(), true);
        return ctx.env().make<ConditionalExpression>(*common, std::move(conds), left, right, &syntax, r);
    }
    if (is_string_like(left) && is_string_like(right)) {
        const Type& str = ctx.types().string_type();
        return ctx.env().make<ConditionalExpression>(str, std::move(conds), convert_assignment(left, str, ctx),
                                                     convert_assignment(right, str, ctx), &syntax, r);
    }
    // null has no useful type as a result, so the other branch supplies it. With null on both
    // sides the result stays null.
    if (lt.is_equivalent(rt) || rt.is_null() || lt.is_null()) {
        const Type& t = lt.is_null() ? rt : lt;
        return ctx.env().make<ConditionalExpression>(t, std::move(conds), finish_expression(left, ctx),
                                                     finish_expression(right, ctx), &syntax, r);
    }
    report(ctx, DiagCode::InvalidBinaryOperands, r) << lt.to_string() << rt.to_string() << "?:";
    return bad_expr(ctx, &syntax, &left);
}

const Expression& bind_inside(const InsideExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr()) return bad_expr(ctx, &syntax);
    const Expression& left = bind_operand(*syntax.expr(), ctx);
    if (left.bad()) return bad_expr(ctx, &syntax, &left);
    struct Item {
        const Expression* value = nullptr;
        const Expression* lo = nullptr;
        const Expression* hi = nullptr;
        const SyntaxNode* syntax = nullptr;
    };
    std::vector<Item> items;
    // Two passes are needed. The first binds all items and widens common step by step, and the
    // second converts everything to the final type. With an 8-bit left side and items of 4 and 16
    // bits, common ends at 16; converting during the first pass would leave the 4-bit item at 8.
    const Type* common = &left.type();
    bool numeric = left.type().is_numeric();
    if (const SyntaxListSyntax* list = syntax.ranges()) {
        for (size_t i = 0; i < list->element_count(); ++i) {
            const SyntaxNode* n = list->element_node(i);
            if (!n) continue;
            Item item;
            item.syntax = n;
            if (auto* vr = n->as_if<ValueRangeExpressionSyntax>()) {
                if (!vr->left() || !vr->right()) return bad_expr(ctx, &syntax);
                item.lo = &bind_operand(*vr->left(), ctx);
                item.hi = &bind_operand(*vr->right(), ctx);
                if (item.lo->bad() || item.hi->bad()) return bad_expr(ctx, &syntax, item.lo);
                // A bound that is not numeric, such as an open end, takes no part in the common
                // type and is finished as it stands.
                if (numeric && item.lo->type().is_numeric() && item.hi->type().is_numeric()) {
                    common = &binary_common(*common, item.lo->type(), ctx);
                    common = &binary_common(*common, item.hi->type(), ctx);
                }
            } else {
                item.value = &bind_operand(*n, ctx);
                if (item.value->bad()) return bad_expr(ctx, &syntax, item.value);
                if (numeric && item.value->type().is_numeric())
                    common = &binary_common(*common, item.value->type(), ctx);
            }
            items.push_back(item);
        }
    }
    // Numeric operands are brought to the common type and others are finished with their own. If
    // the left side is not numeric, no item is converted, even a numeric one.
    auto bring = [&](const Expression& e) -> const Expression& {
        if (numeric && e.type().is_numeric()) return propagate(e, *common, ctx);
        return finish_expression(e, ctx);
    };
    const Expression& l = bring(left);
    std::vector<const Expression*> set;
    for (const Item& item : items) {
        if (item.value) {
            set.push_back(&bring(*item.value));
        } else {
            const Expression& lo = bring(*item.lo);
            const Expression& hi = bring(*item.hi);
            set.push_back(&ctx.env().make<ValueRangeExpression>(*common, lo, hi, item.syntax, range_of(item.syntax)));
        }
    }
    // One unknown bit in any compared value may leave membership undecided, so the result is
    // four-state whenever the common type is.
    return ctx.env().make<InsideExpression>(one_bit(ctx, common->is_four_state()), l, std::move(set), &syntax,
                                            range_of(&syntax));
}

const Expression& bind_member_access(const MemberAccessExpressionSyntax& syntax, const BindContext& ctx) {
    return bind_method_or_member(syntax, ctx);
}

const Expression& bind_element_select(const ElementSelectExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.expr() || !syntax.selector()) return bad_expr(ctx, &syntax);
    // The selected value is finished before the select is built, because the width of the context
    // applies to the selected part and not to the value it is taken from.
    const Expression& value = bind_finished(*syntax.expr(), ctx);
    if (value.bad()) return bad_expr(ctx, &syntax, &value);
    return bind_select(value, *syntax.selector(), &syntax, ctx);
}

const Expression& bind_min_typ_max(const MinTypMaxExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.min() || !syntax.typ() || !syntax.max()) return bad_expr(ctx, &syntax);
    const Expression& mn = bind_finished(*syntax.min(), ctx);
    const Expression& ty = bind_operand(*syntax.typ(), ctx);
    const Expression& mx = bind_finished(*syntax.max(), ctx);
    if (mn.bad() || ty.bad() || mx.bad()) return bad_expr(ctx, &syntax, &ty);
    // The node's type comes from the typ expression; the other two do not influence it.
    return ctx.env().make<MinTypMaxExpression>(ty.type(), mn, ty, mx, &syntax, range_of(&syntax));
}

const Expression& dispatch(const SyntaxNode& syntax, const BindContext& outer, bool allow_type) {
    // Only patterns, concatenations, new[] and tagged values look at the type of the position
    // they are bound into; parentheses and the branches of ?: pass it on.
    bool keeps_target = syntax.kind() == SyntaxKind::AssignmentPatternExpression ||
                        syntax.kind() == SyntaxKind::ConcatenationExpression ||
                        syntax.kind() == SyntaxKind::ParenthesizedExpression ||
                        syntax.kind() == SyntaxKind::ConditionalExpression ||
                        syntax.kind() == SyntaxKind::MultipleConcatenationExpression ||
                        syntax.kind() == SyntaxKind::StreamingConcatenationExpression ||
                        syntax.kind() == SyntaxKind::NewArrayExpression ||
                        syntax.kind() == SyntaxKind::TaggedUnionExpression || is_new_class_syntax(syntax);
    // Clearing the target for the remaining kinds keeps it from leaking inward: in x = a[{i, j}]
    // the concatenation is an index and must not see the type of x.
    BindContext ctx = keeps_target ? outer : outer.with_target(nullptr);
    switch (syntax.kind()) {
    case SyntaxKind::IntegerLiteralExpression:
    case SyntaxKind::RealLiteralExpression:
    case SyntaxKind::TimeLiteralExpression:
    case SyntaxKind::StringLiteralExpression:
    case SyntaxKind::UnbasedUnsizedLiteralExpression:
    case SyntaxKind::NullLiteralExpression:
    case SyntaxKind::WildcardLiteralExpression:
        return bind_literal(syntax.as<LiteralExpressionSyntax>(), ctx);
    case SyntaxKind::IntegerVectorExpression:
        return bind_vector_literal(syntax.as<IntegerVectorExpressionSyntax>(), ctx);
    case SyntaxKind::IdentifierName:
        return bind_identifier(syntax.as<IdentifierNameSyntax>(), ctx, allow_type);
    case SyntaxKind::ScopedName:
        return bind_scoped(syntax.as<ScopedNameSyntax>(), ctx, allow_type);
    case SyntaxKind::SystemName:
        return bind_system_name(syntax, value_text_of(syntax.as<SystemNameSyntax>().identifier()), ctx);
    case SyntaxKind::ParenthesizedExpression: {
        const SyntaxNode* inner = syntax.as<ParenthesizedExpressionSyntax>().expr();
        if (!inner) return bad_expr(ctx, &syntax);
        // Parentheses create no node of their own, and both the target and allow_type pass
        // through. bind_lvalue and the context tests therefore see the inner expression directly.
        return dispatch(*inner, ctx, allow_type);
    }
    case SyntaxKind::PrefixUnaryExpression: {
        auto& u = syntax.as<PrefixUnaryExpressionSyntax>();
        return bind_unary(syntax, u.op(), u.operand(), false, ctx);
    }
    case SyntaxKind::PostfixUnaryExpression: {
        auto& u = syntax.as<PostfixUnaryExpressionSyntax>();
        return bind_unary(syntax, u.op(), u.operand(), true, ctx);
    }
    case SyntaxKind::BinaryExpression:
        return bind_binary(syntax.as<BinaryExpressionSyntax>(), ctx);
    case SyntaxKind::ConditionalExpression:
        return bind_conditional(syntax.as<ConditionalExpressionSyntax>(), ctx);
    case SyntaxKind::InsideExpression:
        return bind_inside(syntax.as<InsideExpressionSyntax>(), ctx);
    case SyntaxKind::AssignmentExpression:
    case SyntaxKind::NonblockingAssignmentExpression:
        return bind_assignment(syntax.as<AssignmentExpressionSyntax>(), ctx);
    case SyntaxKind::ConcatenationExpression:
        return bind_concatenation(syntax.as<ConcatenationExpressionSyntax>(), ctx);
    case SyntaxKind::MultipleConcatenationExpression:
        return bind_replication(syntax.as<MultipleConcatenationExpressionSyntax>(), ctx);
    case SyntaxKind::StreamingConcatenationExpression:
        return bind_streaming(syntax.as<StreamingConcatenationExpressionSyntax>(), ctx);
    case SyntaxKind::ElementSelectExpression:
        return bind_element_select(syntax.as<ElementSelectExpressionSyntax>(), ctx);
    case SyntaxKind::MemberAccessExpression:
        return bind_member_access(syntax.as<MemberAccessExpressionSyntax>(), ctx);
    case SyntaxKind::InvocationExpression:
        return bind_invocation(syntax.as<InvocationExpressionSyntax>(), ctx);
    case SyntaxKind::CastExpression:
        return bind_cast(syntax.as<CastExpressionSyntax>(), ctx);
    case SyntaxKind::AssignmentPatternExpression:
        return bind_assignment_pattern(syntax.as<AssignmentPatternExpressionSyntax>(), ctx);
    case SyntaxKind::MinTypMaxExpression:
        return bind_min_typ_max(syntax.as<MinTypMaxExpressionSyntax>(), ctx);
    case SyntaxKind::WithClauseExpression:
        return bind_with_clause(syntax.as<WithClauseExpressionSyntax>(), ctx);
    case SyntaxKind::NewArrayExpression:
        return bind_new_array(syntax.as<NewArrayExpressionSyntax>(), ctx);
    case SyntaxKind::KeywordName:
        return bind_keyword_name(syntax.as<KeywordNameSyntax>(), ctx);
    case SyntaxKind::CopyClassExpression:
        return bind_copy_class(syntax.as<CopyClassExpressionSyntax>(), ctx);
    case SyntaxKind::TaggedUnionExpression:
        return bind_tagged_union(syntax.as<TaggedUnionExpressionSyntax>(), ctx);
    case SyntaxKind::DistExpression:
        return bind_dist(syntax.as<DistExpressionSyntax>(), ctx);
    case SyntaxKind::TypeExpression: {
        const Type& t = bind_data_type(syntax.as<TypeExpressionSyntax>().type(), nullptr, ctx);
        // The type is bound before allow_type is checked, so that the message can name it.
        if (!allow_type) {
            report(ctx, DiagCode::NotAValue, &syntax) << t.to_string();
            return bad_expr(ctx, &syntax);
        }
        return ctx.env().make<DataTypeExpression>(t, &syntax, range_of(&syntax));
    }
    case SyntaxKind::IntegerVectorType:
    case SyntaxKind::IntegerAtomType:
    case SyntaxKind::NonIntegerType:
    case SyntaxKind::StringType:
    case SyntaxKind::NamedType:
        // Type keywords count as expressions only where the caller accepts a type, as for an
        // argument that may be either. Elsewhere they leave the switch and are reported as
        // unsupported.
        if (allow_type) {
            const Type& t = bind_data_type(&syntax, nullptr, ctx);
            return ctx.env().make<DataTypeExpression>(t, &syntax, range_of(&syntax));
        }
        break;
    default:
        break;
    }
    report(ctx, DiagCode::Unsupported, &syntax) << std::string("expression '") + syntax.to_string() + "'";
    return bad_expr(ctx, &syntax);
}

}  // namespace

// ---- propagation and conversions ----

bool same_shape(const Type& a, const Type& b) {
    // Decides whether a conversion node is needed. Plain vectors match on width, sign and state,
    // so two separate type objects of equal shape need none. An enum and a vector of the same
    // width do differ, and two enums must be the same type, since a conversion between them
    // carries meaning.
    if (&a == &b) return true;
    if (a.is_integral() && b.is_integral()) {
        if (a.get_canonical_type().is_enum() != b.get_canonical_type().is_enum()) return false;
        if (a.get_canonical_type().is_enum()) return a.is_matching(b);
        return a.get_bit_width() == b.get_bit_width() && a.is_signed() == b.is_signed() &&
               a.is_four_state() == b.is_four_state();
    }
    if (a.is_floating() && b.is_floating()) return a.get_bit_width() == b.get_bit_width();
    return a.is_matching(b);
}

const Expression& detail::make_conversion(const Expression& e, const Type& target, ConversionKind kind,
                                          const BindContext& ctx, const SyntaxNode* syntax) {
    // Without syntax of its own, as for implicit conversions, the node borrows the source range of
    // the operand so that diagnostics still point at real text.
    SourceRange r = syntax ? range_of(syntax) : e.source_range();
    return ctx.env().make<ConversionExpression>(target, kind, e, syntax, r);
}

const Expression& detail::propagate(const Expression& e, const Type& target, const BindContext& ctx) {
    // Error types stop the descent here, which keeps a failed declaration from producing
    // conversions and further messages.
    if (e.bad() || target.is_error()) return e;
    const Type& et = e.type();
    if (e.kind == ExpressionKind::UnbasedUnsizedIntegerLiteral && target.is_integral()) {
        // The literal is retyped in place instead of being wrapped in a conversion, because its
        // single digit fills the full width. An enum target is replaced by an integral type of
        // equal shape, since the literal is no enum member.
        mut(e).set_type(target.get_canonical_type().is_enum() ? ctx.env().integral(target.get_bit_width(),
                                                                                    target.is_signed(),
                                                                                    target.is_four_state())
                                                               : target);
        return e;
    }
    if (is_context_node(e) && keeps_enum_type(e, target)) return finish_expression(e, ctx);
    if (is_context_node(e) && et.is_integral() && target.is_integral()) {
        // The operator takes the context's size and signedness, and passes both on to its
        // operands (IEEE 1800 11.8.2): a signed sum inside an unsigned comparison zero-extends
        // its operands, and >>> there shifts in zeros.
        uint32_t w = std::max(target.get_bit_width(), et.get_bit_width());
        const bool is_signed = et.is_signed() && target.is_signed();
        const Type* nt;
        auto fits = [&](const Type& t) {
            return !t.is_enum() && t.get_bit_width() == w && t.is_signed() == is_signed &&
                   t.is_four_state() == et.is_four_state();
        };
        if (fits(et)) nt = &et;
        else if (fits(target)) nt = &target;
        else nt = &ctx.env().integral(w, is_signed, et.is_four_state());
        // The node's type is set before the operands are visited, so they are brought to the type
        // it now reports. Its four-state property stays its own and is not taken from the target.
        mut(e).set_type(*nt);
        push_down(e, *nt, ctx);
        // Only a width difference is corrected here. The result may still differ from the target
        // in sign or state, which is why convert_assignment compares shapes again afterwards.
        if (nt->get_bit_width() != target.get_bit_width()) return make_conversion(e, target, ConversionKind::Implicit, ctx);
        return e;
    }
    // Width does not cross the border between integral and real. The node settles its operands in
    // its own type and the result is converted as a whole: i / 2 with an int i, assigned to a
    // real, divides as integers first.
    if (is_context_node(e) && et.is_floating()) {
        push_down(e, et, ctx);
    } else if (is_context_node(e)) {
        push_down(e, et, ctx);
    }
    if (same_shape(et, target)) return e;
    return make_conversion(e, target, ConversionKind::Implicit, ctx);
}

const Expression& finish_expression(const Expression& e, const BindContext& ctx) {
    if (e.bad()) return e;
    // Gives an expression that has no outer context its own type as context. Without this step
    // operands of mixed widths would stay unconverted: a8 + b4 is an 8-bit node, and this is where
    // b4 becomes 8 bits wide. The same node is returned, so callers may ignore the result.
    if (is_context_node(e)) push_down(e, e.type(), ctx);
    return e;
}

const Expression& convert_assignment(const Expression& e, const Type& target, const BindContext& ctx,
                                     bool explicit_cast) {
    if (e.bad() || target.is_error()) return e;
    const Type& et = e.type();
    ConversionKind kind = explicit_cast ? ConversionKind::Explicit : ConversionKind::Implicit;
    auto incompatible = [&]() -> const Expression& {
        report(ctx, explicit_cast ? DiagCode::BadCast : DiagCode::IncompatibleAssignment, e.source_range())
            << et.to_string() << target.to_string();
        return bad_expr(ctx, e.syntax(), &e);
    };
    // Checked first so that a void function used as a value gets a message with its name and not a
    // general type mismatch.
    if (et.is_void()) {
        auto* call = e.as_if<CallExpression>();
        report(ctx, DiagCode::VoidUsedAsValue, e.source_range()) << (call ? call->get_subroutine_name() : "void");
        return bad_expr(ctx, e.syntax(), &e);
    }
    // A stream fills any fixed-size bit-stream target at least as wide as itself (IEEE 1800
    // 11.4.14.1): unpacked targets take it as a bit-stream conversion.
    if (e.kind == ExpressionKind::Streaming && !target.is_integral() && target.get_bitstream_width() != 0 &&
        target.get_bitstream_width() >= et.get_bitstream_width())
        return make_conversion(e, target, ConversionKind::BitstreamCast, ctx);
    // A handle of a derived class may be assigned to a handle of its base class (IEEE 1800 8.15).
    if (const ClassTypeSymbol* to = class_of_type(target)) {
        const ClassTypeSymbol* from = class_of_type(et);
        // Only upcasts are accepted here. The same class or an unrelated one falls through to the
        // general checks below.
        if (from && from != to && derives_from(*from, *to)) return make_conversion(e, target, kind, ctx);
    }
    bool string_literal = e.kind == ExpressionKind::StringLiteral;
    // String and unbased literals skip this test because they adapt to the target: both carry
    // provisional integral types that do not tell what they can be assigned to.
    if (!explicit_cast && !string_literal && e.kind != ExpressionKind::UnbasedUnsizedIntegerLiteral &&
        !target.is_assignment_compatible(et))
        return incompatible();
    if (target.is_integral() && et.is_integral()) {
        if (e.kind == ExpressionKind::UnbasedUnsizedIntegerLiteral) {
            mut(e).set_type(target);
            return explicit_cast ? make_conversion(e, target, kind, ctx) : e;
        }
        // A leaf that already has the right shape needs no node. Context nodes go on, because
        // their operands still have to be settled, and an explicit cast always leaves a conversion
        // in the tree.
        if (!explicit_cast && !is_context_node(e) && same_shape(et, target)) return e;
        if (!explicit_cast && keeps_enum_type(e, target)) return finish_expression(e, ctx);
        // Works through an intermediate type: the wider of the two widths with the source's sign
        // and state. The sign must come from the source, because it decides how the value is
        // extended. A signed 8-bit -1 assigned to an unsigned 16-bit variable is first
        // sign-extended to 16 bits, then relabelled unsigned, giving 65535; using the target's
        // sign would give 255.
        uint32_t w = std::max(target.get_bit_width(), et.get_bit_width());
        auto fits = [&](const Type& t) {
            return !t.get_canonical_type().is_enum() && t.get_bit_width() == w && t.is_signed() == et.is_signed() &&
                   t.is_four_state() == et.is_four_state();
        };
        const Type* mid;
        if (fits(target)) mid = &target;
        else if (fits(et)) mid = &et;
        else mid = &ctx.env().integral(w, et.is_signed(), et.is_four_state());
        const Expression* r = &propagate(e, *mid, ctx);
        // An explicit cast of a leaf replaces the widening conversion made for it.
        bool widened_leaf = r != &e && r->kind == ExpressionKind::Conversion &&
                            &r->as<ConversionExpression>().operand() == &e && same_shape(r->type(), target);
        // The conversion is rebuilt directly on e, so a cast such as int'(b8) yields one explicit
        // node and not an explicit one around an implicit one.
        if (explicit_cast && widened_leaf) r = &make_conversion(e, target, kind, ctx);
        else if (explicit_cast || !same_shape(r->type(), target)) r = &make_conversion(*r, target, kind, ctx);
        return *r;
    }
    // The integral pair has returned by now, so no context width remains to be passed in and the
    // operands settle in the expression's own type. The result is ignored because the node is
    // changed in place.
    finish_expression(e, ctx);
    if (!explicit_cast && same_shape(et, target)) return e;
    bool numeric = (target.is_numeric() && et.is_numeric());
    // Integral values become strings only by an explicit cast, apart from string literals, whose
    // type is integral but whose kind lets them through.
    bool stringy = target.is_string() && (string_literal || et.is_string() || (explicit_cast && et.is_integral()));
    bool to_int_from_string = explicit_cast && target.is_integral() && et.is_string();
    // A bit-stream cast requires equal, non-zero widths on both sides. It comes after the numeric
    // and string cases, so a cast such as int'(r) from real converts the value and does not
    // reinterpret bits.
    bool bitstream = explicit_cast && target.get_bitstream_width() != 0 &&
                     target.get_bitstream_width() == et.get_bitstream_width();
    if (numeric || stringy || to_int_from_string) return make_conversion(e, target, kind, ctx);
    if (bitstream) return make_conversion(e, target, ConversionKind::BitstreamCast, ctx);
    if (!explicit_cast && target.is_assignment_compatible(et)) {
        if (target.is_matching(et)) return e;
        return make_conversion(e, target, kind, ctx);
    }
    if (explicit_cast && target.is_assignment_compatible(et)) return make_conversion(e, target, kind, ctx);
    return incompatible();
}

// ---- entry points ----

const Expression& detail::bind_operand(const SyntaxNode& syntax, const BindContext& ctx, bool allow_type) {
    return dispatch(syntax, ctx, allow_type);
}

const Expression& detail::bind_finished(const SyntaxNode& syntax, const BindContext& ctx, bool allow_type) {
    // For positions that give the expression no type, such as an index or a condition. Use
    // bind_operand instead where an outer operator or assignment still has to decide the width,
    // since finishing fixes the operand widths too early for that.
    return finish_expression(dispatch(syntax, ctx, allow_type), ctx);
}

namespace {

const Expression& complete(const Expression& e, const BindContext& ctx) {
    if (e.bad()) return e;
    // Has to run after conversions are in place, because the value depends on the final widths. A
    // constant context evaluates through constant_value and other contexts only fold; both results
    // are dropped here, and the expression itself is returned.
    if (ctx.has(BindFlags::Constant)) {
        constant_value(e, ctx);
    } else {
        fold(e, ctx.env());
    }
    return e;
}

}  // namespace

const Expression& bind_expression(const SyntaxNode& syntax, const BindContext& context) {
    // A target in the context means the expression stands in an assignment-like position, so it is
    // both bound against that type and converted to it.
    if (const Type* target = context.target_type()) return bind_assignment_like(syntax, *target, context);
    const Expression& e = bind_finished(syntax, context);
    return complete(e, context);
}

const Expression& bind_assignment_like(const SyntaxNode& syntax, const Type& target, const BindContext& context) {
    BindContext inner = context.with_target(&target);
    // The target is visible while binding, for patterns and concatenations that need it, but the
    // conversion then uses the caller's context. The operand is bound unfinished so that
    // convert_assignment can still widen it.
    const Expression& raw = bind_operand(syntax, inner);
    const Expression& e = convert_assignment(raw, target, context);
    return complete(e, context);
}

BoundConstant bind_constant_expression(const SyntaxNode& syntax, const Type* target, const BindContext& context) {
    // The caller's target is cleared so that an enclosing assignment does not affect the constant;
    // the explicit parameter alone decides the type.
    BindContext c = context.with_flags(BindFlags::Constant).with_target(nullptr);
    const Expression* e = nullptr;
    if (target) {
        const Expression& raw = bind_operand(syntax, c.with_target(target));
        e = &convert_assignment(raw, *target, c);
    } else {
        e = &bind_finished(syntax, c);
    }
    BoundConstant out;
    out.expression = e;
    // The expression is set even when binding failed, in which case the value keeps its default
    // state. Callers should test the expression or the value before use.
    if (!e->bad()) out.value = constant_value(*e, c);
    return out;
}

std::optional<int64_t> bind_constant_integer(const SyntaxNode& syntax, const BindContext& context) {
    BindContext c = context.with_flags(BindFlags::Constant).with_target(nullptr);
    // The expression is bound without any target, so it is computed in its own width before the
    // conversion to int64_t.
    const Expression& e = bind_finished(syntax, c);
    if (e.bad()) return std::nullopt;
    return constant_integer_of(e, c, &syntax);
}

std::optional<int64_t> detail::constant_integer_of(const Expression& e, const BindContext& ctx,
                                                   const SyntaxNode* where) {
    ConstantValue v = constant_value(e, ctx.with_flags(BindFlags::Constant));
    // Each failure gives nullopt, but only those found below add a message here; a bad value is
    // passed on without one.
    if (v.bad()) return std::nullopt;
    // Reals round to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    if (v.is_real()) return static_cast<int64_t>(std::llround(v.real()));
    if (!v.is_integer()) {
        report(ctx, DiagCode::ExpressionNotConstant, where ? range_of(where) : e.source_range());
        return std::nullopt;
    }
    if (v.integer().has_unknown()) {
        report(ctx, DiagCode::ValueHasUnknownBits, where ? range_of(where) : e.source_range());
        return std::nullopt;
    }
    auto n = v.integer().as_int64();
    // An unsigned value that does not fit int64_t but fits 64 bits keeps its bit pattern, so 2^64
    // - 1 comes back as -1. A wider value is reported as unusable.
    if (!n && !v.integer().is_signed()) {
        if (auto u = v.integer().as_uint64()) n = static_cast<int64_t>(*u);
    }
    if (!n) {
        report(ctx, DiagCode::ExpressionNotConstant, where ? range_of(where) : e.source_range());
        return std::nullopt;
    }
    return n;
}

const Expression& bind_lvalue(const SyntaxNode& syntax, const BindContext& context) {
    // The LValue flag tells the binders that the expression will be written. No target is set,
    // since here the left side provides the type for the right side and not the reverse.
    BindContext c = context.with_flags(BindFlags::LValue).with_target(nullptr);
    const Expression& e = bind_finished(syntax, c);
    if (e.bad()) return e;
    // Every leaf of the target must be assignable.
    std::vector<const Expression*> stack{&e};
    while (!stack.empty()) {
        const Expression* x = stack.back();
        stack.pop_back();
        switch (x->kind) {
        case ExpressionKind::NamedValue: {
            auto& nv = x->as<NamedValueExpression>();
            // Selects and member accesses lead down to this case, so a write to p[0] of a
            // parameter p is rejected just as a write to p itself.
            if (nv.value_kind() == ValueSymbolKind::Parameter || nv.value_kind() == ValueSymbolKind::EnumValue ||
                nv.value_kind() == ValueSymbolKind::Genvar) {
                report(context, DiagCode::AssignToConstant, x->source_range()) << nv.name();
                return bad_expr(context, &syntax, &e);
            }
            break;
        }
        case ExpressionKind::HierarchicalValue:
            break;
        case ExpressionKind::ElementSelect:
            // Selecting a part does not change whether something may be written, so the check
            // moves on to the selected value. The index is not examined, as it is only read.
            stack.push_back(&x->as<ElementSelectExpression>().value());
            break;
        case ExpressionKind::RangeSelect:
            stack.push_back(&x->as<RangeSelectExpression>().value());
            break;
        case ExpressionKind::MemberAccess:
            stack.push_back(&x->as<MemberAccessExpression>().value());
            break;
        case ExpressionKind::Concatenation:
            // Each part of {a, b} is a target of its own and all must pass. The first bad one ends
            // the walk, so at most one message is added here.
            for (const Expression* op : x->as<ConcatenationExpression>().operands()) stack.push_back(op);
            break;
        case ExpressionKind::Streaming:
            for (auto& s : x->as<StreamingConcatenationExpression>().streams()) stack.push_back(s.operand);
            break;
        case ExpressionKind::SimpleAssignmentPattern:
            for (const Expression* op : x->as<SimpleAssignmentPatternExpression>().elements()) stack.push_back(op);
            break;
        default:
            // Anything not listed is refused, including literals, calls, operators and
            // conversions. A new expression kind that can be written has to be added to this
            // switch.
            report(context, DiagCode::NotAnLValue, x->source_range());
            return bad_expr(context, &syntax, &e);
        }
    }
    return e;
}

}  // namespace korvel::sv
