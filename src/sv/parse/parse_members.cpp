// Member dispatch, design units (modules, interfaces, programs, packages), parameters and ports.
#include "sv/parse/parser.hpp"

namespace korvel::sv {

// Turns the token stream into a tree of members. This loop and parse_member_list read attributes
// and hand them to parse_member, which picks a parser from the current token kind and, where that
// is not enough, from a few tokens of lookahead. Design units go through parse_module, which reads
// a header and then calls parse_member_list for the body, so units can nest. The methods share the
// cursor pos_ and the node factory f_, and tokens must be taken in source order. A null from
// parse_member means no member starts here; the loops then keep the unparsed tokens in the tree as
// skipped ones.
const CompilationUnitSyntax* Parser::parse_compilation_unit() {
    Elements members;
    while (!at(TokenKind::EndOfFile)) {
        std::size_t start = pos_;
        const SyntaxNode* attributes = parse_attributes();
        const SyntaxNode* member = parse_member(attributes, false);
        if (member) {
            members.push_back(member);
        } else if (attributes) {
            // Attributes with nothing to attach to are kept on an empty member whose semicolon is
            // a placeholder, so they stay in the tree. The cursor has already moved past them, so
            // the check below lets this turn end and the offending token is handled on the next
            // one.
            members.push_back(f_.empty_member(attributes, missing(TokenKind::Semicolon)));
            error(DiagCode::ExpectedMember, peek()->location());
        }
        // A turn that took no token would meet the same one again without end. Only skip_tokens
        // moves the cursor in that case, so the loop relies on it taking at least one token.
        if (pos_ == start) members.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    // The loop ends only at EndOfFile, so this take() stores that token in the root node.
    return f_.compilation_unit(make_list(members), take());
}

// Reads members up to the end keyword but leaves that keyword to the caller, which also has to
// cope with its absence: the loop stops just as well at the end of the file or when
// at_closing_keyword() holds. The flag in_generate is only passed through to parse_member.
const SyntaxNode* Parser::parse_member_list(TokenKind end, bool in_generate) {
    EndScope scope(*this, end);
    Elements members;
    while (!at(TokenKind::EndOfFile) && !at(end) && !at_closing_keyword()) {
        std::size_t start = pos_;
        const SyntaxNode* attributes = parse_attributes();
        const SyntaxNode* member = parse_member(attributes, in_generate);
        if (member) {
            members.push_back(member);
        } else if (attributes) {
            members.push_back(f_.empty_member(attributes, missing(TokenKind::Semicolon)));
        }
        if (pos_ == start) members.push_back(skip_tokens(DiagCode::ExpectedMember, &Parser::at_member_sync));
    }
    return make_list(members);
}

// Shared by member dispatch, port headers and block items, so a keyword added here becomes a net
// type in all three places.
bool Parser::is_net_type(TokenKind k) const {
    switch (k) {
    case TokenKind::WireKeyword:
    case TokenKind::TriKeyword:
    case TokenKind::WandKeyword:
    case TokenKind::WorKeyword:
    case TokenKind::TriAndKeyword:
    case TokenKind::TriOrKeyword:
    case TokenKind::Tri0Keyword:
    case TokenKind::Tri1Keyword:
    case TokenKind::TriRegKeyword:
    case TokenKind::Supply0Keyword:
    case TokenKind::Supply1Keyword:
    case TokenKind::UWireKeyword:
    case TokenKind::InterconnectKeyword:
        return true;
    default:
        return false;
    }
}

// parse_member asks this only in its default branch, after is_net_type, so a keyword that has its
// own case there never gets this far.
bool Parser::is_gate_type(TokenKind k) const {
    switch (k) {
    case TokenKind::AndKeyword:
    case TokenKind::NandKeyword:
    case TokenKind::OrKeyword:
    case TokenKind::NorKeyword:
    case TokenKind::XorKeyword:
    case TokenKind::XnorKeyword:
    case TokenKind::BufKeyword:
    case TokenKind::NotKeyword:
    case TokenKind::BufIf0Keyword:
    case TokenKind::BufIf1Keyword:
    case TokenKind::NotIf0Keyword:
    case TokenKind::NotIf1Keyword:
    case TokenKind::NmosKeyword:
    case TokenKind::PmosKeyword:
    case TokenKind::RNmosKeyword:
    case TokenKind::RPmosKeyword:
    case TokenKind::CmosKeyword:
    case TokenKind::RCmosKeyword:
    case TokenKind::TranKeyword:
    case TokenKind::RTranKeyword:
    case TokenKind::TranIf0Keyword:
    case TokenKind::TranIf1Keyword:
    case TokenKind::RTranIf0Keyword:
    case TokenKind::RTranIf1Keyword:
    case TokenKind::PullUpKeyword:
    case TokenKind::PullDownKeyword:
        return true;
    default:
        return false;
    }
}

// Identifier [#(...)] name [dims] ( -> a module, interface, program or UDP instance.
bool Parser::at_instantiation() const {
    // Pure lookahead: i counts tokens from the current one and nothing is taken, so the caller can
    // still try a data declaration after a false result.
    if (!at(TokenKind::Identifier)) return false;
    std::size_t i = 1;
    if (kind(i) == TokenKind::Hash) {
        // skip_balanced gets the index of the opening bracket and gives the index after its
        // partner. For "fifo #(8) u0 (" the parenthesis is token 2, so i becomes 5, the index of
        // u0. For "fifo #8 u0 (" the other branch goes from 1 to 3, again u0.
        if (kind(i + 1) == TokenKind::OpenParenthesis) i = skip_balanced(i + 1);
        else i += 2;  // #8: a single value
    }
    // The instance name is required here, so "fifo (" is not taken for an instantiation.
    if (kind(i) != TokenKind::Identifier) return false;
    ++i;
    while (kind(i) == TokenKind::OpenBracket) i = skip_balanced(i);
    // The parenthesis is what separates the two readings of two names in a row: "fifo u0 (" is an
    // instance, while "word_t w;" ends in a semicolon and is left to at_data_declaration.
    return kind(i) == TokenKind::OpenParenthesis;
}

// Decides by lookahead alone whether a declaration starts here. Both parse_member and
// parse_block_item rely on it, so a change affects module bodies and procedural blocks alike.
bool Parser::at_data_declaration() const {
    switch (kind()) {
    case TokenKind::ConstKeyword:
    case TokenKind::VarKeyword:
    case TokenKind::AutomaticKeyword:
    case TokenKind::StructKeyword:
    case TokenKind::UnionKeyword:
    case TokenKind::EnumKeyword:
        return true;
    case TokenKind::StaticKeyword:
        // "static constraint" opens a constraint, not a variable.
        return kind(1) != TokenKind::ConstraintKeyword;
    case TokenKind::VirtualKeyword:
        // Only a virtual interface type counts, written with the keyword or with just the
        // interface name. "virtual class" and "virtual function" have other keywords in second
        // place and give false.
        return kind(1) == TokenKind::InterfaceKeyword || kind(1) == TokenKind::Identifier;
    case TokenKind::TypeKeyword:
        // "type(x) y;" declares y with the type of x; without the parenthesis the keyword does not
        // start a data declaration.
        return kind(1) == TokenKind::OpenParenthesis;
    case TokenKind::Identifier:
    case TokenKind::SystemIdentifier:
        return looks_like_declaration(0);
    default:
        // A type keyword followed by an apostrophe is a cast such as int'(x), which belongs to an
        // expression. Without this test a statement starting with a cast would be read as a
        // declaration.
        return (is_integer_type(kind()) || is_keyword_type(kind())) && kind(1) != TokenKind::Apostrophe;
    }
}

// Dispatches on the current token. The null returns written out in this method all come before any
// token is taken, so the calling loop can compare pos_ with its start and skip. Keep that property
// when adding a case: look ahead with kind(n) first and take only once the choice is certain.
const SyntaxNode* Parser::parse_member(const SyntaxNode* attributes, bool in_generate) {
    // Members nest through generate blocks and nested units, so recursion is bounded here. A null
    // makes the caller skip tokens instead of descending further.
    if (depth_exceeded()) return nullptr;
    DepthGuard guard(*this);
    switch (kind()) {
    case TokenKind::ModuleKeyword:
    case TokenKind::MacroModuleKeyword:
        return parse_module(attributes, SyntaxKind::ModuleDeclaration, SyntaxKind::ModuleHeader,
                            TokenKind::EndModuleKeyword);
    case TokenKind::InterfaceKeyword:
        // "interface class" declares a class, so it must be told apart before the keyword is
        // treated as the start of an interface.
        if (kind(1) == TokenKind::ClassKeyword) return parse_class(attributes);
        return parse_module(attributes, SyntaxKind::InterfaceDeclaration, SyntaxKind::InterfaceHeader,
                            TokenKind::EndInterfaceKeyword);
    case TokenKind::ProgramKeyword:
        return parse_module(attributes, SyntaxKind::ProgramDeclaration, SyntaxKind::ProgramHeader,
                            TokenKind::EndProgramKeyword);
    case TokenKind::PackageKeyword:
        return parse_module(attributes, SyntaxKind::PackageDeclaration, SyntaxKind::PackageHeader,
                            TokenKind::EndPackageKeyword);
    case TokenKind::ExternKeyword:
        if (kind(1) == TokenKind::ModuleKeyword || kind(1) == TokenKind::MacroModuleKeyword ||
            kind(1) == TokenKind::InterfaceKeyword || kind(1) == TokenKind::ProgramKeyword ||
            kind(1) == TokenKind::PrimitiveKeyword)
            return parse_extern_module(attributes);
        return nullptr;
    case TokenKind::PrimitiveKeyword:
        return parse_udp(attributes);
    case TokenKind::ConfigKeyword:
        return parse_unsupported(attributes, SyntaxKind::ConfigDeclaration, "configuration",
                                 TokenKind::EndConfigKeyword);
    case TokenKind::LibraryKeyword:
        return parse_unsupported(attributes, SyntaxKind::LibraryDeclaration, "library declaration",
                                 TokenKind::Semicolon);
    case TokenKind::BindKeyword:
        return parse_unsupported(attributes, SyntaxKind::BindDirective, "bind", TokenKind::Semicolon);
    case TokenKind::AliasKeyword:
        return parse_unsupported(attributes, SyntaxKind::NetAlias, "net alias", TokenKind::Semicolon);
    case TokenKind::ClassKeyword:
        return parse_class(attributes);
    case TokenKind::VirtualKeyword:
        if (kind(1) == TokenKind::ClassKeyword) return parse_class(attributes);
        return parse_data_declaration(attributes);
    case TokenKind::TimeUnitKeyword:
    case TokenKind::TimePrecisionKeyword:
        return parse_timeunits(attributes);
    case TokenKind::ImportKeyword:
        // A string after import or export, as in import "DPI-C", marks the foreign function form;
        // a package import such as "import p::*;" has a name there.
        if (kind(1) == TokenKind::StringLiteral) return parse_dpi_import_export(attributes);
        return parse_import_export(attributes);
    case TokenKind::ExportKeyword:
        if (kind(1) == TokenKind::StringLiteral) return parse_dpi_import_export(attributes);
        return parse_import_export(attributes);
    case TokenKind::ParameterKeyword:
    case TokenKind::LocalParamKeyword:
        return parse_parameter_declaration_statement(attributes);
    case TokenKind::SpecParamKeyword:
        return parse_parameter_declaration_statement(attributes);
    case TokenKind::TypeDefKeyword:
        return parse_typedef(attributes);
    case TokenKind::NetTypeKeyword:
        return parse_nettype_declaration(attributes);
    case TokenKind::GenVarKeyword:
        return parse_genvar_declaration(attributes);
    case TokenKind::AssignKeyword:
        return parse_continuous_assign(attributes);
    case TokenKind::InitialKeyword:
    case TokenKind::FinalKeyword:
    case TokenKind::AlwaysKeyword:
    case TokenKind::AlwaysCombKeyword:
    case TokenKind::AlwaysFFKeyword:
    case TokenKind::AlwaysLatchKeyword:
        return parse_procedural_block(attributes);
    case TokenKind::GenerateKeyword:
        return parse_generate_region(attributes);
    case TokenKind::ForKeyword:
        return parse_loop_generate(attributes);
    case TokenKind::IfKeyword:
        return parse_if_generate(attributes);
    case TokenKind::CaseKeyword:
        return parse_case_generate(attributes);
    case TokenKind::BeginKeyword:
        // A bare begin is passed on with true whatever in_generate says, unlike the named form
        // "name : begin" further down, which passes the caller's flag.
        return parse_generate_block(true, attributes);
    case TokenKind::FunctionKeyword:
    case TokenKind::TaskKeyword:
        return parse_function(attributes);
    case TokenKind::ModPortKeyword:
        return parse_modport(attributes);
    case TokenKind::DefParamKeyword:
        return parse_defparam(attributes);
    case TokenKind::SystemIdentifier:
        // System identifiers share one token kind, so the four elaboration tasks are recognised by
        // their spelling. Another system name can still begin a declaration, which is tried next.
        if (peek()->raw_text() == "$error" || peek()->raw_text() == "$warning" || peek()->raw_text() == "$info" ||
            peek()->raw_text() == "$fatal")
            return parse_elab_system_task(attributes);
        if (at_data_declaration()) return parse_data_declaration(attributes);
        return nullptr;
    case TokenKind::Semicolon:
        return f_.empty_member(attributes, take());
    case TokenKind::SpecifyKeyword:
        return parse_token_block(attributes, SyntaxKind::SpecifyBlock, TokenKind::EndSpecifyKeyword);
    case TokenKind::CoverGroupKeyword:
        return parse_token_block(attributes, SyntaxKind::CovergroupDeclaration, TokenKind::EndGroupKeyword);
    case TokenKind::PropertyKeyword:
        return parse_token_block(attributes, SyntaxKind::PropertyDeclaration, TokenKind::EndPropertyKeyword);
    case TokenKind::SequenceKeyword:
        return parse_token_block(attributes, SyntaxKind::SequenceDeclaration, TokenKind::EndSequenceKeyword);
    case TokenKind::CheckerKeyword:
        return parse_token_block(attributes, SyntaxKind::CheckerDeclaration, TokenKind::EndCheckerKeyword);
    case TokenKind::LetKeyword:
        return parse_tokens_to_semicolon(attributes, SyntaxKind::LetDeclaration);
    case TokenKind::ClockingKeyword:
        return parse_clocking(attributes);
    case TokenKind::DefaultKeyword:
    case TokenKind::GlobalKeyword:
        if (kind(1) == TokenKind::ClockingKeyword) return parse_clocking(attributes);
        if (kind(1) == TokenKind::DisableKeyword)
            return parse_tokens_to_semicolon(attributes, SyntaxKind::DefaultDisableDeclaration);
        return nullptr;
    case TokenKind::AssertKeyword:
    case TokenKind::AssumeKeyword:
    case TokenKind::CoverKeyword:
    case TokenKind::RestrictKeyword:
        return parse_assertion(nullptr, attributes);
    case TokenKind::InputKeyword:
    case TokenKind::OutputKeyword:
    case TokenKind::InoutKeyword:
    case TokenKind::RefKeyword:
        return parse_port_declaration(attributes);
    case TokenKind::Identifier:
        // An identifier followed by a colon is a label. The label forms are tested before
        // instances and declarations, and both need a look at the token after the colon.
        if (kind(1) == TokenKind::Colon) {
            TokenKind next = kind(2);
            if (next == TokenKind::BeginKeyword) return parse_generate_block(in_generate, attributes);
            // With attributes already read, the name is not accepted as an assertion label, the
            // same order rule that parse_statement_item applies: label first, attributes after it.
            if (!attributes && (next == TokenKind::AssertKeyword || next == TokenKind::AssumeKeyword ||
                                next == TokenKind::CoverKeyword || next == TokenKind::RestrictKeyword)) {
                // The name is taken in a statement of its own because C++ does not fix the order
                // in which arguments are evaluated; two take() calls in one argument list could
                // swap name and colon. The same pattern is used throughout the parser.
                const Token* name = take();
                const SyntaxNode* label = f_.statement_label(name, take());
                return parse_assertion(label, attributes);
            }
        }
        // The instance test comes first since it is the narrower one: it insists on the
        // parenthesis after the name, where a declaration may also start with two identifiers.
        if (at_instantiation()) return parse_instantiation(attributes);
        if (at_data_declaration()) return parse_data_declaration(attributes);
        return nullptr;
    default:
        // Net types and gates are sets of keywords, so they are tested here instead of being
        // listed again as cases.
        if (is_net_type(kind())) return parse_net_declaration(attributes);
        if (is_gate_type(kind())) return parse_primitive_instantiation(attributes);
        if (at_data_declaration()) return parse_data_declaration(attributes);
        return nullptr;
    }
}

// ---- modules, interfaces, programs, packages ----

const SyntaxNode* Parser::parse_module(const SyntaxNode* attributes, SyntaxKind decl_kind, SyntaxKind header_kind,
                                       TokenKind end_kind) {
    // The header takes everything up to and including its semicolon, so the member list starts
    // directly at the body. The order matters, as the check below needs both results.
    const SyntaxNode* header = parse_module_header(header_kind);
    const SyntaxNode* members = parse_member_list(end_kind, false);
    // Port declarations in the body belong to non-ANSI headers only (IEEE 23.2.2).
    const SyntaxNode* ports = header->as<ModuleHeaderSyntax>().ports();
    // A list written as "()" also has the kind AnsiPortList, because parse_port_list starts from
    // that assumption. The extra ports() test makes the check depend on there being a port list
    // inside it.
    if (members && ports && ports->kind() == SyntaxKind::AnsiPortList && ports->as<AnsiPortListSyntax>().ports()) {
        const auto& list = static_cast<const SyntaxListSyntax&>(*members);
        for (std::size_t i = 0; i < list.element_count(); ++i) {
            const SyntaxNode* member = list.element_node(i);
            if (member && member->kind() == SyntaxKind::PortDeclaration) {
                const Token* first = member->first_token();
                // Nothing is reported while errors are suppressed. Otherwise the flag is put back
                // to false after the report, so this check on an already parsed body does not
                // affect whether the test for the end keyword below can report.
                if (first && !suppress_errors_) {
                    if (auto* d = error(DiagCode::MixedPortDeclarations, first->location())) d->add_range(member->source_range());
                    suppress_errors_ = false;
                }
                // One report per unit is enough: the search stops at the first port declaration in
                // the body, so ten of them still give one error.
                break;
            }
        }
    }
    const Token* end;
    if (at(end_kind)) {
        end = take();
        // Finding the expected end keyword means the parser is back in step with the source, so
        // later errors are worth reporting again.
        suppress_errors_ = false;
    } else {
        // The report points to the end of what was read last, not to the token that stopped the
        // loop, which may be many lines further down. The opening keyword is quoted as written, so
        // a macromodule is named as such.
        if (auto* d = error(DiagCode::MissingEnd, previous_end()))
            *d << token_text(end_kind) << header->child_token(0)->raw_text();
        end = missing(end_kind);
    }
    // The label after the end keyword is optional, as in "endmodule : m"; parse_end_label is
    // handed the name from the header to go with it.
    return f_.module_declaration(decl_kind, attributes, header, members, end,
                                 parse_end_label(header->as<ModuleHeaderSyntax>().name()));
}

// Reads the fixed order keyword, lifetime, name, imports, parameters, ports, semicolon. All four
// kinds of unit share it, and an optional part that is not written is stored as null. The caller
// must already be at the keyword, since the first take() does not check it.
const SyntaxNode* Parser::parse_module_header(SyntaxKind header_kind) {
    const Token* keyword = take();
    const Token* lifetime = nullptr;
    if (at(TokenKind::AutomaticKeyword) || at(TokenKind::StaticKeyword)) lifetime = take();
    const Token* name = expect_identifier();
    Elements imports;
    while (at(TokenKind::ImportKeyword)) imports.push_back(parse_import_export(nullptr));
    const SyntaxNode* parameters = at(TokenKind::Hash) ? parse_parameter_port_list() : nullptr;
    const SyntaxNode* ports = at(TokenKind::OpenParenthesis) ? parse_port_list() : nullptr;
    return f_.module_header(header_kind, keyword, lifetime, name, make_list(imports), parameters, ports,
                            expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_extern_module(const SyntaxNode* attributes) {
    const Token* extern_keyword = take();
    // The construct is reported as unsupported but still parsed as a normal header up to its
    // semicolon, so parsing goes on after it and the tree keeps its tokens.
    if (auto* d = error(DiagCode::UnsupportedConstruct, extern_keyword->location())) *d << "extern module";
    SyntaxKind header_kind = at(TokenKind::InterfaceKeyword) ? SyntaxKind::InterfaceHeader
                             : at(TokenKind::ProgramKeyword) ? SyntaxKind::ProgramHeader
                                                             : SyntaxKind::ModuleHeader;
    const SyntaxNode* header = parse_module_header(header_kind);
    return f_.extern_module(attributes, extern_keyword, header);
}

// ---- parameters ----

const SyntaxNode* Parser::parse_parameter_port_list() {
    const Token* hash = take();
    const Token* open = expect(TokenKind::OpenParenthesis);
    Elements items;
    if (!at(TokenKind::CloseParenthesis)) {
        // Each turn reads one parameter declaration, which may hold several names. The loop ends
        // when no comma follows or when a turn took nothing, as in "#(, A = 1)"; the fixed limit
        // is a further bound on the number of turns.
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            items.push_back(parse_parameter_port(true));
            if (!at(TokenKind::Comma) || pos_ == start) break;
            items.push_back(take());
        }
    }
    return f_.parameter_port_list(hash, open, make_separated(items), expect(TokenKind::CloseParenthesis));
}

// [parameter|localparam] [type] name = value {, name = value}. In a parameter port list a
// comma followed by a plain "name =" continues the declaration; anything else starts a
// new one (the comma then belongs to the port list).
const SyntaxNode* Parser::parse_parameter_port(bool in_port_list) {
    const Token* keyword = nullptr;
    if (at(TokenKind::ParameterKeyword) || at(TokenKind::LocalParamKeyword) || at(TokenKind::SpecParamKeyword))
        keyword = take();
    // For "#(int A = 1, B = 2)" the comma is followed by a name and "=", so B joins the
    // declaration of A. For "#(int A = 1, T B = 2)" two names follow, so the answer is false and
    // the port list starts a new declaration with type T. Outside a port list a comma can only
    // continue.
    auto continues = [&]() {
        if (!at(TokenKind::Comma)) return false;
        if (!in_port_list) return true;
        return kind(1) == TokenKind::Identifier &&
               (kind(2) == TokenKind::Equals || kind(2) == TokenKind::Comma ||
                kind(2) == TokenKind::CloseParenthesis || kind(2) == TokenKind::OpenBracket);
    };
    Elements declarators;
    // "type T = int" declares a type parameter, while "type(x) A = 1" is a value parameter whose
    // type is taken from x; the parenthesis decides.
    if (at(TokenKind::TypeKeyword) && kind(1) != TokenKind::OpenParenthesis) {
        const Token* type_keyword = take();
        do {
            // continues() has seen the comma but not taken it. Taking it here gives the
            // alternating list declarator, comma, declarator that make_separated receives; on the
            // first pass the list is empty and there is no comma to take.
            if (!declarators.empty()) declarators.push_back(take());
            const Token* name = expect_identifier();
            const SyntaxNode* init = nullptr;
            if (at(TokenKind::Equals)) {
                const Token* eq = take();
                init = f_.equals_value_clause(eq, parse_expression_or_type());
            }
            declarators.push_back(f_.declarator(name, nullptr, init));
        } while (continues());
        return f_.type_parameter_declaration(keyword, type_keyword, make_separated(declarators));
    }
    const SyntaxNode* type = nullptr;
    // A leading identifier may be the type or already the name: in "T A = 1" it is a type, in "A =
    // 1" it is the parameter and type stays null. Any other token goes to parse_data_type, which
    // also covers a bare range such as "[7:0] A".
    if (at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier)) {
        if (looks_like_declaration(0)) type = parse_data_type(false);
    } else {
        type = parse_data_type(true);
    }
    do {
        if (!declarators.empty()) declarators.push_back(take());
        declarators.push_back(parse_declarator(true));
    } while (continues());
    return f_.parameter_declaration(keyword, type, make_separated(declarators));
}

const SyntaxNode* Parser::parse_parameter_declaration_statement(const SyntaxNode* attributes) {
    // Passing false makes each comma continue the declaration, since in a statement only the
    // semicolon ends it.
    const SyntaxNode* parameter = parse_parameter_port(false);
    return f_.parameter_declaration_statement(attributes, parameter, expect(TokenKind::Semicolon));
}

const SyntaxNode* Parser::parse_timeunits(const SyntaxNode* attributes) {
    const Token* keyword = take();
    // Only a primary is read, because parse_expression would take the slash in "timeunit 1ns /
    // 1ps;" as a division. The slash is accepted after timeunit only; timeprecision has a single
    // value.
    const SyntaxNode* time = parse_primary();
    const Token* divider = nullptr;
    const SyntaxNode* precision = nullptr;
    if (keyword->kind() == TokenKind::TimeUnitKeyword && at(TokenKind::Slash)) {
        divider = take();
        precision = parse_primary();
    }
    return f_.time_units_declaration(attributes, keyword, time, divider, precision, expect(TokenKind::Semicolon));
}

// ---- ports ----

const SyntaxNode* Parser::parse_port_list() {
    const Token* open = take();
    if (at(TokenKind::DotStar) && kind(1) == TokenKind::CloseParenthesis) {
        const Token* star = take();
        return f_.wildcard_port_list(open, star, take());
    }
    // Non-ANSI lists hold bare names, selects, concatenations or .name(expr) entries;
    // anything with a direction, type or interface header is an ANSI list.
    bool ansi = true;
    std::size_t i = 0;
    while (kind(i) == TokenKind::OpenParenthesisStar) i = skip_balanced(i);
    TokenKind first = kind(i);
    if (first == TokenKind::Dot || first == TokenKind::OpenBrace || first == TokenKind::Comma) {
        ansi = false;
    } else if (first == TokenKind::Identifier) {
        TokenKind next = kind(i + 1);
        // A name directly followed by a comma or the closing parenthesis is a bare port, as in
        // "(a, b)".
        if (next == TokenKind::Comma || next == TokenKind::CloseParenthesis) ansi = false;
        else if (next == TokenKind::OpenBracket) {
            std::size_t j = i + 1;
            while (kind(j) == TokenKind::OpenBracket) j = skip_balanced(j);
            // Brackets fit both styles, so the token after them decides. In "(a[3:0], b)" a comma
            // follows and the list is non-ANSI; in "(word_t [3:0] a)" an identifier follows, so
            // word_t was a type and the list is ANSI.
            ansi = kind(j) == TokenKind::Identifier;
        }
    }
    Elements ports;
    if (!at(TokenKind::CloseParenthesis)) {
        for (int guard = 0; guard < 100000; ++guard) {
            std::size_t start = pos_;
            if (ansi) {
                ports.push_back(parse_ansi_port(parse_attributes()));
            } else {
                ports.push_back(parse_non_ansi_port());
            }
            // Anything else ends the list: the ')' check reports it and the enclosing
            // member loop skips what cannot be parsed.
            if (!at(TokenKind::Comma) || pos_ == start) break;
            ports.push_back(take());
        }
    }
    const Token* close = expect(TokenKind::CloseParenthesis);
    return f_.ansi_port_list(ansi ? SyntaxKind::AnsiPortList : SyntaxKind::NonAnsiPortList, open,
                             make_separated(ports), close);
}

// A port header: [direction] [net type | var] [data type or implicit type], or an interface
// header "intf[.modport]" / "interface[.modport]". Null when nothing of it is written.
const SyntaxNode* Parser::parse_port_header(bool allow_interface) {
    const Token* direction = nullptr;
    if (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword) || at(TokenKind::InoutKeyword) ||
        at(TokenKind::RefKeyword))
        direction = take();
    // A direction rules out an interface header, and declarations in a body pass false for
    // allow_interface, so there the tokens go to the data type path.
    if (allow_interface && !direction) {
        if (at(TokenKind::InterfaceKeyword)) {
            const Token* keyword = take();
            const Token* dot = take_if(TokenKind::Dot);
            return f_.interface_port_header(keyword, dot, dot ? expect_identifier() : nullptr);
        }
        // Four tokens are needed to be sure of "bus.master p". An interface port without a
        // modport, "bus p", looks exactly like a port of a named type and is therefore parsed as
        // one below.
        if (at(TokenKind::Identifier) && kind(1) == TokenKind::Dot && kind(2) == TokenKind::Identifier &&
            kind(3) == TokenKind::Identifier) {
            const Token* name = take();
            const Token* dot = take();
            return f_.interface_port_header(name, dot, take());
        }
    }
    const Token* net_type = nullptr;
    const Token* var_keyword = nullptr;
    if (is_net_type(kind())) net_type = take();
    else if (at(TokenKind::VarKeyword)) var_keyword = take();
    const SyntaxNode* type = nullptr;
    if (at(TokenKind::Identifier) || at(TokenKind::SystemIdentifier)) {
        // In "input a" the identifier is the port name, so type stays null and the name is left
        // for the declarator; in "input word_t a" it is a type.
        if (looks_like_declaration(0)) type = parse_data_type(false);
    } else {
        type = parse_data_type(true);
    }
    if (!direction && !net_type && !var_keyword && !type) return nullptr;
    return f_.port_header(direction, net_type, var_keyword, type);
}

const SyntaxNode* Parser::parse_ansi_port(const SyntaxNode* attributes) {
    // Index at which the dot of an explicit port would stand: 1 in "input .p(x)", 0 in ".p(x)". It
    // also tells whether there is a direction token to take.
    std::size_t dot_at = (at(TokenKind::InputKeyword) || at(TokenKind::OutputKeyword) ||
                          at(TokenKind::InoutKeyword) || at(TokenKind::RefKeyword))
                             ? 1
                             : 0;
    if (kind(dot_at) == TokenKind::Dot) {
        const Token* direction = dot_at ? take() : nullptr;
        const Token* dot = take();
        const Token* name = expect_identifier();
        const Token* open = expect(TokenKind::OpenParenthesis);
        // Empty parentheses are allowed and give a null expression: the port has a name but no
        // connection.
        const SyntaxNode* expr = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression();
        return f_.explicit_ansi_port(attributes, direction, dot, name, open, expr, expect(TokenKind::CloseParenthesis));
    }
    // The header must be complete before the declarator is parsed, so it has a statement of its
    // own.
    const SyntaxNode* header = parse_port_header(true);
    return f_.implicit_ansi_port(attributes, header, parse_declarator(true));
}

const SyntaxNode* Parser::parse_non_ansi_port() {
    if (at(TokenKind::Dot)) {
        const Token* dot = take();
        const Token* name = expect_identifier();
        const Token* open = expect(TokenKind::OpenParenthesis);
        const SyntaxNode* expr = at(TokenKind::CloseParenthesis) ? nullptr : parse_expression();
        return f_.explicit_non_ansi_port(dot, name, open, expr, expect(TokenKind::CloseParenthesis));
    }
    // An entry with nothing in it, like the last one in "(a, )", becomes a node with a null
    // expression and takes no token.
    if (at(TokenKind::Comma) || at(TokenKind::CloseParenthesis)) return f_.implicit_non_ansi_port(nullptr);
    return f_.implicit_non_ansi_port(parse_expression());
}

// Handles directions written in a body, such as "input [7:0] a, b;". Block items use it too, so it
// also serves the argument declarations inside tasks and functions.
const SyntaxNode* Parser::parse_port_declaration(const SyntaxNode* attributes) {
    const SyntaxNode* header = parse_port_header(false);
    const SyntaxNode* declarators = parse_declarators(true);
    return f_.port_declaration(attributes, header, declarators, expect(TokenKind::Semicolon));
}

}  // namespace korvel::sv
