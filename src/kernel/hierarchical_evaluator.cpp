/*
 * Flattens a design's module tree into a table that can be queried by name or path. initialize
 * makes two passes: walk fills modules_ and the counters parent first, then order_bottom_up lists
 * positions in that table children first. The table borrows its modules, so the design must
 * outlive its use here.
 */
#include "kernel/hierarchical_evaluator.hpp"

#include <algorithm>

namespace korvel::kernel {

bool HierarchicalEvaluator::initialize(const ir::Design& design) {
    if (!design.top) return false;
    reset();
    // walk has to come first, because order_bottom_up looks up each module in by_name_ with at(),
    // which throws for a name not yet entered.
    walk(*design.top, "", 1);
    order_bottom_up(*design.top);
    return true;
}

void HierarchicalEvaluator::reset() { *this = HierarchicalEvaluator(); }

void HierarchicalEvaluator::walk(const ir::Module& module, const std::string& parent_path, std::uint64_t depth) {
    // The top module has no leading dot: "top" is followed by "top.cpu" and "top.cpu.alu", at
    // depths 1, 2 and 3.
    std::string path = parent_path.empty() ? module.name : parent_path + "." + module.name;
    max_depth_ = std::max(max_depth_, depth);
    // Positions are stored rather than pointers, because modules_ can reallocate while the walk is
    // still adding to it.
    const std::size_t position = modules_.size();
    by_name_[module.name] = position;
    by_path_[path] = position;
    modules_.push_back(ModuleInfo{&module, path, depth});
    total_signals_ += module.signals.size();
    for (const auto& process : module.processes) {
        ++total_processes_;
        if (process->kind == ir::ProcessKind::AlwaysComb) ++combinational_processes_;
        if (process->kind == ir::ProcessKind::AlwaysFF) ++sequential_processes_;
    }
    for (const auto& child : module.child_instances)
        if (child) walk(*child, path, depth + 1);
}

void HierarchicalEvaluator::order_bottom_up(const ir::Module& module) {
    for (const auto& child : module.child_instances)
        if (child) order_bottom_up(*child);
    // A module is added after its whole subtree. If top holds a and b, and a holds c, the table is
    // top, a, c, b and the order is 2, 1, 3, 0.
    evaluation_order_.push_back(by_name_.at(module.name));
}

const HierarchicalEvaluator::ModuleInfo* HierarchicalEvaluator::info_by_name(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : &modules_[found->second];
}

std::vector<const ir::Module*> HierarchicalEvaluator::get_evaluation_order() const {
    std::vector<const ir::Module*> order;
    for (std::size_t position : evaluation_order_) order.push_back(modules_[position].module);
    return order;
}

std::string HierarchicalEvaluator::get_hierarchical_path(const std::string& name) const {
    const ModuleInfo* info = info_by_name(name);
    return info ? info->path : std::string();
}

const ir::Module* HierarchicalEvaluator::find_module_by_path(const std::string& path) const {
    const auto found = by_path_.find(path);
    return found == by_path_.end() ? nullptr : modules_[found->second].module;
}

std::size_t HierarchicalEvaluator::get_module_depth(const std::string& name) const {
    const ModuleInfo* info = info_by_name(name);
    // Zero means an unknown name, since real depths start at 1.
    return info ? info->depth : 0;
}

void HierarchicalEvaluator::for_each_module(const std::function<void(const ir::Module&)>& visit) const {
    for (const ModuleInfo& info : modules_) visit(*info.module);
}

void HierarchicalEvaluator::for_each_module_in_eval_order(const std::function<void(const ir::Module&)>& visit) const {
    for (std::size_t position : evaluation_order_) visit(*modules_[position].module);
}

}  // namespace korvel::kernel
