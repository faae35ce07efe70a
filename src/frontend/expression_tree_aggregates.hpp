// Typed-tree nodes of the aggregate expression kinds: streaming concatenations and
// assignment patterns. Used by the expression tree builder, which passes itself in as
// `build` for the operands.
#pragma once

#include <functional>

#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

using SubtreeBuilder = std::function<ir::ExprPtr(const sv::Expression&)>;

// {>>{a, b}} and {<< n {a, b}} over integral operands and fixed-size unpacked arrays of them
// (an array streams as its elements, leftmost first); a `with [...]` select of an integral
// operand streams the selected part.
ir::ExprPtr build_streaming_tree(ConversionContext& context, const sv::StreamingConcatenationExpression& streaming,
                                 const SubtreeBuilder& build);

// A stream assigned to a wider integral target: left-justified, zero-filled on the right
// (IEEE 1800 11.4.14.1), unlike the zero extension on the left of ordinary operands.
ir::ExprPtr justify_stream(const ir::ExprPtr& stream, uint32_t width);

// '{...} of any form (positional, keyed with default, replicated) as a Pattern node holding
// one value per element or member, leftmost first. A pattern of a packed type is an integral
// value; one of an unpacked array keeps the array's declared range; one of an unpacked struct
// stored as one vector is that vector's value.
ir::ExprPtr build_pattern_tree(ConversionContext& context, const sv::Expression& pattern, const SubtreeBuilder& build);

}  // namespace korvel::frontend
