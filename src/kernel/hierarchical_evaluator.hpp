#pragma once

// Walks the module hierarchy of a design from its top module: dotted paths,
// depths, counters and a bottom-up evaluation order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/ir/design.hpp"

namespace korvel::kernel {

class HierarchicalEvaluator {
public:
    struct ModuleInfo {
        const ir::Module* module = nullptr;
        std::string path;
        // 1 for the top module.
        std::uint64_t depth = 0;
    };

    HierarchicalEvaluator() = default;
    HierarchicalEvaluator(HierarchicalEvaluator&&) noexcept = default;
    HierarchicalEvaluator& operator=(HierarchicalEvaluator&&) noexcept = default;
    HierarchicalEvaluator(const HierarchicalEvaluator&) = delete;
    HierarchicalEvaluator& operator=(const HierarchicalEvaluator&) = delete;

    // False, with nothing changed, when the design has no top module.
    bool initialize(const ir::Design& design);
    void reset();

    std::size_t module_count() const { return modules_.size(); }
    // Children before their parents, the top module last.
    std::vector<const ir::Module*> get_evaluation_order() const;
    // Module names are expected to be unique; a repeated name resolves to the
    // module walked last.
    std::string get_hierarchical_path(const std::string& name) const;
    const ir::Module* find_module_by_path(const std::string& path) const;
    std::size_t max_depth() const { return max_depth_; }
    std::size_t get_module_depth(const std::string& name) const;
    std::size_t total_process_count() const { return total_processes_; }
    std::size_t combinational_process_count() const { return combinational_processes_; }
    std::size_t sequential_process_count() const { return sequential_processes_; }
    std::size_t total_signal_count() const { return total_signals_; }

    // Parents before children, in child-list order.
    void for_each_module(const std::function<void(const ir::Module&)>& visit) const;
    void for_each_module_in_eval_order(const std::function<void(const ir::Module&)>& visit) const;

private:
    void walk(const ir::Module& module, const std::string& parent_path, std::uint64_t depth);
    void order_bottom_up(const ir::Module& module);
    const ModuleInfo* info_by_name(const std::string& name) const;

    std::vector<ModuleInfo> modules_;
    std::unordered_map<std::string, std::size_t> by_name_;
    std::unordered_map<std::string, std::size_t> by_path_;
    std::vector<std::size_t> evaluation_order_;
    std::uint64_t max_depth_ = 0;
    std::uint64_t total_processes_ = 0;
    std::uint64_t combinational_processes_ = 0;
    std::uint64_t sequential_processes_ = 0;
    std::uint64_t total_signals_ = 0;
};

}  // namespace korvel::kernel
