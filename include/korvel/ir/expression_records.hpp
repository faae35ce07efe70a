#pragma once

// Plain records of single expressions that the fragment generators turn into
// C++ text: a part-select, a concatenation and a replication. Whoever builds a
// record owns it; the generators only read it.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::ir {

// A part-select of a signal. Kind 0 is a constant range [msb:lsb] and uses only
// `msb` and `lsb`; kind 1 is [base +: width] and kind 2 [base -: width], which use
// only `base_expr` and `width`.
struct PartSelect {
    std::string signal_name;
    std::int32_t kind = 0;
    std::string base_expr;
    std::uint32_t width = 0;
    std::int32_t msb = 0;
    std::int32_t lsb = 0;
};

// A concatenation {a, b, ...}: the operand texts in source order (the first holds
// the most significant bits) and one width per operand.
struct ConcatExpression {
    std::vector<std::string> operands;
    std::vector<std::uint32_t> widths;
};

// A replication {count{operand}}.
struct ReplicateExpression {
    std::string operand;
    std::uint32_t count = 0;
    std::uint32_t operand_width = 0;
};

}  // namespace korvel::ir
