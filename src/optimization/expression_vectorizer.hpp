#pragma once
// Finds expressions of one operation and width, independent of each other, that
// could be evaluated together as one wide vector operation.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::optimization {

// Operation of an expression. Codes 7 to 10 (division-like and comparison-like
// operations) and every code above 16 cannot be vectorised.
enum class ExprOpType : std::int32_t {
    Add = 0, Sub = 1, And = 2, Or = 3, Xor = 4, Not = 5, Neg = 6,
    Mul = 7, Div = 8, Mod = 9, Compare = 10,
    ShiftLeft = 11, ShiftRight = 12, Select = 13, Concat = 14, Mux = 15, Copy = 16,
};

struct VectorizableExpr {
    std::string id;
    ExprOpType op = ExprOpType::Add;
    std::uint32_t width = 0;
    std::vector<std::string> operands;
    std::string output;
};

struct VectorGroup {
    std::vector<VectorizableExpr> expressions;
    std::uint32_t total_width = 0;
    ExprOpType op = ExprOpType::Add;
    std::string name;
};

struct VectorizationReport {
    std::vector<VectorGroup> groups;
    std::uint64_t total_expressions = 0;
    std::uint64_t vectorized_expressions = 0;
    std::uint64_t unvectorized_expressions = 0;
    float estimated_speedup = 1.0F;
};

class ExpressionVectorizer {
public:
    ExpressionVectorizer(std::uint32_t min_vector_width, std::uint32_t max_vector_width)
        : min_vector_width_(min_vector_width), max_vector_width_(max_vector_width) {}

    void set_min_vector_width(std::uint32_t width) { min_vector_width_ = width; }
    std::uint32_t min_vector_width() const { return min_vector_width_; }
    void set_max_vector_width(std::uint32_t width) { max_vector_width_ = width; }
    std::uint32_t max_vector_width() const { return max_vector_width_; }

    void add_expression(const VectorizableExpr& expression) { expressions_.push_back(expression); }
    std::uint64_t expression_count() const { return expressions_.size(); }
    void clear() { expressions_.clear(); }

    bool is_vectorizable_op(ExprOpType op) const;
    // Same operation and non-zero width, vectorisable, and the second does not
    // read what the first writes.
    bool can_combine(const VectorizableExpr& first, const VectorizableExpr& second) const;
    // True when an operand of the second is the first's output.
    bool has_dependency(const VectorizableExpr& first, const VectorizableExpr& second) const;
    // At least 8 and a power of two.
    bool is_aligned_width(std::uint32_t width) const;
    static std::uint32_t calculate_total_width(const std::vector<VectorizableExpr>& expressions);

    std::vector<VectorGroup> form_vector_groups() const;
    VectorizationReport analyze() const;

private:
    void group_class(const std::vector<const VectorizableExpr*>& members,
                     std::vector<VectorGroup>& groups) const;

    std::uint32_t min_vector_width_;
    std::uint32_t max_vector_width_;
    std::vector<VectorizableExpr> expressions_;
};

}  // namespace korvel::optimization
