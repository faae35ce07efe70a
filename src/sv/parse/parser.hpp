// Parser: recursive descent over the preprocessed token stream, building the syntax tree.
//
// Usage:
//   Parser parser(tokens, extra_tokens, factory, diags);
//   const CompilationUnitSyntax* unit = parser.parse_compilation_unit();
// `tokens` is the whole preprocessed stream, ending with EndOfFile; the tree points into it,
// so it must outlive the tree. Tokens the parser invents (missing tokens of error recovery)
// go into `extra_tokens`. Every token of the stream ends up in the tree (skipped ones inside
// SkippedTokens nodes), so the tree prints back to its source.
//
// Errors never stop the parse: an absent token becomes a missing token, tokens that start
// nothing known are skipped up to the next point where a declaration or statement can start.
// Each loop consumes at least one token per round and nesting is limited (max_depth), so any
// input ends in bounded time. Constructs the tools behind this library cannot model
// (configurations, bind, extern modules, net aliases) are parsed and reported as
// "unsupported: ...".
//
// Tree conventions the binder relies on:
// - Operators: BinaryExpression / PrefixUnaryExpression / PostfixUnaryExpression hold the
//   operator token (op()); assignments inside statements are AssignmentExpression or
//   NonblockingAssignmentExpression with an optional intra-assignment timing control.
// - Repeated declarations inherit: an ImplicitAnsiPort without header takes the previous
//   port's, a ParameterDeclaration without keyword in a parameter port list takes the
//   previous one's keyword and type.
// - "intf p" in a port list is a PortHeader with a NamedType (a name lookup tells an
//   interface from a type); "intf.mp p" and "interface p" are InterfacePortHeaders.
// - Bodies of covergroups, properties, sequences, checkers, lets, specify blocks,
//   constraint blocks, randsequence and concurrent assertion property specs are kept as
//   token lists (their keyword and name apart where they declare something).
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "sv/diag/diagnostic.hpp"
#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_factory.hpp"

namespace korvel::sv {

// Whether `k` is "=" or one of the compound assignment operators ("+=", "<<<=", ...).
bool is_assignment_operator(TokenKind k);

struct ParserOptions {
    // Deepest nesting of expressions, statements and declarations; each link of an operator,
    // select or member chain counts as one level.
    uint32_t max_depth = 1024;
    // After this many errors the rest of the input is skipped (one TooManyErrors diagnostic).
    uint32_t max_errors = 1000;
};

class Parser {
public:
    Parser(std::span<const Token> tokens, std::deque<Token>& extra_tokens, SyntaxFactory& factory,
           Diagnostics& diags, const ParserOptions& options = {});

    const CompilationUnitSyntax* parse_compilation_unit();

private:
    using Node = const SyntaxNode*;
    using Tok = const Token*;
    // Children collected for one node or list; most lists are short, so they stay on the stack.
    using Elements = boost::container::small_vector<SyntaxElement, 8>;

    // ---- tokens (parser_base.cpp) ----
    Tok peek(std::size_t ahead = 0) const;
    TokenKind kind(std::size_t ahead = 0) const { return peek(ahead)->kind(); }
    bool at(TokenKind k) const { return kind() == k; }
    Tok take();
    Tok take_if(TokenKind k);
    Tok expect(TokenKind k);
    Tok expect_identifier();
    Tok missing(TokenKind k);
    // Index just past the bracket group that starts at `ahead` (which must be an opening
    // bracket); the stream end when unbalanced.
    std::size_t skip_balanced(std::size_t ahead) const;

    // ---- diagnostics and recovery ----
    Diagnostic* error(DiagCode code, SourceLocation loc);
    Diagnostic* error_here(DiagCode code);
    SourceLocation previous_end() const;
    void report_expected(TokenKind k);
    Node make_list(Elements& elements, SyntaxKind kind = SyntaxKind::SyntaxList);
    Node make_separated(Elements& elements) { return make_list(elements, SyntaxKind::SeparatedList); }
    Node skip_tokens(DiagCode code, bool (Parser::*is_sync)() const);
    bool at_member_sync() const;
    bool at_statement_sync() const;
    bool at_closing_keyword() const;
    bool depth_exceeded();

    struct DepthGuard {
        Parser& parser;
        explicit DepthGuard(Parser& p) : parser(p) { ++parser.depth_; }
        ~DepthGuard() { --parser.depth_; }
    };
    // A chain built by a loop (a + b + c, a[0][1], a.b.c, a ? b : c ? d : e) nests one level
    // deeper per link, though the parser does not recurse for it: each link counts as one
    // level of nesting until the chain ends, so every later walk of the tree stays bounded.
    struct ChainDepth {
        Parser& parser;
        uint32_t added = 0;
        explicit ChainDepth(Parser& p) : parser(p) {}
        ChainDepth(const ChainDepth&) = delete;
        ChainDepth& operator=(const ChainDepth&) = delete;
        // False (the limit reported) when one more link would nest too deep.
        bool extend() {
            if (parser.depth_exceeded()) return false;
            ++parser.depth_;
            ++added;
            return true;
        }
        ~ChainDepth() { parser.depth_ -= added; }
    };
    struct EndScope {
        Parser& parser;
        TokenKind end;
        EndScope(Parser& p, TokenKind e) : parser(p), end(e) { ++parser.open_ends_[std::size_t(e)]; }
        ~EndScope() { --parser.open_ends_[std::size_t(end)]; }
    };
    bool end_is_open(TokenKind k) const;

    // ---- attributes, names, labels ----
    Node parse_attributes();
    Node parse_attribute_instance();
    // ": name" after an end keyword; reports a name that differs from `expected` (when given).
    Node parse_end_label(Tok expected = nullptr);
    // allow_parameters: a class name may take #(...) parameters (type contexts).
    Node parse_name(bool allow_parameters = false);
    Node parse_name_part(bool allow_parameters);
    Node parse_hierarchical_name();

    // ---- design units and members (parse_members.cpp) ----
    Node parse_member(Node attributes, bool in_generate);
    Node parse_member_list(TokenKind end, bool in_generate);
    Node parse_module(Node attributes, SyntaxKind decl_kind, SyntaxKind header_kind, TokenKind end_kind);
    Node parse_module_header(SyntaxKind header_kind);
    Node parse_extern_module(Node attributes);
    Node parse_parameter_port_list();
    Node parse_parameter_port(bool in_port_list);
    Node parse_parameter_declaration_statement(Node attributes);
    Node parse_port_list();
    Node parse_ansi_port(Node attributes);
    Node parse_non_ansi_port();
    Node parse_port_declaration(Node attributes);
    Node parse_port_header(bool allow_interface);
    Node parse_timeunits(Node attributes);
    Node parse_import_export(Node attributes);
    Node parse_package_import_item();
    Node parse_data_declaration(Node attributes);
    Node parse_net_declaration(Node attributes);
    Node parse_nettype_declaration(Node attributes);
    Node parse_typedef(Node attributes);
    Node parse_genvar_declaration(Node attributes);
    Node parse_continuous_assign(Node attributes);
    Node parse_procedural_block(Node attributes);
    Node parse_instantiation(Node attributes);
    Node parse_parameter_value_assignment();
    Node parse_hierarchical_instance(bool name_optional);
    Node parse_port_connection();
    Node parse_primitive_instantiation(Node attributes);
    Node parse_udp(Node attributes);
    Node parse_generate_region(Node attributes);
    Node parse_loop_generate(Node attributes);
    Node parse_if_generate(Node attributes);
    Node parse_case_generate(Node attributes);
    Node parse_generate_block(bool in_generate, Node attributes = nullptr);
    Node parse_function(Node attributes);
    Node parse_function_prototype(bool is_task);
    Node parse_function_port_list();
    Node parse_function_port();
    Node parse_dpi_import_export(Node attributes);
    Node parse_modport(Node attributes);
    Node parse_modport_item();
    Node parse_modport_port();
    Node parse_defparam(Node attributes);
    Node parse_elab_system_task(Node attributes);
    Node parse_class(Node attributes);
    Node parse_class_item(Node attributes);
    Node parse_constraint(Node attributes, Node qualifiers);
    Node parse_brace_block();
    Node parse_clocking(Node attributes);
    Node parse_clocking_skew();
    Node parse_token_block(Node attributes, SyntaxKind kind, TokenKind end);
    Node parse_tokens_to_semicolon(Node attributes, SyntaxKind kind);
    Node parse_concurrent_assertion(Node label, Node attributes);
    Node make_token_block(Node attributes, SyntaxKind kind, Elements& tokens);
    Node parse_unsupported(Node attributes, SyntaxKind kind, const char* what, TokenKind end);
    bool at_data_declaration() const;
    bool at_instantiation() const;
    bool is_net_type(TokenKind k) const;
    bool is_gate_type(TokenKind k) const;

    // ---- types (parse_types.cpp) ----
    Node parse_data_type(bool allow_implicit);
    Node parse_implicit_type();
    Node parse_struct_union();
    Node parse_enum();
    Node parse_dimensions();
    Node parse_dimension();
    Node parse_declarator(bool allow_initializer);
    Node parse_declarators(bool allow_initializer);
    Node parse_drive_strength();
    Node parse_delay3();
    bool at_data_type_start() const;
    bool is_integer_type(TokenKind k) const;
    bool is_keyword_type(TokenKind k) const;
    // Whether the tokens from `ahead` form a type name followed by a declared name, as in
    // "my_t x" or "pkg::t [3:0] x" (used to tell declarations from statements).
    bool looks_like_declaration(std::size_t ahead) const;
    std::size_t skip_type_name(std::size_t ahead) const;

    // ---- expressions (parse_expressions.cpp) ----
    Node parse_expression();
    Node parse_expression_or_type();
    Node parse_expression_or_range();
    Node parse_mintypmax();
    Node parse_binary(int min_precedence);
    Node parse_binary_rest(Node left, int min_precedence);
    Node parse_unary();
    Node parse_postfix(Node expr);
    Node parse_primary();
    Node parse_number();
    Node parse_concatenation();
    Node parse_streaming(Tok open);
    Node parse_assignment_pattern(Node type);
    Node parse_argument_list();
    Node parse_argument();
    Node parse_inside(Node left);
    Node parse_dist(Node left);
    Node parse_selector();
    Node parse_new();
    Node parse_with_clause(Node expr);
    Node parse_balanced_tokens(TokenKind close);
    Node parse_lvalue();

    // ---- statements and timing (parse_statements.cpp) ----
    Node parse_statement();
    Node parse_statement_item(Node attributes);
    Node parse_assignment_expression(bool allow_timing);
    Node parse_statement_or_null();
    Node parse_block(Node label, Node attributes);
    Node parse_if(Node label, Node attributes);
    Node parse_case(Node label, Node attributes);
    Node parse_case_item(bool generate);
    Node parse_for(Node label, Node attributes);
    Node parse_foreach(Node label, Node attributes);
    Node parse_jump(Node label, Node attributes);
    Node parse_assertion(Node label, Node attributes);
    Node parse_expression_statement(Node label, Node attributes);
    Node parse_block_items(TokenKind end1, TokenKind end2 = TokenKind::Unknown,
                           TokenKind end3 = TokenKind::Unknown);
    Node parse_block_item();
    Node parse_timing_control();
    Node parse_delay_value();
    Node parse_event_expression();
    Node parse_event_primary();
    Node parse_action_block();

    std::span<const Token> tokens_;
    std::deque<Token>& extra_;
    SyntaxFactory& f_;
    Diagnostics& diags_;
    ParserOptions options_;
    std::size_t pos_ = 0;
    uint32_t depth_ = 0;
    uint32_t errors_ = 0;
    bool suppress_errors_ = false;
    bool too_many_errors_ = false;
    bool depth_reported_ = false;
    std::vector<uint16_t> open_ends_;
};

}  // namespace korvel::sv
