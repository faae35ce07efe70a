// Declarations: imports, data, nets, typedefs, genvars, continuous assignments, processes.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// ---- declarations ----

const SyntaxNode* Parser::parse_import_export(const SyntaxNode* attributes) {
    const Token* keyword = take();
    Elements items;
    // "export *::*;" is the only form with a star in the package position. After import, the same
    // text goes to parse_package_import_item, which expects an identifier there.
    if (keyword->kind() == TokenKind::ExportKeyword && at(TokenKind::Star) && kind(1) == TokenKind::DoubleColon) {
        const Token* star = take();
        const Token* colons = take();
        items.push_back(f_.package_import_item(star, colons, expect(TokenKind::Star)));
    } else {
        // Items and commas are stored in turn for make_separated; the loop ends at the first item
        // without a comma after it.
        for (int guard = 0; guard < 100000; ++guard) {
            items.push_back(parse_package_import_item());
            if (!at(TokenKind::Comma)) break;
            items.push_back(take());
        }
    }
    SyntaxKind k = keyword->kind() == TokenKind::ExportKeyword ? SyntaxKind::PackageExportDeclaration
                                                               : SyntaxKind::PackageImportDeclaration;
    return f_.package_import_declaration(k, attributes, keyword, make_separated(items), expect(TokenKind::Semicolon));
}

// Reads "pkg::name" or "pkg::*". Each part goes through expect or expect_identifier, so an
// incomplete item still yields a node.
const SyntaxNode* Parser::parse_package_import_item() {
    const Token* package = expect_identifier();
    const Token* colons = expect(TokenKind::DoubleColon);
    const Token* item = at(TokenKind::Star) ? take() : expect_identifier();
    return f_.package_import_item(package, colons, item);
}

const SyntaxNode* Parser::parse_data_declaration(const SyntaxNode* attributes) {
    Elements modifiers;
    // Modifiers are accepted in any order and number; repeated or conflicting ones are not
    // rejected here.
    while (at(TokenKind::ConstKeyword) || at(TokenKind::VarKeyword) || at(TokenKind::StaticKeyword) ||
           at(TokenKind::AutomaticKeyword))
        modifiers.push_back(take());
    bool has_var = false;
    for (const auto& m : modifiers) has_var = has_var || m.token()->kind() == TokenKind::VarKeyword;
    const SyntaxNode* type;
    // After var the type may be left out. In "var x;" the identifier is the variable itself, so
    // type stays null; in "var my_t x;" the lookahead sees a declaration and my_t is read as the
    // type.
    if (has_var && at(TokenKind::Identifier) && !looks_like_declaration(0)) type = nullptr;
    else type = parse_data_type(has_var);
    const SyntaxNode* declarators = parse_declarators(true);
    return f_.data_declaration(attributes, make_list(modifiers, SyntaxKind::TokenList), type, declarators,
                               expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_net_declaration(const SyntaxNode* attributes) {
    const Token* net_type = take();
    // A parenthesis right after the net keyword can only open a drive strength, since neither a
    // type nor a net name starts with one.
    const SyntaxNode* strength = at(TokenKind::OpenParenthesis) ? parse_drive_strength() : nullptr;
    const Token* expansion = nullptr;
    if (at(TokenKind::VectoredKeyword) || at(TokenKind::ScalaredKeyword)) expansion = take();
    const SyntaxNode* type = nullptr;
    // An identifier may be the type or already the net: "wire my_t w;" has a type, while "wire w;"
    // leaves type null and w to the declarators.
    if (at(TokenKind::Identifier)) {
        if (looks_like_declaration(0)) type = parse_data_type(false);
    } else if (!at(TokenKind::Hash)) {
        type = parse_data_type(true);
    }
    const SyntaxNode* delay = at(TokenKind::Hash) ? parse_delay3() : nullptr;
    const SyntaxNode* declarators = parse_declarators(true);
    return f_.net_declaration(attributes, net_type, strength, expansion, type, delay, declarators,
                              expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_nettype_declaration(const SyntaxNode* attributes) {
    const Token* keyword = take();
    const SyntaxNode* type = parse_data_type(false);
    const Token* name = expect_identifier();
    const Token* with_keyword = take_if(TokenKind::WithKeyword);
    // The resolution function is optional; without the with keyword, both it and its name stay
    // null.
    const SyntaxNode* resolver = with_keyword ? parse_name() : nullptr;
    return f_.net_type_declaration(attributes, keyword, type, name, with_keyword, resolver,
                                   expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_typedef(const SyntaxNode* attributes) {
    const Token* typedef_keyword = take();
    // Forward declarations: typedef name; typedef enum|struct|union|class|interface class name;
    TokenKind k = kind();
    // The lookahead must reach the semicolon, because full typedefs start the same way: "typedef
    // my_t;" is a forward declaration, but "typedef my_t other_t;" is not. "interface class" needs
    // no such check, as it does not begin a data type.
    if ((k == TokenKind::Identifier && kind(1) == TokenKind::Semicolon) ||
        ((k == TokenKind::EnumKeyword || k == TokenKind::StructKeyword || k == TokenKind::UnionKeyword ||
          k == TokenKind::ClassKeyword) &&
         kind(1) == TokenKind::Identifier && kind(2) == TokenKind::Semicolon) ||
        (k == TokenKind::InterfaceKeyword && kind(1) == TokenKind::ClassKeyword)) {
        const Token* keyword = nullptr;
        const Token* class_keyword = nullptr;
        // A bare "typedef name;" leaves keyword null, and class_keyword is set only for the
        // interface class form.
        if (k != TokenKind::Identifier) keyword = take();
        if (k == TokenKind::InterfaceKeyword) class_keyword = take();
        const Token* name = expect_identifier();
        return f_.forward_typedef_declaration(attributes, typedef_keyword, keyword, class_keyword, name,
                                              expect(TokenKind::Semicolon));
    }
    const SyntaxNode* type = parse_data_type(false);
    const Token* name = expect_identifier();
    // Unpacked dimensions follow the new name, as in "typedef logic [7:0] mem_t [4];", while
    // packed ones belong to the type read before it.
    const SyntaxNode* dims = parse_dimensions();
    return f_.typedef_declaration(attributes, typedef_keyword, type, name, dims, expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_genvar_declaration(const SyntaxNode* attributes) {
    const Token* keyword = take();
    Elements names;
    for (int guard = 0; guard < 100000; ++guard) {
        // Each token is wrapped in a name node, so the list holds nodes separated by comma tokens,
        // as in the other lists.
        names.push_back(f_.identifier_name(expect_identifier()));
        if (!at(TokenKind::Comma)) break;
        names.push_back(take());
    }
    return f_.genvar_declaration(attributes, keyword, make_separated(names), expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_continuous_assign(const SyntaxNode* attributes) {
    const Token* keyword = take();
    // No assignment target starts with a parenthesis, so one here must open a drive strength.
    // Strength comes before delay in the grammar, and both are optional.
    const SyntaxNode* strength = at(TokenKind::OpenParenthesis) ? parse_drive_strength() : nullptr;
    const SyntaxNode* delay = at(TokenKind::Hash) ? parse_delay3() : nullptr;
    Elements assignments;
    for (int guard = 0; guard < 100000; ++guard) {
        // Target and equals sign are read into locals first, so that parse_expression is the only
        // consuming call among the arguments below.
        const SyntaxNode* left = parse_lvalue();
        const Token* eq = expect(TokenKind::Equals);
        assignments.push_back(f_.assignment_expression(SyntaxKind::AssignmentExpression, left, eq, nullptr,
                                                       parse_expression()));
        if (!at(TokenKind::Comma)) break;
        assignments.push_back(take());
    }
    return f_.continuous_assign(attributes, keyword, strength, delay, make_separated(assignments),
                                expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_procedural_block(const SyntaxNode* attributes) {
    // Taken unchecked, and a keyword without its own case becomes an AlwaysBlock. Callers must
    // therefore come here only on a keyword that starts a process.
    const Token* keyword = take();
    SyntaxKind k;
    switch (keyword->kind()) {
    case TokenKind::InitialKeyword: k = SyntaxKind::InitialBlock; break;
    case TokenKind::FinalKeyword: k = SyntaxKind::FinalBlock; break;
    case TokenKind::AlwaysCombKeyword: k = SyntaxKind::AlwaysCombBlock; break;
    case TokenKind::AlwaysFFKeyword: k = SyntaxKind::AlwaysFFBlock; break;
    case TokenKind::AlwaysLatchKeyword: k = SyntaxKind::AlwaysLatchBlock; break;
    default: k = SyntaxKind::AlwaysBlock; break;
    }
    return f_.procedural_block(k, attributes, keyword, parse_statement());
}

}  // namespace korvel::sv
