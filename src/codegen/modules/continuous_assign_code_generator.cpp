/*
 * Emits C++ statements and eval methods for continuous assignments. The eval-function methods wrap
 * generate(), which asks a statement generator from tree_generator() for a store built from the
 * two typed trees and stops with a located error when none comes back. That generator is built
 * anew on each call from the public tables, so arrays, functions and DPI imports must be
 * registered before generating. The text helper strip_signed_unsigned() stands apart and uses none
 * of this state.
 */
#include "codegen/modules/continuous_assign_code_generator.hpp"

#include <cctype>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/uncovered_expression.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

// The cast matters because isspace is undefined for negative char values.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Position of the ")" that closes the "(" at `open`, or npos.
size_t matching_close(const std::string& text, size_t open) {
    // Depth returns to zero only at the partner of the first parenthesis: for "(a(b))" from 0 it
    // runs 1, 2, 1, 0 and the result is 5.
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

}  // namespace

std::string ContinuousAssignCodeGenerator::strip_signed_unsigned(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t name_len = 0;
        // compare() clamps the length at the end of the text, so a short tail simply fails to
        // match.
        if (text.compare(i, 7, "$signed") == 0) name_len = 7;
        else if (text.compare(i, 9, "$unsigned") == 0) name_len = 9;
        if (name_len == 0) {
            out += text[i++];
            continue;
        }
        size_t j = i + name_len;
        while (j < text.size() && is_blank(text[j])) ++j;
        // Without an argument list the name is ordinary text; copying just the "$" is enough, as
        // the remaining letters cannot match again.
        if (j >= text.size() || text[j] != '(') {
            out += text[i++];
            continue;
        }
        const size_t close = matching_close(text, j);
        // With no closing parenthesis, the name and "(" are dropped, the rest is kept and the scan
        // ends.
        if (close == std::string::npos) {
            out += text.substr(j + 1);
            break;
        }
        // For "$signed(a) + b", j is 7 and close is 9, so "a" is copied and scanning resumes at
        // 10, giving "a + b".
        out += text.substr(j + 1, close - j - 1);
        i = close + 1;
    }
    return out;
}

void ContinuousAssignCodeGenerator::add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                                                     const std::vector<int32_t>& dirs,
                                                     const std::vector<uint32_t>& widths,
                                                     const std::vector<bool>& open_arrays) {
    dpi_registrations.push_back({name, types, dirs, widths, open_arrays});
}

StatementCodeGenerator ContinuousAssignCodeGenerator::tree_generator() const {
    StatementCodeGenerator tree_gen;
    tree_gen.tables.array_signals = array_signals;
    tree_gen.tables.arrays_noted_before = arrays_noted_before;
    tree_gen.tables.module_function_arg_widths = function_arg_widths;
    tree_gen.tables.module_function_arg_dirs = function_arg_dirs;
    for (const DpiRegistration& d : dpi_registrations)
        tree_gen.tables.add_dpi_function(d.name, d.arg_types, d.arg_dirs, d.arg_widths, d.arg_open_arrays);
    return tree_gen;
}

void ContinuousAssignCodeGenerator::fail_uncovered(const char* site, const ir::ContinuousAssign& assign) const {
    const StatementCodeGenerator tree_gen = tree_generator();
    // The reason comes from an emitter with the same tables generate() used, so it describes the
    // same attempt.
    uncovered::fail(place, site, uncovered::store_reason(assign.lhs_tree.get(), assign.rhs_tree.get(), tree_gen.tree_emitter()),
                    assign.lhs + " = " + assign.rhs);
}

std::string ContinuousAssignCodeGenerator::generate(const ir::ContinuousAssign& assign, int indent_level) const {
    const StatementCodeGenerator tree_gen = tree_generator();
    if (auto tree = tree_gen.tree_store(assign.lhs_tree.get(), assign.rhs_tree.get(), false, indent_level))
        return *tree;
    fail_uncovered("continuous assignment", assign);
}

std::string ContinuousAssignCodeGenerator::generate_eval_function(const ir::ContinuousAssign& assign,
                                                                  const std::string& name) const {
    return "void " + name + "() {\n" + generate(assign, 1) + "\n}\n";
}

std::string ContinuousAssignCodeGenerator::generate_all_eval_functions(const ir::Module& module) const {
    std::string out;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        if (i > 0) out += "\n";
        // The index in continuous_assigns is part of the method name, so reordering the
        // assignments renames their methods.
        out += generate_eval_function(module.continuous_assigns[i], "eval_assign_" + std::to_string(i));
    }
    return out;
}

}  // namespace korvel::codegen
