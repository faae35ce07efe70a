#pragma once

// Records where code generation still turns the IR's expression text into C++ (the text path)
// instead of emitting it from the typed tree. It is off unless the environment variable
// KORVEL_TEXT_PATH_LOG names a file; then every expression that takes the text path appends
// one line to that file:
//   <site> TAB <reason> TAB <expression text>
// where <reason> is the one the located error for an uncovered expression gives
// (uncovered_expression.hpp).
// The log is for finding what is left on the text path; nothing reads it back.

#include <string>
#include <string_view>

#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

class ExpressionEmitter;

namespace census {

// True when KORVEL_TEXT_PATH_LOG is set.
bool enabled();

// One text-path expression at `site`: `tree` (null when there is none) could not be emitted
// by `emitter`, so `text` was translated instead.
void record_value(std::string_view site, const ir::Expr* tree, const ExpressionEmitter& emitter,
                  std::string_view text);

// One assignment (or store) at `site` that took the text path.
void record_store(std::string_view site, const ir::Expr* lhs, const ir::Expr* rhs, const ExpressionEmitter& emitter,
                  std::string_view text);

// One text-path expression whose reason is known to the caller.
void record(std::string_view site, std::string_view reason, std::string_view text);

}  // namespace census
}  // namespace korvel::codegen
