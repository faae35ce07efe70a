// The tree emitter's aggregate kinds: streaming concatenations (read and written), assignment
// patterns (packed values and unpacked-array targets), whole unpacked arrays copied and compared.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "codegen/expressions/expression_emitter.hpp"

namespace korvel::codegen {

namespace {

// Nested patterns of more elements than this (a '{default: ...} of a large two-dimensional
// memory) are not covered rather than written as one statement per element.
constexpr std::size_t kMaxPatternStores = 1024;

// The indices of a whole-array value: a stored array's declared range, a slice's bounds.
struct Indices {
    int64_t left = 0;
    int64_t right = 0;
    int64_t size() const { return std::max(left, right) - std::min(left, right) + 1; }
    bool descending() const { return left >= right; }
};

std::optional<Indices> indices_of(const ir::Expr& e) {
    if (e.type != ir::ValueType::Other) return std::nullopt;
    if (e.kind == ir::ExprKind::Signal || e.kind == ir::ExprKind::Pattern) return Indices{e.range_left, e.range_right};
    if (e.kind == ir::ExprKind::PartSelect || e.kind == ir::ExprKind::ElementSelect) return Indices{e.msb, e.lsb};
    return std::nullopt;
}

// Two arrays of one size: their elements pair left to right (IEEE 1800 7.6).
bool aligned(const ir::Expr& a, const ir::Expr& b) {
    const std::optional<Indices> x = indices_of(a);
    const std::optional<Indices> y = indices_of(b);
    return x && y && x->size() == y->size();
}

// Arrays declared in opposite directions pair storage positions from opposite ends: the
// runtime helpers' `reversed` flag ("" when the storage orders agree).
std::string reversed_flag(const ir::Expr& a, const ir::Expr& b) {
    const std::optional<Indices> x = indices_of(a);
    const std::optional<Indices> y = indices_of(b);
    if (!x || !y || x->size() < 2 || x->descending() == y->descending()) return "";
    return ", true";
}

int64_t range_size(const ir::Expr& e) { return indices_of(e) ? indices_of(e)->size() : -1; }

// Storage position of a slice's lowest element in the array it selects from.
int64_t slice_first(const ir::Expr& e) {
    if (e.kind != ir::ExprKind::PartSelect) return 0;
    return std::min(e.msb, e.lsb) - std::min(e.range_left, e.range_right);
}

// Index of the k-th element counted from the left of the declared range.
int64_t index_from_left(const ir::Expr& e, int64_t k) {
    return e.range_left >= e.range_right ? e.range_left - k : e.range_left + k;
}

}  // namespace

// The operands concatenated; `<<` then reverses the order of the slices (IEEE 1800 11.4.14.2).
std::string ExpressionEmitter::streaming(const ir::Expr& e) const {
    std::string items;
    for (const ir::ExprPtr& operand : e.operands) items += (items.empty() ? "" : ", ") + integral(*operand);
    const std::string stream = e.operands.size() == 1 ? items : "core::Value4::concat({" + items + "})";
    if (e.count == 0) return stream;
    return fmt::format("core::ex::stream_left({}, {})", stream, e.count);
}

// A pattern of a packed type: its elements, leftmost first, are the value's bits from the top.
std::string ExpressionEmitter::pattern(const ir::Expr& e) const {
    if (e.type != ir::ValueType::Integral) throw NotCovered{};
    std::string items;
    for (const ir::ExprPtr& operand : e.operands) items += (items.empty() ? "" : ", ") + integral(*operand);
    if (e.operands.size() == 1) return items;
    return "core::Value4::concat({" + items + "})";
}

// A whole unpacked array as a C++ value: a stored array or a sub-array of one.
std::string ExpressionEmitter::array_value(const ir::Expr& e) const {
    if (e.type != ir::ValueType::Other) throw NotCovered{};
    if (e.kind == ir::ExprKind::Signal) {
        std::optional<std::string> name = resolver_(e);
        if (!name) throw NotCovered{};
        return *name;
    }
    if (e.kind == ir::ExprKind::ElementSelect) return element(e);
    throw NotCovered{};
}

// == and != of whole unpacked arrays (or sub-arrays) of one size, elements paired left to right.
std::string ExpressionEmitter::array_compare(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    const bool equal = e.binary_op == ir::BinaryOp::Eq || e.binary_op == ir::BinaryOp::CaseEq;
    const bool unequal = e.binary_op == ir::BinaryOp::Ne || e.binary_op == ir::BinaryOp::CaseNe;
    if ((!equal && !unequal) || e.binary_op == ir::BinaryOp::CaseEq || e.binary_op == ir::BinaryOp::CaseNe)
        throw NotCovered{};
    if (left.kind == ir::ExprKind::PartSelect || right.kind == ir::ExprKind::PartSelect || !aligned(left, right))
        throw NotCovered{};
    return fmt::format("core::ex::array_{}({}, {}{})", equal ? "eq" : "ne", array_value(left), array_value(right),
                       reversed_flag(left, right));
}

// A pointer to a stored unpacked array written as a whole (null when a select is outside).
std::string ExpressionEmitter::array_target(const ir::Expr& lhs, const Resolver& target) const {
    if (lhs.kind == ir::ExprKind::Signal) return "&" + whole_target(lhs, target);
    if (lhs.kind == ir::ExprKind::ElementSelect) return whole_target(lhs, target);
    throw NotCovered{};
}

// {>>{a, b}} = x and {<< n {a, b}} = x: a source wider than the stream gives its leftmost bits
// (IEEE 1800 11.4.14.3); `<<` undoes the slice reversal before the pieces take their bits.
std::string ExpressionEmitter::store_stream(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                                            const std::string& indent) const {
    std::string value = integral(rhs);
    if (rhs.width > lhs.width)
        value = fmt::format("core::ex::read({}, INT64_C({}), {})", value, rhs.width - lhs.width, lhs.width);
    else if (rhs.width < lhs.width)
        throw NotCovered{};
    if (lhs.count != 0) value = fmt::format("core::ex::unstream_left({}, {})", value, lhs.count);
    return store_pieces(lhs.operands, lhs.width, value, target, indent);
}

// A whole unpacked array written: from an array of the same size (elements paired left to right), or element
// by element from an assignment pattern (every value read before any element is written, so
// `a = '{a[1], a[0]}` swaps).
std::string ExpressionEmitter::store_array(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                                           const std::string& indent) const {
    if (rhs.kind == ir::ExprKind::Pattern && rhs.type == ir::ValueType::Other) {
        if (std::optional<std::string> filled = fill_pattern(lhs, rhs, target, indent)) return *filled;
        std::vector<std::pair<std::string, std::string>> stores;
        pattern_stores(array_target(lhs, target), rhs, stores);
        if (stores.size() > kMaxPatternStores) throw NotCovered{};
        std::string out = indent + "{\n";
        for (std::size_t k = 0; k < stores.size(); ++k)
            out += fmt::format("{}    const core::Value4 __pattern{} = {};\n", indent, k, stores[k].second);
        for (std::size_t k = 0; k < stores.size(); ++k)
            out += fmt::format("{}    core::ex::store({}, __pattern{});\n", indent, stores[k].first, k);
        return out + indent + "}";
    }
    if (!aligned(lhs, rhs) || rhs.kind == ir::ExprKind::Pattern) throw NotCovered{};
    if (lhs.kind != ir::ExprKind::PartSelect && rhs.kind != ir::ExprKind::PartSelect)
        return fmt::format("{}core::ex::copy_array({}, {}{});", indent, array_target(lhs, target), array_value(rhs),
                           reversed_flag(lhs, rhs));
    // Slices: the elements between the bounds, lowest index first on both sides.
    const ir::Expr& to = lhs.kind == ir::ExprKind::PartSelect ? *lhs.operands[0] : lhs;
    const ir::Expr& from = rhs.kind == ir::ExprKind::PartSelect ? *rhs.operands[0] : rhs;
    return fmt::format("{}core::ex::copy_elements({}, {}, {}, {}, {}{});", indent, array_target(to, target),
                       slice_first(lhs), array_value(from), slice_first(rhs), range_size(lhs), reversed_flag(lhs, rhs));
}

// The one value every element of a pattern gets ('{default: v}, '{n{v}}), through any number of
// nested patterns whose elements are all one pattern; nothing for other patterns.
const ir::Expr* ExpressionEmitter::uniform_value(const ir::Expr& pattern) const {
    if (pattern.operands.size() < 2 || static_cast<int64_t>(pattern.operands.size()) != range_size(pattern))
        return nullptr;
    const ir::Expr& first = *pattern.operands[0];
    if (first.kind == ir::ExprKind::Pattern && first.type == ir::ValueType::Other) {
        for (const ir::ExprPtr& operand : pattern.operands)
            if (operand.get() != &first) return nullptr;
        return uniform_value(first);
    }
    if (first.type != ir::ValueType::Integral && first.type != ir::ValueType::Real) return nullptr;
    const std::string value = element_bits(first);
    for (const ir::ExprPtr& operand : pattern.operands)
        if (operand->type != first.type || element_bits(*operand) != value) return nullptr;
    return &first;
}

// The bits an array element holds for one value of a pattern: an integral value as it is, a
// real (shortreal) as its 64 (32) bit IEEE 754 pattern, as arrays of reals are stored.
std::string ExpressionEmitter::element_bits(const ir::Expr& value) const {
    if (value.type == ir::ValueType::Integral) return integral(value);
    if (value.type != ir::ValueType::Real) throw NotCovered{};
    return (value.width == 32 ? "core::ex::shortrealtobits(" : "core::ex::realtobits(") + real(value) + ")";
}

// A pattern giving every element one value: one loop per dimension, however large the array.
std::optional<std::string> ExpressionEmitter::fill_pattern(const ir::Expr& lhs, const ir::Expr& pattern,
                                                           const Resolver& target, const std::string& indent) const {
    const ir::Expr* value = uniform_value(pattern);
    if (!value) return std::nullopt;
    std::string loops;
    std::string element = array_target(lhs, target);
    int depth = 0;
    for (const ir::Expr* level = &pattern; level != value; level = level->operands[0].get(), ++depth) {
        const int64_t lower = std::min(level->range_left, level->range_right);
        const int64_t upper = std::max(level->range_left, level->range_right);
        loops += fmt::format("for (int64_t __k{0} = {1}; __k{0} <= {2}; ++__k{0}) ", depth, lower, upper);
        element = fmt::format("core::ex::at({}, __k{}, {})", element, depth, lower);
    }
    return fmt::format("{0}{{\n{0}    const core::Value4 __pattern = {1};\n{0}    {2}core::ex::store({3}, __pattern);\n{0}}}",
                       indent, element_bits(*value), loops, element);
}

// The element each integral value of a (nested) pattern goes to, leftmost element first.
void ExpressionEmitter::pattern_stores(const std::string& array, const ir::Expr& pattern,
                                       std::vector<std::pair<std::string, std::string>>& stores) const {
    if (static_cast<int64_t>(pattern.operands.size()) != range_size(pattern)) throw NotCovered{};
    const int64_t lower = std::min(pattern.range_left, pattern.range_right);
    for (std::size_t k = 0; k < pattern.operands.size(); ++k) {
        const ir::Expr& value = *pattern.operands[k];
        const std::string element = fmt::format("core::ex::at({}, INT64_C({}), {})", array,
                                                index_from_left(pattern, static_cast<int64_t>(k)), lower);
        if (value.kind == ir::ExprKind::Pattern && value.type == ir::ValueType::Other)
            pattern_stores(element, value, stores);
        else
            stores.emplace_back(element, element_bits(value));
    }
}

}  // namespace korvel::codegen
