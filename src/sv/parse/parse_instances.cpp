// Instances (module, interface, program, gate, UDP), UDP declarations and generate constructs.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// ---- instances ----

const SyntaxNode* Parser::parse_instantiation(const SyntaxNode* attributes) {
    // Expects the type name as current token. One node covers the whole statement, so in sub #(8)
    // u0(a), u1(b); both instances share the type and the parameter list.
    const Token* type = take();
    const SyntaxNode* parameters = at(TokenKind::Hash) ? parse_parameter_value_assignment() : nullptr;
    Elements instances;
    for (int guard = 0; guard < 100000; ++guard) {
        // The false argument makes the instance name mandatory, unlike for primitives.
        instances.push_back(parse_hierarchical_instance(false));
        if (!at(TokenKind::Comma)) break;
        instances.push_back(take());
    }
    return f_.hierarchy_instantiation(attributes, type, parameters, make_separated(instances),
                                      expect(TokenKind::Semicolon));
}

// #( ordered or named parameter values ), or #value.
const SyntaxNode* Parser::parse_parameter_value_assignment() {
    const Token* hash = take();
    // Just a primary is read in this form, so in #8 u0(a) the value ends before the instance name.
    // The null parentheses in the node set it apart from #(8).
    if (!at(TokenKind::OpenParenthesis)) {
        // Verilog-1995 style single value: #8
        Elements one{f_.ordered_argument(parse_primary())};
        return f_.parameter_value_assignment(hash, nullptr, make_separated(one), nullptr);
    }
    const Token* open = take();
    Elements items;
    // #() gives an empty list, while #(,4) gives an empty argument, a comma and 4, so later values
    // keep their position.
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 100000; ++guard) {
            // The dot alone selects the named form here, without the look at the following
            // identifier that parse_argument() makes.
            if (at(TokenKind::Dot)) {
                const Token* dot = take();
                const Token* name = expect_identifier();
                const Token* popen = expect(TokenKind::OpenParenthesis);
                // .W() is kept as a named parameter with a null value.
                const SyntaxNode* value = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression_or_type();
                items.push_back(f_.named_argument(dot, name, popen, value, expect(TokenKind::CloseParenthesis)));
            } else if (at(TokenKind::Comma) || at(TokenKind::CloseParenthesis)) {
                items.push_back(f_.empty_argument());
            } else {
                items.push_back(f_.ordered_argument(parse_expression_or_type()));
            }
            if (!at(TokenKind::Comma)) break;
            items.push_back(take());
        }
    }
    return f_.parameter_value_assignment(hash, open, make_separated(items), expect(TokenKind::CloseParenthesis));
}

const SyntaxNode* Parser::parse_hierarchical_instance(bool name_optional) {
    const Token* name = nullptr;
    const SyntaxNode* dims = nullptr;
    // Primitives may omit the name, as in and (y, a, b). Dimensions are read only together with a
    // name, as in u[3:0](...), since they belong to it.
    if (!name_optional || at(TokenKind::Identifier)) {
        name = expect_identifier();
        dims = parse_dimensions();
    }
    const Token* open = expect(TokenKind::OpenParenthesis);
    Elements connections;
    // u0() has no connections at all. In u0(,b) the leading comma makes parse_port_connection()
    // return an ordered connection with a null expression, so b stays second.
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 100000; ++guard) {
            connections.push_back(parse_port_connection());
            if (!at(TokenKind::Comma)) break;
            connections.push_back(take());
        }
    }
    return f_.hierarchical_instance(name, dims, open, make_separated(connections), expect(TokenKind::CloseParenthesis));
}

const SyntaxNode* Parser::parse_port_connection() {
    // Attributes may precede each form of connection, so they are read before the form is decided.
    const SyntaxNode* attributes = parse_attributes();
    if (at(TokenKind::DotStar)) return f_.wildcard_port_connection(attributes, take());
    if (at(TokenKind::Dot)) {
        const Token* dot = take();
        const Token* name = expect_identifier();
        // .clk without parentheses connects by name and leaves both parenthesis tokens null.
        // .clk() has the tokens but a null expression, so the two can be told apart in the tree.
        if (!at(TokenKind::OpenParenthesis)) return f_.named_port_connection(attributes, dot, name, nullptr, nullptr, nullptr);
        const Token* open = take();
        const SyntaxNode* expr = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression();
        return f_.named_port_connection(attributes, dot, name, open, expr, expect(TokenKind::CloseParenthesis));
    }
    // A blank position still gets a node, along with the attributes read for it.
    if (at(TokenKind::Comma) || at(TokenKind::CloseParenthesis)) return f_.ordered_port_connection(attributes, nullptr);
    return f_.ordered_port_connection(attributes, parse_expression());
}

const SyntaxNode* Parser::parse_primitive_instantiation(const SyntaxNode* attributes) {
    const Token* type = take();
    const SyntaxNode* strength = nullptr;
    // The parenthesis after the gate type may open a drive strength or the terminals of an unnamed
    // instance. The token behind it decides: nand (strong0, pull1) (y, a, b) has a strength, nand
    // (y, a, b) does not. This has to be settled before anything is consumed.
    if (at(TokenKind::OpenParenthesis) && (kind(1) == TokenKind::Supply0Keyword || kind(1) == TokenKind::Supply1Keyword ||
                                           kind(1) == TokenKind::Strong0Keyword || kind(1) == TokenKind::Strong1Keyword ||
                                           kind(1) == TokenKind::Pull0Keyword || kind(1) == TokenKind::Pull1Keyword ||
                                           kind(1) == TokenKind::Weak0Keyword || kind(1) == TokenKind::Weak1Keyword ||
                                           kind(1) == TokenKind::HighZ0Keyword || kind(1) == TokenKind::HighZ1Keyword))
        strength = parse_drive_strength();
    // The delay follows the strength in the source, so it must be read second.
    const SyntaxNode* delay = at(TokenKind::Hash) ? parse_delay3() : nullptr;
    Elements instances;
    for (int guard = 0; guard < 100000; ++guard) {
        instances.push_back(parse_hierarchical_instance(true));
        if (!at(TokenKind::Comma)) break;
        instances.push_back(take());
    }
    return f_.primitive_instantiation(attributes, type, strength, delay, make_separated(instances),
                                      expect(TokenKind::Semicolon));
}

// primitive name (ports); declarations [initial q = v;] table ... endtable endprimitive
const SyntaxNode* Parser::parse_udp(const SyntaxNode* attributes) {
    const Token* keyword = take();
    const Token* name = expect_identifier();
    // Without a parenthesis the port list stays null and parsing goes on at the semicolon.
    const SyntaxNode* ports = at(TokenKind::OpenParenthesis) ? parse_port_list() : nullptr;
    const Token* semi = expect(TokenKind::Semicolon);
    EndScope scope(*this, TokenKind::EndPrimitiveKeyword);
    Elements members;
    // The loop also ends at the end of the file and at a closing keyword, so a body without
    // endprimitive does not run on into the text behind it. The expect() after the loop deals with
    // the absent keyword.
    while (!at(TokenKind::EndOfFile) && !at(TokenKind::EndPrimitiveKeyword) && !at_closing_keyword()) {
        std::size_t start = pos_;
        // Read ahead of the dispatch because the attributes come before the keyword. The port and
        // data declaration parsers receive them as an argument.
        const SyntaxNode* attrs = parse_attributes();
        if (attrs && (at(TokenKind::TableKeyword) || at(TokenKind::InitialKeyword))) {
            // Tables and initial statements take no attributes; keep them in the tree.
            members.push_back(f_.empty_member(attrs, missing(TokenKind::Semicolon)));
        }
        if (at(TokenKind::TableKeyword)) {
            const Token* table = take();
            Elements entries;
            // The rows are stored as one flat token list and not interpreted here. endprimitive
            // also stops the loop, so a table without endtable does not swallow the end of the
            // primitive.
            while (!at(TokenKind::EndTableKeyword) && !at(TokenKind::EndOfFile) &&
                   !at(TokenKind::EndPrimitiveKeyword))
                entries.push_back(take());
            members.push_back(f_.udp_table(table, make_list(entries, SyntaxKind::TokenList),
                                           expect(TokenKind::EndTableKeyword)));
        } else if (at(TokenKind::InitialKeyword)) {
            const Token* initial = take();
            // The target is a single identifier, as in initial q = 1'b0;, so no selects are
            // parsed.
            const Token* target = expect_identifier();
            const Token* eq = expect(TokenKind::Equals);
            const SyntaxNode* value = parse_expression();
            members.push_back(f_.udp_initial_statement(initial, target, eq, value, expect(TokenKind::Semicolon)));
        } else if (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword)) {
            members.push_back(parse_port_declaration(attrs));
        } else if (at(TokenKind::RegKeyword)) {
            members.push_back(parse_data_declaration(attrs));
        } else if (attrs) {
            // Attributes with no known member behind them are kept as an empty member. They have
            // moved pos_, so the token after them is examined in the next round.
            members.push_back(f_.empty_member(attrs, missing(TokenKind::Semicolon)));
        }
        // No branch consumed anything, so the unknown tokens are skipped up to a member boundary.
        // Without this the loop would stay at the same token.
        if (pos_ == start) members.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    const Token* end = expect(TokenKind::EndPrimitiveKeyword);
    return f_.udp_declaration(attributes, keyword, name, ports, semi, make_list(members), end, parse_end_label(name));
}

// ---- generate ----

const SyntaxNode* Parser::parse_generate_region(const SyntaxNode* attributes) {
    // The enclosed items come from the same member list parser that parse_generate_block() uses
    // for a begin block, only with a different end keyword.
    const Token* keyword = take();
    const SyntaxNode* members = parse_member_list(TokenKind::EndGenerateKeyword, true);
    return f_.generate_region(attributes, keyword, members, expect(TokenKind::EndGenerateKeyword));
}

const SyntaxNode* Parser::parse_loop_generate(const SyntaxNode* attributes) {
    const Token* for_keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    // Both for (genvar i = 0; ...) and for (i = 0; ...) with a genvar declared earlier are
    // accepted.
    const Token* genvar_keyword = take_if(TokenKind::GenVarKeyword);
    const Token* identifier = expect_identifier();
    const Token* equals = expect(TokenKind::Equals);
    const SyntaxNode* initial = parse_expression();
    const Token* semi1 = expect(TokenKind::Semicolon);
    const SyntaxNode* stop = parse_expression();
    const Token* semi2 = expect(TokenKind::Semicolon);
    const SyntaxNode* iteration = parse_assignment_expression(false);
    const Token* close = expect(TokenKind::CloseParenthesis);
    // The header parts are all in locals by now, and the body is the only argument that consumes
    // tokens, so the unspecified evaluation order of arguments does no harm.
    return f_.loop_generate(attributes, for_keyword, open, genvar_keyword, identifier, equals, initial, semi1, stop,
                            semi2, iteration, close, parse_generate_block(true));
}

const SyntaxNode* Parser::parse_if_generate(const SyntaxNode* attributes) {
    const Token* if_keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* condition = parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    // The block is parsed completely before else is looked for, so in nested ifs without begin an
    // else goes to the nearest one.
    const SyntaxNode* block = parse_generate_block(true);
    const SyntaxNode* else_clause = nullptr;
    if (at(TokenKind::ElseKeyword)) {
        const Token* else_keyword = take();
        // An else if needs no branch of its own: the second if is passed to parse_member() as the
        // single item of this block, and a chain becomes nested else clauses.
        else_clause = f_.else_clause(else_keyword, parse_generate_block(true));
    }
    return f_.if_generate(attributes, if_keyword, open, condition, close, block, else_clause);
}

const SyntaxNode* Parser::parse_case_generate(const SyntaxNode* attributes) {
    const Token* case_keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* condition = parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    EndScope scope(*this, TokenKind::EndCaseKeyword);
    Elements items;
    while (!at(TokenKind::EndCaseKeyword) && !at(TokenKind::EndOfFile) && !at_closing_keyword()) {
        std::size_t start = pos_;
        // The true argument asks parse_case_item() for the generate form of an item.
        items.push_back(parse_case_item(true));
        // An item that consumed nothing is followed by a skip to the next member boundary, which
        // keeps the loop moving.
        if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    return f_.case_generate(attributes, case_keyword, open, condition, close, make_list(items),
                            expect(TokenKind::EndCaseKeyword));
}

// [label :] begin [: name] members end [: name], or a single generate item.
const SyntaxNode* Parser::parse_generate_block(bool in_generate, const SyntaxNode* attributes) {
    // A caller that has already read the attributes passes them in; otherwise they are read here,
    // before the label and begin.
    if (!attributes) attributes = parse_attributes();
    const SyntaxNode* label = nullptr;
    // Three tokens are needed to recognise a leading label, because an identifier alone may just
    // as well start an instantiation.
    if (at(TokenKind::Identifier) && kind(1) == TokenKind::Colon && kind(2) == TokenKind::BeginKeyword) {
        const Token* name = take();
        label = f_.statement_label(name, take());
    }
    if (at(TokenKind::BeginKeyword)) {
        const Token* begin = take();
        // The name after begin has the same colon and identifier form as an end label, so the same
        // method reads it.
        const SyntaxNode* begin_name = parse_end_label();
        const SyntaxNode* members = parse_member_list(TokenKind::EndKeyword, true);
        const Token* end = expect(TokenKind::EndKeyword);
        // The name after begin takes priority over a label in front of it, and the result is null
        // if neither is given. It goes to parse_end_label() as the name of the block: g for begin
        // : g ... end : g.
        const Token* block_name = begin_name ? begin_name->as<NamedLabelSyntax>().name()
                                  : label    ? label->as<StatementLabelSyntax>().name()
                                             : nullptr;
        return f_.generate_block(attributes, label, begin, begin_name, members, end, parse_end_label(block_name));
    }
    // Applies to the single item form, which can recurse through nested constructs without begin.
    // The result is null here, so callers must be able to store a null block.
    if (depth_exceeded()) return nullptr;
    std::size_t start = pos_;
    const SyntaxNode* member = parse_member(attributes, in_generate);
    // Covers both a member that was not recognised and one that consumed nothing. With no member,
    // attributes already read are returned in an empty member so that they stay in the tree;
    // without attributes the result is null.
    if (!member || pos_ == start) {
        error_here(DiagCode::ExpectedMember);
        if (!member && attributes) return f_.empty_member(attributes, missing(TokenKind::Semicolon));
    }
    return member;
}

}  // namespace korvel::sv
