#pragma once
// C++ text of a concatenation over Value4: a read built with Value4::concat and
// a write that hands each operand its slice of a source value.

#include <cstdint>
#include <string>

#include "korvel/ir/expression_records.hpp"

namespace korvel::codegen {

class ConcatCodeGenerator {
public:
    // "Value4::concat({" + rewritten operands + "})".
    std::string generate_read(const ir::ConcatExpression& expr) const;
    // Indentation + target + " = " + read + ";" (no line break).
    std::string generate_read_statement(const ir::ConcatExpression& expr, const std::string& target,
                                        int indent) const;
    // One "operand = value.slice(hi, lo);" per operand of non-zero width, most
    // significant first, separated by line breaks.
    std::string generate_write(const ir::ConcatExpression& expr, const std::string& value) const;
    // Sum of the widths (wrapping).
    std::uint32_t total_width(const ir::ConcatExpression& expr) const;
    // The operand with identifiers turned into member names and sized literals
    // into their Value4 construction.
    std::string transform_operand_expr(const std::string& expr) const;

    // A plain number, or one sized literal making up the whole text.
    static bool is_numeric_literal(const std::string& text);
    static std::string make_indent(int level);
    static std::string transform_signal_name(const std::string& name);
    static bool is_identifier_start(char c);
    static bool is_identifier_char(char c);
};

}  // namespace korvel::codegen
