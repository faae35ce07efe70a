#pragma once

// Expressions and stores that code generation has no C++ form for: their tree is missing, or
// holds a node the tree emitter does not cover. Where no other form exists, generation stops
// with a located error naming the site, the expression and the reason: "no tree" when the
// frontend built none, or the innermost node of the tree the emitter cannot write ("Signal
// Other", "Call $fopen", "Binary **", ...).

#include <stdexcept>
#include <string>
#include <string_view>

#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

class ExpressionEmitter;

// The error that reports an expression without a C++ form; the message is one
// "<place>: internal error: ..." line.
class UncoveredExpression : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace uncovered {

// Why `emitter` cannot write the value `tree` (null when there is none).
std::string value_reason(const ir::Expr* tree, const ExpressionEmitter& emitter);

// Why `emitter` cannot store `rhs` into `lhs`.
std::string store_reason(const ir::Expr* lhs, const ir::Expr* rhs, const ExpressionEmitter& emitter);

// A short description of a node: its kind, value type and operator or called name.
std::string describe(const ir::Expr& node);

// The text on one line: line breaks and tabs become blanks.
std::string one_line(std::string_view text);

// Throws the error for the expression `text` at `site` of `place` ("file:line").
[[noreturn]] void fail(std::string_view place, std::string_view site, std::string_view reason, std::string_view text);

}  // namespace uncovered
}  // namespace korvel::codegen
