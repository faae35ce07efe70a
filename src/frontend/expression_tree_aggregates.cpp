#include "frontend/expression_tree_aggregates.hpp"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_tree_structs.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

std::shared_ptr<ir::Expr> integral_node(ir::ExprKind kind, const Type& declared) {
    const Type& type = declared.get_canonical_type();
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->width = type.get_bit_width();
    e->is_signed = type.is_signed();
    e->two_state = !type.is_four_state();
    return e;
}

// The values a pattern gives its elements or members, leftmost first; replicated patterns
// repeat their written items.
std::optional<std::vector<const Expression*>> pattern_elements(const Expression& pattern) {
    std::vector<const Expression*> out;
    switch (pattern.kind) {
        case ExpressionKind::SimpleAssignmentPattern:
            for (const Expression* e : pattern.as<SimpleAssignmentPatternExpression>().elements()) out.push_back(e);
            return out;
        case ExpressionKind::StructuredAssignmentPattern:
            for (const Expression* e : pattern.as<StructuredAssignmentPatternExpression>().elements()) out.push_back(e);
            return out;
        case ExpressionKind::ReplicatedAssignmentPattern: {
            const auto& replicated = pattern.as<ReplicatedAssignmentPatternExpression>();
            const ConstantValue* count = replicated.count().get_constant();
            if (!count || !count->is_integer() || count->integer().has_unknown()) return std::nullopt;
            const std::optional<int64_t> n = count->integer().as_int64();
            if (!n) return std::nullopt;
            for (int64_t k = 0; k < *n; ++k)
                for (const Expression* e : replicated.elements()) out.push_back(e);
            return out;
        }
        default:
            return std::nullopt;
    }
}

// The elements of a whole unpacked array (`array`, of type `type`), leftmost first, as
// element selects with constant indices; sub-arrays are expanded in turn. Empty when an
// element is not integral.
bool expand_elements(const ir::ExprPtr& array, const Type& declared, std::vector<ir::ExprPtr>& out) {
    const Type& type = declared.get_canonical_type();
    const Type* element = type.get_array_element_type();
    if (!type.is_fixed_size_unpacked_array() || !element) return false;
    const Type& element_type = element->get_canonical_type();
    const ConstantRange range = type.get_fixed_range();
    const int32_t step = range.left >= range.right ? -1 : 1;
    for (int32_t index = range.left;; index += step) {
        std::shared_ptr<ir::Expr> e;
        if (element_type.is_integral()) {
            e = integral_node(ir::ExprKind::ElementSelect, element_type);
        } else if (element_type.is_fixed_size_unpacked_array()) {
            e = std::make_shared<ir::Expr>();
            e->kind = ir::ExprKind::ElementSelect;
            e->type = ir::ValueType::Other;
            const ConstantRange inner = element_type.get_fixed_range();
            e->msb = inner.left;
            e->lsb = inner.right;
        } else {
            return false;
        }
        e->range_left = range.left;
        e->range_right = range.right;
        e->operands = {array, ir::make_constant(32, static_cast<uint32_t>(index), true)};
        if (e->type == ir::ValueType::Integral) out.push_back(std::move(e));
        else if (!expand_elements(e, element_type, out)) return false;
        if (index == range.right) break;
    }
    return true;
}

}  // namespace

ir::ExprPtr build_streaming_tree(ConversionContext& context, const StreamingConcatenationExpression& streaming,
                                 const SubtreeBuilder& build) {
    const Type& type = streaming.type().get_canonical_type();
    if (!type.is_integral()) return nullptr;
    auto e = integral_node(ir::ExprKind::Streaming, type);
    e->count = streaming.slice_size();
    uint32_t total = 0;
    for (const StreamingConcatenationExpression::Stream& stream : streaming.streams()) {
        ir::ExprPtr operand = build(stream.with_expr ? *stream.with_expr : *stream.operand);
        // The IR text writes the stream as its operands ("arr with [i]", a whole array); the
        // node holds the selected or expanded elements.
        if (stream.with_expr) e->text_form = ir::TextForm::Lowered;
        if (operand && operand->type == ir::ValueType::Other && !stream.with_expr) {
            e->text_form = ir::TextForm::Lowered;
            // An unpacked array streams its elements left to right (IEEE 1800 11.4.14.1).
            std::vector<ir::ExprPtr> elements;
            if (!expand_elements(operand, stream.operand->type(), elements)) return nullptr;
            for (ir::ExprPtr& element : elements) {
                total += element->width;
                e->operands.push_back(std::move(element));
            }
            continue;
        }
        if (!operand || operand->type != ir::ValueType::Integral) return nullptr;
        total += operand->width;
        e->operands.push_back(std::move(operand));
    }
    if (e->operands.empty() || total != e->width) return nullptr;
    return e;
}

ir::ExprPtr justify_stream(const ir::ExprPtr& stream, uint32_t width) {
    if (!stream || stream->width >= width) return stream;
    auto e = std::make_shared<ir::Expr>(*stream);
    e->kind = ir::ExprKind::Concat;
    e->width = width;
    e->is_signed = false;
    e->operands = {stream, ir::make_constant(width - stream->width, 0, false)};
    // The IR text writes the widening as a conversion of the stream.
    e->text_form = ir::TextForm::Lowered;
    return e;
}

// Patterns of more distinct elements than this, or of more elements in all, build no tree. An
// element repeated ('{default: v}, '{n{v}}) is built once and shared by every place it fills.
constexpr std::size_t kMaxPatternElements = 65536;
constexpr std::size_t kMaxPatternPlaces = std::size_t{1} << 24;

// An array pattern of nothing but a default ('{default: v}).
bool is_default_only(const Expression& pattern) {
    const auto* structured = pattern.as_if<StructuredAssignmentPatternExpression>();
    return structured && structured->default_setter() && structured->member_setters().empty() &&
           structured->index_setters().empty() && structured->type_setters().empty() &&
           pattern.type().get_canonical_type().is_fixed_size_unpacked_array();
}

namespace {

// True when the pattern's node lists the pattern's own elements in source order, as the IR
// text writes them: a simple pattern, or a packed struct's pattern resolved member by member.
// Defaults, index setters and replications are expanded in the node, and an unpacked struct's
// members are stored in reverse, so those patterns' IR text is not the node's.
bool spells_elements(const Expression& pattern) {
    const Type& type = pattern.type().get_canonical_type();
    if (type.is_unpacked_struct()) return false;
    if (pattern.kind == ExpressionKind::SimpleAssignmentPattern) return true;
    const auto* structured = pattern.as_if<StructuredAssignmentPatternExpression>();
    return structured && type.is_struct() && type.is_integral() && !structured->elements().empty();
}

ir::ExprPtr build_elements(ConversionContext& context, const Expression& pattern, const SubtreeBuilder& build);

}  // namespace

ir::ExprPtr build_pattern_tree(ConversionContext& context, const Expression& pattern, const SubtreeBuilder& build) {
    ir::ExprPtr tree = build_elements(context, pattern, build);
    if (!tree || spells_elements(pattern)) return tree;
    auto lowered = std::make_shared<ir::Expr>(*tree);
    lowered->text_form = ir::TextForm::Lowered;
    return lowered;
}

namespace {

ir::ExprPtr build_elements(ConversionContext& context, const Expression& pattern, const SubtreeBuilder& build) {
    const std::optional<std::vector<const Expression*>> elements = pattern_elements(pattern);
    if (!elements || elements->empty() || elements->size() > kMaxPatternPlaces) return nullptr;
    std::map<const Expression*, ir::ExprPtr> built;
    // Every element of an array given by its default alone is the default bound to the one
    // element type: the first element stands for them all.
    const bool default_only = is_default_only(pattern);
    const auto build_once = [&](const Expression* element) -> ir::ExprPtr {
        if (!element) return nullptr;
        if (default_only) element = elements->front();
        auto [at, added] = built.try_emplace(element);
        if (added) at->second = built.size() > kMaxPatternElements ? nullptr : build(*element);
        return at->second;
    };
    const Type& type = pattern.type().get_canonical_type();
    std::shared_ptr<ir::Expr> e;
    if (type.is_integral()) {
        e = integral_node(ir::ExprKind::Pattern, type);
    } else if (type.is_fixed_size_unpacked_array()) {
        e = std::make_shared<ir::Expr>();
        e->kind = ir::ExprKind::Pattern;
        e->type = ir::ValueType::Other;
        const ConstantRange range = type.get_fixed_range();
        e->range_left = range.left;
        e->range_right = range.right;
    } else if (type.is_unpacked_struct()) {
        std::vector<ir::ExprPtr> members;
        for (const Expression* element : *elements) members.push_back(build_once(element));
        return build_struct_pattern(type, std::move(members));
    } else {
        return nullptr;
    }
    // An array of shortreals keeps 32-bit patterns: its elements are read as shortreals.
    const Type* element_type = type.get_array_element_type();
    const uint32_t real_width =
        element_type && element_type->get_canonical_type().is_floating() ? element_type->get_bit_width() : 0;
    uint32_t total = 0;
    for (const Expression* element : *elements) {
        ir::ExprPtr value = build_once(element);
        // Reals are elements of unpacked arrays only (stored there as their IEEE 754 patterns).
        const bool real = value && value->type == ir::ValueType::Real;
        if (!value || (real && real_width == 0) || value->type == ir::ValueType::String) return nullptr;
        if (real && value->width != real_width)
            value = ir::make_convert(std::move(value), real_width, true, ir::ValueType::Real);
        total += value->width;
        e->operands.push_back(std::move(value));
    }
    if (e->type == ir::ValueType::Integral && total != e->width) return nullptr;
    return e;
}

}  // namespace

}  // namespace korvel::frontend
