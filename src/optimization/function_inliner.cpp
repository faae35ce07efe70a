/*
 * Rates the recorded functions against size, call count and recursion and ranks those that pass by
 * benefit. should_inline is the single test behind the benefit, the depth check and the candidate
 * list, while get_inline_reason repeats its conditions to put the outcome in words. The results
 * hold copies of the names, so they outlive the recorded functions.
 */
#include "optimization/function_inliner.hpp"

#include <algorithm>
#include <utility>

namespace korvel::optimization {

bool FunctionInliner::should_inline(const InlineableFunction& function) const {
    return !function.is_recursive && function.call_count >= min_call_count_ &&
           function.statement_count <= max_statements_;
}

std::string FunctionInliner::get_inline_reason(const InlineableFunction& function) const {
    // The tests must stay in step with should_inline. The first that fails names the reason, so a
    // recursive function with too few calls is reported as recursive.
    if (function.is_recursive) return "recursive function";
    if (function.call_count < min_call_count_) return "call count below threshold";
    if (function.statement_count > max_statements_) return "too many statements";
    return "small function suitable for inlining";
}

std::int32_t FunctionInliner::calculate_benefit(const InlineableFunction& function) const {
    if (!should_inline(function)) return -1;
    // 32-bit wrap-around arithmetic, as the counts are unsigned 32-bit.
    const std::uint32_t benefit = 10U * function.call_count - 2U * function.statement_count;
    // 3 calls and 20 statements give 30 - 40, which wraps and converts back to -10, so an accepted
    // function can still score below zero.
    return static_cast<std::int32_t>(benefit);
}

bool FunctionInliner::is_inlinable_callee(const std::string& name) const {
    return std::any_of(functions_.begin(), functions_.end(), [&](const InlineableFunction& candidate) {
        // A callee that was not added matches nothing and counts as not inlinable.
        return candidate.name == name && should_inline(candidate);
    });
}

bool FunctionInliner::would_exceed_depth(const InlineableFunction& function, std::uint32_t depth) const {
    // With a limit of 3, depth 1 is within it, depth 2 depends on the callees and depth 3 is over
    // it.
    if (depth >= max_inline_depth_) return true;
    if (function.callees.empty()) return false;
    if (depth + 1 < max_inline_depth_ || functions_.empty()) return false;
    // The next level is the last one allowed: inlining an inlinable callee would pass it.
    return std::any_of(function.callees.begin(), function.callees.end(),
                       [&](const std::string& callee) { return is_inlinable_callee(callee); });
}

std::vector<InlineDecision> FunctionInliner::analyze() const {
    std::vector<InlineDecision> decisions;
    decisions.reserve(functions_.size());
    for (const auto& function : functions_) {
        decisions.push_back(InlineDecision{function.name, should_inline(function), get_inline_reason(function)});
    }
    return decisions;
}

std::vector<std::string> FunctionInliner::get_inline_candidates() const {
    std::vector<std::pair<std::int32_t, const InlineableFunction*>> kept;
    for (const auto& function : functions_) {
        if (!should_inline(function)) continue;
        const std::int32_t benefit = calculate_benefit(function);
        if (benefit > 0) kept.emplace_back(benefit, &function);
    }
    // The stable sort keeps equal benefits in the order the functions were added.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    names.reserve(kept.size());
    for (const auto& entry : kept) names.push_back(entry.second->name);
    return names;
}

}  // namespace korvel::optimization
