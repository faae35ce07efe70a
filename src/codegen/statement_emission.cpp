/*
 * Turns a single blocking or nonblocking assignment into one line of C++ by rewriting the text of
 * its two sides. The statement's kind decides whether the target names the member itself or its
 * next-state counterpart, and the statement generator supplies the name and operator rewrites for
 * both sides. Statement kinds and target shapes outside this set end in the same runtime_error.
 */
#include "codegen/statement_emission.hpp"

#include <stdexcept>

#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// The passes are chained: each one rewrites the text left by the one before, so their order is
// part of the result.
std::string translate_value(const StatementCodeGenerator& gen, const std::string& text) {
    std::string v = StatementCodeGenerator::transform_unary_plus(text);
    v = gen.transform_signal_names(v);
    v = gen.transform_arithmetic_shifts(v);
    v = gen.transform_reduction_operators(v);
    v = gen.transform_concatenations(v);
    v = gen.transform_part_selects(v);
    return gen.transform_ternary_conditions(v);
}

[[noreturn]] void unsupported() { throw std::runtime_error("Unknown statement kind"); }

// Target text as a member: a whole name ("q", "bus.data") or one index ("mem[i]").
std::string translate_target(const StatementCodeGenerator& gen, std::string target, bool nonblocking) {
    const size_t bracket = target.find('[');
    std::string base = target.substr(0, bracket);
    if (base.empty() || target.find('{') != std::string::npos) unsupported();
    if (bracket != std::string::npos) {
        const std::string index = target.substr(bracket);
        // Only one plain index gets through: "mem[i]" passes, while "mem[3:0]", "mem[i][j]",
        // "mem[idx[0]]" and "mem[i].f" are rejected.
        if (index.back() != ']' || index.find(':') != std::string::npos ||
            index.find('[', 1) != std::string::npos)
            unsupported();
    }
    if (!nonblocking) {
        // Replacements apply to blocking targets only and swap just the base, so an index stays
        // attached to the new name.
        auto it = gen.lhs_replacements.find(base);
        if (it != gen.lhs_replacements.end()) target = it->second + target.substr(base.size());
    }
    std::string member = gen.transform_signal_names(target);
    if (nonblocking) {
        const size_t end = member.find('[');
        const size_t base_end = end == std::string::npos ? member.size() : end;
        // The next-state name is built from the underscore that ends the member's base: "q_"
        // becomes "q_next_" and "mem_[i_]" becomes "mem_next_[i_]". A base without that underscore
        // cannot be renamed and is rejected.
        if (base_end == 0 || member[base_end - 1] != '_') unsupported();
        member = member.substr(0, base_end - 1) + "_next_" + member.substr(base_end);
    }
    return member;
}

std::string assignment_text(const StatementCodeGenerator& gen, const std::string& lhs, const std::string& rhs,
                            bool nonblocking, int level) {
    return StatementCodeGenerator::make_indent(level) + translate_target(gen, lhs, nonblocking) + " = " +
           translate_value(gen, rhs) + ";";
}

}  // namespace

std::string emit_statement(const StatementCodeGenerator& generator, const ir::Statement& statement,
                           int indent_level) {
    switch (statement.kind()) {
    case ir::StatementKind::BlockingAssignment: {
        const auto& s = static_cast<const ir::BlockingAssignment&>(statement);
        return assignment_text(generator, s.lhs, s.rhs, false, indent_level);
    }
    case ir::StatementKind::NonblockingAssignment: {
        const auto& s = static_cast<const ir::NonblockingAssignment&>(statement);
        return assignment_text(generator, s.lhs, s.rhs, true, indent_level);
    }
    default:
        unsupported();
    }
}

}  // namespace korvel::codegen
