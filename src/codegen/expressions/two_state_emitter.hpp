// Writes the known-value form of an expression tree: C++ over plain uint64_t words
// for trees whose every node is at most 64 bits wide, valid while every signal the
// tree reads holds only 0 and 1 bits.
//
// Usage:
//   TwoStateEmitter two_state(resolver);
//   std::optional<TwoStateEmitter::Form> f = two_state.emit(*tree);
//   // f->condition: "core::ex::known(a_) && core::ex::known(b_)" (or "true")
//   // f->word:      "((core::ex::word(a_) + core::ex::word(b_)) & UINT64_C(0xff))"
//
// With every operand known, IEEE 1800 four-state results are the two-state
// results of the same operations, so generated code computes the word when the
// condition holds and falls back to the four-state operations otherwise. Trees
// holding a node whose known-value result still needs the four-state rules
// (division by zero, selects outside the value or at a computed position,
// elements of arrays of arrays, calls, reals) have no known-value form. An array
// element read is known when its index is known, lies inside the array and the
// element holds no x or z bit: the condition tests them in that order, so an
// element outside the array takes the four-state path (and reads as x there).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

class TwoStateEmitter {
public:
    struct Form {
        std::string condition;  // true when every signal read is known
        std::string word;       // the result's bits, zero above the tree's width
    };

    explicit TwoStateEmitter(ExpressionEmitter::Resolver resolver, ExpressionEmitter::RangeOf range_of = {})
        : resolver_(std::move(resolver)), range_of_(std::move(range_of)) {}

    // The known-value form of a tree with at least one operation, or nothing.
    std::optional<Form> emit(const ir::Expr& tree) const;
    // The same for any tree that reads at least one value, a plain read included.
    std::optional<Form> emit_any(const ir::Expr& tree) const;

private:
    // The tests that the values a form reads are known, each once, in the order
    // the condition makes them (an element index before the element it picks).
    struct Reads {
        std::vector<std::string> order;
        std::set<std::string> seen;
        void add_test(const std::string& test) {
            if (seen.insert(test).second) order.push_back(test);
        }
    };

    ExpressionEmitter::Resolver resolver_;
    ExpressionEmitter::RangeOf range_of_;

    std::string word(const ir::Expr& e, Reads& reads) const;
    std::string unary(const ir::Expr& e, Reads& reads) const;
    std::string binary(const ir::Expr& e, Reads& reads) const;
    std::string select(const ir::Expr& e, Reads& reads) const;
    std::string element(const ir::Expr& e, Reads& reads) const;
};

}  // namespace korvel::codegen
