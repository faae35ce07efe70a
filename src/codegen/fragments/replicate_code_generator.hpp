#pragma once
// C++ read text of a replication {count{operand}} over Value4.

#include <cstdint>
#include <string>

#include "korvel/ir/expression_records.hpp"

namespace korvel::codegen {

class ReplicateCodeGenerator {
public:
    // "Value4()" for count 0, the operand alone for count 1, else
    // operand + ".replicate(" + count + ")".
    std::string generate_read(const ir::ReplicateExpression& expr) const;
    // Indentation + target + " = " + read + ";" (no line break).
    std::string generate_read_statement(const ir::ReplicateExpression& expr, const std::string& target,
                                        int indent) const;
    // operand_width * count (wrapping).
    std::uint32_t total_width(const ir::ReplicateExpression& expr) const;
    // The operand rewrite of the concatenation generator.
    std::string transform_operand_expr(const std::string& expr) const;

    static bool is_numeric_literal(const std::string& text);
    static std::string make_indent(int level);
    static std::string transform_signal_name(const std::string& name);
    static bool is_identifier_start(char c);
    static bool is_identifier_char(char c);
};

}  // namespace korvel::codegen
