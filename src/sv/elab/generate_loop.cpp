// Loop generate constructs (IEEE 1800 27.4): one array entry per genvar value.
#include <string>
#include <unordered_set>

#include "sv/elab/generate_builder.hpp"
#include "sv/elab/generate_values.hpp"
#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

// The identifier written by `node` when it is a plain name, else "".
std::string_view plain_name(const SyntaxNode* node) {
    const auto* id = node ? node->as_if<IdentifierNameSyntax>() : nullptr;
    return id && id->identifier() && !id->identifier()->is_missing() ? id->identifier()->value_text()
                                                                     : std::string_view();
}

// The localparam a generate-loop entry declares for its genvar.
bool is_genvar_parameter(const Symbol& symbol) {
    if (symbol.kind != SymbolKind::Parameter) return false;
    const Scope* parent = symbol.get_parent_scope();
    const auto* entry = parent ? parent->as_symbol().as_if<GenerateBlockSymbol>() : nullptr;
    return entry && entry->array_index() && !entry->members().empty() && entry->members().front() == &symbol;
}

// `current op= rhs` for the compound assignment operators.
std::optional<SvInt> apply_compound(TokenKind op, const SvInt& current, const SvInt& rhs) {
    switch (op) {
        // Plain `=` ignores the current value; in `i = i * 2` the right side has already read it
        // through the entry's localparam.
        case TokenKind::Equals: return rhs;
        case TokenKind::PlusEqual: return current + rhs;
        case TokenKind::MinusEqual: return current - rhs;
        case TokenKind::StarEqual: return current * rhs;
        case TokenKind::SlashEqual: return current / rhs;
        case TokenKind::PercentEqual: return current % rhs;
        case TokenKind::AndEqual: return current & rhs;
        case TokenKind::OrEqual: return current | rhs;
        case TokenKind::XorEqual: return current ^ rhs;
        case TokenKind::LeftShiftEqual:
        case TokenKind::TripleLeftShiftEqual: return current.shl(rhs);
        // The current value is signed, so the two right shifts differ for negatives: from -8,
        // `>>>= 1` gives -4 while `>>= 1` gives 2147483644.
        case TokenKind::RightShiftEqual: return current.lshr(rhs);
        case TokenKind::TripleRightShiftEqual: return current.ashr(rhs);
        // Any other operator yields no value, which step_value() reports as an invalid step.
        default: return std::nullopt;
    }
}

}  // namespace

// Runs only for headers without the `genvar` keyword, after add_loop() has checked that the
// identifier is present. The lookup is silent, so each failure gives the single diagnostic added
// here.
bool GenerateBuilder::check_loop_index(const LoopGenerateSyntax& syntax) {
    const Token* id = syntax.identifier();
    const std::string_view name = id->value_text();
    const Symbol* found = scope_.lookup_name(name, here(), LookupFlags::NoDiagnostics);
    if (!found) {
        comp_.add_diag(DiagCode::UndeclaredIdentifier, id->location()) << name;
        return false;
    }
    // Must come before the kind test. Inside a loop body the lookup finds the enclosing entry's
    // localparam, whose kind is not Genvar, and the nested reuse would be reported as a name that
    // is not a genvar.
    if (is_genvar_parameter(*found)) {
        // IEEE 1800 27.4: a genvar may index several loops, but not two loops nested in each other.
        comp_.add_diag(DiagCode::GenvarNestedReuse, id->location()).add_note(DiagCode::NoteDeclaredHere, found->location)
            << name;
        return false;
    }
    if (found->kind != SymbolKind::Genvar) {
        comp_.add_diag(DiagCode::NotAGenvar, id->location()).add_note(DiagCode::NoteDeclaredHere, found->location)
            << name;
        return false;
    }
    return true;
}

// Computes the value for the next round without changing `current`. An empty result ends the loop
// in add_loop() after the current entry's body has been built. Prefix and postfix forms give the
// same result, since only the updated value matters.
std::optional<SvInt> GenerateBuilder::step_value(const LoopGenerateSyntax& syntax, std::string_view genvar,
                                                 const SvInt& current, const Scope& entry) {
    const SyntaxNode* step = syntax.iteration();
    if (!step) return std::nullopt;  // a parse error was reported
    std::optional<SvInt> next;
    bool assigns_genvar = false;
    if (const auto* post = step->as_if<PostfixUnaryExpressionSyntax>()) {
        assigns_genvar = plain_name(post->operand()) == genvar && post->op();
        if (assigns_genvar && post->op()->kind() == TokenKind::DoublePlus) next = current + SvInt(32, 1, true);
        else if (assigns_genvar && post->op()->kind() == TokenKind::DoubleMinus) next = current - SvInt(32, 1, true);
        else assigns_genvar = false;
    } else if (const auto* pre = step->as_if<PrefixUnaryExpressionSyntax>()) {
        assigns_genvar = plain_name(pre->operand()) == genvar && pre->op();
        if (assigns_genvar && pre->op()->kind() == TokenKind::DoublePlus) next = current + SvInt(32, 1, true);
        else if (assigns_genvar && pre->op()->kind() == TokenKind::DoubleMinus) next = current - SvInt(32, 1, true);
        else assigns_genvar = false;
    } else if (const auto* assign = step->as_if<AssignmentExpressionSyntax>()) {
        assigns_genvar = step->kind() == SyntaxKind::AssignmentExpression && plain_name(assign->left()) == genvar &&
                         assign->op() && assign->right() && !assign->timing();
        if (assigns_genvar) {
            // Evaluated inside the entry, where the genvar is a localparam holding the current
            // value: with 4, `i = i + 2` yields 6 directly, and `i += 2` yields 2 here and 6 in
            // apply_compound().
            auto rhs = evaluate_generate_expression(*assign->right(), entry, LookupLocation::max());
            // Returns at once so that a right side without a usable value is not also reported as
            // a step that fails to assign the genvar.
            if (!rhs) return std::nullopt;
            auto rhs_value = to_genvar_value(*rhs, *assign->right(), comp_);
            if (!rhs_value) return std::nullopt;
            next = apply_compound(assign->op()->kind(), current, *rhs_value);
            assigns_genvar = next.has_value();
        }
    }
    if (!assigns_genvar) {
        // IEEE 1800 27.4: the step must assign the loop's own genvar.
        comp_.add_diag(DiagCode::GenvarStepInvalid, location_of(*step)) << genvar;
        return std::nullopt;
    }
    // Known operands can still give unknown bits: in SystemVerilog a division by zero yields x.
    // Such a value must not reach add_loop(), which converts it to int32_t without a check.
    if (next->has_unknown()) {
        comp_.add_diag(DiagCode::ValueHasUnknownBits, location_of(*step));
        return std::nullopt;
    }
    return next->resize(32).with_signed(true);
}

void GenerateBuilder::add_loop(const LoopGenerateSyntax& syntax, uint32_t number) {
    const SyntaxNode* body = syntax.block();
    const Token* body_name = body ? block_name(*body) : nullptr;
    auto& array = comp_.create<GenerateBlockArraySymbol>(comp_, body_name ? body_name->value_text() : std::string_view(),
                                                         body_name ? body_name->location() : location_of(syntax));
    array.set_syntax(&syntax);
    array.set_construct_number(number);
    // Where the header's expressions are looked up: before the array, in the enclosing scope.
    const LookupLocation header_location = here();
    // The array is added before the header is checked, so a faulty loop leaves an empty array that
    // still holds its construct number.
    scope_.add_member(array);

    const Token* id = syntax.identifier();
    if (!id || id->is_missing() || !syntax.initial_expr() || !syntax.stop_expr() || !body) return;
    const std::string_view genvar = id->value_text();
    if (!syntax.genvar_keyword() && !check_loop_index(syntax)) return;

    auto initial = evaluate_generate_expression(*syntax.initial_expr(), scope_, header_location);
    if (!initial) return;
    std::optional<SvInt> value = to_genvar_value(*initial, *syntax.initial_expr(), comp_);
    const Type& integer = comp_.types().integer_type();
    const uint32_t limit = comp_.options().limits.max_generate_steps;
    // Used only in the repeated-value message; the array symbol itself stays unnamed when the body
    // has no name.
    const std::string array_name =
        body_name ? std::string(body_name->value_text()) : "genblk" + std::to_string(number);
    std::unordered_set<int32_t> seen;

    // For `for (genvar i = 0; i < 2; i++)` three blocks are created: those for 0 and 1 become
    // entries, and the one for 2 only serves to find the condition false.
    for (uint32_t count = 0; value; ++count) {
        // The entry is made before its condition is known: the condition sees the genvar as the
        // entry's localparam. A false condition leaves the entry outside the array.
        auto& entry = comp_.create<GenerateBlockSymbol>(comp_, "", location_of(*body), count, false);
        entry.set_syntax(body);
        // Done before the condition is evaluated, because that lookup starts in the entry and has
        // to reach names of the scopes around it.
        array.adopt(entry, static_cast<uint32_t>(array.members().size()));
        auto& param = comp_.create<ParameterSymbol>(genvar, id->location(), true, false);
        param.set_type(integer);
        param.set_override_value(ConstantValue(*value), &integer);
        // Has to be the entry's first member: is_genvar_parameter() identifies the loop's
        // localparam by that position.
        entry.add_member(param);

        auto condition = evaluate_generate_expression(*syntax.stop_expr(), entry, LookupLocation::max());
        if (!condition || !generate_condition(*condition)) break;
        // Tested after the condition, so a loop may run exactly `limit` times. With a limit of 3,
        // counts 0 to 2 build entries and count 3 is reported only if the condition still holds.
        if (count >= limit) {
            comp_.add_diag(DiagCode::GenerateLoopLimit, location_of(syntax)) << limit;
            break;
        }
        // The dereference relies on `value` being 32 bits wide without unknown bits, which both
        // to_genvar_value() and step_value() ensure.
        const int32_t key = *value->as_int32();
        // Stops cycles long before the limit: from 0, `i = 1 - i` gives 0, 1, 0, and the third
        // round reports genblk1[0] for an unnamed loop numbered 1.
        if (!seen.insert(key).second) {
            // The same genvar value twice would make two entries of one index.
            comp_.add_diag(DiagCode::GenvarValueRepeated, location_of(*syntax.stop_expr()))
                << array_name + "[" + std::to_string(key) + "]";
            break;
        }
        // Set before the body is built, because nested loops in the body use the index to
        // recognise this entry's genvar.
        entry.set_array_index(*value);
        array.add_entry(entry);
        // Evaluated before the body is built, while the entry holds only the genvar, so the step
        // cannot pick up a declaration from the body.
        std::optional<SvInt> next = step_value(syntax, genvar, *value, entry);
        // The same syntax is built anew for each entry, since its declarations and nested
        // conditions may depend on the genvar's value.
        build_generate_block_members(entry, *body, net_kind_);
        value = std::move(next);
    }
}

}  // namespace korvel::sv
