// Rules of the expression text renderer for individual expression kinds; each renders its
// operands through expression_to_string.
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// Operators, the conditional operator and `inside`.
std::string unary_to_string(ConversionContext& context, const sv::UnaryExpression& expr);
std::string binary_to_string(ConversionContext& context, const sv::BinaryExpression& expr);
std::string conditional_to_string(ConversionContext& context, const sv::ConditionalExpression& expr);
std::string inside_to_string(ConversionContext& context, const sv::InsideExpression& expr);

// Implicit and explicit type conversions.
std::string conversion_to_string(ConversionContext& context, const sv::ConversionExpression& expr);

// Selects and struct member access.
std::string range_select_to_string(ConversionContext& context, const sv::RangeSelectExpression& select);
std::string element_select_to_string(ConversionContext& context, const sv::ElementSelectExpression& select);
std::string member_access_to_string(ConversionContext& context, const sv::MemberAccessExpression& member);

// Concatenation, replication and streaming concatenation.
std::string concatenation_to_string(ConversionContext& context, const sv::ConcatenationExpression& concat);
std::string replication_to_string(ConversionContext& context, const sv::ReplicationExpression& replication);
std::string streaming_to_string(ConversionContext& context, const sv::StreamingConcatenationExpression& streaming);

// Calls of system functions, user functions, DPI imports and built-in methods.
std::string call_to_string(ConversionContext& context, const sv::CallExpression& call);
// The instance path a user routine is called through ("second" for second.sum8()), empty for a
// routine of the calling scope.
std::string called_instance_text(const sv::CallExpression& call);

// Assignment patterns.
std::string simple_pattern_to_string(ConversionContext& context, const sv::SimpleAssignmentPatternExpression& pattern);
std::string structured_pattern_to_string(ConversionContext& context,
                                         const sv::StructuredAssignmentPatternExpression& pattern);
std::string replicated_pattern_to_string(ConversionContext& context,
                                         const sv::ReplicatedAssignmentPatternExpression& pattern);

// An assignment used as a value: its right side; for an output or inout argument (whose
// right side is the placeholder for the value the callee produces) the actual argument.
std::string assignment_value_to_string(ConversionContext& context, const sv::AssignmentExpression& assignment);

// Text of an index, bound or count: its constant value in decimal when it has one, else its
// expression text.
std::string index_text(ConversionContext& context, const sv::Expression& expr);

// '0, '1, 'x or 'z at `width` bits.
std::string unbased_unsized_text(sv::Logic value, uint32_t width);

// The source text of the expression, or "<expr>" and a warning line when it has no syntax.
std::string fallback_text(const sv::Expression& expr);

// The expression below every Conversion wrapped around it.
const sv::Expression& strip_conversions(const sv::Expression& expr);

}  // namespace korvel::frontend
