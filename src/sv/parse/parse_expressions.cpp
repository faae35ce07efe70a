// Expressions (IEEE 1800-2017 11, A.8), with the operator precedence of Table 11-2.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

namespace {

// Binding strength of a binary operator; -1 for tokens that are none.
int binary_precedence(TokenKind k) {
    // Larger numbers bind tighter. parse_binary_rest() compares them with its minimum and passes
    // precedence + 1 down for the right operand, so the levels must stay consecutive integers in
    // this order. The conditional operator, inside, dist and the implication arrows have no entry
    // because the parser handles them separately.
    switch (k) {
    case TokenKind::DoubleOr: return 1;
    case TokenKind::DoubleAnd: return 2;
    case TokenKind::Or: return 3;
    case TokenKind::Xor:
    case TokenKind::TildeXor:
    case TokenKind::XorTilde: return 4;
    case TokenKind::And: return 5;
    case TokenKind::DoubleEquals:
    case TokenKind::ExclamationEquals:
    case TokenKind::TripleEquals:
    case TokenKind::ExclamationDoubleEquals:
    case TokenKind::DoubleEqualsQuestion:
    case TokenKind::ExclamationEqualsQuestion: return 6;
    case TokenKind::LessThan:
    case TokenKind::LessThanEquals:
    case TokenKind::GreaterThan:
    case TokenKind::GreaterThanEquals: return 7;
    case TokenKind::LeftShift:
    case TokenKind::RightShift:
    case TokenKind::TripleLeftShift:
    case TokenKind::TripleRightShift: return 8;
    case TokenKind::Plus:
    case TokenKind::Minus: return 9;
    case TokenKind::Star:
    case TokenKind::Slash:
    case TokenKind::Percent: return 10;
    // Power groups to the left like the other levels, so 2 ** 3 ** 2 becomes (2 ** 3) ** 2.
    case TokenKind::DoubleStar: return 11;
    default: return -1;
    }
}

// Plus, Minus, And, Or, Xor and the two xnor spellings also appear in binary_precedence().
// Position tells them apart: parse_unary() asks this question where an operand must start, and
// parse_binary_rest() looks for a binary operator only after an operand. In a - -b the first minus
// is therefore binary and the second unary.
bool is_unary_operator(TokenKind k) {
    switch (k) {
    case TokenKind::Plus:
    case TokenKind::Minus:
    case TokenKind::Exclamation:
    case TokenKind::Tilde:
    case TokenKind::And:
    case TokenKind::TildeAnd:
    case TokenKind::Or:
    case TokenKind::TildeOr:
    case TokenKind::Xor:
    case TokenKind::TildeXor:
    case TokenKind::XorTilde:
    case TokenKind::DoublePlus:
    case TokenKind::DoubleMinus:
        return true;
    default:
        return false;
    }
}

// Tokens that can continue an expression as a select, member access, call, cast, pattern,
// increment or with clause.
bool starts_postfix(TokenKind k) {
    // parse_postfix() uses this to charge its chain depth before it enters its switch. The list
    // has to match the cases there; a token handled there but absent here would deepen the tree
    // without being counted.
    switch (k) {
    case TokenKind::OpenBracket:
    case TokenKind::Dot:
    case TokenKind::OpenParenthesis:
    case TokenKind::Apostrophe:
    case TokenKind::ApostropheOpenBrace:
    case TokenKind::DoublePlus:
    case TokenKind::DoubleMinus:
    case TokenKind::WithKeyword:
        return true;
    default:
        return false;
    }
}

// Tells parse_postfix() which left sides may be called or may type an assignment pattern. Element
// selects count as names here, but the call case excludes them again. The node is dereferenced, so
// it must not be null.
bool is_name_like(const SyntaxNode* n) {
    switch (n->kind()) {
    case SyntaxKind::IdentifierName:
    case SyntaxKind::SystemName:
    case SyntaxKind::KeywordName:
    case SyntaxKind::ClassName:
    case SyntaxKind::ScopedName:
    case SyntaxKind::MemberAccessExpression:
    case SyntaxKind::ElementSelectExpression:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The <= token is absent on purpose of the grammar here: inside an expression it is a comparison
// with precedence 7, so (a <= b) never reaches the assignment branch of parse_primary(). Increment
// and decrement are handled as unary operators instead.
bool is_assignment_operator(TokenKind k) {
    switch (k) {
    case TokenKind::Equals:
    case TokenKind::PlusEqual:
    case TokenKind::MinusEqual:
    case TokenKind::StarEqual:
    case TokenKind::SlashEqual:
    case TokenKind::PercentEqual:
    case TokenKind::AndEqual:
    case TokenKind::OrEqual:
    case TokenKind::XorEqual:
    case TokenKind::LeftShiftEqual:
    case TokenKind::RightShiftEqual:
    case TokenKind::TripleLeftShiftEqual:
    case TokenKind::TripleRightShiftEqual:
        return true;
    default:
        return false;
    }
}

const SyntaxNode* Parser::parse_expression() {
    // At the nesting limit a placeholder name is returned and no token is consumed. Callers get a
    // node they can store, but loops that call this must check pos_ for progress themselves.
    if (depth_exceeded()) return f_.identifier_name(missing(TokenKind::Identifier));
    DepthGuard guard(*this);
    const SyntaxNode* left = parse_binary(0);
    // Implication and equivalence bind loosest, so they are looked for only after parse_binary(0)
    // has taken everything else. The right side recurses into this method, which groups to the
    // right: a -> b -> c becomes a -> (b -> c).
    if (at(TokenKind::MinusArrow) || at(TokenKind::LessThanMinusArrow)) {
        const Token* op = take();
        return f_.binary_expression(left, op, nullptr, parse_expression());
    }
    return left;
}

const SyntaxNode* Parser::parse_binary(int min_precedence) {
    // Split in two so that a caller that already holds a left operand can enter at
    // parse_binary_rest().
    return parse_binary_rest(parse_unary(), min_precedence);
}

// Precedence climbing: folds operators of at least min_precedence into left. For a + b * c, the
// plus (9) asks for a right operand with minimum 10, and that call also takes the star (10),
// giving a + (b * c). For a - b - c, the inner call refuses the second minus because 9 < 10, so
// this loop builds (a - b) - c.
const SyntaxNode* Parser::parse_binary_rest(const SyntaxNode* left, int min_precedence) {
    // Each conditional or binary operator taken below puts the previous left one level deeper in
    // the tree without any recursion here, so DepthGuard alone would not notice a long chain such
    // as a + a + a.
    ChainDepth chain(*this);
    for (int guard = 0; guard < 1000000; ++guard) {
        TokenKind k = kind();
        // Only a call with minimum 0 may take the question mark. In a + b ? c : d the right
        // operand of the plus is parsed with minimum 10 and stops at b, so the condition becomes a
        // + b.
        if (k == TokenKind::Question && min_precedence <= 0) {
            if (!chain.extend()) break;
            const Token* question = take();
            const SyntaxNode* attributes = parse_attributes();
            const SyntaxNode* when_true = parse_expression();
            const Token* colon = expect(TokenKind::Colon);
            // Minimum 0 lets the false branch take a further conditional, so a ? b : c ? d : e
            // nests to the right. An arrow after it is not taken here and applies to the whole
            // conditional, while the true branch, enclosed by ? and :, may contain one.
            const SyntaxNode* when_false = parse_binary(0);
            left = f_.conditional_expression(left, question, attributes, when_true, colon, when_false);
            continue;
        }
        // inside and dist share level 7 with the relational operators. In a == b inside {c} the
        // right operand of == is parsed with minimum 7, so inside applies to b alone; in a + b
        // inside {c} it applies to the sum.
        if (k == TokenKind::InsideKeyword && min_precedence <= 7) {
            left = parse_inside(left);
            continue;
        }
        if (k == TokenKind::DistKeyword && min_precedence <= 7) {
            left = parse_dist(left);
            continue;
        }
        int precedence = binary_precedence(k);
        // A token that is no operator, or one that binds too loosely, stays unread for the caller.
        if (precedence < 0 || precedence < min_precedence) break;
        if (!chain.extend()) break;
        const Token* op = take();
        const SyntaxNode* attributes = parse_attributes();
        // One above the operator's own level makes equal operators group to the left.
        const SyntaxNode* right = parse_binary(precedence + 1);
        left = f_.binary_expression(left, op, attributes, right);
    }
    return left;
}

// Prefix operators recurse, so they nest to the right and each one counts against the depth limit.
// Postfix parts are attached before the prefix: !a[0] negates the selected element. Binary
// operators come later, so -a ** b becomes (-a) ** b.
const SyntaxNode* Parser::parse_unary() {
    if (depth_exceeded()) return f_.identifier_name(missing(TokenKind::Identifier));
    DepthGuard guard(*this);
    if (is_unary_operator(kind())) {
        const Token* op = take();
        const SyntaxNode* attributes = parse_attributes();
        return f_.prefix_unary_expression(op, attributes, parse_unary());
    }
    return parse_postfix(parse_primary());
}

// Wraps expr once per suffix, so a[1].b(x) turns into a select, then a member access around it,
// then a call around that. Whatever cannot continue expr is left unread.
const SyntaxNode* Parser::parse_postfix(const SyntaxNode* expr) {
    ChainDepth chain(*this);
    for (int guard = 0; guard < 1000000; ++guard) {
        // Checked before any token of the suffix is taken, so on reaching the limit the expression
        // built so far is returned whole.
        if (starts_postfix(kind()) && !chain.extend()) return expr;
        switch (kind()) {
        case TokenKind::OpenBracket: {
            const Token* open = take();
            // The selector goes into a local first because C++ does not fix the order in which
            // arguments are evaluated. Only one argument of the factory call may consume tokens,
            // here the closing bracket.
            const SyntaxNode* selector = parse_selector();
            expr = f_.element_select_expression(expr, open, selector, expect(TokenKind::CloseBracket));
            continue;
        }
        case TokenKind::Dot: {
            const Token* dot = take();
            const Token* name;
            TokenKind k = kind();
            // These words are legal member names, such as the array methods in q.and() or
            // q.unique(), but arrive as keyword tokens, so they are taken directly instead of
            // through expect_identifier().
            if (k == TokenKind::NewKeyword || k == TokenKind::AndKeyword || k == TokenKind::OrKeyword ||
                k == TokenKind::XorKeyword || k == TokenKind::UniqueKeyword || k == TokenKind::SuperKeyword)
                name = take();
            else
                name = expect_identifier();
            expr = f_.member_access_expression(expr, dot, name);
            continue;
        }
        case TokenKind::OpenParenthesis:
            // A parenthesis after a literal, a cast or an element select does not start a call and
            // is left to the caller.
            if (!is_name_like(expr) || expr->kind() == SyntaxKind::ElementSelectExpression) return expr;
            expr = f_.invocation_expression(expr, nullptr, parse_argument_list());
            continue;
        case TokenKind::Apostrophe:
            // An apostrophe continues the expression only as a cast. The left side is not
            // restricted, which admits a size as in 8'(x), a parenthesized expression, or a
            // keyword name as in signed'(x).
            if (kind(1) != TokenKind::OpenParenthesis) return expr;
            {
                const Token* apostrophe = take();
                const Token* open = take();
                const SyntaxNode* inner = parse_expression();
                expr = f_.cast_expression(expr, apostrophe, open, inner, expect(TokenKind::CloseParenthesis));
            }
            continue;
        case TokenKind::ApostropheOpenBrace:
            // The expression parsed so far becomes the type in T'{...}. After something that is no
            // name, the pattern opener is left unread.
            if (!is_name_like(expr)) return expr;
            expr = parse_assignment_pattern(expr);
            continue;
        case TokenKind::DoublePlus:
        case TokenKind::DoubleMinus:
            expr = f_.postfix_unary_expression(expr, nullptr, take());
            continue;
        case TokenKind::WithKeyword:
            // A with followed by [ belongs to a stream element and must stay unread here, because
            // parse_streaming() looks for it after the expression.
            if (kind(1) != TokenKind::OpenParenthesis && kind(1) != TokenKind::OpenBrace) return expr;
            // Member access is accepted next to calls because a method may be written without
            // parentheses, as in q.sum with (item.x).
            if (expr->kind() != SyntaxKind::InvocationExpression && expr->kind() != SyntaxKind::MemberAccessExpression &&
                expr->kind() != SyntaxKind::IdentifierName)
                return expr;
            expr = parse_with_clause(expr);
            continue;
        default:
            return expr;
        }
    }
    return expr;
}

// The caller must have checked that with is followed by ( or {, since both tokens are consumed
// here without a further test.
const SyntaxNode* Parser::parse_with_clause(const SyntaxNode* expr) {
    const Token* with_keyword = take();
    if (at(TokenKind::OpenBrace)) {
        return f_.with_clause_expression(expr, with_keyword, nullptr, parse_brace_block(), nullptr);
    }
    const Token* open = take();
    // Empty parentheses are kept as a null clause next to real open and close tokens.
    const SyntaxNode* clause = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    if (at(TokenKind::OpenBrace)) {
        // randomize() with (vars) { constraints }
        const SyntaxNode* inner = f_.with_clause_expression(expr, with_keyword, open, clause, close);
        // The two parts become two nested nodes. For randomize() with (x) { x > 0; } the inner
        // node owns the keyword and the (x), while the outer one owns just the block and has a
        // null keyword.
        return f_.with_clause_expression(inner, nullptr, nullptr, parse_brace_block(), nullptr);
    }
    return f_.with_clause_expression(expr, with_keyword, open, clause, close);
}

// Parses one operand without suffixes; parse_unary() and parse_lvalue() pass the result on to
// parse_postfix(). One token usually picks the branch, with a second looked at for keywords and
// types that may begin a cast.
const SyntaxNode* Parser::parse_primary() {
    switch (kind()) {
    case TokenKind::IntegerLiteral:
    case TokenKind::IntegerBase:
        return parse_number();
    case TokenKind::UnbasedUnsizedLiteral:
        return f_.literal_expression(SyntaxKind::UnbasedUnsizedLiteralExpression, take());
    case TokenKind::RealLiteral:
        return f_.literal_expression(SyntaxKind::RealLiteralExpression, take());
    case TokenKind::TimeLiteral:
        return f_.literal_expression(SyntaxKind::TimeLiteralExpression, take());
    case TokenKind::StringLiteral:
        return f_.literal_expression(SyntaxKind::StringLiteralExpression, take());
    case TokenKind::NullKeyword:
        return f_.literal_expression(SyntaxKind::NullLiteralExpression, take());
    case TokenKind::Dollar:
        // Lets $ stand as an operand, for example as the upper bound in q[1:$].
        return f_.literal_expression(SyntaxKind::WildcardLiteralExpression, take());
    case TokenKind::Identifier:
    case TokenKind::SystemIdentifier:
    case TokenKind::ThisKeyword:
    case TokenKind::SuperKeyword:
    case TokenKind::LocalKeyword:
        return parse_name();
    case TokenKind::NewKeyword:
        return parse_new();
    case TokenKind::OpenParenthesis: {
        const Token* open = take();
        const SyntaxNode* inner = parse_expression();
        // A colon left over after a full expression can only be the min:typ:max form, as in
        // (1:2:3). The colon of a conditional has already been consumed by parse_binary_rest().
        if (at(TokenKind::Colon)) {
            const Token* colon1 = take();
            const SyntaxNode* typ = parse_expression();
            const Token* colon2 = expect(TokenKind::Colon);
            inner = f_.min_typ_max_expression(inner, colon1, typ, colon2, parse_expression());
        } else if (is_assignment_operator(kind())) {
            // An assignment is accepted as an expression only within parentheses, as in (a += 1).
            // The right side is a full expression.
            const Token* op = take();
            inner = f_.assignment_expression(SyntaxKind::AssignmentExpression, inner, op, nullptr, parse_expression());
        }
        return f_.parenthesized_expression(open, inner, expect(TokenKind::CloseParenthesis));
    }
    case TokenKind::OpenBrace:
        return parse_concatenation();
    case TokenKind::ApostropheOpenBrace:
        return parse_assignment_pattern(nullptr);
    case TokenKind::SignedKeyword:
    case TokenKind::UnsignedKeyword:
    case TokenKind::ConstKeyword:
        // In signed'(x) the keyword becomes a name node and parse_postfix() then builds the cast
        // around it. Without the apostrophe control leaves the switch for the data type test
        // below.
        if (kind(1) == TokenKind::Apostrophe) return f_.keyword_name(take());
        break;
    case TokenKind::TaggedKeyword: {
        const Token* tagged = take();
        const Token* member = expect_identifier();
        const SyntaxNode* value = nullptr;
        // The value is optional, so it is read only if the next token is one of these operand
        // starts. It is a primary with suffixes rather than a full expression, so in tagged Valid
        // 3 + 1 the value is 3 and the plus applies to the tagged expression.
        TokenKind k = kind();
        if (k == TokenKind::OpenParenthesis || k == TokenKind::OpenBrace || k == TokenKind::ApostropheOpenBrace ||
            k == TokenKind::Identifier || k == TokenKind::IntegerLiteral || k == TokenKind::IntegerBase ||
            k == TokenKind::StringLiteral || k == TokenKind::RealLiteral || k == TokenKind::UnbasedUnsizedLiteral)
            value = parse_postfix(parse_primary());
        return f_.tagged_union_expression(tagged, member, value);
    }
    default:
        break;
    }
    if (at_data_type_start()) {
        // Returned without the type_expression wrapper, so that in int'(x) the data type itself
        // becomes the left side of the cast in parse_postfix().
        if (kind(1) == TokenKind::Apostrophe || kind(1) == TokenKind::ApostropheOpenBrace)
            return parse_data_type(false);
        return f_.type_expression(parse_data_type(false));
    }
    // Nothing is consumed on this path. The offending token remains for the caller, which may
    // treat it as its own delimiter, and list loops compare pos_ to avoid repeating the same
    // error.
    error(DiagCode::ExpectedExpression, peek()->location());
    return f_.identifier_name(missing(TokenKind::Identifier));
}

// size 'base digits | 'base digits | plain number
const SyntaxNode* Parser::parse_number() {
    // Must be entered at an integer literal or a base. 42 ends as a plain literal, 8'hFF yields
    // size 8, a base and a value, and 'hFF leaves size null.
    const Token* size = nullptr;
    if (at(TokenKind::IntegerLiteral)) {
        size = take();
        if (!at(TokenKind::IntegerBase)) return f_.literal_expression(SyntaxKind::IntegerLiteralExpression, size);
    }
    const Token* base = take();
    // The lexer reports absent digits itself.
    const Token* value = at(TokenKind::BasedValue) ? take() : missing(TokenKind::BasedValue);
    return f_.integer_vector_expression(size, base, value);
}

// {} | { a, b } | { n { a, b } } | { << [size] { a, b } }
const SyntaxNode* Parser::parse_concatenation() {
    // This method calls itself for the inner braces of a replication without going through
    // parse_expression(), so it needs its own depth check.
    if (depth_exceeded()) return f_.identifier_name(missing(TokenKind::Identifier));
    DepthGuard guard(*this);
    const Token* open = take();
    if (at(TokenKind::CloseBrace)) return f_.concatenation_expression(open, nullptr, take());
    // A shift operator cannot begin an operand, so directly after the brace it marks a streaming
    // concatenation. The brace is already taken and is handed over.
    if (at(TokenKind::LeftShift) || at(TokenKind::RightShift)) return parse_streaming(open);
    const SyntaxNode* first = parse_expression();
    // A second brace directly after the first expression makes that expression a repeat count: in
    // {3{a}} first is 3 and the inner braces are parsed as a concatenation of their own.
    if (at(TokenKind::OpenBrace)) {
        const SyntaxNode* inner = parse_concatenation();
        return f_.multiple_concatenation_expression(open, first, inner, expect(TokenKind::CloseBrace));
    }
    // Expressions and commas are stored alternately, so the separators stay in the tree.
    Elements items{first};
    while (at(TokenKind::Comma)) {
        items.push_back(take());
        std::size_t start = pos_;
        items.push_back(parse_expression());
        // In {a,,b} the second comma yields a placeholder without consuming anything. Stopping
        // here reports the problem once and leaves the rest to the closing brace check.
        if (pos_ == start) break;
    }
    return f_.concatenation_expression(open, make_separated(items), expect(TokenKind::CloseBrace));
}

const SyntaxNode* Parser::parse_streaming(const Token* open) {
    const Token* op = take();
    // The slice size is absent in {<<{a}}, a number in {<<8{a}} and a type in {<<byte{a}}.
    const SyntaxNode* slice = at(TokenKind::OpenBrace) ? nullptr : parse_expression_or_type();
    const Token* inner_open = expect(TokenKind::OpenBrace);
    Elements streams;
    for (int guard = 0; guard < 1000000; ++guard) {
        std::size_t start = pos_;
        const SyntaxNode* expr = parse_expression();
        // Reads an optional range on one stream element, as in a with [0:3]. parse_postfix() has
        // left this with unread because a bracket follows it.
        if (at(TokenKind::WithKeyword) && kind(1) == TokenKind::OpenBracket) {
            const Token* with_keyword = take();
            const Token* bopen = take();
            const SyntaxNode* selector = parse_selector();
            streams.push_back(f_.stream_expression(expr, with_keyword, bopen, selector, expect(TokenKind::CloseBracket)));
        } else {
            streams.push_back(f_.stream_expression(expr, nullptr, nullptr, nullptr, nullptr));
        }
        if (!at(TokenKind::Comma) || pos_ == start) break;
        streams.push_back(take());
    }
    // Two closing braces end the construct: this one closes the element list, and the one expected
    // in the call below closes the outer brace passed in as open.
    const Token* inner_close = expect(TokenKind::CloseBrace);
    return f_.streaming_concatenation_expression(open, op, slice, inner_open, make_separated(streams), inner_close,
                                                 expect(TokenKind::CloseBrace));
}

// '{ a, b } | '{ key: v, default: v } | '{ n { a, b } }, optionally typed: T'{ ... }
const SyntaxNode* Parser::parse_assignment_pattern(const SyntaxNode* type) {
    // type is null for an untyped pattern, and the result is wrapped in an
    // assignment_pattern_expression either way.
    const Token* open = take();
    const SyntaxNode* pattern;
    auto parse_key = [&]() -> const SyntaxNode* {
        if (at(TokenKind::DefaultKeyword)) return f_.literal_expression(SyntaxKind::DefaultPatternKey, take());
        // A key may also be a type, as in '{int: 0}, which a plain expression parse would not
        // cover.
        return parse_expression_or_type();
    };
    if (at(TokenKind::CloseBrace)) {
        pattern = f_.assignment_pattern(SyntaxKind::SimpleAssignmentPattern, open, nullptr, take());
        return f_.assignment_pattern_expression(type, pattern);
    }
    // The form is unknown until the token after this element is seen: { makes it a repeat count, a
    // colon makes it the first key, and anything else makes it the first item of a simple list.
    // That is why it is read as a key, the widest of the three.
    const SyntaxNode* first = parse_key();
    if (at(TokenKind::OpenBrace)) {
        const Token* inner_open = take();
        Elements items;
        for (int guard = 0; guard < 1000000; ++guard) {
            std::size_t start = pos_;
            items.push_back(parse_expression());
            if (!at(TokenKind::Comma) || pos_ == start) break;
            items.push_back(take());
        }
        const Token* inner_close = expect(TokenKind::CloseBrace);
        pattern = f_.replicated_assignment_pattern(open, first, inner_open, make_separated(items), inner_close,
                                                   expect(TokenKind::CloseBrace));
    } else if (at(TokenKind::Colon)) {
        Elements items;
        // The first key is already consumed, so each round starts at the colon and the next key is
        // read at the end of the round. '{a: 1, default: 0} gives an item for a, the comma, then
        // an item for default.
        const SyntaxNode* key = first;
        for (int guard = 0; guard < 1000000; ++guard) {
            std::size_t start = pos_;
            const Token* colon = expect(TokenKind::Colon);
            items.push_back(f_.assignment_pattern_item(key, colon, parse_expression()));
            if (!at(TokenKind::Comma) || pos_ == start) break;
            items.push_back(take());
            key = parse_key();
        }
        pattern = f_.assignment_pattern(SyntaxKind::StructuredAssignmentPattern, open, make_separated(items),
                                        expect(TokenKind::CloseBrace));
    } else {
        Elements items{first};
        while (at(TokenKind::Comma)) {
            items.push_back(take());
            // Taken after the comma, so the comparison below tests whether the expression itself
            // consumed anything.
            std::size_t start = pos_;
            items.push_back(parse_expression());
            if (pos_ == start) break;
        }
        pattern = f_.assignment_pattern(SyntaxKind::SimpleAssignmentPattern, open, make_separated(items),
                                        expect(TokenKind::CloseBrace));
    }
    return f_.assignment_pattern_expression(type, pattern);
}

const SyntaxNode* Parser::parse_argument_list() {
    const Token* open = take();
    Elements args;
    // f() yields an empty list rather than a list holding one empty argument.
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 1000000; ++guard) {
            std::size_t start = pos_;
            args.push_back(parse_argument());
            if (!at(TokenKind::Comma)) break;
            args.push_back(take());
            if (at(TokenKind::CloseParenthesis)) {
                // A trailing comma stands for an omitted last argument, so f(a,) has two
                // arguments. An omitted one elsewhere, as in f(,b), comes from parse_argument().
                args.push_back(f_.empty_argument());
                break;
            }
            if (pos_ == start) break;
        }
    }
    return f_.argument_list(open, make_separated(args), expect(TokenKind::CloseParenthesis));
}

const SyntaxNode* Parser::parse_argument() {
    if (at(TokenKind::Dot) && kind(1) == TokenKind::Identifier) {
        const Token* dot = take();
        const Token* name = take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        // .name() keeps its parentheses and has a null expression, which differs from leaving the
        // argument out.
        const SyntaxNode* expr = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression_or_type();
        return f_.named_argument(dot, name, open, expr, expect(TokenKind::CloseParenthesis));
    }
    // The comma or parenthesis is left for parse_argument_list(), which owns the separators.
    if (at(TokenKind::Comma) || at(TokenKind::CloseParenthesis)) return f_.empty_argument();
    return f_.ordered_argument(parse_expression_or_type());
}

const SyntaxNode* Parser::parse_expression_or_type() {
    // A type followed by an apostrophe starts a cast or a typed pattern, which is an expression:
    // int'(x) goes to parse_expression(), while int alone, as in $bits(int), becomes a type
    // expression.
    if (at_data_type_start() && kind(1) != TokenKind::Apostrophe && kind(1) != TokenKind::ApostropheOpenBrace)
        return f_.type_expression(parse_data_type(false));
    return parse_expression();
}

// [a:b] as a value range, or an expression.
const SyntaxNode* Parser::parse_expression_or_range() {
    // No case in parse_primary() starts with a bracket, so this token alone tells a range such as
    // [4:7] from an expression.
    if (!at(TokenKind::OpenBracket)) return parse_expression();
    const Token* open = take();
    const SyntaxNode* left = parse_expression();
    const Token* op = expect(TokenKind::Colon);
    const SyntaxNode* right = parse_expression();
    return f_.value_range_expression(open, left, op, right, expect(TokenKind::CloseBracket));
}

// Accepts the same triple as the parenthesized branch of parse_primary(), but without parentheses
// around it. A single value comes back unwrapped.
const SyntaxNode* Parser::parse_mintypmax() {
    const SyntaxNode* first = parse_expression();
    if (!at(TokenKind::Colon)) return first;
    const Token* colon1 = take();
    const SyntaxNode* typ = parse_expression();
    const Token* colon2 = expect(TokenKind::Colon);
    return f_.min_typ_max_expression(first, colon1, typ, colon2, parse_expression());
}

// left is the complete operand, already chosen by parse_binary_rest(), and the returned node
// becomes its new left. For a inside {1, [4:7]} the list holds 1, the comma and a value range.
const SyntaxNode* Parser::parse_inside(const SyntaxNode* left) {
    const Token* keyword = take();
    const Token* open = expect(TokenKind::OpenBrace);
    Elements ranges;
    for (int guard = 0; guard < 1000000; ++guard) {
        std::size_t start = pos_;
        ranges.push_back(parse_expression_or_range());
        // An item that consumed nothing ends the list even if a comma follows; the closing brace
        // check then takes over.
        if (!at(TokenKind::Comma) || pos_ == start) break;
        ranges.push_back(take());
    }
    return f_.inside_expression(left, keyword, open, make_separated(ranges), expect(TokenKind::CloseBrace));
}

const SyntaxNode* Parser::parse_dist(const SyntaxNode* left) {
    const Token* keyword = take();
    const Token* open = expect(TokenKind::OpenBrace);
    Elements items;
    for (int guard = 0; guard < 1000000; ++guard) {
        std::size_t start = pos_;
        const SyntaxNode* range = parse_expression_or_range();
        // Operator and weight stay null together when an item has no weight. The operator token is
        // stored because := and :/ distribute a weight differently over a range such as [1:3].
        const Token* op = nullptr;
        const SyntaxNode* weight = nullptr;
        if (at(TokenKind::ColonEquals) || at(TokenKind::ColonSlash)) {
            op = take();
            weight = parse_expression();
        }
        items.push_back(f_.dist_item(range, op, weight));
        if (!at(TokenKind::Comma) || pos_ == start) break;
        items.push_back(take());
    }
    return f_.dist_expression(left, keyword, open, make_separated(items), expect(TokenKind::CloseBrace));
}

// The inside of [ ]: an index or a range a:b, a+:w, a-:w.
const SyntaxNode* Parser::parse_selector() {
    // The caller consumes both brackets. The expression stops by itself before +: and -: because
    // these are single tokens without a binary precedence.
    const SyntaxNode* left = parse_expression();
    if (at(TokenKind::Colon) || at(TokenKind::PlusColon) || at(TokenKind::MinusColon)) {
        const Token* op = take();
        // a[7:0] becomes a simple range, a[i+:4] an ascending one and a[i-:4] a descending one.
        SyntaxKind k = op->kind() == TokenKind::Colon       ? SyntaxKind::SimpleRangeSelect
                       : op->kind() == TokenKind::PlusColon ? SyntaxKind::AscendingRangeSelect
                                                            : SyntaxKind::DescendingRangeSelect;
        return f_.range_select(k, left, op, parse_expression());
    }
    return f_.bit_select(left);
}

// new | new(args) | new[size] [(init)] | new handle
const SyntaxNode* Parser::parse_new() {
    const Token* keyword = take();
    if (at(TokenKind::OpenBracket)) {
        const Token* open = take();
        const SyntaxNode* size = parse_expression();
        const Token* close = expect(TokenKind::CloseBracket);
        const SyntaxNode* init = nullptr;
        // The initial value after new[size] is one parenthesized expression, not an argument list.
        if (at(TokenKind::OpenParenthesis)) {
            const Token* popen = take();
            const SyntaxNode* inner = parse_expression();
            init = f_.parenthesized_expression(popen, inner, expect(TokenKind::CloseParenthesis));
        }
        return f_.new_array_expression(keyword, open, size, close, init);
    }
    // Wrapping the keyword as a name lets new(args) use the ordinary invocation node, and a bare
    // new returns just this name.
    const SyntaxNode* name = f_.keyword_name(keyword);
    if (at(TokenKind::OpenParenthesis)) return f_.invocation_expression(name, nullptr, parse_argument_list());
    // Only an identifier or this begins a copy; other tokens after new belong to the surrounding
    // construct.
    if (at(TokenKind::Identifier) || at(TokenKind::ThisKeyword)) return f_.copy_class_expression(keyword, parse_expression());
    return name;
}

// Tokens up to the matching `close` (not consumed), as a token sequence.
const SyntaxNode* Parser::parse_balanced_tokens(TokenKind close) {
    // level counts brackets opened inside the sequence. With ) as close, the input (a[b])) runs
    // through levels 1, 2, 1, 0 and stops at the last parenthesis. Closers only lower the count;
    // they are not matched against the kind of opener.
    Elements tokens;
    int level = 0;
    while (!at(TokenKind::EndOfFile)) {
        TokenKind k = kind();
        if (level == 0 && k == close) break;
        if (k == TokenKind::OpenParenthesis || k == TokenKind::OpenBracket || k == TokenKind::OpenBrace ||
            k == TokenKind::ApostropheOpenBrace || k == TokenKind::OpenParenthesisStar)
            ++level;
        else if (k == TokenKind::CloseParenthesis || k == TokenKind::CloseBracket || k == TokenKind::CloseBrace ||
                 k == TokenKind::StarCloseParenthesis) {
            // A closer with nothing open belongs to an enclosing construct and must not be
            // swallowed.
            if (level == 0) break;
            --level;
        } else if (k == TokenKind::Semicolon && level == 0) {
            break;
        }
        // Tested at every level, so a bracket that is never closed does not pull the end of the
        // enclosing construct into the sequence.
        if (at_closing_keyword()) break;
        tokens.push_back(take());
    }
    return f_.token_sequence(make_list(tokens, SyntaxKind::TokenList));
}

// An assignment target: a name with selects, or a concatenation of targets.
const SyntaxNode* Parser::parse_lvalue() { return parse_postfix(parse_primary()); }

}  // namespace korvel::sv
