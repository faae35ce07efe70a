// Classes, constraints, clocking blocks, constructs kept as token sequences and unsupported constructs.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// ---- classes ----

const SyntaxNode* Parser::parse_class(const SyntaxNode* attributes) {
    const Token* virtual_or_interface = nullptr;
    // One slot holds either keyword, as a class has at most one of them here; its kind later picks
    // the node kind.
    if (at(TokenKind::VirtualKeyword) || at(TokenKind::InterfaceKeyword)) virtual_or_interface = take();
    bool interface_class = virtual_or_interface && virtual_or_interface->kind() == TokenKind::InterfaceKeyword;
    const Token* class_keyword = expect(TokenKind::ClassKeyword);
    const Token* lifetime = nullptr;
    if (at(TokenKind::AutomaticKeyword) || at(TokenKind::StaticKeyword)) lifetime = take();
    const Token* name = expect_identifier();
    const SyntaxNode* parameters = at(TokenKind::Hash) ? parse_parameter_port_list() : nullptr;
    const SyntaxNode* extends_clause = nullptr;
    if (at(TokenKind::ExtendsKeyword)) {
        const Token* keyword = take();
        const SyntaxNode* base = parse_name(true);
        const SyntaxNode* args = at(TokenKind::OpenParenthesis) ? parse_argument_list() : nullptr;
        extends_clause = f_.extends_clause(keyword, base, args);
    }
    const SyntaxNode* implements_clause = nullptr;
    if (at(TokenKind::ImplementsKeyword)) {
        const Token* keyword = take();
        Elements names;
        // names alternates names and commas, the layout handed to make_separated. A trailing comma
        // leads to one more parse_name call, which has to deal with the absent name.
        for (int guard = 0; guard < 100000; ++guard) {
            names.push_back(parse_name(true));
            if (!at(TokenKind::Comma)) break;
            names.push_back(take());
        }
        implements_clause = f_.implements_clause(keyword, make_separated(names));
    }
    const Token* semi = expect(TokenKind::Semicolon);
    EndScope scope(*this, TokenKind::EndClassKeyword);
    Elements items;
    // Besides its own endclass, the body stops at a closing keyword of an enclosing construct, so
    // a class without an end leaves that keyword to its owner.
    while (!at(TokenKind::EndOfFile) && !at(TokenKind::EndClassKeyword) && !at_closing_keyword()) {
        std::size_t start = pos_;
        const SyntaxNode* attrs = parse_attributes();
        const SyntaxNode* item = parse_class_item(attrs);
        // Attributes with nothing usable after them are hung on an empty member so they stay in
        // the tree. They count as progress, so the offending token is dealt with in the next
        // round.
        if (!item && attrs) item = f_.empty_member(attrs, missing(TokenKind::Semicolon));
        if (item) items.push_back(item);
        // If nothing was consumed, the next round would meet the same token again; skip_tokens
        // reports it and moves on.
        if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    const Token* end = expect(TokenKind::EndClassKeyword);
    // parse_end_label is the only argument that consumes tokens. C++ leaves the order of argument
    // evaluation open, so everything that must be read earlier is already in locals. The other
    // factory calls keep to the same rule.
    return f_.class_declaration(interface_class ? SyntaxKind::InterfaceClassDeclaration : SyntaxKind::ClassDeclaration,
                                attributes, virtual_or_interface, class_keyword, lifetime, name, parameters,
                                extends_clause, implements_clause, semi, make_list(items), end,
                                parse_end_label(name));
}

// Collects the qualifiers first, then lets the next token choose the kind of member. Null means
// that no member was recognised and no token was taken, and the loop in parse_class relies on this
// to start its recovery.
const SyntaxNode* Parser::parse_class_item(const SyntaxNode* attributes) {
    // Classes can nest through parse_class, so the recursion is bounded here. Returning before any
    // token is taken lets the caller skip ahead.
    if (depth_exceeded()) return nullptr;
    DepthGuard guard(*this);
    Elements qualifiers;
    bool is_extern = false;
    bool is_pure = false;
    for (;;) {
        TokenKind k = kind();
        // Some keywords qualify only in context. virtual before interface or an identifier starts
        // a virtual interface type, as in "virtual bus_if b;", and const before an apostrophe
        // starts a cast; both are left for the code below.
        if (k == TokenKind::StaticKeyword || k == TokenKind::ProtectedKeyword || k == TokenKind::LocalKeyword ||
            k == TokenKind::RandKeyword || k == TokenKind::RandCKeyword || k == TokenKind::ExternKeyword ||
            k == TokenKind::PureKeyword || (k == TokenKind::VirtualKeyword && kind(1) != TokenKind::InterfaceKeyword &&
                                            kind(1) != TokenKind::Identifier) ||
            (k == TokenKind::ConstKeyword && kind(1) != TokenKind::Apostrophe)) {
            // "local::" is a scope prefix of a name, not an access qualifier.
            if (k == TokenKind::LocalKeyword && kind(1) == TokenKind::DoubleColon) break;
            is_extern = is_extern || k == TokenKind::ExternKeyword;
            is_pure = is_pure || k == TokenKind::PureKeyword;
            qualifiers.push_back(take());
            continue;
        }
        break;
    }
    const SyntaxNode* quals = make_list(qualifiers, SyntaxKind::TokenList);
    switch (kind()) {
    case TokenKind::FunctionKeyword:
    case TokenKind::TaskKeyword:
        // extern and pure methods have no body here, so only the prototype and its semicolon are
        // read. Going through parse_function would look for a body.
        if (is_extern || is_pure) {
            const SyntaxNode* proto = parse_function_prototype(at(TokenKind::TaskKeyword));
            return f_.class_method_prototype(attributes, quals, proto, expect(TokenKind::Semicolon));
        }
        return f_.class_member(SyntaxKind::ClassMethodDeclaration, attributes, quals, parse_function(nullptr));
    case TokenKind::ConstraintKeyword:
        return parse_constraint(attributes, quals);
    case TokenKind::ClassKeyword:
        // The attributes go to the wrapping member node, so the nested parser gets null; otherwise
        // they would be attached twice. The other wrapped members follow the same pattern.
        return f_.class_member(SyntaxKind::ClassPropertyDeclaration, attributes, quals, parse_class(nullptr));
    case TokenKind::Semicolon:
        // A lone semicolon is a legal empty member, but qualifiers in front of it have nothing to
        // qualify. The error is reported and both are still kept in the tree.
        if (quals) {
            error_here(DiagCode::ExpectedMember);
            return f_.class_member(SyntaxKind::ClassPropertyDeclaration, attributes, quals,
                                   f_.empty_member(nullptr, take()));
        }
        return f_.empty_member(attributes, take());
    case TokenKind::TypeDefKeyword:
    case TokenKind::ParameterKeyword:
    case TokenKind::LocalParamKeyword:
    case TokenKind::CoverGroupKeyword:
    case TokenKind::ImportKeyword:
        return f_.class_member(SyntaxKind::ClassPropertyDeclaration, attributes, quals, parse_member(nullptr, false));
    default:
        // After a qualifier, an identifier is enough to commit to a declaration, so that mistakes
        // are reported from within it. Without qualifiers the lookahead alone decides.
        if (at_data_declaration() || (quals && (at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier))))
            return f_.class_member(SyntaxKind::ClassPropertyDeclaration, attributes, quals,
                                   parse_data_declaration(nullptr));
        if (quals) {
            error_here(DiagCode::ExpectedMember);
            // The qualifiers are already consumed, so they are returned in a member without a
            // declaration rather than dropped.
            return f_.class_member(SyntaxKind::ClassPropertyDeclaration, attributes, quals, nullptr);
        }
        return nullptr;
    }
}

// Expects the constraint keyword as the current token and takes it unchecked. The qualifiers come
// from parse_class_item and may be null.
const SyntaxNode* Parser::parse_constraint(const SyntaxNode* attributes, const SyntaxNode* qualifiers) {
    const Token* keyword = take();
    const SyntaxNode* name = parse_name();
    const SyntaxNode* block;
    if (at(TokenKind::OpenBrace)) {
        block = parse_brace_block();
    } else {
        // A constraint without a body, as in "constraint c;", stores its semicolon as a token
        // sequence, so both forms fill the block slot.
        Elements semi{expect(TokenKind::Semicolon)};
        block = f_.token_sequence(make_list(semi, SyntaxKind::TokenList));
    }
    return f_.constraint_declaration(attributes, qualifiers, keyword, name, block);
}

// { balanced tokens } kept as a token list.
const SyntaxNode* Parser::parse_brace_block() {
    // The caller must have seen the open brace, which is taken unchecked and counted as level 1.
    const Token* open = take();
    Elements tokens;
    int level = 1;
    while (!at(TokenKind::EndOfFile)) {
        // An assignment pattern opens with '{ but closes with a plain brace, so both openers
        // count. In "{ a == '{1, 2}; }" the level goes 1, 2, 1, 0.
        if (at(TokenKind::OpenBrace) || at(TokenKind::ApostropheOpenBrace)) ++level;
        // The level drops only on a closing brace. The one that brings it to 0 is left in place
        // for the expect below, while inner ones are kept as tokens.
        if (at(TokenKind::CloseBrace) && --level == 0) break;
        // A lost brace must not swallow the rest of the enclosing construct, so its closing
        // keyword ends the block. A plain end is exempt and kept as a token.
        if (at_closing_keyword() && kind() != TokenKind::EndKeyword) break;
        tokens.push_back(take());
    }
    return f_.brace_block(open, make_list(tokens, SyntaxKind::TokenList), expect(TokenKind::CloseBrace));
}

// ---- clocking blocks ----

// [default|global] clocking [name] @event ; items endclocking [: name]   |   default clocking name ;
const SyntaxNode* Parser::parse_clocking(const SyntaxNode* attributes) {
    const Token* prefix = nullptr;
    if (at(TokenKind::DefaultKeyword) || at(TokenKind::GlobalKeyword)) prefix = take();
    const Token* keyword = take();
    // The name is optional, so name can be null from here on, also in the call for the end label.
    const Token* name = take_if(TokenKind::Identifier);
    // Only a semicolon straight after the name makes this a reference to an existing block;
    // "default clocking cb @(posedge clk);" goes on as a declaration.
    if (prefix && prefix->kind() == TokenKind::DefaultKeyword && name && at(TokenKind::Semicolon))
        return f_.default_clocking_reference(attributes, prefix, keyword, name, take());
    const SyntaxNode* event = nullptr;
    if (at(TokenKind::At)) {
        event = parse_timing_control();
    } else {
        // A missing event is reported but does not stop the parse: event stays null and the items
        // are still read.
        report_expected(TokenKind::At);
    }
    const Token* semi = expect(TokenKind::Semicolon);
    EndScope scope(*this, TokenKind::EndClockingKeyword);
    Elements items;
    while (!at(TokenKind::EndClockingKeyword) && !at(TokenKind::EndOfFile) && !at_closing_keyword()) {
        std::size_t start = pos_;
        const SyntaxNode* attrs = parse_attributes();
        if (at(TokenKind::DefaultKeyword)) {
            const Token* def = take();
            const Token* input = take_if(TokenKind::InputKeyword);
            // A skew is looked for only after its direction keyword. It may still be null, as
            // parse_clocking_skew takes nothing when none is written.
            const SyntaxNode* input_skew = input ? parse_clocking_skew() : nullptr;
            const Token* output = take_if(TokenKind::OutputKeyword);
            const SyntaxNode* output_skew = output ? parse_clocking_skew() : nullptr;
            // "default;" names neither direction. The error is reported, and the item is still
            // built so that the tokens stay in the tree.
            if (!input && !output) report_expected(TokenKind::InputKeyword);
            items.push_back(f_.default_skew_item(attrs, def, input, input_skew, output, output_skew,
                                                 expect(TokenKind::Semicolon)));
        } else if (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword) || at(TokenKind::InoutKeyword)) {
            const Token* direction = take();
            const SyntaxNode* input_skew = nullptr;
            const Token* output = nullptr;
            const SyntaxNode* output_skew = nullptr;
            // inout takes no skew. Only input may be followed by a second direction, as in "input
            // #1 output #2 a;", where both skews apply to the same signals.
            if (direction->kind() != TokenKind::InoutKeyword) {
                input_skew = parse_clocking_skew();
                if (direction->kind() == TokenKind::InputKeyword && at(TokenKind::OutputKeyword)) {
                    output = take();
                    output_skew = parse_clocking_skew();
                }
            }
            const SyntaxNode* declarators = parse_declarators(true);
            items.push_back(f_.clocking_item(attrs, direction, input_skew, output, output_skew, declarators,
                                             expect(TokenKind::Semicolon)));
        } else {
            // Whatever is not a clocking item goes to the general member parser, with the same
            // handling of stray attributes and lack of progress as in parse_class.
            const SyntaxNode* member = parse_member(attrs, false);
            if (!member && attrs) member = f_.empty_member(attrs, missing(TokenKind::Semicolon));
            if (member) items.push_back(member);
        }
        if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    const Token* end = expect(TokenKind::EndClockingKeyword);
    return f_.clocking_declaration(attributes, prefix, keyword, name, event, semi, make_list(items), end,
                                   parse_end_label(name));
}

// [posedge|negedge|edge] [#delay]; null when neither is written.
const SyntaxNode* Parser::parse_clocking_skew() {
    const Token* edge = nullptr;
    if (at(TokenKind::PosEdgeKeyword) || at(TokenKind::NegEdgeKeyword) || at(TokenKind::EdgeKeyword)) edge = take();
    // The hash is tested first because parse_timing_control also reads event controls, which are
    // not part of a skew.
    const SyntaxNode* delay = at(TokenKind::Hash) ? parse_timing_control() : nullptr;
    if (!edge && !delay) return nullptr;
    return f_.clocking_skew(edge, delay);
}

// ---- constructs kept as token sequences ----

// keyword ... end-keyword [: label], kept as tokens. Stops early (with an error) at the
// closing keyword of an enclosing construct, so a missing end does not swallow the file.
const SyntaxNode* Parser::parse_token_block(const SyntaxNode* attributes, SyntaxKind node_kind, TokenKind end) {
    Elements tokens;
    // The opening keyword is taken unchecked, so tokens is never empty; the error below and
    // make_token_block both depend on that.
    tokens.push_back(take());
    // The ends of modules, interfaces, packages and programs are listed explicitly, so they stop
    // the scan whatever at_closing_keyword answers.
    while (!at(TokenKind::EndOfFile) && !at(end) && !at_closing_keyword() &&
           !(at(TokenKind::EndModuleKeyword) || at(TokenKind::EndInterfaceKeyword) || at(TokenKind::EndPackageKeyword) ||
             at(TokenKind::EndProgramKeyword)))
        tokens.push_back(take());
    if (at(end)) {
        tokens.push_back(take());
        // Reaching the expected end means the parser is back in step, so errors are let through
        // again, including one for a missing label name.
        suppress_errors_ = false;
        if (at(TokenKind::Colon)) {
            // The label is stored with the other tokens and is not compared with the block's name
            // here.
            tokens.push_back(take());
            tokens.push_back(expect_identifier());
        }
    } else {
        // Placed just after the last consumed token, where the end keyword was expected. error can
        // return null, so the arguments are added only if there is a diagnostic.
        if (auto* d = error(DiagCode::MissingEnd, previous_end()))
            *d << token_text(end) << tokens.front().token()->raw_text();
    }
    return make_token_block(attributes, node_kind, tokens);
}

// Reads from the current token to the next semicolon outside brackets. A token that may start a
// new member also stops it at level 0, so a forgotten semicolon does not pull in the following
// declaration.
const SyntaxNode* Parser::parse_tokens_to_semicolon(const SyntaxNode* attributes, SyntaxKind node_kind) {
    Elements tokens;
    // Taken before the loop, since the opening keyword might itself count as a place to stop.
    tokens.push_back(take());
    int level = 0;
    // input and output are let through although they may look like the start of a member, because
    // they can occur inside these constructs.
    while (!at(TokenKind::EndOfFile) && !(level == 0 && at(TokenKind::Semicolon)) &&
           !(level == 0 && at_member_sync() && !at(TokenKind::InputKeyword) && !at(TokenKind::OutputKeyword))) {
        if (at(TokenKind::OpenParenthesis) || at(TokenKind::OpenBrace) || at(TokenKind::OpenBracket)) ++level;
        // A stray closer at level 0 is kept but not counted. A negative level would never match
        // the tests for 0, and the scan could run to the end of the file.
        if ((at(TokenKind::CloseParenthesis) || at(TokenKind::CloseBrace) || at(TokenKind::CloseBracket)) && level > 0)
            --level;
        tokens.push_back(take());
    }
    // If the scan stopped for another reason than a semicolon, this is where its absence is
    // handled.
    tokens.push_back(expect(TokenKind::Semicolon));
    return make_token_block(attributes, node_kind, tokens);
}

// Covergroups, properties, sequences, checkers and lets keep their keyword and name apart
// from the body, so that they can be declared by name.
const SyntaxNode* Parser::make_token_block(const SyntaxNode* attributes, SyntaxKind node_kind, Elements& tokens) {
    if (!NamedBlockDeclarationSyntax::is_kind(node_kind))
        return f_.token_block_declaration(node_kind, attributes, make_list(tokens, SyntaxKind::TokenList));
    const Token* keyword = tokens[0].token();
    // tokens holds just the keyword when the input ends right after it.
    const Token* name = tokens.size() > 1 ? tokens[1].token() : nullptr;
    std::size_t body_start = 2;
    if (!name || name->kind() != TokenKind::Identifier) {
        // The error points at the token found in place of the name or, if there is none, at the
        // end of the keyword.
        SourceLocation loc = name ? name->location() : keyword->range().end;
        error(DiagCode::ExpectedIdentifier, loc);
        extra_.push_back(Token::missing(TokenKind::Identifier, loc));
        // The node is given a pointer into extra_, so the elements of extra_ must keep their
        // addresses as more are appended.
        name = &extra_.back();
        // The token at index 1 was not a name, so it stays in the body. With only a keyword, the
        // body is then an empty range.
        body_start = 1;
    }
    Elements body(tokens.begin() + std::ptrdiff_t(body_start), tokens.end());
    return f_.named_block_declaration(node_kind, attributes, keyword, name, make_list(body, SyntaxKind::TokenList));
}

// Reports the construct once, then still consumes it as plain tokens so that parsing can go on
// behind it. Passing Semicolon as end selects the scan to a semicolon; another kind is taken as
// the closing keyword.
const SyntaxNode* Parser::parse_unsupported(const SyntaxNode* attributes, SyntaxKind node_kind, const char* what,
                                            TokenKind end) {
    Diagnostic* d = error_here(DiagCode::UnsupportedConstruct);
    if (d) *d << what;
    const SyntaxNode* node = end == TokenKind::Semicolon ? parse_tokens_to_semicolon(attributes, node_kind)
                                                         : parse_token_block(attributes, node_kind, end);
    // Cleared whichever way the scan ended, since parse_token_block does so only when it finds its
    // end keyword. Errors in the code that follows are then reported.
    suppress_errors_ = false;
    return node;
}

}  // namespace korvel::sv
