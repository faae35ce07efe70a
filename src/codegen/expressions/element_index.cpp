/*
 * Works out array indices while code is being generated, so that the emitted text can use a plain
 * number or a simple offset where the value or its range is known. known_index reads constants and
 * unrolled loop variables, and known_offset_inside checks its result against the declared range.
 * offset_inside_text tries that first, then falls back on a variable whose whole range fits. An
 * empty result means that nothing could be proved, and element_index_text then emits a run-time
 * index computation.
 */
#include "codegen/expressions/element_index.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

namespace korvel::codegen {

namespace {

// The text of an unrolled loop variable: its value as INT64_C(n).
std::optional<int64_t> loop_value(const std::string& text) {
    constexpr std::string_view head = "INT64_C(";
    // The text must hold at least one character between the parentheses: "INT64_C()" is 9 long and
    // is refused here.
    if (text.size() <= head.size() + 1 || text.compare(0, head.size(), head) != 0 || text.back() != ')')
        return std::nullopt;
    const std::string digits = text.substr(head.size(), text.size() - head.size() - 1);
    size_t used = 0;
    try {
        const long long value = std::stoll(digits, &used);
        // std::stoll stops at the first character it cannot use, so "INT64_C(1) + INT64_C(2)",
        // which passes the test on head and tail, is refused here: one character is used out of
        // many.
        if (used != digits.size()) return std::nullopt;
        return static_cast<int64_t>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The low `width` bits of `bits` read as an index of that width and signedness.
int64_t index_of_bits(uint64_t bits, uint32_t width, bool is_signed) {
    if (width < 64) bits &= (uint64_t{1} << width) - 1;
    // Values above INT64_MAX / 4 are clamped, so a large unsigned index stays positive after the
    // cast instead of turning negative. Widths up to 61 bits are never affected.
    if (!is_signed) return static_cast<int64_t>(std::min<uint64_t>(bits, INT64_MAX / 4));
    // Sign extension by filling the bits above `width`: with width 4, binary 1110 becomes -2,
    // while the unsigned reading above gives 14. The width test avoids a shift by 64, which is
    // undefined.
    if (width < 64 && (bits >> (width - 1)) & 1) bits |= ~uint64_t{0} << width;
    return static_cast<int64_t>(bits);
}

}  // namespace

std::optional<int64_t> known_index(const ir::Expr& index, const ExpressionEmitter::Resolver& resolver) {
    if (index.type != ir::ValueType::Integral || index.width == 0 || index.width > 64) return std::nullopt;
    std::uint64_t bits = 0;
    if (index.constant_value(bits)) return index_of_bits(bits, index.width, index.is_signed);
    if (index.kind != ir::ExprKind::Signal) return std::nullopt;
    const std::optional<std::string> name = resolver(index);
    if (!name) return std::nullopt;
    const std::optional<int64_t> value = loop_value(*name);
    if (!value) return std::nullopt;
    // The loop value is cut to the signal's own width, as the signal would hold it: INT64_C(5) in
    // a 2-bit unsigned variable is index 1.
    return index_of_bits(static_cast<uint64_t>(*value), index.width, index.is_signed);
}

std::optional<int64_t> known_offset_inside(const ir::Expr& select, const ExpressionEmitter::Resolver& resolver) {
    if (select.kind != ir::ExprKind::ElementSelect || select.operands.size() != 2) return std::nullopt;
    if (select.operands[0]->kind != ir::ExprKind::Signal) return std::nullopt;
    const std::optional<int64_t> index = known_index(*select.operands[1], resolver);
    if (!index) return std::nullopt;
    // A range may be declared in either direction, so the ends are sorted first. For [9:2], low is
    // 2 and high is 9: index 5 gives offset 3, and index 10 gives nothing.
    const int64_t low = std::min(select.range_left, select.range_right);
    const int64_t high = std::max(select.range_left, select.range_right);
    if (*index < low || *index > high) return std::nullopt;
    return *index - low;
}

namespace {

// The range of a signal that is a plain C++ variable (its resolved text is its own
// name) of known range, when every value of that range is a value of the signal's
// type (so the C++ int and the SystemVerilog value agree).
std::optional<std::pair<int64_t, int64_t>> variable_range(const ir::Expr& signal,
                                                          const ExpressionEmitter::Resolver& resolver,
                                                          const ExpressionEmitter::RangeOf& range_of) {
    if (!range_of || signal.kind != ir::ExprKind::Signal || signal.type != ir::ValueType::Integral) return std::nullopt;
    if (signal.width == 0 || signal.width > 64) return std::nullopt;
    const std::optional<std::pair<int64_t, int64_t>> range = range_of(signal);
    if (!range) return std::nullopt;
    const std::optional<std::string> name = resolver(signal);
    // offset_inside_text writes the signal's name into the C++ text, so a signal that resolves to
    // other text must be refused.
    if (!name || *name != signal.name) return std::nullopt;
    if (!holds_values(signal, range->first, range->second)) return std::nullopt;
    return range;
}

void collect_ranged(const ir::Expr& e, const ExpressionEmitter::Resolver& resolver,
                    const ExpressionEmitter::RangeOf& range_of, std::set<std::string>& names) {
    if (e.kind == ir::ExprKind::Signal && variable_range(e, resolver, range_of)) names.insert(e.name);
    for (const ir::ExprPtr& operand : e.operands)
        if (operand) collect_ranged(*operand, resolver, range_of, names);
}

}  // namespace

bool holds_values(const ir::Expr& e, int64_t lowest, int64_t highest) {
    if (e.type != ir::ValueType::Integral || e.width == 0 || lowest > highest) return false;
    // From 64 bits on, a signed type holds every int64_t, and an unsigned one only fails on
    // negative values.
    if (e.width >= 64) return e.is_signed || lowest >= 0;
    // For 8 bits the span is 128 when signed, allowing -128 to 127, and 256 when unsigned,
    // allowing 0 to 255.
    const int64_t span = int64_t{1} << (e.width - (e.is_signed ? 1 : 0));
    return lowest >= (e.is_signed ? -span : 0) && highest <= span - 1;
}

std::optional<std::string> offset_inside_text(const ir::Expr& select, const ExpressionEmitter::Resolver& resolver,
                                              const ExpressionEmitter::RangeOf& range_of) {
    if (const std::optional<int64_t> offset = known_offset_inside(select, resolver)) return std::to_string(*offset);
    if (select.kind != ir::ExprKind::ElementSelect || select.operands.size() != 2) return std::nullopt;
    if (select.operands[0]->kind != ir::ExprKind::Signal) return std::nullopt;
    const ir::Expr& index = *select.operands[1];
    const std::optional<std::pair<int64_t, int64_t>> range = variable_range(index, resolver, range_of);
    if (!range) return std::nullopt;
    const int64_t low = std::min(select.range_left, select.range_right);
    const int64_t high = std::max(select.range_left, select.range_right);
    // Both ends must lie inside, because the emitted offset has no bounds check of its own. It
    // also keeps the subtraction below from going negative before the cast to size_t.
    if (range->first < low || range->second > high) return std::nullopt;
    if (low == 0) return fmt::format("static_cast<size_t>({})", index.name);
    // The sign of low is folded into the operator: low -3 gives "i + 3" rather than "i - -3".
    return fmt::format("static_cast<size_t>({} {} {})", index.name, low < 0 ? '+' : '-', low < 0 ? -low : low);
}

std::vector<std::string> ranged_variables_read(const ir::Expr& tree, const ExpressionEmitter::Resolver& resolver,
                                               const ExpressionEmitter::RangeOf& range_of) {
    if (!range_of) return {};
    std::set<std::string> names;
    // The set drops repeated names and sorts them, so the result does not depend on the order in
    // which the tree is walked.
    collect_ranged(tree, resolver, range_of, names);
    return {names.begin(), names.end()};
}

std::string element_index_text(const ir::Expr& index, const ExpressionEmitter::Resolver& resolver,
                               const std::function<std::string(const ir::Expr&)>& emit) {
    if (const std::optional<int64_t> known = known_index(index, resolver)) return fmt::format("INT64_C({})", *known);
    return fmt::format("core::ex::index({}, {})", emit(index), index.is_signed ? "true" : "false");
}

}  // namespace korvel::codegen
