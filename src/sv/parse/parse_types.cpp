// Data types, dimensions, declarators, strengths and delays.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// Turns type syntax into tree nodes: a first-token switch in parse_data_type picks the branch for
// built-in, struct, enum, virtual interface, type() or named types, and the branches share one
// helper for bracketed dimensions. The const predicates only look ahead by offsets from the
// current token, while the parse methods consume tokens and advance the shared pos_. A required
// token that is absent is replaced by a missing one, so input can stay unconsumed after an error;
// the member and declarator loops therefore compare pos_ before and after each item.
bool Parser::is_integer_type(TokenKind k) const {
    switch (k) {
    case TokenKind::BitKeyword:
    case TokenKind::LogicKeyword:
    case TokenKind::RegKeyword:
    case TokenKind::ByteKeyword:
    case TokenKind::ShortIntKeyword:
    case TokenKind::IntKeyword:
    case TokenKind::LongIntKeyword:
    case TokenKind::IntegerKeyword:
    case TokenKind::TimeKeyword:
        return true;
    default:
        return false;
    }
}

// Types written as one keyword, with no signing or packed dimensions. Keep this in step with the
// switch in parse_data_type: a kind listed here without a case there would count as the start of a
// type and then fall into the default branch.
bool Parser::is_keyword_type(TokenKind k) const {
    switch (k) {
    case TokenKind::RealKeyword:
    case TokenKind::ShortRealKeyword:
    case TokenKind::RealTimeKeyword:
    case TokenKind::StringKeyword:
    case TokenKind::CHandleKeyword:
    case TokenKind::EventKeyword:
    case TokenKind::VoidKeyword:
        return true;
    default:
        return false;
    }
}

// Two keywords need a second token to decide: "type" starts a type only as "type(", and "virtual"
// starts one unless "class" follows, since "virtual class" opens a class declaration.
bool Parser::at_data_type_start() const {
    TokenKind k = kind();
    return is_integer_type(k) || is_keyword_type(k) || k == TokenKind::StructKeyword || k == TokenKind::UnionKeyword ||
           k == TokenKind::EnumKeyword || (k == TokenKind::TypeKeyword && kind(1) == TokenKind::OpenParenthesis) ||
           (k == TokenKind::VirtualKeyword && kind(1) != TokenKind::ClassKeyword);
}

// Index past a type name: [$unit:: | pkg:: | C#(...)::]* name [#(...)]; `ahead` when none.
std::size_t Parser::skip_type_name(std::size_t ahead) const {
    // Offsets here count from the current token, not from the start of the stream. For "pkg::t x"
    // with ahead 0, pkg moves i to 1, "::" to 2 and t to 3; x is no "::", so 3 is returned.
    std::size_t i = ahead;
    for (int guard = 0; guard < 1000; ++guard) {
        TokenKind k = kind(i);
        // Also reached after a "::" with no name behind it. Returning the starting offset then
        // rejects the whole prefix instead of accepting half a name.
        if (k != TokenKind::Identifier && k != TokenKind::SystemIdentifier && k != TokenKind::LocalKeyword)
            return ahead;
        ++i;
        // Parameters are skipped only for "#(", so a "#" followed by anything else ends the name
        // here.
        if (kind(i) == TokenKind::Hash && kind(i + 1) == TokenKind::OpenParenthesis) i = skip_balanced(i + 1);
        if (kind(i) != TokenKind::DoubleColon) return i;
        ++i;
    }
    return ahead;
}

// Nothing is consumed, so the caller can still choose a statement. "t [3:0] x" gives true because
// the identifier x follows the bracket group; "a[3] = b" gives false because "=" does.
bool Parser::looks_like_declaration(std::size_t ahead) const {
    std::size_t i = skip_type_name(ahead);
    if (i == ahead) return false;
    while (kind(i) == TokenKind::OpenBracket) i = skip_balanced(i);
    return kind(i) == TokenKind::Identifier;
}

// A data type. With allow_implicit, "[signing] {packed dimension}" alone is an implicit
// type and null is returned when nothing of a type is written.
const SyntaxNode* Parser::parse_data_type(bool allow_implicit) {
    // Keep the kind before take(): the node kind chosen below depends on the keyword, and by then
    // the current token is a later one.
    TokenKind k = kind();
    if (is_integer_type(k)) {
        const Token* keyword = take();
        const Token* signing = nullptr;
        if (at(TokenKind::SignedKeyword) || at(TokenKind::UnsignedKeyword)) signing = take();
        SyntaxKind sk = (k == TokenKind::BitKeyword || k == TokenKind::LogicKeyword || k == TokenKind::RegKeyword)
                            ? SyntaxKind::IntegerVectorType
                            : SyntaxKind::IntegerAtomType;
        // Only one argument consumes tokens here. C++ does not fix the order in which arguments
        // are evaluated, so a second consuming call in the same argument list could read the
        // source out of order; keyword and signing are taken into locals first for that reason.
        return f_.integer_type(sk, keyword, signing, parse_dimensions());
    }
    switch (k) {
    case TokenKind::RealKeyword:
    case TokenKind::ShortRealKeyword:
    case TokenKind::RealTimeKeyword:
        return f_.keyword_type(SyntaxKind::NonIntegerType, take());
    case TokenKind::StringKeyword:
        return f_.keyword_type(SyntaxKind::StringType, take());
    case TokenKind::CHandleKeyword:
        return f_.keyword_type(SyntaxKind::ChandleType, take());
    case TokenKind::EventKeyword:
        return f_.keyword_type(SyntaxKind::EventType, take());
    case TokenKind::VoidKeyword:
        return f_.keyword_type(SyntaxKind::VoidType, take());
    case TokenKind::StructKeyword:
    case TokenKind::UnionKeyword:
        return parse_struct_union();
    case TokenKind::EnumKeyword:
        return parse_enum();
    case TokenKind::TypeKeyword: {
        const Token* keyword = take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* expr = parse_expression_or_type();
        const Token* close = expect(TokenKind::CloseParenthesis);
        return f_.type_reference(keyword, open, expr, close, parse_dimensions());
    }
    case TokenKind::VirtualKeyword: {
        const Token* virtual_keyword = take();
        const Token* interface_keyword = take_if(TokenKind::InterfaceKeyword);
        const Token* name = expect_identifier();
        const SyntaxNode* params = (at(TokenKind::Hash)) ? parse_parameter_value_assignment() : nullptr;
        const Token* dot = nullptr;
        const Token* modport = nullptr;
        // The dot is taken only with an identifier behind it; otherwise both tokens stay for the
        // caller and the node has neither dot nor modport.
        if (at(TokenKind::Dot) && kind(1) == TokenKind::Identifier) {
            dot = take();
            modport = take();
        }
        return f_.virtual_interface_type(virtual_keyword, interface_keyword, name, params, dot, modport);
    }
    case TokenKind::Identifier:
    case TokenKind::SystemIdentifier:
    case TokenKind::LocalKeyword: {
        // Passing true lets a class name take its parameters even when no "::" follows, as in
        // "C#(8) x".
        const SyntaxNode* name = parse_name(true);
        return f_.named_type(name, parse_dimensions());
    }
    case TokenKind::SignedKeyword:
    case TokenKind::UnsignedKeyword:
    case TokenKind::OpenBracket:
        // Signing or a bracket alone is a type only where the caller permits an implicit one;
        // elsewhere control leaves the switch and reaches the error below.
        if (allow_implicit) return parse_implicit_type();
        break;
    default:
        if (allow_implicit) return nullptr;
        break;
    }
    // No token is consumed on this path. The caller still gets a non-null named type holding a
    // missing identifier, and a caller that loops must check for progress itself.
    error(DiagCode::ExpectedDataType, peek()->location());
    return f_.named_type(f_.identifier_name(missing(TokenKind::Identifier)), nullptr);
}

// Yields a node even when neither signing nor dimensions are present; parse_data_type calls it
// only after seeing one of them, and answers the empty case with null.
const SyntaxNode* Parser::parse_implicit_type() {
    const Token* signing = nullptr;
    if (at(TokenKind::SignedKeyword) || at(TokenKind::UnsignedKeyword)) signing = take();
    return f_.implicit_type(signing, parse_dimensions());
}

// struct|union [tagged] [packed [signed|unsigned]] { members } {dims}
const SyntaxNode* Parser::parse_struct_union() {
    const Token* keyword = take();
    const Token* tagged = take_if(TokenKind::TaggedKeyword);
    const Token* packed = take_if(TokenKind::PackedKeyword);
    const Token* signing = nullptr;
    if (at(TokenKind::SignedKeyword) || at(TokenKind::UnsignedKeyword)) signing = take();
    const Token* open = expect(TokenKind::OpenBrace);
    Elements members;
    // An end keyword that an enclosing construct waits for also ends the list, so a struct without
    // its closing brace does not swallow the rest of the module.
    while (!at(TokenKind::CloseBrace) && !at(TokenKind::EndOfFile) && !at_closing_keyword()) {
        std::size_t start = pos_;
        // This must precede the guard, which raises depth_ without checking it. Nested structs
        // recurse through parse_data_type, so this test is what bounds them.
        if (depth_exceeded()) break;
        DepthGuard guard(*this);
        const SyntaxNode* attributes = parse_attributes();
        const Token* rand = nullptr;
        if (at(TokenKind::RandKeyword) || at(TokenKind::RandCKeyword)) rand = take();
        const SyntaxNode* type = parse_data_type(false);
        const SyntaxNode* declarators = parse_declarators(true);
        members.push_back(f_.struct_member(attributes, rand, type, declarators, expect(TokenKind::Semicolon)));
        // A member made up entirely of missing tokens leaves pos_ where it was. skip_tokens then
        // takes at least one token unless the input has ended, which keeps the loop moving.
        if (pos_ == start) members.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    const Token* close = expect(TokenKind::CloseBrace);
    SyntaxKind k = keyword->kind() == TokenKind::UnionKeyword ? SyntaxKind::UnionType : SyntaxKind::StructType;
    return f_.struct_union_type(k, keyword, tagged, packed, signing, open, make_list(members), close,
                                parse_dimensions());
}

// enum [base type] { name [range] [= value], ... } {dims}
const SyntaxNode* Parser::parse_enum() {
    const Token* keyword = take();
    const SyntaxNode* base = nullptr;
    // Implicit types are allowed, so "enum [3:0] { A }" gets a base holding only a dimension. With
    // "{" straight after the keyword, base stays null.
    if (!at(TokenKind::OpenBrace)) base = parse_data_type(true);
    const Token* open = expect(TokenKind::OpenBrace);
    Elements members;
    if (!at(TokenKind::CloseBrace)) {
        for (int guard = 0; guard < 1000000; ++guard) {
            std::size_t start = pos_;
            members.push_back(parse_declarator(true));
            // A comma continues the list only if the last declarator consumed something. In "{ , B
            // }" the first name is missing and pos_ has not moved, so the loop stops and the
            // closing brace is reported as expected.
            if (!at(TokenKind::Comma) || pos_ == start) break;
            members.push_back(take());
        }
    }
    const Token* close = expect(TokenKind::CloseBrace);
    return f_.enum_type(keyword, base, open, make_separated(members), close, parse_dimensions());
}

const SyntaxNode* Parser::parse_dimensions() {
    Elements dims;
    while (at(TokenKind::OpenBracket)) dims.push_back(parse_dimension());
    return make_list(dims);
}

// [ ] | [*] | [$] | [$:N] | [N] | [a:b] | [type]
const SyntaxNode* Parser::parse_dimension() {
    const Token* open = take();
    const SyntaxNode* selector = nullptr;
    // "[]" keeps a null selector, which sets it apart from "[*]" and from a dimension with an
    // expression.
    if (at(TokenKind::CloseBracket)) {
        selector = nullptr;
    } else if (at(TokenKind::Star) && kind(1) == TokenKind::CloseBracket) {
        selector = f_.wildcard_dimension(take());
    } else {
        // The operator after the first expression picks the node: "[7:0]" becomes a simple range
        // with left 7, "[i+:4]" an ascending range, and "[8]", with no operator, a bit select.
        const SyntaxNode* left = parse_expression_or_type();
        if (at(TokenKind::Colon) || at(TokenKind::PlusColon) || at(TokenKind::MinusColon)) {
            const Token* op = take();
            SyntaxKind k = op->kind() == TokenKind::Colon       ? SyntaxKind::SimpleRangeSelect
                           : op->kind() == TokenKind::PlusColon ? SyntaxKind::AscendingRangeSelect
                                                                : SyntaxKind::DescendingRangeSelect;
            selector = f_.range_select(k, left, op, parse_expression());
        } else {
            selector = f_.bit_select(left);
        }
    }
    return f_.dimension(open, selector, expect(TokenKind::CloseBracket));
}

// name {unpacked dimension} [= value]
const SyntaxNode* Parser::parse_declarator(bool allow_initializer) {
    const Token* name = expect_identifier();
    const SyntaxNode* dims = parse_dimensions();
    const SyntaxNode* init = nullptr;
    // When initializers are not allowed, the "=" is left unconsumed for the caller to deal with.
    if (allow_initializer && at(TokenKind::Equals)) {
        const Token* eq = take();
        init = f_.equals_value_clause(eq, parse_expression_or_type());
    }
    return f_.declarator(name, dims, init);
}

// Commas are stored between the declarators, so "a, b = 1" gives three elements with the
// declarators at indexes 0 and 2. A trailing comma is followed by a declarator with a missing
// name.
const SyntaxNode* Parser::parse_declarators(bool allow_initializer) {
    Elements items;
    for (int guard = 0; guard < 1000000; ++guard) {
        std::size_t start = pos_;
        items.push_back(parse_declarator(allow_initializer));
        if (!at(TokenKind::Comma) || pos_ == start) break;
        items.push_back(take());
    }
    return make_separated(items);
}

// ( strength0 , strength1 ) or a charge strength ( small | medium | large )
const SyntaxNode* Parser::parse_drive_strength() {
    auto is_strength = [](TokenKind k) {
        switch (k) {
        case TokenKind::Supply0Keyword:
        case TokenKind::Supply1Keyword:
        case TokenKind::Strong0Keyword:
        case TokenKind::Strong1Keyword:
        case TokenKind::Pull0Keyword:
        case TokenKind::Pull1Keyword:
        case TokenKind::Weak0Keyword:
        case TokenKind::Weak1Keyword:
        case TokenKind::HighZ0Keyword:
        case TokenKind::HighZ1Keyword:
            return true;
        default:
            return false;
        }
    };
    // The current token must be the opening parenthesis, which is not checked here. The decision
    // rests on the token behind it, so when that is no strength the method returns null with
    // nothing consumed and the caller can parse the parenthesis as something else.
    TokenKind next = kind(1);
    if (next == TokenKind::SmallKeyword || next == TokenKind::MediumKeyword || next == TokenKind::LargeKeyword) {
        const Token* open = take();
        const Token* s = take();
        return f_.drive_strength(SyntaxKind::ChargeStrength, open, s, nullptr, nullptr, expect(TokenKind::CloseParenthesis));
    }
    if (!is_strength(next)) return nullptr;
    const Token* open = take();
    const Token* s0 = take();
    const Token* comma = nullptr;
    const Token* s1 = nullptr;
    if (at(TokenKind::Comma)) {
        comma = take();
        // Either strength may come first, since one test covers both the 0 and the 1 keywords. If
        // no strength follows the comma, expect() reports it and supplies a missing strong1 to
        // fill the slot.
        if (is_strength(kind())) s1 = take();
        else s1 = expect(TokenKind::Strong1Keyword);
    }
    return f_.drive_strength(SyntaxKind::DriveStrength, open, s0, comma, s1, expect(TokenKind::CloseParenthesis));
}

// # value | #( mintypmax {, mintypmax} )
const SyntaxNode* Parser::parse_delay3() {
    // Without a parenthesis the "#" is still unconsumed, and parse_timing_control reads the whole
    // delay from there.
    if (kind(1) != TokenKind::OpenParenthesis) return parse_timing_control();
    const Token* hash = take();
    const Token* open = take();
    Elements values;
    for (int guard = 0; guard < 100; ++guard) {
        values.push_back(parse_mintypmax());
        if (!at(TokenKind::Comma)) break;
        values.push_back(take());
    }
    return f_.delay_value_list(hash, open, make_separated(values), expect(TokenKind::CloseParenthesis));
}

}  // namespace korvel::sv
