#pragma once
// C++ text that tests one signal for a rising, falling or any edge, or for any
// change, by comparing its member with the member holding its previous value.

#include <string>
#include <string_view>

#include "korvel/ir/types.hpp"

namespace korvel::codegen {

class EdgeCheckGenerator {
public:
    // The bare test expression.
    std::string generate_edge_expression(const std::string& signal, ir::EdgeType edge) const;
    // "(" + test + ")".
    std::string generate_inline_check(const std::string& signal, ir::EdgeType edge) const;
    // An optional comment line and a bool local holding the test (no final line break).
    std::string generate_edge_statement(const std::string& signal, ir::EdgeType edge, bool with_comment,
                                        int indent) const;
    // A const member function returning the test (no line break after its brace).
    std::string generate_method(const std::string& signal, ir::EdgeType edge, int indent) const;
    // "bool <method>() const;".
    std::string generate_method_declaration(const std::string& signal, ir::EdgeType edge) const;
    std::string get_edge_variable_name(const std::string& signal, ir::EdgeType edge) const;
    std::string get_edge_method_name(const std::string& signal, ir::EdgeType edge) const;

    // Members of a signal; an empty name stands for "signal".
    static std::string to_member_name(const std::string& signal);
    static std::string to_prev_name(const std::string& signal);
    // "posedge", "negedge", "edge", or "level" for any other type.
    static std::string_view edge_type_string(ir::EdgeType edge);
    // "posedge", "negedge", "edge", or "changed" for any other type.
    static std::string_view edge_suffix(ir::EdgeType edge);
    static std::string make_indent(int level);
};

}  // namespace korvel::codegen
