/*
 * Sorts the recorded expressions into classes of equal operation and width, then packs each class
 * greedily into groups. form_vector_groups builds the classes, group_class fills one PendingGroup
 * at a time, and analyze turns the finished groups into coverage counts and a speedup estimate.
 * Within a class, expressions are taken in the order they were added, so that order can change
 * which ones end up together.
 */
#include "optimization/expression_vectorizer.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace korvel::optimization {

namespace {

bool reads(const VectorizableExpr& reader, const std::string& value) {
    return std::find(reader.operands.begin(), reader.operands.end(), value) != reader.operands.end();
}

// Either expression reads what the other one writes.
bool depends_either_way(const VectorizableExpr& a, const VectorizableExpr& b) {
    return reads(a, b.output) || reads(b, a.output);
}

// The set being packed into one group.
struct PendingGroup {
    std::vector<VectorizableExpr> members;
    std::uint32_t width = 0;

    void emit_if_worthwhile(ExprOpType op, std::uint32_t min_width, std::vector<VectorGroup>& groups) const {
        // A group needs two members and the minimum width; one that falls short is dropped and its
        // members stay ungrouped.
        if (width < min_width || members.size() < 2) return;
        // The name takes the number of groups so far, so numbering runs on across classes: vec_0,
        // vec_1 and so on.
        groups.push_back(VectorGroup{members, width, op, "vec_" + std::to_string(groups.size())});
    }
};

}  // namespace

bool ExpressionVectorizer::is_vectorizable_op(ExprOpType op) const {
    const auto code = static_cast<std::int32_t>(op);
    return (code >= 0 && code <= 6) || (code >= 11 && code <= 16);
}

bool ExpressionVectorizer::can_combine(const VectorizableExpr& first, const VectorizableExpr& second) const {
    return first.op == second.op && first.width == second.width && first.width != 0 &&
           is_vectorizable_op(first.op) && !has_dependency(first, second);
}

bool ExpressionVectorizer::has_dependency(const VectorizableExpr& first, const VectorizableExpr& second) const {
    return reads(second, first.output);
}

bool ExpressionVectorizer::is_aligned_width(std::uint32_t width) const {
    // A power of two has one bit set, so 16 & 15 is 0 while 24 & 23 is 16. The lower bound also
    // keeps out 0, which would pass the bit test.
    return width >= 8 && (width & (width - 1)) == 0;
}

std::uint32_t ExpressionVectorizer::calculate_total_width(const std::vector<VectorizableExpr>& expressions) {
    std::uint32_t total = 0;
    for (const auto& expression : expressions) total += expression.width;
    return total;
}

void ExpressionVectorizer::group_class(const std::vector<const VectorizableExpr*>& members,
                                       std::vector<VectorGroup>& groups) const {
    const ExprOpType op = members.front()->op;
    PendingGroup pending;
    for (const VectorizableExpr* expression : members) {
        // With a maximum of 64, four independent 16-bit expressions fill a group; the fifth closes
        // it and opens the next. It needs no dependency test, as it starts alone.
        if (pending.width + expression->width > max_vector_width_) {
            pending.emit_if_worthwhile(op, min_vector_width_, groups);
            pending = PendingGroup{{*expression}, expression->width};
            continue;
        }
        const bool dependent = std::any_of(pending.members.begin(), pending.members.end(),
                                           [&](const VectorizableExpr& member) {
                                               return depends_either_way(*expression, member);
                                           });
        // A dependent expression is passed over for good, not kept for a later group, while the
        // open group goes on filling.
        if (dependent) continue;
        pending.members.push_back(*expression);
        pending.width += expression->width;
    }
    pending.emit_if_worthwhile(op, min_vector_width_, groups);
}

std::vector<VectorGroup> ExpressionVectorizer::form_vector_groups() const {
    // Classes by (operation, width), visited in ascending key order.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<const VectorizableExpr*>> classes;
    for (const auto& expression : expressions_) {
        if (!is_vectorizable_op(expression.op) || expression.width == 0) continue;
        // Pointers into expressions_ avoid copies here and stay valid because nothing is added
        // during this const pass.
        classes[{static_cast<std::int32_t>(expression.op), expression.width}].push_back(&expression);
    }
    std::vector<VectorGroup> groups;
    for (const auto& [key, members] : classes) {
        if (members.size() >= 2) group_class(members, groups);
    }
    return groups;
}

VectorizationReport ExpressionVectorizer::analyze() const {
    VectorizationReport report;
    report.groups = form_vector_groups();
    report.total_expressions = expressions_.size();
    std::set<std::string> ids;
    for (const auto& group : report.groups) {
        for (const auto& member : group.expressions) ids.insert(member.id);
    }
    report.vectorized_expressions = ids.size();
    report.unvectorized_expressions = report.total_expressions - report.vectorized_expressions;
    // Each group counts as one operation beside the leftovers: 10 expressions with 8 of them in 2
    // groups give 10 / (2 + 2) = 2.5. Without a group the estimate stays 1.0.
    const std::uint64_t divisor = report.groups.size() + report.unvectorized_expressions;
    if (!report.groups.empty() && report.vectorized_expressions != 0 && divisor != 0) {
        report.estimated_speedup =
            static_cast<float>(report.total_expressions) / static_cast<float>(divisor);
    }
    return report;
}

}  // namespace korvel::optimization
