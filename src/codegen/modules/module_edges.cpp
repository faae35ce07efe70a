#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codegen/modules/combinational_order.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/process_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

std::string edge_condition(const ir::SensitivityItem& item) {
    const std::string f = flatten_signal_name(item.signal);
    switch (item.edge) {
    case ir::EdgeType::Posedge: return "(!" + f + "_edge_prev_ && " + f + "_curr)";
    case ir::EdgeType::Negedge: return "(" + f + "_edge_prev_ && !" + f + "_curr)";
    case ir::EdgeType::BothEdges: return "(" + f + "_edge_prev_ != " + f + "_curr)";
    default: return {};
    }
}

// The tree of an edge entry written `signal` in the module's clocked processes, with the
// entry that carries it (for its line); null when no entry has one.
const ir::SensitivityItem* edge_item(const ir::Module& module, const std::string& signal) {
    const ir::SensitivityItem* found = nullptr;
    for (const auto& p : module.processes) {
        if (!p || !ProcessCodeGenerator::is_clocked(*p)) continue;
        for (const auto& item : p->sensitivity) {
            if (item.edge == ir::EdgeType::Level || item.signal != signal) continue;
            if (item.tree) return &item;
            if (found == nullptr) found = &item;
        }
    }
    return found;
}

// The lowest bit of a value, whose transitions are the edges of a vector (IEEE 1800 9.4.2).
ir::ExprPtr lowest_bit(const ir::ExprPtr& value) {
    if (value->width <= 1) return value;
    auto bit = std::make_shared<ir::Expr>();
    bit->kind = ir::ExprKind::BitSelect;
    bit->width = 1;
    bit->range_left = static_cast<int32_t>(value->width) - 1;
    bit->range_right = 0;
    bit->operands = {value, ir::make_constant(32, 0, false)};
    return bit;
}

// The C++ bool of an edge entry's level: the entry's lowest bit is a known 1 (a one-bit
// signal's member tests that itself). Stops with the located error when the entry has no
// tree the emitter covers.
std::string edge_level(const StatementCodeGenerator& gen, const ir::SensitivityItem& item) {
    const ir::Expr* tree = item.tree.get();
    if (tree && tree->kind == ir::ExprKind::Signal && tree->type == ir::ValueType::Integral && tree->width <= 1)
        if (const std::optional<std::string> member = gen.tree_signal_name(tree->name)) return *member + ".is_one()";
    if (tree && tree->type == ir::ValueType::Integral)
        if (const std::optional<std::string> condition = gen.tree_condition(lowest_bit(item.tree).get()))
            return *condition;
    gen.fail_uncovered_value("edge event", item.line, tree, item.signal);
}

// The condition under which a clocked process runs: its edge conditions joined
// by ||, empty when none of its items is an edge (it then runs at every eval_ff()).
std::string process_condition(const ir::Process& process) {
    std::string conditions;
    for (const auto& item : process.sensitivity) {
        const std::string c = edge_condition(item);
        if (!c.empty()) conditions += (conditions.empty() ? "" : " || ") + c;
    }
    return conditions;
}

}  // namespace

std::map<std::string, std::string> ModuleCodeGenerator::edge_levels(const ir::Module& module) const {
    StatementCodeGenerator gen;
    load_statement_tables(gen, module, design);
    std::map<std::string, std::string> levels;
    for (const auto& [signal, negedge_only] : collect_edge_signals(module)) {
        const ir::SensitivityItem* item = nullptr;
        for (const ir::Module* m : same_definition_modules(module))
            if (item == nullptr || !item->tree) item = edge_item(*m, signal);
        if (item == nullptr || !item->tree) item = edge_item(module, signal);
        levels[signal] = edge_level(gen, item ? *item : ir::SensitivityItem{signal});
    }
    return levels;
}

std::string ModuleCodeGenerator::generate_eval_ff_method(const ir::Module& module) const {
    std::string out =
        "    /**\n"
        "     * @brief Evaluate sequential logic with edge detection\n"
        "     *\n"
        "     * Reads clock/reset signals from member variables, detects edges\n"
        "     * using internally stored previous values, and calls always_ff\n"
        "     * process methods. Also forwards eval_ff() to child instances.\n"
        "     */\n"
        "    bool eval_ff() {\n"
        "        bool edge_fired_ = false;\n";
    const auto clocks = collect_edge_signals(module);
    const std::map<std::string, std::string> levels = edge_levels(module);
    for (const auto& entry : clocks)
        out += "        bool " + flatten_signal_name(entry.first) + "_curr = " + levels.at(entry.first) + ";\n";
    // Consecutive processes waiting for the same edges run under one test of
    // them, in source order (the edge values are fixed for the whole call).
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto& p : module.processes) {
        if (!p || !ProcessCodeGenerator::is_clocked(*p) || p->sensitivity.empty()) continue;
        const std::string conditions = process_condition(*p);
        if (groups.empty() || groups.back().first != conditions || conditions.empty()) groups.push_back({conditions, {}});
        groups.back().second.push_back(ProcessCodeGenerator::make_ff_method_name(p->name));
    }
    for (const auto& [conditions, methods] : groups) {
        const std::string pad = conditions.empty() ? "        " : "            ";
        if (!conditions.empty()) out += "        if (" + conditions + ") {\n";
        for (const std::string& method : methods) out += pad + method + "();\n";
        out += pad + "edge_fired_ = true;\n";
        if (!conditions.empty()) out += "        }\n";
    }
    for (const auto& entry : clocks) {
        const std::string f = flatten_signal_name(entry.first);
        out += "        " + f + "_edge_prev_ = " + f + "_curr;\n";
    }
    out += generate_coverage_sampling_calls();
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        out += "        if (" + instance + "_.eval_ff()) edge_fired_ = true;\n";
    return out + "        return edge_fired_;\n    }\n";
}

std::string ModuleCodeGenerator::generate_settled_method(const ir::Module& module) const {
    std::string out =
        "    /**\n"
        "     * @brief Whether evaluating again would change nothing\n"
        "     *\n"
        "     * True while no clock moved since eval_ff() last looked and eval()\n"
        "     * settles in one call without other effects, here and in every child.\n"
        "     */\n"
        "    bool settled() const {\n";
    bool known = eval_repeats_nothing(module) && generate_coverage_sampling_calls().empty();
    for (const auto& p : module.processes)
        if (p && ProcessCodeGenerator::is_clocked(*p) && !p->sensitivity.empty())
            known = known && !process_condition(*p).empty();  // edge-less: runs at every eval_ff()
    if (!known) return out + "        return false;\n    }\n";
    std::string terms;
    const std::map<std::string, std::string> levels = edge_levels(module);
    for (const auto& entry : collect_edge_signals(module))
        terms += "\n            && " + flatten_signal_name(entry.first) + "_edge_prev_ == " + levels.at(entry.first);
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        terms += "\n            && core::at_rest(" + instance + "_)";
    return out + "        return true" + terms + ";\n    }\n";
}

}  // namespace korvel::codegen
