// The statement generator's use of the typed expression tree: names are resolved through the
// generator's tables (locals, loop variables being unrolled, renamed targets, next-state
// buffers), and the tree emitter writes the rest.

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "codegen/expressions/case_words.hpp"
#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/uncovered_expression.hpp"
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

// The C++ name of a module, package or design routine; a routine of an interface or a child
// instance ("bus.f", "u.t") is called on the port's or instance's member.
std::optional<std::string> routine_text(const StatementCodeGenerator& gen, const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return name;
    std::optional<std::string> instance = gen.tree_signal_name(name.substr(0, dot));
    if (!instance) return std::nullopt;
    // Ports, interface instances and child instances are all members named with a "_" suffix.
    if (instance->back() != '_') *instance += '_';
    return *instance + name.substr(dot);
}

// An actual that a ref formal can bind to: a whole array only when it is a module's array, a
// local array or an array formal, all of which hand out a vector of their elements.
bool bindable(const StatementCodeGenerator& gen, const ir::Expr& actual) {
    if (actual.type != ir::ValueType::Other) return true;
    if (actual.kind != ir::ExprKind::Signal) return false;
    if (gen.is_array_identifier(actual.name)) return true;
    return !gen.scope.local_names.count(actual.name) && gen.is_array_signal(actual.name);
}

// Reads a signal: a loop variable being unrolled is its current value, anything else its
// C++ name (tree_signal_name).
ExpressionEmitter::Resolver reader(const StatementCodeGenerator& gen) {
    return [&gen](const ir::Expr& signal) -> std::optional<std::string> {
        if (signal.kind == ir::ExprKind::Call) {
            if (gen.is_dpi_function(signal.name)) return gen.tree_dpi_callee(signal);
            // Module functions whose output and inout arguments are Assign operands.
            const std::vector<int32_t> dirs = gen.get_module_function_arg_dirs(signal.name);
            const bool known = gen.tables.module_function_arg_widths.count(signal.name) > 0;
            if (!known || gen.is_dpi_function(signal.name) || dirs.size() != signal.operands.size()) return std::nullopt;
            for (size_t k = 0; k < dirs.size(); ++k) {
                const ir::Expr& operand = *signal.operands[k];
                const bool reference = ir::is_reference_argument(operand);
                const bool copied = operand.kind == ir::ExprKind::Assign && !reference;
                if (dirs[k] < 0 || reference != (dirs[k] == ir::kArgRef)) return std::nullopt;
                if (reference && !bindable(gen, *operand.operands[0])) return std::nullopt;
                if (!reference && copied != (dirs[k] != ir::kArgInput)) return std::nullopt;
            }
            return routine_text(gen, signal.name);
        }
        auto unrolled = gen.scope.loop_var_values.find(signal.name);
        if (unrolled != gen.scope.loop_var_values.end()) return "INT64_C(" + std::to_string(unrolled->second) + ")";
        return gen.tree_signal_name(signal.name);
    };
}

}  // namespace

// A design name is a chain of identifiers joined by "." (a member of an interface port or a
// child instance) or "::" (a package member). Each identifier is a model member, named with a
// trailing "_", except a package name before "::" and, as the first identifier, a local or an
// argument, which keeps its name, or a name read instead of another (a function's name read as
// its result variable).
std::optional<std::string> StatementCodeGenerator::tree_signal_name(const std::string& name) const {
    std::string out;
    size_t at = 0;
    while (true) {
        size_t end = at;
        while (end < name.size() && (std::isalnum(static_cast<unsigned char>(name[end])) || name[end] == '_')) ++end;
        if (end == at || std::isdigit(static_cast<unsigned char>(name[at]))) return std::nullopt;
        const std::string identifier = name.substr(at, end - at);
        const bool qualifier = name.compare(end, 2, "::") == 0;
        const auto replaced = at == 0 ? tables.value_replacements.find(identifier) : tables.value_replacements.end();
        if (replaced != tables.value_replacements.end()) {
            if (!is_name_text(replaced->second)) return std::nullopt;
            out += replaced->second;
        } else if (qualifier || (at == 0 && scope.local_names.count(identifier))) {
            out += identifier;
        } else {
            out += identifier + "_";
        }
        // Constant element indices of an array of interface instances (`b[0].x`) index
        // the array member as they stand; a name never ends in one (`a[0]` is a select).
        const size_t identifier_end = end;
        while (!qualifier && end < name.size() && name[end] == '[') {
            const size_t close = name.find(']', end);
            if (close == std::string::npos || close == end + 1) return std::nullopt;
            for (size_t k = end + 1; k < close; ++k)
                if (!std::isdigit(static_cast<unsigned char>(name[k]))) return std::nullopt;
            out += name.substr(end, close + 1 - end);
            end = close + 1;
        }
        if (end != identifier_end && end == name.size()) return std::nullopt;
        if (end == name.size()) return out;
        const size_t separator = qualifier ? 2 : 1;
        if (!qualifier && name[end] != '.') return std::nullopt;
        out += name.substr(end, separator);
        at = end + separator;
    }
}

std::optional<std::string> StatementCodeGenerator::tree_value(const ir::Expr* tree) const {
    if (!tree) return std::nullopt;
    return tree_emitter().value(*tree);
}

ExpressionEmitter StatementCodeGenerator::tree_emitter() const {
    ExpressionEmitter emitter(reader(*this));
    emitter.know_ranges([this](const ir::Expr& signal) -> std::optional<std::pair<int64_t, int64_t>> {
        if (scope.loop_var_values.count(signal.name)) return std::nullopt;
        const auto it = scope.loop_var_ranges.find(signal.name);
        if (it == scope.loop_var_ranges.end()) return std::nullopt;
        return it->second;
    });
    if (!tables.arrays_noted_before.empty()) emitter.write_noted_before(&tables.arrays_noted_before);
    // Assignments inside expressions write at once, as blocking assignments do.
    emitter.allow_assignments(
        [this](const ir::Expr& signal, bool select) { return tree_target(signal, false, select); });
    return emitter;
}

// Targets: module members (their next-state buffers for non-blocking writes) and locals; a
// select writes only into a four-state member or local.
std::optional<std::string> StatementCodeGenerator::tree_target(const ir::Expr& signal, bool nonblocking,
                                                               bool select) const {
    // A routine's local or argument hides a module member of the same name.
    const bool array = is_array_identifier(signal.name) ||
                       (!scope.local_names.count(signal.name) && is_array_signal(signal.name));
    // Arrays are written only element by element; a whole-array write is not covered here.
    if (scope.loop_var_values.count(signal.name) || array != (signal.type == ir::ValueType::Other))
        return std::nullopt;
    std::string name = nonblocking ? signal.name : apply_lhs_identifier_replacement(signal.name);
    const bool local = scope.local_names.count(name) > 0;
    if (local && (nonblocking || (select && !array && !scope.value4_locals.count(name)))) return std::nullopt;
    std::optional<std::string> named = tree_signal_name(name);
    if (!named) return std::nullopt;
    std::string text = std::move(*named);
    if (nonblocking) {
        if (text.back() != '_') return std::nullopt;
        text = transform_to_next_buffer(text);
    }
    return text;
}

std::optional<std::string> StatementCodeGenerator::tree_store(const ir::Expr* lhs, const ir::Expr* rhs,
                                                              bool nonblocking, int indent) const {
    if (!lhs || !rhs) return std::nullopt;
    const bool select = is_select_target(*lhs) || lhs->kind == ir::ExprKind::Concat;
    auto target = [this, nonblocking, select](const ir::Expr& signal) {
        return tree_target(signal, nonblocking, select);
    };
    if (lhs->kind == ir::ExprKind::Concat)
        for (const ir::ExprPtr& piece : lhs->operands)
            if (piece->kind != ir::ExprKind::Signal && !is_select_target(*piece)) return std::nullopt;
    std::optional<std::string> stored = tree_emitter().store(*lhs, *rhs, target, make_indent(indent));
    if (!stored || !nonblocking) return stored;
    return partial_write_syncs(*lhs, target, make_indent(indent)) + *stored;
}

// A non-blocking write of some bits of a variable leaves its other bits as the variable
// holds them when the write is made (a blocking write or a VPI put earlier in the time
// step included): before it, a next-state buffer that nothing has written since the last
// commit takes the variable's current value (core::ex::sync_unwritten).
std::string StatementCodeGenerator::partial_write_syncs(const ir::Expr& lhs, const TreeTarget& target,
                                                        const std::string& indent) const {
    std::vector<const ir::Expr*> pieces;
    if (lhs.kind == ir::ExprKind::Concat)
        for (const ir::ExprPtr& piece : lhs.operands) pieces.push_back(piece.get());
    else
        pieces.push_back(&lhs);
    std::string out;
    std::set<std::string> synced;
    for (const ir::Expr* piece : pieces) {
        if (!is_select_target(*piece) || piece->kind == ir::ExprKind::ElementSelect || piece->operands.empty())
            continue;
        const ir::Expr& base = *piece->operands[0];
        if (base.kind != ir::ExprKind::Signal || base.type == ir::ValueType::Other) continue;
        const std::optional<std::string> next = target(base);
        static const std::string suffix = "_next_";
        if (!next || next->size() <= suffix.size() || !next->ends_with(suffix) || !synced.insert(*next).second)
            continue;
        const std::string current = next->substr(0, next->size() - suffix.size()) + "_";
        out += indent + "core::ex::sync_unwritten(" + *next + ", " + current + ");\n";
    }
    return out;
}

// A call of a module, package or design routine with its arguments as trees (IEEE 1800 13.5):
// inputs and inouts are read into the formals in order when the call starts, and outputs and
// inouts are written to their actuals in order when it returns, each as a blocking assignment.
std::optional<std::string> StatementCodeGenerator::tree_call(const std::string& name,
                                                             const std::vector<ir::CallArgument>& args,
                                                             int indent) const {
    if (is_dpi_function(name)) return tree_dpi_call(name, args, indent);
    if (!tables.module_function_arg_widths.count(name)) return std::nullopt;
    const std::vector<int32_t> dirs = get_module_function_arg_dirs(name);
    const std::optional<std::string> callee = routine_text(*this, name);
    if (dirs.size() != args.size() || !callee) return std::nullopt;
    const ExpressionEmitter emitter = tree_emitter();
    const std::string inner = make_indent(indent + 1);
    std::string setup;
    std::string passed;
    std::string copy_out;
    for (size_t k = 0; k < args.size(); ++k) {
        const ir::CallArgument& arg = args[k];
        if (!arg.formal || dirs[k] != arg.direction) return std::nullopt;
        if (!passed.empty()) passed += ", ";
        if (arg.direction == ir::kArgRef) {
            // The routine reads and writes the actual itself.
            const std::string scratch = "__ref" + std::to_string(k);
            const std::optional<std::string> bound =
                arg.target && bindable(*this, *arg.target) ? emitter.reference(*arg.target, scratch) : std::nullopt;
            if (!bound) return std::nullopt;
            if (arg.target->kind != ir::ExprKind::Signal)
                setup += inner + formal_cpp_type(*arg.formal) + " " + scratch + " = " + output_start_value(*arg.formal) + ";\n";
            passed += *bound;
            continue;
        }
        const std::string temp = "__formal" + std::to_string(k);
        // An array passed by value: a vector of the formal's elements, filled from the actual.
        const bool array_value = arg.value && is_array_value_argument(*arg.value);
        std::optional<std::string> value = !arg.value  ? std::nullopt
                                           : array_value ? emitter.array_copy_in(*arg.value, temp, inner)
                                                         : emitter.value(*arg.value);
        if (arg.direction == ir::kArgInput) {
            if (!value) return std::nullopt;
            if (array_value) {
                setup += *value + "\n";
                passed += "std::move(" + temp + ")";
            } else {
                passed += formal_argument(*arg.formal, *value);
            }
            continue;
        }
        if (arg.direction == ir::kArgInOut && !value) return std::nullopt;
        if (array_value)
            setup += *value + "\n";
        else
            setup += inner + formal_cpp_type(*arg.formal) + " " + temp + " = " +
                     (value ? formal_argument(*arg.formal, *value) : output_start_value(*arg.formal)) + ";\n";
        passed += temp;
        std::optional<std::string> store =
            arg.target && arg.copy_out ? emitter.copy_out_statement(*arg.target, *arg.copy_out, temp) : std::nullopt;
        if (!store) return std::nullopt;
        copy_out += inner + *store + "\n";
    }
    const std::string outer = make_indent(indent);
    if (setup.empty() && copy_out.empty()) return outer + *callee + "(" + passed + ");";
    return outer + "{\n" + setup + inner + *callee + "(" + passed + ");\n" + copy_out + outer + "}";
}

std::optional<std::string> StatementCodeGenerator::tree_condition(const ir::Expr* tree) const {
    if (!tree || (tree->type != ir::ValueType::Integral && tree->type != ir::ValueType::Chandle)) return std::nullopt;
    return tree_emitter().condition(*tree);
}

std::string StatementCodeGenerator::covered_condition(const char* site, uint32_t line, const ir::Expr* tree,
                                                      const std::string& text) const {
    if (std::optional<std::string> condition = tree_condition(tree)) return *condition;
    fail_uncovered_value(site, line, tree, text);
}

std::vector<std::string> StatementCodeGenerator::tree_case_conditions(const ir::CaseStatement& stmt,
                                                                     CaseForm case_form) const {
    if (stmt.inside) return tree_inside_conditions(stmt);
    const ir::Expr* selector = stmt.selector_tree.get();
    if (selector && selector->type == ir::ValueType::String) return tree_string_case_conditions(stmt);
    if (!selector || selector->type != ir::ValueType::Integral) return {};
    const std::optional<std::string> sel = tree_value(selector);
    if (!sel) return {};
    const int form = case_form == ir::CaseForm::Casez ? 1 : case_form == ir::CaseForm::Casex ? 2 : 0;
    std::vector<std::string> out;
    for (const ir::CaseItem& item : stmt.items) {
        if (item.label_trees.size() != item.labels.size()) return {};
        for (const ir::ExprPtr& label : item.label_trees) {
            const std::optional<std::string> text = tree_value(label.get());
            if (!text || label->type != ir::ValueType::Integral) return {};
            const bool is_signed = selector->is_signed && label->is_signed;
            std::string match = "core::ex::case_match(" + *sel + ", " + *text + ", " + std::to_string(form) + ", " +
                                (is_signed ? "true" : "false") + ")";
            std::optional<std::string> words = case_word_condition(*selector, *label, form, reader(*this), match);
            out.push_back(words ? std::move(*words) : std::move(match));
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

void StatementCodeGenerator::fail_uncovered_value(const char* site, uint32_t line, const ir::Expr* tree,
                                                  const std::string& text) const {
    uncovered::fail(coverage_source_file() + ":" + std::to_string(line), site,
                    uncovered::value_reason(tree, tree_emitter()), text);
}

void StatementCodeGenerator::fail_uncovered_store(const char* site, uint32_t line, const ir::Expr* lhs,
                                                  const ir::Expr* rhs, const std::string& text) const {
    uncovered::fail(coverage_source_file() + ":" + std::to_string(line), site,
                    uncovered::store_reason(lhs, rhs, tree_emitter()), text);
}

}  // namespace korvel::codegen
