// Typed-tree nodes of `string` values (IEEE 1800 6.16): literals, concatenations and
// replications of strings, the built-in methods that return a value and $sformatf. Used by
// the expression tree builder, which passes itself in as `build` for the operands.
#pragma once

#include <string>

#include "frontend/expression_tree_calls.hpp"
#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// A string constant holding `text`.
ir::ExprPtr make_string_constant(std::string text);

// An argument taken as a string: a literal keeps its characters, another integral value
// converts (IEEE 1800 6.16); null when `build` gives no tree.
ir::ExprPtr build_string_operand(ConversionContext& context, const sv::Expression& argument, const BuildTree& build);

// {a, b, ...} of string type: a Concat node of string operands.
ir::ExprPtr build_string_concat(ConversionContext& context, const sv::ConcatenationExpression& concat,
                                const BuildTree& build);

// {n{s}} of string type with a constant count.
ir::ExprPtr build_string_replication(const ir::ExprPtr& operand, int64_t count);

// A method called on a string (`s.len()`, `s.substr(i, j)`, `s.atoi()`, ...) that returns a
// value: a Call node named ".len", ".substr", ... whose first operand is the string. Null for
// the methods that change the string (putc, itoa, ...), which are statements.
ir::ExprPtr build_string_method(ConversionContext& context, const sv::CallExpression& call, const BuildTree& build);

// A method that changes the string it is called on (`s.putc(i, c)`, `s.itoa(v)`, `s.hextoa(v)`,
// `s.octtoa(v)`, `s.bintoa(v)`, `s.realtoa(r)`): the string's new value, a Call node of string
// type named ".putc", ".itoa", ... whose first operand is the string; null otherwise.
ir::ExprPtr build_string_mutation(ConversionContext& context, const sv::CallExpression& call, const BuildTree& build);

// $sformatf(format, args...) with a constant format: a Call node of string type named
// "$sformatf" whose first operand is the format.
ir::ExprPtr build_sformatf(ConversionContext& context, const sv::CallExpression& call, const BuildTree& build);

}  // namespace korvel::frontend
