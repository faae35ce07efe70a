// Token access, diagnostics and error recovery shared by all parts of the parser.
#include "sv/parse/parser.hpp"

#include <string>

namespace korvel::sv {

namespace {

// Provides the token cursor, error reporting and resynchronization on which the grammar methods
// are built, together with the parsing of attributes, end labels and names. peek() and take() work
// on pos_, while expect() either consumes a token or invents a missing one without moving. error()
// reports the first problem and then mutes the following ones until an expect() matches again.
// Skipping stops at keywords that can start something new, or at an end keyword counted in
// open_ends_, which EndScope objects maintain while a construct is being parsed.
constexpr std::size_t token_kind_count = std::size_t(TokenKind::XorKeyword) + 1;

// Keywords that can close a construct, including the three join forms that close a fork.
// expect_identifier never takes one as a name, and at_closing_keyword honours one only while its
// construct is open.
bool is_end_keyword(TokenKind k) {
    switch (k) {
    case TokenKind::EndKeyword:
    case TokenKind::EndModuleKeyword:
    case TokenKind::EndInterfaceKeyword:
    case TokenKind::EndProgramKeyword:
    case TokenKind::EndPackageKeyword:
    case TokenKind::EndClassKeyword:
    case TokenKind::EndFunctionKeyword:
    case TokenKind::EndTaskKeyword:
    case TokenKind::EndGenerateKeyword:
    case TokenKind::EndCaseKeyword:
    case TokenKind::JoinKeyword:
    case TokenKind::JoinAnyKeyword:
    case TokenKind::JoinNoneKeyword:
    case TokenKind::EndPrimitiveKeyword:
    case TokenKind::EndTableKeyword:
    case TokenKind::EndGroupKeyword:
    case TokenKind::EndPropertyKeyword:
    case TokenKind::EndSequenceKeyword:
    case TokenKind::EndClockingKeyword:
    case TokenKind::EndSpecifyKeyword:
    case TokenKind::EndCheckerKeyword:
    case TokenKind::EndConfigKeyword:
        return true;
    default:
        return false;
    }
}

// Text for "expected" messages: a kind with a fixed spelling is put in single quotes, as in ';',
// an identifier is described in words, and a kind without spelling falls back to its enumerator
// text.
std::string quoted(TokenKind k) {
    std::string_view text = token_text(k);
    if (k == TokenKind::Identifier) return "an identifier";
    if (text.empty()) return std::string(to_string(k));
    std::string result;
    result.reserve(text.size() + 2);
    result.push_back('\'');
    result.append(text);
    result.push_back('\'');
    return result;
}

}  // namespace

Parser::Parser(std::span<const Token> tokens, std::deque<Token>& extra_tokens, SyntaxFactory& factory,
               Diagnostics& diags, const ParserOptions& options)
    : tokens_(tokens), extra_(extra_tokens), f_(factory), diags_(diags), options_(options),
      open_ends_(token_kind_count, 0) {
    if (tokens_.empty() || tokens_.back().kind() != TokenKind::EndOfFile) {
        extra_.push_back(Token(TokenKind::EndOfFile, {}, {}, {}));
        // Empty input becomes a stream of one end-of-file token, because peek() and take() index
        // tokens_ on the assumption that it has at least one element. The span stays valid since a
        // deque does not move its elements when more are appended.
        if (tokens_.empty()) tokens_ = std::span<const Token>(&extra_.back(), 1);
    }
}

// ---- tokens ----

const Token* Parser::peek(std::size_t ahead) const {
    std::size_t index = pos_ + ahead;
    // Lookahead past the end yields the last token again, so callers can test kind(1) or scan
    // ahead without a bounds check.
    if (index >= tokens_.size()) index = tokens_.size() - 1;
    return &tokens_[index];
}

const Token* Parser::take() {
    const Token* t = &tokens_[pos_];
    // The cursor never leaves the last token: taking it again returns the same token and pos_
    // stays put. A loop that consumes tokens therefore needs its own end-of-file test.
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
}

const Token* Parser::take_if(TokenKind k) { return at(k) ? take() : nullptr; }

const Token* Parser::expect(TokenKind k) {
    if (at(k)) {
        // A match means the parser is back in step with the input, so errors may be reported
        // again.
        suppress_errors_ = false;
        return take();
    }
    // On a mismatch nothing is consumed. Several failing calls in a row each give a missing token,
    // but only the first one reports, because error() mutes the rest.
    report_expected(k);
    return missing(k);
}

const Token* Parser::expect_identifier() {
    if (at(TokenKind::Identifier)) return take();
    // The token behind the keyword decides: in "int reg;" the semicolon shows that reg stands
    // where the name belongs. With any other follower the keyword probably starts the next
    // construct, so it is left in place and the name is counted as missing.
    if (is_keyword(kind()) && !is_end_keyword(kind()) && peek()->location().valid() &&
        (kind(1) == TokenKind::Semicolon || kind(1) == TokenKind::Comma || kind(1) == TokenKind::Equals)) {
        // A keyword used as a name: report it and take it as the name, which keeps the
        // rest of the declaration intact.
        if (auto* d = error_here(DiagCode::KeywordAsIdentifier)) *d << peek()->raw_text();
        return take();
    }
    error(DiagCode::ExpectedIdentifier, previous_end());
    return missing(TokenKind::Identifier);
}

const Token* Parser::missing(TokenKind k) {
    // Tree nodes keep pointers to these tokens. Appending to a deque leaves references to its
    // elements valid, which a vector would not guarantee.
    extra_.push_back(Token::missing(k, previous_end()));
    return &extra_.back();
}

std::size_t Parser::skip_balanced(std::size_t ahead) const {
    TokenKind open = kind(ahead);
    TokenKind close = open == TokenKind::OpenParenthesis ? TokenKind::CloseParenthesis
                      : open == TokenKind::OpenBracket   ? TokenKind::CloseBracket
                                                         : TokenKind::CloseBrace;
    // Only brackets of the starting kind are counted. For "(a(b))" the level goes 1, 2, 1, 0, and
    // the offset just past the last parenthesis is returned.
    int level = 0;
    for (std::size_t i = ahead;; ++i) {
        TokenKind k = kind(i);
        if (k == TokenKind::EndOfFile) return i;
        // "'{", "(*" and "*)" are single tokens that contain a bracket, so they must count too;
        // otherwise the level would be wrong after an assignment pattern inside braces.
        if (k == open || (open == TokenKind::OpenBrace && k == TokenKind::ApostropheOpenBrace) ||
            (open == TokenKind::OpenParenthesis && k == TokenKind::OpenParenthesisStar))
            ++level;
        else if (k == close || (close == TokenKind::CloseParenthesis && k == TokenKind::StarCloseParenthesis)) {
            if (--level == 0) return i + 1;
        }
        // Bounds the cost of one lookahead. The offset returned here can still lie inside the
        // group.
        if (i - ahead > 100000) return i;
    }
}

// ---- diagnostics ----

Diagnostic* Parser::error(DiagCode code, SourceLocation loc) {
    // After the nesting limit nothing more is reported: that error is fatal for the tree.
    if (suppress_errors_ || too_many_errors_ || depth_reported_) return nullptr;
    // Set before the limit test, and cleared by the next matching expect(). One mistake thus
    // produces one message, and callers must be ready for a null result.
    suppress_errors_ = true;
    // With max_errors at 1000, errors 1 to 1000 are reported as they are; number 1001 is replaced
    // by a single TooManyErrors, and later calls return null at the top.
    if (++errors_ > options_.max_errors) {
        too_many_errors_ = true;
        diags_.add(DiagCode::TooManyErrors, loc);
        return nullptr;
    }
    return &diags_.add(code, loc);
}

Diagnostic* Parser::error_here(DiagCode code) {
    const Token* t = peek();
    Diagnostic* d = error(code, t->location());
    // A token without text has nothing to underline, so only its location is given.
    if (d && !t->raw_text().empty()) d->add_range(t->range());
    return d;
}

// Errors about absent tokens point just behind the last token read, so a forgotten semicolon is
// shown at the end of its own line and not at the start of the next. At the start of the stream,
// or after a token without a valid location, the current token is used.
SourceLocation Parser::previous_end() const {
    if (pos_ > 0) {
        const Token& prev = tokens_[pos_ - 1];
        if (prev.location().valid()) return prev.range().end;
    }
    return peek()->location();
}

void Parser::report_expected(TokenKind k) {
    if (at(TokenKind::EndOfFile)) {
        if (auto* d = error(DiagCode::ExpectedToken, previous_end())) *d << quoted(k);
        return;
    }
    if (auto* d = error(DiagCode::ExpectedToken, previous_end())) *d << quoted(k);
}

SyntaxNode const* Parser::make_list(Elements& elements, SyntaxKind list_kind) {
    // An empty list is represented by null, so users of the tree must read a null list as "no
    // elements".
    if (elements.empty()) return nullptr;
    return f_.list(list_kind, std::span<const SyntaxElement>(elements.data(), elements.size()));
}

bool Parser::end_is_open(TokenKind k) const {
    std::size_t index = std::size_t(k);
    // A count above zero means that at least one enclosing construct is waiting for this keyword.
    // It is a count and not a flag because constructs of the same kind nest, and leaving the inner
    // one must not close the outer.
    return index < open_ends_.size() && open_ends_[index] > 0;
}

// A stray end keyword is no stopping point: an "endcase" with no case open is skipped like other
// tokens, whereas one that an outer construct needs is left for it.
bool Parser::at_closing_keyword() const { return is_end_keyword(kind()) && end_is_open(kind()); }

bool Parser::at_member_sync() const {
    switch (kind()) {
    case TokenKind::EndOfFile:
    case TokenKind::ModuleKeyword:
    case TokenKind::MacroModuleKeyword:
    case TokenKind::InterfaceKeyword:
    case TokenKind::ProgramKeyword:
    case TokenKind::PackageKeyword:
    case TokenKind::ClassKeyword:
    case TokenKind::FunctionKeyword:
    case TokenKind::TaskKeyword:
    case TokenKind::AlwaysKeyword:
    case TokenKind::AlwaysCombKeyword:
    case TokenKind::AlwaysFFKeyword:
    case TokenKind::AlwaysLatchKeyword:
    case TokenKind::InitialKeyword:
    case TokenKind::FinalKeyword:
    case TokenKind::AssignKeyword:
    case TokenKind::ParameterKeyword:
    case TokenKind::LocalParamKeyword:
    case TokenKind::TypeDefKeyword:
    case TokenKind::GenerateKeyword:
    case TokenKind::GenVarKeyword:
    case TokenKind::WireKeyword:
    case TokenKind::LogicKeyword:
    case TokenKind::RegKeyword:
    case TokenKind::InputKeyword:
    case TokenKind::OutputKeyword:
    case TokenKind::InoutKeyword:
    case TokenKind::ImportKeyword:
    case TokenKind::ModPortKeyword:
        return true;
    default:
        return at_closing_keyword();
    }
}

bool Parser::at_statement_sync() const {
    switch (kind()) {
    case TokenKind::EndOfFile:
    case TokenKind::BeginKeyword:
    case TokenKind::IfKeyword:
    case TokenKind::CaseKeyword:
    case TokenKind::ForKeyword:
    case TokenKind::WhileKeyword:
    case TokenKind::ForeverKeyword:
    case TokenKind::RepeatKeyword:
    case TokenKind::ReturnKeyword:
    case TokenKind::AlwaysKeyword:
    case TokenKind::AlwaysCombKeyword:
    case TokenKind::AlwaysFFKeyword:
    case TokenKind::InitialKeyword:
    // Stops here even when no module is registered as open, unlike the end keywords handled by the
    // default branch.
    case TokenKind::EndModuleKeyword:
        return true;
    default:
        return at_closing_keyword();
    }
}

const SyntaxNode* Parser::skip_tokens(DiagCode code, bool (Parser::*is_sync)() const) {
    // The end-of-file token belongs to the compilation unit alone.
    if (at(TokenKind::EndOfFile)) return nullptr;
    error_here(code);
    Elements skipped;
    // The test comes after the first take() on purpose: the caller may already stand on a
    // synchronizing keyword it could not use, and stopping there at once would let its loop spin
    // without progress.
    do {
        const Token* t = take();
        skipped.push_back(t);
        // The semicolon is taken along with the skipped tokens, so parsing resumes at the start of
        // the next item.
        if (t->kind() == TokenKind::Semicolon || t->kind() == TokenKind::EndOfFile) break;
    } while (!(this->*is_sync)());
    return make_list(skipped, SyntaxKind::SkippedTokens);
}

bool Parser::depth_exceeded() {
    // Callers ask before raising depth_, so with max_depth 1024 a new level may be opened at
    // depths 0 to 1023 and is refused at 1024.
    if (depth_ < options_.max_depth) return false;
    // Reported once: the error is fatal for the tree (nothing of it is elaborated), and every
    // further construct nested too deep would only repeat it.
    if (depth_reported_) return true;
    if (auto* d = error_here(DiagCode::LimitExceeded)) {
        *d << "nesting depth" << options_.max_depth;
        // Set only once the diagnostic really exists. If error() was muted, the flag stays false
        // and a later call tries again; setting it earlier would make error() refuse this very
        // report.
        depth_reported_ = true;
    }
    return true;
}

// ---- attributes, names, labels ----

const SyntaxNode* Parser::parse_attributes() {
    Elements items;
    while (at(TokenKind::OpenParenthesisStar)) items.push_back(parse_attribute_instance());
    return make_list(items);
}

const SyntaxNode* Parser::parse_attribute_instance() {
    const Token* open = take();
    Elements specs;
    while (!at(TokenKind::StarCloseParenthesis) && !at(TokenKind::EndOfFile)) {
        const Token* name = expect_identifier();
        const Token* equals = take_if(TokenKind::Equals);
        const SyntaxNode* value = equals ? parse_expression() : nullptr;
        specs.push_back(f_.attribute_spec(name, equals, value));
        // Without a comma the list is over, whatever comes next; the check below then accepts "*)"
        // or reports it as unmatched.
        if (!at(TokenKind::Comma)) break;
        specs.push_back(take());
    }
    const Token* close;
    if (at(TokenKind::StarCloseParenthesis)) {
        close = take();
    } else {
        error(DiagCode::UnmatchedAttribute, previous_end());
        close = missing(TokenKind::StarCloseParenthesis);
    }
    return f_.attribute_instance(open, make_separated(specs), close);
}

const SyntaxNode* Parser::parse_end_label(const Token* expected) {
    if (!at(TokenKind::Colon)) return nullptr;
    const Token* colon = take();
    // "new" is a keyword but also the name of a constructor, so it is accepted as a label.
    const Token* name = (at(TokenKind::NewKeyword)) ? take() : expect_identifier();
    // Names are compared only if both were really written; a missing one was already handled where
    // it was expected, and a mismatch report would add nothing.
    if (expected && !expected->is_missing() && !name->is_missing() && expected->value_text() != name->value_text()) {
        if (auto* d = error(DiagCode::MismatchedEndLabel, name->location())) {
            *d << name->value_text() << expected->value_text();
            d->add_range(name->range());
        }
    }
    return f_.named_label(colon, name);
}

// One part of a name: an identifier (with class parameters), a system name, or a keyword
// that acts as a name ($unit, this, super, local, new).
const SyntaxNode* Parser::parse_name_part(bool allow_parameters) {
    switch (kind()) {
    case TokenKind::Identifier: {
        const Token* id = take();
        // Outside type contexts "#(" belongs to the name only if "::" follows the group. In
        // "C#(8)::x", with C taken, "(" is at offset 1 and skip_balanced returns 4, where "::"
        // stands. Otherwise the "#" is left for the caller.
        if (at(TokenKind::Hash) && kind(1) == TokenKind::OpenParenthesis &&
            (allow_parameters || kind(skip_balanced(1)) == TokenKind::DoubleColon))
            return f_.class_name(id, parse_parameter_value_assignment());
        return f_.identifier_name(id);
    }
    case TokenKind::SystemIdentifier:
        return f_.system_name(take());
    case TokenKind::ThisKeyword:
    case TokenKind::SuperKeyword:
    case TokenKind::LocalKeyword:
    case TokenKind::NewKeyword:
        return f_.keyword_name(take());
    default:
        // Nothing is consumed, but the caller gets a usable name node, so "a::" followed by a
        // semicolon still forms a scoped name with a missing right side.
        error(DiagCode::ExpectedIdentifier, previous_end());
        return f_.identifier_name(missing(TokenKind::Identifier));
    }
}

// name { :: name }
const SyntaxNode* Parser::parse_name(bool allow_parameters) {
    const SyntaxNode* name = parse_name_part(allow_parameters);
    while (at(TokenKind::DoubleColon)) {
        const Token* sep = take();
        // Each round wraps the name so far as the left side, so "a::b::c" becomes (a::b)::c.
        name = f_.scoped_name(name, sep, parse_name_part(allow_parameters));
    }
    return name;
}

// name { (:: | .) name } with constant selects, as in defparam targets and disable.
const SyntaxNode* Parser::parse_hierarchical_name() {
    const SyntaxNode* name = parse_name();
    // Any "::" parts come first, through parse_name; afterwards only dots and selects extend the
    // name. "top.u[2].x" nests as a member access to x around the select [2], which itself
    // surrounds the access top.u.
    for (int guard = 0; guard < 10000; ++guard) {
        if (at(TokenKind::Dot)) {
            const Token* dot = take();
            name = f_.member_access_expression(name, dot, expect_identifier());
        } else if (at(TokenKind::OpenBracket)) {
            const Token* open = take();
            const SyntaxNode* sel = parse_selector();
            name = f_.element_select_expression(name, open, sel, expect(TokenKind::CloseBracket));
        } else {
            break;
        }
    }
    return name;
}

}  // namespace korvel::sv
