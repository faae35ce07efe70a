// Statements, block items, timing controls and event expressions (IEEE 1800-2017 9, 12, A.6).
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// Turns procedural code into statement nodes: attributes are read first, then parse_statement_item
// chooses a parser by the current token, and compound statements come back here for their bodies.
// Lists inside blocks and case statements are loops that watch the cursor pos_ and skip tokens
// when an item takes none. Statement parsers return a node even for broken input, with placeholder
// tokens for what is absent, so callers need no null checks. Timing controls, event expressions
// and assignments have their own methods, shared by the statements that need them.
const SyntaxNode* Parser::parse_statement() { return parse_statement_item(parse_attributes()); }

// A lone semicolon is already a statement for parse_statement_item, which makes an empty statement
// of it, so the null form needs no path of its own. The separate name shows where the grammar
// allows one.
const SyntaxNode* Parser::parse_statement_or_null() { return parse_statement(); }

const SyntaxNode* Parser::parse_statement_item(const SyntaxNode* attributes) {
    // Too deep a nesting yields an empty statement without taking a token. The loops in blocks and
    // case statements notice that the cursor stands still and skip ahead.
    if (depth_exceeded()) return f_.empty_statement(nullptr, attributes, missing(TokenKind::Semicolon));
    DepthGuard guard(*this);
    // IEEE order is "label: (* attributes *) statement"; a label after attributes is not one.
    const SyntaxNode* label = nullptr;
    if (!attributes && at(TokenKind::Identifier) && kind(1) == TokenKind::Colon) {
        const Token* name = take();
        label = f_.statement_label(name, take());
        // Here attributes was null, so reading the ones after the label overwrites nothing.
        attributes = parse_attributes();
    }
    switch (kind()) {
    case TokenKind::Semicolon:
        return f_.empty_statement(label, attributes, take());
    case TokenKind::BeginKeyword:
    case TokenKind::ForkKeyword:
        return parse_block(label, attributes);
    case TokenKind::UniqueKeyword:
    case TokenKind::Unique0Keyword:
    case TokenKind::PriorityKeyword:
        // The qualifier is left in place for parse_if or parse_case to take. Anything but "if"
        // after it goes to parse_case, whose expect() reports a missing case keyword.
        if (kind(1) == TokenKind::IfKeyword) return parse_if(label, attributes);
        return parse_case(label, attributes);
    case TokenKind::IfKeyword:
        return parse_if(label, attributes);
    case TokenKind::CaseKeyword:
    case TokenKind::CaseZKeyword:
    case TokenKind::CaseXKeyword:
        return parse_case(label, attributes);
    case TokenKind::ForKeyword:
        return parse_for(label, attributes);
    case TokenKind::ForeachKeyword:
        return parse_foreach(label, attributes);
    case TokenKind::WhileKeyword:
    case TokenKind::RepeatKeyword: {
        const Token* keyword = take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* expr = parse_expression();
        const Token* close = expect(TokenKind::CloseParenthesis);
        SyntaxKind k = keyword->kind() == TokenKind::WhileKeyword ? SyntaxKind::WhileStatement : SyntaxKind::RepeatStatement;
        // The body is parsed as the last argument, and the only one that takes tokens, after all
        // earlier parts are held in locals. This keeps the source order although C++ does not fix
        // the order of arguments.
        return f_.loop_statement(k, label, attributes, keyword, open, expr, close, parse_statement_or_null());
    }
    case TokenKind::DoKeyword: {
        const Token* do_keyword = take();
        const SyntaxNode* body = parse_statement_or_null();
        const Token* while_keyword = expect(TokenKind::WhileKeyword);
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* cond = parse_expression();
        const Token* close = expect(TokenKind::CloseParenthesis);
        // Unlike the other loops, do-while ends with a semicolon of its own after the condition.
        return f_.do_while_statement(label, attributes, do_keyword, body, while_keyword, open, cond, close,
                                     expect(TokenKind::Semicolon));
    }
    case TokenKind::ForeverKeyword: {
        const Token* keyword = take();
        return f_.forever_statement(label, attributes, keyword, parse_statement_or_null());
    }
    case TokenKind::ReturnKeyword:
    case TokenKind::BreakKeyword:
    case TokenKind::ContinueKeyword:
        return parse_jump(label, attributes);
    case TokenKind::Hash:
    case TokenKind::DoubleHash:
    case TokenKind::At: {
        // The timing control wraps the statement after it, so "#5 a = 1;" becomes a delay with the
        // assignment as its body. For "#5;" the body is an empty statement.
        const SyntaxNode* timing = parse_timing_control();
        return f_.timing_control_statement(label, attributes, timing, parse_statement_or_null());
    }
    case TokenKind::WaitKeyword: {
        const Token* wait = take();
        // "wait fork;" has neither condition nor body, so it is split off before the parenthesis
        // is expected. It shares its node shape with "disable fork;", and only the kind differs.
        if (at(TokenKind::ForkKeyword)) {
            const Token* fork = take();
            return f_.wait_fork_statement(SyntaxKind::WaitForkStatement, label, attributes, wait, fork,
                                          expect(TokenKind::Semicolon));
        }
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* cond = parse_expression();
        const Token* close = expect(TokenKind::CloseParenthesis);
        return f_.wait_statement(label, attributes, wait, open, cond, close, parse_statement_or_null());
    }
    case TokenKind::WaitOrderKeyword: {
        const Token* keyword = take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        Elements names;
        for (int guard2 = 0; guard2 < 100000; ++guard2) {
            names.push_back(parse_hierarchical_name());
            if (!at(TokenKind::Comma)) break;
            names.push_back(take());
        }
        const Token* close = expect(TokenKind::CloseParenthesis);
        // No semicolon is expected here: the action block always reads either a statement, which
        // ends itself, or an else branch.
        return f_.wait_order_statement(label, attributes, keyword, open, make_separated(names), close,
                                       parse_action_block());
    }
    case TokenKind::DisableKeyword: {
        const Token* disable = take();
        if (at(TokenKind::ForkKeyword)) {
            const Token* fork = take();
            return f_.wait_fork_statement(SyntaxKind::DisableForkStatement, label, attributes, disable, fork,
                                          expect(TokenKind::Semicolon));
        }
        const SyntaxNode* name = parse_hierarchical_name();
        return f_.disable_statement(label, attributes, disable, name, expect(TokenKind::Semicolon));
    }
    case TokenKind::MinusArrow:
    case TokenKind::MinusDoubleArrow: {
        const Token* arrow = take();
        const SyntaxNode* timing = nullptr;
        // Only the nonblocking trigger may carry a delay or event before the name, as in "->> #5
        // done;". After a plain "->" the name has to follow directly.
        if (arrow->kind() == TokenKind::MinusDoubleArrow && (at(TokenKind::Hash) || at(TokenKind::At) || at(TokenKind::RepeatKeyword)))
            timing = parse_timing_control();
        const SyntaxNode* name = parse_hierarchical_name();
        SyntaxKind k = arrow->kind() == TokenKind::MinusArrow ? SyntaxKind::BlockingEventTriggerStatement
                                                              : SyntaxKind::NonblockingEventTriggerStatement;
        return f_.event_trigger_statement(k, label, attributes, arrow, timing, name, expect(TokenKind::Semicolon));
    }
    case TokenKind::AssertKeyword:
    case TokenKind::AssumeKeyword:
    case TokenKind::CoverKeyword:
    case TokenKind::RestrictKeyword:
    case TokenKind::ExpectKeyword:
        return parse_assertion(label, attributes);
    case TokenKind::AssignKeyword:
    case TokenKind::ForceKeyword: {
        const Token* keyword = take();
        // False shuts out a delay after the equals sign, which these two statements do not have.
        const SyntaxNode* expr = parse_assignment_expression(false);
        SyntaxKind k = keyword->kind() == TokenKind::AssignKeyword ? SyntaxKind::ProceduralAssignStatement
                                                                   : SyntaxKind::ProceduralForceStatement;
        return f_.procedural_assign_statement(k, label, attributes, keyword, expr, expect(TokenKind::Semicolon));
    }
    case TokenKind::DeassignKeyword:
    case TokenKind::ReleaseKeyword: {
        const Token* keyword = take();
        // Deassign and release name only a target, so an lvalue is read and no assignment operator
        // is looked for.
        const SyntaxNode* expr = parse_lvalue();
        SyntaxKind k = keyword->kind() == TokenKind::DeassignKeyword ? SyntaxKind::ProceduralDeassignStatement
                                                                     : SyntaxKind::ProceduralReleaseStatement;
        return f_.procedural_assign_statement(k, label, attributes, keyword, expr, expect(TokenKind::Semicolon));
    }
    case TokenKind::RandCaseKeyword: {
        const Token* keyword = take();
        EndScope scope(*this, TokenKind::EndCaseKeyword);
        Elements items;
        while (!at(TokenKind::EndCaseKeyword) && !at(TokenKind::EndOfFile) && !at_closing_keyword()) {
            std::size_t start = pos_;
            const SyntaxNode* weight = parse_expression();
            const Token* colon = expect(TokenKind::Colon);
            items.push_back(f_.rand_case_item(weight, colon, parse_statement_or_null()));
            // An item whose parts were all absent has been added with placeholders but took no
            // token; the skipped tokens are added after it so that the loop moves on.
            if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedStatement, &Parser::at_statement_sync));
        }
        return f_.rand_case_statement(label, attributes, keyword, make_list(items), expect(TokenKind::EndCaseKeyword));
    }
    case TokenKind::RandSequenceKeyword: {
        const Token* keyword = take();
        Elements body;
        // The productions are not parsed. Their tokens are collected as they stand, up to
        // endsequence, the end of the file or a closing keyword that at_closing_keyword()
        // recognises, and are stored as a plain token list.
        while (!at(TokenKind::EndSequenceKeyword) && !at(TokenKind::EndOfFile) && !at_closing_keyword())
            body.push_back(take());
        return f_.rand_sequence_statement(label, attributes, keyword, make_list(body, SyntaxKind::TokenList),
                                          expect(TokenKind::EndSequenceKeyword));
    }
    default:
        return parse_expression_statement(label, attributes);
    }
}

// lvalue = [timing] expr | lvalue <= [timing] expr | lvalue op= expr | ++x | x++ | call
const SyntaxNode* Parser::parse_assignment_expression(bool allow_timing) {
    // Only a unary expression is read at first. A full expression would swallow "q <= d" as a
    // comparison, whereas here "<=" after the left side means a nonblocking assignment.
    const SyntaxNode* left = parse_unary();
    if (is_assignment_operator(kind()) || at(TokenKind::LessThanEquals)) {
        const Token* op = take();
        const SyntaxNode* timing = nullptr;
        // A delay inside the assignment goes only with "=" and "<=", not with operators such as
        // "+=". In "q <= #1 d + 1;" left is q, timing is #1 and right is the whole sum.
        if (allow_timing && (op->kind() == TokenKind::Equals || op->kind() == TokenKind::LessThanEquals) &&
            (at(TokenKind::Hash) || at(TokenKind::At) || at(TokenKind::DoubleHash) || at(TokenKind::RepeatKeyword)))
            timing = parse_timing_control();
        const SyntaxNode* right = parse_expression();
        SyntaxKind k = op->kind() == TokenKind::LessThanEquals ? SyntaxKind::NonblockingAssignmentExpression
                                                               : SyntaxKind::AssignmentExpression;
        return f_.assignment_expression(k, left, op, timing, right);
    }
    // No assignment operator followed, so this is a call, an increment or a plain expression. The
    // part already read becomes the left operand, and parsing goes on from the lowest precedence,
    // 0.
    const SyntaxNode* expr = parse_binary_rest(left, 0);
    // The implication and equivalence arrows are joined here, after the binary operators, with a
    // whole expression on their right side.
    if (at(TokenKind::MinusArrow) || at(TokenKind::LessThanMinusArrow)) {
        const Token* op = take();
        expr = f_.binary_expression(expr, op, nullptr, parse_expression());
    }
    return expr;
}

const SyntaxNode* Parser::parse_expression_statement(const SyntaxNode* label, const SyntaxNode* attributes) {
    std::size_t start = pos_;
    const SyntaxNode* expr = parse_assignment_expression(true);
    // The expression parser has found nothing it could use. A placeholder semicolon is put in
    // instead of calling expect(), which would complain a second time about the same token.
    if (pos_ == start) {
        // Nothing of a statement here: the caller skips the token.
        return f_.expression_statement(label, attributes, expr, missing(TokenKind::Semicolon));
    }
    return f_.expression_statement(label, attributes, expr, expect(TokenKind::Semicolon));
}

// begin [: name] items end [: name] | fork [: name] items join|join_any|join_none [: name]
const SyntaxNode* Parser::parse_block(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* begin = take();
    bool is_fork = begin->kind() == TokenKind::ForkKeyword;
    // The name after begin or fork has the same form as an end label, a colon and an identifier,
    // so the same method reads it. No name is passed, as there is nothing yet for it to go with.
    const SyntaxNode* name = parse_end_label();
    const SyntaxNode* items = is_fork ? parse_block_items(TokenKind::JoinKeyword, TokenKind::JoinAnyKeyword,
                                                          TokenKind::JoinNoneKeyword)
                                      : parse_block_items(TokenKind::EndKeyword);
    const Token* end;
    // A fork may be closed by any of three keywords, and the one taken is kept in the node, since
    // it tells which join was written. For begin only "end" will do.
    if (is_fork && (at(TokenKind::JoinKeyword) || at(TokenKind::JoinAnyKeyword) || at(TokenKind::JoinNoneKeyword))) {
        end = take();
        // The block is closed properly, so the parser is in step again and errors may be reported
        // once more.
        suppress_errors_ = false;
    } else if (!is_fork && at(TokenKind::EndKeyword)) {
        end = take();
        suppress_errors_ = false;
    } else {
        // Placed at the end of the last token read, and it names both the closer that was expected
        // and the opener as written. For a fork "join" stands for all three forms.
        if (auto* d = error(DiagCode::MissingEnd, previous_end())) *d << (is_fork ? "join" : "end") << begin->raw_text();
        end = missing(is_fork ? TokenKind::JoinKeyword : TokenKind::EndKeyword);
    }
    return f_.block_statement(is_fork ? SyntaxKind::ParallelBlockStatement : SyntaxKind::SequentialBlockStatement, label,
                              attributes, begin, name, items, end,
                              parse_end_label(name    ? name->as<NamedLabelSyntax>().name()
                                              : label ? label->as<StatementLabelSyntax>().name()
                                                      : nullptr));
}

// Collects items up to one of as many as three closing keywords and leaves the closer to the
// caller. A begin block passes only one; the unused places hold TokenKind::Unknown.
const SyntaxNode* Parser::parse_block_items(TokenKind end1, TokenKind end2, TokenKind end3) {
    EndScope scope1(*this, end1);
    EndScope scope2(*this, end2);
    EndScope scope3(*this, end3);
    Elements items;
    // The tests against Unknown matter: without them a token of kind Unknown in the source would
    // match an unused place and end the block early.
    while (!at(TokenKind::EndOfFile) && !at(end1) && !(end2 != TokenKind::Unknown && at(end2)) &&
           !(end3 != TokenKind::Unknown && at(end3)) && !at_closing_keyword()) {
        std::size_t start = pos_;
        const SyntaxNode* item = parse_block_item();
        // Unlike the case loops, this one drops an item that took no token, so the tree holds only
        // the skipped tokens at that spot and no empty placeholder statement beside them.
        if (item && pos_ != start) items.push_back(item);
        if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedStatement, &Parser::at_statement_sync));
    }
    return make_list(items);
}

// A declaration or a statement inside a block, function or task.
const SyntaxNode* Parser::parse_block_item() {
    const SyntaxNode* attributes = parse_attributes();
    switch (kind()) {
    case TokenKind::TypeDefKeyword:
        return parse_typedef(attributes);
    case TokenKind::ParameterKeyword:
    case TokenKind::LocalParamKeyword:
        return parse_parameter_declaration_statement(attributes);
    case TokenKind::ImportKeyword:
        return parse_import_export(attributes);
    case TokenKind::LetKeyword:
        return parse_tokens_to_semicolon(attributes, SyntaxKind::LetDeclaration);
    case TokenKind::InputKeyword:
    case TokenKind::OutputKeyword:
    case TokenKind::InoutKeyword:
    case TokenKind::RefKeyword:
        // Directions turn up here because tasks and functions may declare their arguments inside
        // the body.
        return parse_port_declaration(attributes);
    case TokenKind::VirtualKeyword:
        return parse_data_declaration(attributes);
    default:
        if (is_net_type(kind())) return parse_net_declaration(attributes);
        // A label is an identifier too, so "name :" is excluded explicitly and goes on to the
        // statement parser, whatever the lookahead for declarations says.
        if (at_data_declaration() && !(at(TokenKind::Identifier) && kind(1) == TokenKind::Colon))
            return parse_data_declaration(attributes);
        // The attributes are already read and must be passed on. If there are some,
        // parse_statement_item will not look for a label.
        return parse_statement_item(attributes);
    }
}

const SyntaxNode* Parser::parse_if(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* qualifier = nullptr;
    // The caller has checked that the current token is "if", or a qualifier directly before it, so
    // both take() calls can go without a test of their own.
    if (!at(TokenKind::IfKeyword)) qualifier = take();
    const Token* if_keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* predicate = parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    const SyntaxNode* body = parse_statement_or_null();
    const SyntaxNode* else_clause = nullptr;
    // An else belongs to the nearest if. In "if (a) if (b) x; else y;" the body is itself parsed
    // by this method, which takes the else before control returns to the outer call.
    if (at(TokenKind::ElseKeyword)) {
        const Token* else_keyword = take();
        else_clause = f_.else_clause(else_keyword, parse_statement_or_null());
    }
    return f_.conditional_statement(label, attributes, qualifier, if_keyword, open, predicate, close, body, else_clause);
}

const SyntaxNode* Parser::parse_case(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* qualifier = nullptr;
    if (at(TokenKind::UniqueKeyword) || at(TokenKind::Unique0Keyword) || at(TokenKind::PriorityKeyword)) qualifier = take();
    // After a qualifier the case keyword may be absent, as parse_statement_item sends everything
    // but "if" here. expect() then supplies a placeholder for it.
    const Token* case_keyword = (at(TokenKind::CaseKeyword) || at(TokenKind::CaseZKeyword) || at(TokenKind::CaseXKeyword))
                                    ? take()
                                    : expect(TokenKind::CaseKeyword);
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* expr = parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    const Token* modifier = nullptr;
    if (at(TokenKind::InsideKeyword) || at(TokenKind::MatchesKeyword)) modifier = take();
    // Lasts until the method returns, so endcase stays registered while the items and the
    // statements nested in them are parsed.
    EndScope scope(*this, TokenKind::EndCaseKeyword);
    Elements items;
    while (!at(TokenKind::EndCaseKeyword) && !at(TokenKind::EndOfFile) && !at_closing_keyword()) {
        std::size_t start = pos_;
        // False selects statements as item bodies. With true the same item parser reads generate
        // blocks instead.
        items.push_back(parse_case_item(false));
        if (pos_ == start) items.push_back(skip_tokens(DiagCode::ExpectedStatement, &Parser::at_statement_sync));
    }
    const Token* endcase = expect(TokenKind::EndCaseKeyword);
    return f_.case_statement(label, attributes, qualifier, case_keyword, open, expr, close, modifier, make_list(items),
                             endcase);
}

// default [:] item | expr {, expr} : item   (item: a statement, or a generate block)
const SyntaxNode* Parser::parse_case_item(bool generate) {
    if (at(TokenKind::DefaultKeyword)) {
        const Token* keyword = take();
        // The colon after default is optional, so its absence is not an error; after expressions
        // it is required.
        const Token* colon = take_if(TokenKind::Colon);
        const SyntaxNode* clause = generate ? parse_generate_block(true) : parse_statement_or_null();
        return f_.default_case_item(keyword, colon, clause);
    }
    Elements exprs;
    for (int guard = 0; guard < 100000; ++guard) {
        std::size_t start = pos_;
        // Ranges such as "[1:3]" are accepted in each case item, not only after "inside"; the
        // modifier is not known to this method.
        exprs.push_back(parse_expression_or_range());
        // Ends the list at the first item not followed by a comma. The cursor test catches an item
        // that took nothing in front of a comma, as in ", 2: x;".
        if (!at(TokenKind::Comma) || pos_ == start) break;
        exprs.push_back(take());
    }
    const Token* colon = expect(TokenKind::Colon);
    const SyntaxNode* clause = generate ? parse_generate_block(true) : parse_statement_or_null();
    return f_.standard_case_item(make_separated(exprs), colon, clause);
}

// for ( [init {, init}] ; [cond] ; [step {, step}] ) statement
const SyntaxNode* Parser::parse_for(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* for_keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    Elements inits;
    // All three parts may be empty, as in "for (;;)"; the condition is then null and the lists
    // have no elements.
    if (!at(TokenKind::Semicolon)) {
        // Remembers that a type has been given. In "int i = 0, j = 1" the second turn finds only a
        // name and "=", which would look like an assignment, but as declaring is true it becomes a
        // declaration with a null type. In "i = 0, j = 1" both stay assignments.
        bool declaring = false;
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            const Token* var_keyword = take_if(TokenKind::VarKeyword);
            // An explicit var settles the matter. Otherwise a type keyword does, or an identifier
            // that lookahead shows to be a type name, as in "word_t i = 0".
            bool typed = var_keyword || at_data_type_start() ||
                         ((at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier)) && looks_like_declaration(0));
            if (typed) {
                declaring = true;
                const SyntaxNode* type = parse_data_type(false);
                inits.push_back(f_.for_variable_declaration(var_keyword, type, parse_declarator(true)));
            } else if (declaring && at(TokenKind::Identifier) && kind(1) == TokenKind::Equals) {
                inits.push_back(f_.for_variable_declaration(nullptr, nullptr, parse_declarator(true)));
            } else {
                inits.push_back(parse_assignment_expression(false));
            }
            if (!at(TokenKind::Comma) || pos_ == start) break;
            inits.push_back(take());
        }
    }
    const Token* semi1 = expect(TokenKind::Semicolon);
    const SyntaxNode* stop = at(TokenKind::Semicolon) ? nullptr : parse_expression();
    const Token* semi2 = expect(TokenKind::Semicolon);
    Elements steps;
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            // The steps pass false as well, so no delay is accepted inside an assignment in the
            // loop header.
            steps.push_back(parse_assignment_expression(false));
            if (!at(TokenKind::Comma) || pos_ == start) break;
            steps.push_back(take());
        }
    }
    const Token* close = expect(TokenKind::CloseParenthesis);
    return f_.for_loop_statement(label, attributes, for_keyword, open, make_separated(inits), semi1, stop, semi2,
                                 make_separated(steps), close, parse_statement_or_null());
}

// foreach ( array [ i, , j ] ) statement
const SyntaxNode* Parser::parse_foreach(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* keyword = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* array = parse_name();
    for (int guard = 0; guard < 100000; ++guard) {
        if (at(TokenKind::Dot)) {
            const Token* dot = take();
            // The loop variables are in the last bracket, the one followed by the closing
            // parenthesis. In "foreach (m.q[2][i, j])" the bracket after [2] makes it an element
            // select, while [i, j] is followed by ")" and is left for the variable list.
            array = f_.member_access_expression(array, dot, expect_identifier());
        } else if (at(TokenKind::OpenBracket) && kind(skip_balanced(0)) != TokenKind::CloseParenthesis) {
            const Token* bopen = take();
            const SyntaxNode* sel = parse_selector();
            array = f_.element_select_expression(array, bopen, sel, expect(TokenKind::CloseBracket));
        } else {
            break;
        }
    }
    const Token* loop_open = expect(TokenKind::OpenBracket);
    Elements vars;
    for (int guard = 0; guard < 100000; ++guard) {
        // Positions without a name are kept as empty arguments so that each variable stays at its
        // dimension. "[i, , j]" gives i, comma, empty, comma, j, which puts j in the third
        // dimension.
        if (at(TokenKind::Identifier)) vars.push_back(f_.identifier_name(take()));
        else vars.push_back(f_.empty_argument());
        if (!at(TokenKind::Comma)) break;
        vars.push_back(take());
    }
    const Token* loop_close = expect(TokenKind::CloseBracket);
    const Token* close = expect(TokenKind::CloseParenthesis);
    return f_.foreach_loop_statement(label, attributes, keyword, open, array, loop_open, make_separated(vars), loop_close,
                                     close, parse_statement_or_null());
}

const SyntaxNode* Parser::parse_jump(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* keyword = take();
    SyntaxKind k = keyword->kind() == TokenKind::ReturnKeyword  ? SyntaxKind::ReturnStatement
                   : keyword->kind() == TokenKind::BreakKeyword ? SyntaxKind::BreakStatement
                                                                : SyntaxKind::ContinueStatement;
    const SyntaxNode* expr = nullptr;
    // Only return may have a value, and "return;" leaves it null. Break and continue go straight
    // to the semicolon.
    if (k == SyntaxKind::ReturnStatement && !at(TokenKind::Semicolon)) expr = parse_expression();
    return f_.jump_statement(k, label, attributes, keyword, expr, expect(TokenKind::Semicolon));
}

// Immediate (assert (e) ...; assert #0 / final) and concurrent (assert property (...)) assertions.
const SyntaxNode* Parser::parse_assertion(const SyntaxNode* label, const SyntaxNode* attributes) {
    const Token* keyword = take();
    TokenKind k = keyword->kind();
    // "expect" is always concurrent and has no property keyword; the others are concurrent only if
    // "property" follows or, for cover, "sequence". Everything else is treated as an immediate
    // assertion below.
    if (k == TokenKind::ExpectKeyword || at(TokenKind::PropertyKeyword) ||
        (k == TokenKind::CoverKeyword && at(TokenKind::SequenceKeyword))) {
        const Token* property_keyword = k == TokenKind::ExpectKeyword ? nullptr : take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        // The property is kept as raw tokens up to the matching parenthesis and is not parsed as
        // an expression.
        const SyntaxNode* property = parse_balanced_tokens(TokenKind::CloseParenthesis);
        const Token* close = expect(TokenKind::CloseParenthesis);
        SyntaxKind sk;
        switch (k) {
        case TokenKind::AssertKeyword: sk = SyntaxKind::AssertPropertyStatement; break;
        case TokenKind::AssumeKeyword: sk = SyntaxKind::AssumePropertyStatement; break;
        case TokenKind::RestrictKeyword: sk = SyntaxKind::RestrictPropertyStatement; break;
        case TokenKind::ExpectKeyword: sk = SyntaxKind::ExpectPropertyStatement; break;
        // With the keywords the callers let through, only cover gets here. It always has a second
        // keyword, so property_keyword is not null; it is null only for expect, which has its own
        // case.
        default:
            sk = property_keyword->kind() == TokenKind::SequenceKeyword ? SyntaxKind::CoverSequenceStatement
                                                                        : SyntaxKind::CoverPropertyStatement;
            break;
        }
        return f_.concurrent_assertion_statement(sk, label, attributes, keyword, property_keyword, open, property,
                                                 close, parse_action_block());
    }
    const Token* deferral_hash = nullptr;
    const Token* deferral_value = nullptr;
    if (at(TokenKind::Hash)) {
        deferral_hash = take();
        deferral_value = at(TokenKind::IntegerLiteral) ? take() : expect(TokenKind::IntegerLiteral);
    } else if (at(TokenKind::FinalKeyword)) {
        // The token slot is shared: for "assert final" it holds the final keyword and the value
        // stays null, for "assert #0" it holds the hash and the value is set. Without deferral
        // both are null.
        deferral_hash = take();
    }
    const Token* open = expect(TokenKind::OpenParenthesis);
    const SyntaxNode* expr = parse_expression();
    const Token* close = expect(TokenKind::CloseParenthesis);
    SyntaxKind sk = k == TokenKind::AssertKeyword   ? SyntaxKind::ImmediateAssertStatement
                    : k == TokenKind::AssumeKeyword ? SyntaxKind::ImmediateAssumeStatement
                                                    : SyntaxKind::ImmediateCoverStatement;
    return f_.immediate_assertion_statement(sk, label, attributes, keyword, deferral_hash, deferral_value, open, expr,
                                            close, parse_action_block());
}

// statement_or_null [else statement_or_null] | else statement_or_null
const SyntaxNode* Parser::parse_action_block() {
    const SyntaxNode* statement = nullptr;
    if (!at(TokenKind::ElseKeyword)) statement = parse_statement_or_null();
    const Token* else_keyword = take_if(TokenKind::ElseKeyword);
    const SyntaxNode* else_statement = else_keyword ? parse_statement_or_null() : nullptr;
    return f_.action_block(statement, else_keyword, else_statement);
}

// #delay | ##cycles | @name | @(events) | @* | @(*) | repeat (n) @event
const SyntaxNode* Parser::parse_timing_control() {
    switch (kind()) {
    case TokenKind::Hash: {
        const Token* hash = take();
        return f_.delay_control(SyntaxKind::DelayControl, hash, parse_delay_value());
    }
    case TokenKind::DoubleHash: {
        const Token* hash = take();
        return f_.delay_control(SyntaxKind::CycleDelay, hash, parse_delay_value());
    }
    case TokenKind::RepeatKeyword: {
        const Token* keyword = take();
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* count = parse_expression();
        const Token* close = expect(TokenKind::CloseParenthesis);
        // The event is required after the repeat count. If it is absent, this is reported and the
        // node is still built with a null event.
        const SyntaxNode* event = (at(TokenKind::At) || at(TokenKind::Hash)) ? parse_timing_control() : nullptr;
        if (!event) report_expected(TokenKind::At);
        return f_.repeated_event_control(keyword, open, count, close, event);
    }
    case TokenKind::At: {
        // The lexer has joined tokens "(*" and "*)", so an implicit event list can arrive in
        // several shapes, tested below before the general parenthesised list. The node takes
        // opener, star and closer, and a joined token fills one slot while the other part stays
        // null.
        const Token* at_token = take();
        if (at(TokenKind::Star)) return f_.implicit_event_control(at_token, nullptr, take(), nullptr);
        // "@(*)" written without spaces arrives as "(*" and ")": the joined token goes into the
        // opening slot and the star is null.
        if (at(TokenKind::OpenParenthesisStar) && kind(1) == TokenKind::CloseParenthesis) {
            const Token* open = take();
            return f_.implicit_event_control(at_token, open, nullptr, take());
        }
        if (at(TokenKind::OpenParenthesis) && kind(1) == TokenKind::StarCloseParenthesis) {
            const Token* open = take();
            // "@( *)" arrives as "(" and "*)": the joined token goes into the star slot and the
            // closer is null.
            return f_.implicit_event_control(at_token, open, take(), nullptr);
        }
        // With spaces on both sides, "@( * )", all three are separate tokens and each slot is
        // filled. The two first ones are taken in statements of their own to keep their order.
        if (at(TokenKind::OpenParenthesis) && kind(1) == TokenKind::Star && kind(2) == TokenKind::CloseParenthesis) {
            const Token* open = take();
            const Token* star = take();
            return f_.implicit_event_control(at_token, open, star, take());
        }
        if (at(TokenKind::OpenParenthesis)) {
            const Token* open = take();
            const SyntaxNode* events = parse_event_expression();
            const Token* close = expect(TokenKind::CloseParenthesis);
            return f_.event_control(at_token, f_.parenthesized_event_expression(open, events, close));
        }
        // Without parentheses only a name may follow, as in "@clk"; an edge or a list needs them.
        return f_.event_control(at_token, parse_hierarchical_name());
    }
    default:
        report_expected(TokenKind::Hash);
        // Callers look at the token before they call, so this is a fallback: it reports, takes
        // nothing and still returns a node.
        return f_.delay_control(SyntaxKind::DelayControl, missing(TokenKind::Hash), nullptr);
    }
}

// A delay value: number, time literal, name, or ( mintypmax ).
const SyntaxNode* Parser::parse_delay_value() {
    switch (kind()) {
    case TokenKind::IntegerLiteral:
    case TokenKind::IntegerBase:
        return parse_number();
    case TokenKind::RealLiteral:
        return f_.literal_expression(SyntaxKind::RealLiteralExpression, take());
    case TokenKind::TimeLiteral:
        return f_.literal_expression(SyntaxKind::TimeLiteralExpression, take());
    case TokenKind::Identifier:
    case TokenKind::SystemIdentifier:
        return parse_name();
    case TokenKind::OpenParenthesis: {
        const Token* open = take();
        const SyntaxNode* value = parse_mintypmax();
        return f_.parenthesized_expression(open, value, expect(TokenKind::CloseParenthesis));
    }
    default:
        error(DiagCode::ExpectedExpression, peek()->location());
        // A placeholder name is returned instead of null and no token is taken, so the caller can
        // still build its node.
        return f_.identifier_name(missing(TokenKind::Identifier));
    }
}

// event { (or | ,) event }
const SyntaxNode* Parser::parse_event_expression() {
    // Parenthesised events lead from parse_event_primary back into this method, so a single depth
    // check here bounds the recursion of both.
    if (depth_exceeded()) return f_.identifier_name(missing(TokenKind::Identifier));
    DepthGuard guard(*this);
    const SyntaxNode* left = parse_event_primary();
    for (int g = 0; g < 1000000 && (at(TokenKind::OrKeyword) || at(TokenKind::Comma)); ++g) {
        const Token* op = take();
        // The tree leans to the left: "a or b, c" becomes ((a or b), c). The word "or" and the
        // comma are treated alike, and the token kept in the node shows which was written.
        left = f_.binary_event_expression(left, op, parse_event_primary());
    }
    return left;
}

// [edge] expr [iff expr] | ( event_expression )
const SyntaxNode* Parser::parse_event_primary() {
    // A parenthesis opens a nested event only if an edge keyword or another parenthesis follows.
    // For "(a)" the parenthesis is left to parse_expression as part of an ordinary expression.
    if (at(TokenKind::OpenParenthesis) &&
        (kind(1) == TokenKind::PosEdgeKeyword || kind(1) == TokenKind::NegEdgeKeyword || kind(1) == TokenKind::EdgeKeyword ||
         kind(1) == TokenKind::OpenParenthesis)) {
        const Token* open = take();
        const SyntaxNode* inner = parse_event_expression();
        return f_.parenthesized_event_expression(open, inner, expect(TokenKind::CloseParenthesis));
    }
    const Token* edge = nullptr;
    if (at(TokenKind::PosEdgeKeyword) || at(TokenKind::NegEdgeKeyword) || at(TokenKind::EdgeKeyword)) edge = take();
    const SyntaxNode* expr = parse_expression();
    const Token* iff = take_if(TokenKind::IffKeyword);
    // The guard after iff belongs to this one event: in "posedge clk iff en or negedge rst" it
    // applies to the clock edge, and the second event is read by the loop in
    // parse_event_expression.
    const SyntaxNode* cond = iff ? parse_expression() : nullptr;
    return f_.signal_event_expression(edge, expr, iff, cond);
}

}  // namespace korvel::sv
