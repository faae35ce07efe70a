// Functions, tasks, DPI imports and exports, modports, defparam and elaboration tasks.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// ---- subroutines ----

const SyntaxNode* Parser::parse_function(const SyntaxNode* attributes) {
    // Read before the prototype is parsed, because parse_function_prototype takes the keyword and
    // it can't be looked at afterwards.
    bool is_task = at(TokenKind::TaskKeyword);
    const SyntaxNode* prototype = parse_function_prototype(is_task);
    const Token* semi = expect(TokenKind::Semicolon);
    TokenKind end_kind = is_task ? TokenKind::EndTaskKeyword : TokenKind::EndFunctionKeyword;
    const SyntaxNode* items = parse_block_items(end_kind);
    const Token* end;
    if (at(end_kind)) {
        end = take();
        // A real end keyword means the parser is back in step with the source, so error reporting
        // is turned on again. The branch below leaves the flag as it is.
        suppress_errors_ = false;
    } else {
        // error() can return null, so the arguments are streamed only when there is a diagnostic
        // to fill. It is placed at the end of the previous token, where the keyword was due.
        if (auto* d = error(DiagCode::MissingEnd, previous_end())) *d << token_text(end_kind) << (is_task ? "task" : "function");
        end = missing(end_kind);
    }
    // The end label is parsed last, after the end token is held in a local. It is given the last
    // token of the name, so for a scoped name such as c::f it gets f and not the scope.
    return f_.function_declaration(is_task ? SyntaxKind::TaskDeclaration : SyntaxKind::FunctionDeclaration, attributes,
                                   prototype, semi, items, end,
                                   parse_end_label(prototype->as<FunctionPrototypeSyntax>().name()->last_token()));
}

// function|task [lifetime] [return type] [scope::]name [(ports)]
const SyntaxNode* Parser::parse_function_prototype(bool is_task) {
    const Token* keyword = take();
    const Token* lifetime = nullptr;
    if (at(TokenKind::AutomaticKeyword) || at(TokenKind::StaticKeyword)) lifetime = take();
    const SyntaxNode* return_type = nullptr;
    const SyntaxNode* name = nullptr;
    if (!is_task) {
        // A leading identifier may be the return type or the function's own name, and only the
        // token after it decides. In "function my_t f;" an identifier follows, so my_t becomes the
        // type. In "function f;" a semicolon follows, so f is already the name.
        if (at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier)) {
            const SyntaxNode* first = parse_name();
            if (at(TokenKind::OpenBracket) || at(TokenKind::Identifier) || at(TokenKind::NewKeyword)) {
                return_type = f_.named_type(first, parse_dimensions());
            } else {
                name = first;
            }
        } else if (!at(TokenKind::NewKeyword)) {
            return_type = parse_data_type(true);
        }
    }
    // Still null for tasks, for functions whose return type was just read, and for "new", which
    // has no return type.
    if (!name) name = parse_name();
    // A null port list means no parentheses were written; "()" gives a list node with no ports in
    // it.
    const SyntaxNode* ports = at(TokenKind::OpenParenthesis) ? parse_function_port_list() : nullptr;
    return f_.function_prototype(keyword, lifetime, return_type, name, ports);
}

const SyntaxNode* Parser::parse_function_port_list() {
    const Token* open = take();
    Elements ports;
    if (!at(TokenKind::CloseParenthesis)) {
        // Ports and commas go into one vector in source order, so "(int a, int b)" gives port,
        // comma, port. The loop ends when no comma follows or when a port consumed no tokens; the
        // guard caps the number of passes.
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            ports.push_back(parse_function_port());
            if (!at(TokenKind::Comma) || pos_ == start) break;
            ports.push_back(take());
        }
    }
    return f_.function_port_list(open, make_separated(ports), expect(TokenKind::CloseParenthesis));
}

// [const] [input|output|inout|ref] [var] [type] name [dims] [= default]
const SyntaxNode* Parser::parse_function_port() {
    const SyntaxNode* attributes = parse_attributes();
    const Token* const_keyword = take_if(TokenKind::ConstKeyword);
    const Token* direction = nullptr;
    if (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword) || at(TokenKind::InoutKeyword) ||
        at(TokenKind::RefKeyword))
        direction = take();
    const Token* var_keyword = take_if(TokenKind::VarKeyword);
    const SyntaxNode* type = nullptr;
    if (at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier)) {
        // For "my_t a" the lookahead sees a type followed by a name. For a bare "a" the type stays
        // null and the identifier is left for parse_declarator.
        if (looks_like_declaration(0)) type = parse_data_type(false);
    } else {
        type = parse_data_type(true);
    }
    return f_.function_port(attributes, const_keyword, direction, var_keyword, type, parse_declarator(true));
}

// import "DPI-C" [context|pure] [c_name =] prototype ;   export "DPI-C" [c_name =] function|task name ;
const SyntaxNode* Parser::parse_dpi_import_export(const SyntaxNode* attributes) {
    // Both tokens are taken unchecked, so the caller must already have seen the keyword and the
    // string after it.
    const Token* keyword = take();
    const Token* spec = take();
    if (keyword->kind() == TokenKind::ImportKeyword) {
        const Token* property = nullptr;
        if (at(TokenKind::ContextKeyword) || at(TokenKind::PureKeyword)) property = take();
        const Token* c_identifier = nullptr;
        const Token* equals = nullptr;
        // Two tokens of lookahead are needed: an identifier counts as the C name only when "="
        // follows. Otherwise it is left in place and the keyword check below reports it.
        if (at(TokenKind::Identifier) && kind(1) == TokenKind::Equals) {
            c_identifier = take();
            equals = take();
        }
        const SyntaxNode* prototype;
        if (at(TokenKind::FunctionKeyword) || at(TokenKind::TaskKeyword)) {
            // at() only peeks, so the prototype parser still finds the keyword it takes first.
            prototype = parse_function_prototype(at(TokenKind::TaskKeyword));
        } else {
            if (auto* d = error(DiagCode::ExpectedToken, previous_end())) *d << "'function' or 'task'";
            // Code that reads an import node must accept a null prototype. The export path
            // differs: it puts in a missing function keyword and goes on to the name.
            prototype = nullptr;
        }
        return f_.dpi_import(attributes, keyword, spec, property, c_identifier, equals, prototype,
                             expect(TokenKind::Semicolon));
    }
    const Token* c_identifier = nullptr;
    const Token* equals = nullptr;
    if (at(TokenKind::Identifier) && kind(1) == TokenKind::Equals) {
        c_identifier = take();
        equals = take();
    }
    const Token* function_or_task;
    if (at(TokenKind::FunctionKeyword) || at(TokenKind::TaskKeyword)) {
        function_or_task = take();
    } else {
        if (auto* d = error(DiagCode::ExpectedToken, previous_end())) *d << "'function' or 'task'";
        function_or_task = missing(TokenKind::FunctionKeyword);
    }
    const Token* name = expect_identifier();
    return f_.dpi_export(attributes, keyword, spec, c_identifier, equals, function_or_task, name,
                         expect(TokenKind::Semicolon));
}

// ---- interface items ----

const SyntaxNode* Parser::parse_modport(const SyntaxNode* attributes) {
    const Token* keyword = take();
    Elements items;
    for (int guard = 0; guard < 100000; ++guard) {
        items.push_back(parse_modport_item());
        // Each further pass has taken a comma first, so the loop moves forward even if an item
        // consumes nothing.
        if (!at(TokenKind::Comma)) break;
        items.push_back(take());
    }
    return f_.modport_declaration(attributes, keyword, make_separated(items), expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_modport_item() {
    const Token* name = expect_identifier();
    const Token* open = expect(TokenKind::OpenParenthesis);
    Elements ports;
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            ports.push_back(parse_modport_port());
            // A port that consumed nothing ends the list, and the closing parenthesis is then
            // expected at that point.
            if (!at(TokenKind::Comma) || pos_ == start) break;
            ports.push_back(take());
        }
    }
    return f_.modport_item(name, open, make_separated(ports), expect(TokenKind::CloseParenthesis));
}

// [direction] name | [direction] .name(expr) | import|export name-or-prototype | clocking name.
// A port without a direction takes the one before it.
const SyntaxNode* Parser::parse_modport_port() {
    const SyntaxNode* attributes = parse_attributes();
    if (at(TokenKind::ClockingKeyword)) {
        // Held in a local because C++ leaves the order of argument evaluation open, and the
        // keyword must be taken before the name.
        const Token* clocking = take();
        return f_.modport_clocking_port(attributes, clocking, expect_identifier());
    }
    if (at(TokenKind::ImportKeyword) || at(TokenKind::ExportKeyword)) {
        const Token* keyword = take();
        const SyntaxNode* proto;
        // "import f" gives a plain identifier node, while "import function int f(int x)" gives a
        // full prototype, so readers of the node must handle both.
        if (at(TokenKind::FunctionKeyword) || at(TokenKind::TaskKeyword)) proto = parse_function_prototype(at(TokenKind::TaskKeyword));
        else proto = f_.identifier_name(expect_identifier());
        return f_.modport_subroutine_port(attributes, keyword, proto);
    }
    // Stays null when none is written. In "input a, b" the node for b has no direction, so whoever
    // reads the list has to carry input over from a.
    const Token* direction = nullptr;
    if (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword) || at(TokenKind::InoutKeyword) ||
        at(TokenKind::RefKeyword))
        direction = take();
    if (at(TokenKind::Dot)) {
        const Token* dot = take();
        const Token* name = expect_identifier();
        const Token* open = expect(TokenKind::OpenParenthesis);
        // ".p()" is accepted and leaves the expression null; the dot and parentheses still set it
        // apart from a plain port.
        const SyntaxNode* expr = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression();
        return f_.modport_simple_port(attributes, direction, dot, name, open, expr, expect(TokenKind::CloseParenthesis));
    }
    return f_.modport_simple_port(attributes, direction, nullptr, expect_identifier(), nullptr, nullptr, nullptr);
}

const SyntaxNode* Parser::parse_defparam(const SyntaxNode* attributes) {
    const Token* keyword = take();
    Elements assignments;
    for (int guard = 0; guard < 100000; ++guard) {
        // Name, "=" and value are read in separate steps to keep source order. "defparam u1.W = 8,
        // u2.W = 16;" gives assignment, comma, assignment.
        const SyntaxNode* name = parse_hierarchical_name();
        const Token* eq = expect(TokenKind::Equals);
        assignments.push_back(f_.def_param_assignment(name, eq, parse_mintypmax()));
        if (!at(TokenKind::Comma)) break;
        assignments.push_back(take());
    }
    return f_.def_param(attributes, keyword, make_separated(assignments), expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_elab_system_task(const SyntaxNode* attributes) {
    // Taken without a check, so the caller must have recognised the task name. Arguments are null
    // when no parenthesis follows, as in "$fatal;".
    const Token* name = take();
    const SyntaxNode* args = at(TokenKind::OpenParenthesis) ? parse_argument_list() : nullptr;
    return f_.elab_system_task(attributes, name, args, expect(TokenKind::Semicolon));
}

}  // namespace korvel::sv
