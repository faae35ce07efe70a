// The statement generator's use of the typed expression tree: names are resolved through the
// generator's tables (locals, loop variables being unrolled, renamed targets, next-state
// buffers), and the tree emitter writes the rest.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// A member, local or qualified member name: the only forms a resolved name may take.
bool is_name_text(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != ':') return false;
    return true;
}

bool is_select_target(const ir::Expr& lhs) {
    return lhs.kind == ir::ExprKind::BitSelect || lhs.kind == ir::ExprKind::PartSelect ||
           lhs.kind == ir::ExprKind::IndexedSelect || lhs.kind == ir::ExprKind::Member ||
           lhs.kind == ir::ExprKind::ElementSelect;
}

// Reads a signal: a loop variable being unrolled is its current value, anything else the
// name the signal-name pass gives it.
ExpressionEmitter::Resolver reader(const StatementCodeGenerator& gen) {
    return [&gen](const ir::Expr& signal) -> std::optional<std::string> {
        if (signal.kind == ir::ExprKind::Call) {
            // Module functions whose arguments are all inputs; DPI imports keep the text path.
            const std::vector<int32_t> dirs = gen.get_module_function_arg_dirs(signal.name);
            const bool known = gen.tables.module_function_arg_widths.count(signal.name) > 0;
            const bool inputs = std::all_of(dirs.begin(), dirs.end(), [](int32_t d) { return d == 0; });
            if (!known || !inputs || gen.is_dpi_function(signal.name) || dirs.size() != signal.operands.size())
                return std::nullopt;
            return signal.name;
        }
        auto unrolled = gen.scope.loop_var_values.find(signal.name);
        if (unrolled != gen.scope.loop_var_values.end()) return "INT64_C(" + std::to_string(unrolled->second) + ")";
        std::string text = gen.transform_signal_names(signal.name);
        if (!is_name_text(text)) return std::nullopt;
        return text;
    };
}

}  // namespace

std::optional<std::string> StatementCodeGenerator::tree_value(const ir::Expr* tree) const {
    if (!tree) return std::nullopt;
    ExpressionEmitter emitter(reader(*this));
    return emitter.value(*tree);
}

std::optional<std::string> StatementCodeGenerator::tree_store(const ir::Expr* lhs, const ir::Expr* rhs,
                                                              bool nonblocking, int indent) const {
    if (!lhs || !rhs) return std::nullopt;
    ExpressionEmitter emitter(reader(*this));
    // Targets: module members (their next-state buffers for non-blocking writes) and locals;
    // a select writes only into a four-state member or local.
    const bool select = is_select_target(*lhs) || lhs->kind == ir::ExprKind::Concat;
    auto target = [this, nonblocking, select](const ir::Expr& signal) -> std::optional<std::string> {
        const bool array = is_array_signal(signal.name) || is_array_identifier(signal.name);
        // Arrays are written only element by element; a whole-array write keeps the text path.
        if (scope.loop_var_values.count(signal.name) || array != (signal.type == ir::ValueType::Other))
            return std::nullopt;
        std::string name = nonblocking ? signal.name : apply_lhs_identifier_replacement(signal.name);
        const bool local = scope.local_names.count(name) > 0;
        if (local && (nonblocking || (select && !array && !scope.value4_locals.count(name)))) return std::nullopt;
        std::string text = transform_signal_names(name);
        if (!is_name_text(text)) return std::nullopt;
        if (nonblocking) {
            if (text.back() != '_') return std::nullopt;
            text = transform_to_next_buffer(text);
        }
        return text;
    };
    if (lhs->kind == ir::ExprKind::Concat)
        for (const ir::ExprPtr& piece : lhs->operands)
            if (piece->kind != ir::ExprKind::Signal && !is_select_target(*piece)) return std::nullopt;
    return emitter.store(*lhs, *rhs, target, make_indent(indent));
}

std::optional<std::string> StatementCodeGenerator::tree_condition(const ir::Expr* tree) const {
    if (!tree || tree->type != ir::ValueType::Integral) return std::nullopt;
    std::optional<std::string> value = tree_value(tree);
    if (!value) return std::nullopt;
    return "core::ex::holds(" + *value + ")";
}

std::vector<std::string> StatementCodeGenerator::tree_case_conditions(const ir::CaseStatement& stmt) const {
    if (stmt.inside) return tree_inside_conditions(stmt);
    const ir::Expr* selector = stmt.selector_tree.get();
    if (selector && selector->type == ir::ValueType::String) return tree_string_case_conditions(stmt);
    if (!selector || selector->type != ir::ValueType::Integral) return {};
    const std::optional<std::string> sel = tree_value(selector);
    if (!sel) return {};
    const int form = stmt.form == ir::CaseForm::Casez ? 1 : stmt.form == ir::CaseForm::Casex ? 2 : 0;
    std::vector<std::string> out;
    for (const ir::CaseItem& item : stmt.items) {
        if (item.label_trees.size() != item.labels.size()) return {};
        for (const ir::ExprPtr& label : item.label_trees) {
            const std::optional<std::string> text = tree_value(label.get());
            if (!text || label->type != ir::ValueType::Integral) return {};
            const bool is_signed = selector->is_signed && label->is_signed;
            out.push_back("core::ex::case_match(" + *sel + ", " + *text + ", " + std::to_string(form) + ", " +
                          (is_signed ? "true" : "false") + ")");
        }
    }
    return out;
}

// case (s) of a string: each label matches when it equals the selector (IEEE 1800 12.5).
std::vector<std::string> StatementCodeGenerator::tree_string_case_conditions(const ir::CaseStatement& stmt) const {
    ir::Expr match;
    match.kind = ir::ExprKind::Binary;
    match.binary_op = ir::BinaryOp::Eq;
    match.width = 1;
    std::vector<std::string> out;
    for (const ir::CaseItem& item : stmt.items) {
        if (item.label_trees.size() != item.labels.size()) return {};
        for (const ir::ExprPtr& label : item.label_trees) {
            ir::ExprPtr text = label;
            if (label && label->type == ir::ValueType::Integral) {  // a literal label keeps its integral type
                auto converted = std::make_shared<ir::Expr>();
                converted->kind = ir::ExprKind::Convert;
                converted->type = ir::ValueType::String;
                converted->operands.push_back(label);
                text = converted;
            }
            match.operands = {stmt.selector_tree, text};
            std::optional<std::string> condition = tree_condition(&match);
            if (!condition) return {};
            out.push_back(std::move(*condition));
        }
    }
    return out;
}

std::vector<std::string> StatementCodeGenerator::tree_inside_conditions(const ir::CaseStatement& stmt) const {
    std::vector<std::string> out;
    for (const ir::CaseItem& item : stmt.items) {
        if (item.label_trees.size() != item.labels.size()) return {};
        for (const ir::ExprPtr& label : item.label_trees) {
            std::optional<std::string> condition = tree_condition(label.get());
            if (!condition) return {};
            out.push_back(std::move(*condition));
        }
    }
    return out;
}

}  // namespace korvel::codegen
