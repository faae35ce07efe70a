/*
 * Turns a module's continuous assignments into the text of C++ eval_assign_N methods and their
 * declarations. Assignments are first grouped by what they drive, with selects and concatenations
 * of a plain net gathered under the net's name. A group that needs resolution is left to
 * resolution_methods, while every other assignment gets its own method, numbered by its index in
 * module.continuous_assigns. Methods and declarations are generated by separate calls that share
 * no state, so both must derive the same groups and apply the same is_resolved_group test, or
 * declared and defined methods would differ.
 */
#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen {

namespace assign_support {

namespace {

// Elements of a braced concatenation, split at commas outside nested brackets and trimmed
// of blanks; empty when the text is not braced.
std::vector<std::string> parse_concat_elements(const std::string& text) {
    if (text.empty() || text.front() != '{' || text.back() != '}') return {};
    return text::split_comma_list(std::string_view(text).substr(1, text.size() - 2), "([{");
}

}  // namespace

const ir::Signal* plain_net(const ir::Module& module, const std::string& target) {
    const ir::Signal* s = target_signal(module, target);
    // A net_kind of 0 counts as no net. Targets rejected here keep their own text as group key, so
    // v[0] and v[1] of a variable stay in separate groups.
    if (s == nullptr || s->net_kind == 0 || s->net_kind == ir::kNetSupply0 || s->net_kind == ir::kNetSupply1 ||
        !s->unpacked_dims.empty() || s->is_associative || s->data_type != ir::DataType::Integral)
        return nullptr;
    return s;
}

const ir::Signal* concat_target_net(const ir::Module& module, const std::string& target) {
    const auto elements = flatten_concat_target(target);
    if (elements.size() < 2) return nullptr;
    const ir::Signal* net = plain_net(module, elements.front());
    // The first element picks the candidate net and all must match it: {n[1], n[0]} yields n,
    // while {n[1], m[0]} yields null.
    for (const auto& element : elements)
        if (net == nullptr || plain_net(module, element) != net) return nullptr;
    return net;
}

// With a plain net n, the targets n, n[3] and {n[1], n[0]} all get the key n; {a, b} over two nets
// keeps its full text.
std::string driver_key(const ir::Module& module, const std::string& target) {
    const ir::Signal* net = plain_net(module, target);
    if (net == nullptr) net = concat_target_net(module, target);
    return net == nullptr ? target : net->name;
}

DriverGroups group_drivers(const ir::Module& module) {
    DriverGroups groups;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i)
        groups[driver_key(module, module.continuous_assigns[i].lhs)].push_back(i);
    return groups;
}

bool is_resolved_group(const ir::Module& module, const std::string& key, const std::vector<size_t>& indices) {
    // Relies on a non-empty group, which group_drivers ensures. A lone driver whose text differs
    // from the key is a select or concatenation of the net, such as n[3] under key n.
    return indices.size() >= 2 || (module.continuous_assigns[indices.front()].lhs != key && plain_net(module, key));
}

const ir::Signal* target_signal(const ir::Module& module, const std::string& target) {
    // Without a bracket, find gives npos and substr keeps the whole text.
    return module.find_signal(target.substr(0, target.find('[')));
}

std::string module_place(const ir::Module& module) {
    const std::string file = module.source_file.empty() ? "generated.sv" : module.source_file;
    return file + ":" + std::to_string(module.source_line);
}

std::vector<std::string> flatten_concat_target(const std::string& target) {
    std::vector<std::string> elements = parse_concat_elements(target);
    bool replaced = true;
    // Each pass opens one level of nesting, until a pass replaces nothing: {a, {b, c}} becomes a
    // and {b, c}, then a, b, c, and a third pass ends the loop.
    while (replaced) {
        replaced = false;
        std::vector<std::string> next;
        for (const auto& e : elements) {
            const auto inner = parse_concat_elements(e);
            if (inner.empty()) {
                next.push_back(e);
            } else {
                next.insert(next.end(), inner.begin(), inner.end());
                replaced = true;
            }
        }
        elements = std::move(next);
    }
    // A target such as {a} comes back with its braces, not as a.
    if (elements.size() < 2) return {target};
    return elements;
}

}  // namespace assign_support

using namespace assign_support;

std::string ModuleCodeGenerator::generate_continuous_assign_methods(const ir::Module& module) const {
    if (module.continuous_assigns.empty()) return {};
    const DriverGroups groups = group_drivers(module);
    // Also holds lone drivers of a net's select, since they too go through resolution.
    std::set<size_t> multi_driven;
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices)) multi_driven.insert(indices.begin(), indices.end());

    // One generator serves the single assignments and the resolution methods, so its tables must
    // be filled before the first generate call.
    ContinuousAssignCodeGenerator gen;
    gen.arrays_noted_before = arrays_noted_before_runs(module);
    for (const auto& s : module.signals)
        if (!s.unpacked_dims.empty()) gen.array_signals.insert(s.name);
    for (const auto& s : module.signals)
        if (s.is_associative) gen.array_signals.insert(s.name);
    auto add_arrays = [&gen](const std::vector<std::pair<std::string, std::string>>& list,
                             const std::vector<uint32_t>& counts) {
        for (const auto& entry : list) {
            // Counts are looked up at the first entry of the same name, so a repeated name uses
            // that entry's count. The search ends because the entry itself is in the list. An
            // absent or zero count means no array.
            size_t first = 0;
            while (list[first].first != entry.first) ++first;
            if (first < counts.size() && counts[first] != 0) gen.array_signals.insert(entry.first);
        }
    };
    add_arrays(module.interface_ports, module.interface_port_counts);
    add_arrays(module.interface_instances, module.interface_instance_counts);
    // Whole-array copies between an interface instance and an interface port ("u.bus.q = b.q")
    // name members of other scopes; their trees carry the array type.
    for (const auto& assign : module.continuous_assigns)
        for (const ir::Expr* side : {assign.lhs_tree.get(), assign.rhs_tree.get()})
            if (side && side->kind == ir::ExprKind::Signal && side->type == ir::ValueType::Other &&
                side->name.find('.') != std::string::npos)
                gen.array_signals.insert(side->name);
    register_dpi_imports(gen, module, design);
    for_each_function(module, design, [&gen](const std::string& name, std::vector<uint32_t> widths,
                                             std::vector<int32_t> dirs) {
        gen.function_arg_widths[name] = std::move(widths);
        gen.function_arg_dirs[name] = std::move(dirs);
    });

    gen.place = module_place(module);
    std::string out;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        // Skipped indices leave gaps in the numbering: if 1 and 3 of four assignments drive n,
        // this loop emits only eval_assign_0 and eval_assign_2.
        if (multi_driven.count(i)) continue;
        const auto& assign = module.continuous_assigns[i];
        out += "    void eval_assign_" + std::to_string(i) + "() {\n" + gen.generate(assign, 2) + "\n";
        const ir::Signal* signal = target_signal(module, assign.lhs);
        // The pull goes inside the same method, after the assignment, because it replaces Z bits
        // the assignment has just left.
        if (signal != nullptr && (signal->net_kind == ir::kNetTri0 || signal->net_kind == ir::kNetTri1))
            out += pull_lines(*signal, gen, assign);
        out += "    }\n\n";
    }
    return out + resolution_methods(module, gen, groups);
}

std::string ModuleCodeGenerator::generate_continuous_assign_declarations(const ir::Module& module) const {
    std::string out;
    const DriverGroups groups = group_drivers(module);
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        const std::string key = driver_key(module, module.continuous_assigns[i].lhs);
        // The at() lookup cannot miss, as group_drivers built its keys with the same driver_key
        // call.
        if (!is_resolved_group(module, key, groups.at(key)))
            out += "    void eval_assign_" + std::to_string(i) + "();\n";
    }
    // A resolved group has one declaration, under its lowest index: drivers 1 and 3 share
    // eval_assign_1.
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices))
            out += "    void eval_assign_" + std::to_string(indices.front()) + "();\n";
    return out;
}

}  // namespace korvel::codegen
