#pragma once
// Decides which functions are worth inlining from their size, their call count
// and whether they are recursive. It inlines nothing itself.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::optimization {

struct InlineableFunction {
    std::string name;
    std::uint32_t statement_count = 0;
    std::uint32_t call_count = 0;
    bool is_recursive = false;
    std::vector<std::string> callees;
};

struct InlineDecision {
    std::string function_name;
    bool should_inline = false;
    std::string reason;
};

class FunctionInliner {
public:
    FunctionInliner(std::uint32_t max_statements, std::uint32_t min_call_count, std::uint32_t max_inline_depth)
        : max_statements_(max_statements), min_call_count_(min_call_count), max_inline_depth_(max_inline_depth) {}

    void set_max_statements(std::uint32_t value) { max_statements_ = value; }
    std::uint32_t max_statements() const { return max_statements_; }
    void set_min_call_count(std::uint32_t value) { min_call_count_ = value; }
    std::uint32_t min_call_count() const { return min_call_count_; }
    void set_max_inline_depth(std::uint32_t value) { max_inline_depth_ = value; }
    std::uint32_t max_inline_depth() const { return max_inline_depth_; }

    void add_function(const InlineableFunction& function) { functions_.push_back(function); }
    std::uint64_t function_count() const { return functions_.size(); }
    void clear() { functions_.clear(); }

    // Not recursive, called at least the minimum and no larger than the limit.
    bool should_inline(const InlineableFunction& function) const;
    std::string get_inline_reason(const InlineableFunction& function) const;
    // 10 x calls - 2 x statements for a function that passes the inline test, else -1.
    std::int32_t calculate_benefit(const InlineableFunction& function) const;
    bool would_exceed_depth(const InlineableFunction& function, std::uint32_t depth) const;

    std::vector<InlineDecision> analyze() const;
    // Names of the functions with a positive benefit, highest benefit first.
    std::vector<std::string> get_inline_candidates() const;

private:
    bool is_inlinable_callee(const std::string& name) const;

    std::uint32_t max_statements_;
    std::uint32_t min_call_count_;
    std::uint32_t max_inline_depth_;
    std::vector<InlineableFunction> functions_;
};

}  // namespace korvel::optimization
