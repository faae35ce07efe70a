// Expression text of concatenation, replication and streaming concatenation. Constants inside a
// concatenation carry their widths, because the concatenation's width depends on them.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "frontend/constant_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Tries the sized constant forms first, and leaves variables, parameters and operations to the
// ordinary rules.
std::string concatenation_operand_text(ConversionContext& context, const Expression& operand) {
    if (operand.kind == ExpressionKind::Conversion) {
        // The width is that of the conversion's result, not of its operand: a 4-bit 5 widened to 8
        // bits gives "8'd5". An empty constant means the value is not known, and the conversion is
        // then written out.
        if (std::string constant = try_get_constant_int(operand); !constant.empty())
            return fmt::format("{}'d{}", operand.type().get_bit_width(), constant);
    }
    // Literals bypass expression_to_string, which would write a 32-bit 7 as a bare "7"; here it
    // becomes "32'd7".
    if (auto* literal = operand.as_if<IntegerLiteral>()) {
        const SvInt& value = literal->value();
        return fmt::format("{}'d{}", value.get_bit_width(), value.to_string(LiteralBase::Decimal));
    }
    return expression_to_string(context, operand);
}

// The bracket content of a `with [ ... ]` clause: the clause is bound as a select over the
// streamed operand, whose own text is already written before " with".
std::string with_range_text(ConversionContext& context, const Expression& with) {
    if (auto* range = with.as_if<RangeSelectExpression>()) {
        // With bound texts 0 and 4, a plain range gives "0:4" and an indexed-up one "0+:4".
        const char* separator = ":";
        if (range->selection_kind() == RangeSelectionKind::IndexedUp) separator = "+:";
        if (range->selection_kind() == RangeSelectionKind::IndexedDown) separator = "-:";
        return index_text(context, range->left()) + separator + index_text(context, range->right());
    }
    if (auto* element = with.as_if<ElementSelectExpression>()) return index_text(context, element->selector());
    return expression_to_string(context, with);
}

}  // namespace

std::string concatenation_to_string(ConversionContext& context, const ConcatenationExpression& concat) {
    std::vector<std::string> operands;
    for (const Expression* operand : concat.operands())
        operands.push_back(concatenation_operand_text(context, *operand));
    // Doubled braces are literal in fmt, so operands a and 8'd5 give "{a, 8'd5}". Source order
    // must be kept, as the first operand holds the most significant bits.
    return fmt::format("{{{}}}", fmt::join(operands, ", "));
}

std::string replication_to_string(ConversionContext& context, const ReplicationExpression& replication) {
    std::string count;
    // A literal count loses its width: 4'd3 is written as "3".
    if (auto* literal = replication.count().as_if<IntegerLiteral>())
        count = literal->value().to_string(LiteralBase::Decimal);
    else
        count = index_text(context, replication.count());
    std::string operand = expression_to_string(context, replication.concat());
    // A concatenation already brings its braces; only other text is wrapped, so both "a" and "{a}"
    // with count 3 end as "{3{a}}".
    if (!operand.empty() && operand.front() != '{') operand = "{" + operand + "}";
    return fmt::format("{{{}{}}}", count, operand);
}

std::string streaming_to_string(ConversionContext& context, const StreamingConcatenationExpression& streaming) {
    std::string text = "{";
    // Only the right-to-left form carries the slice size, as slicing does not change the order of
    // a left-to-right stream. Slice size 8 with streams a and b gives "{<<8{a, b}}".
    if (streaming.is_left_to_right())
        text += ">>{";
    else
        text += fmt::format("<<{}{{", streaming.slice_size());
    std::vector<std::string> streams;
    for (const StreamingConcatenationExpression::Stream& stream : streaming.streams()) {
        std::string item = expression_to_string(context, *stream.operand);
        if (stream.with_expr) item += fmt::format(" with [{}]", with_range_text(context, *stream.with_expr));
        streams.push_back(std::move(item));
    }
    text += fmt::format("{}", fmt::join(streams, ", "));
    // Closes both the outer brace and the one opened after the direction.
    return text + "}}";
}

}  // namespace korvel::frontend
