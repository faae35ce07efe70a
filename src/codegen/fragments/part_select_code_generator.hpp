#pragma once
// C++ text that reads or writes a slice of a generated model's signal member
// through the Value4 slice operations.

#include <string>

#include "korvel/ir/expression_records.hpp"

namespace korvel::codegen {

class PartSelectCodeGenerator {
public:
    // "m.slice(msb, lsb)", "m.slice_up(base, width)" or "m.slice_down(base, width)"
    // by kind; "m.slice(0, 0)" for an unknown kind.
    std::string generate_read(const ir::PartSelect& select) const;
    // The matching set_slice call storing `value` (inserted unchanged).
    std::string generate_write(const ir::PartSelect& select, const std::string& value) const;
    // The write as a statement: indentation, the write and ";" (no line break).
    std::string generate_write_statement(const ir::PartSelect& select, const std::string& value, int indent) const;
    // The base expression with every identifier turned into its member name.
    std::string transform_base_expr(const std::string& expr) const;

    static std::string transform_signal_name(const std::string& name);
    static std::string make_indent(int level);
    static bool is_numeric_literal(const std::string& text);
    static bool is_identifier_start(char c);
    static bool is_identifier_char(char c);

private:
    // The bounds part of a select: "msb, lsb" or "base, width".
    std::string arguments(const ir::PartSelect& select) const;
};

}  // namespace korvel::codegen
