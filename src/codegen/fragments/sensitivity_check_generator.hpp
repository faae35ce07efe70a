#pragma once
// C++ text of a const member function that tells whether a process must be
// evaluated again: true when any entry of its sensitivity list fired.

#include <string>
#include <vector>

#include "korvel/ir/process.hpp"

namespace korvel::codegen {

class SensitivityCheckGenerator {
public:
    // The complete method, preceded by a comment line and ending with a line break.
    std::string generate(const ir::SensitivityList& list, const std::string& process_name, int indent) const;
    // The test of one entry: an edge test, or the level test for type 0 and unknown types.
    std::string generate_edge_check(const std::string& signal, ir::EdgeType edge) const;
    // True when the signal changed in any bit, to or from X and Z included.
    std::string generate_level_check(const std::string& signal) const;

    // "should_reevaluate_" + the process name, or "should_reevaluate_anonymous".
    static std::string make_method_name(const std::string& process_name);
    static std::string to_member_name(const std::string& signal);
    static std::string to_prev_name(const std::string& signal);
    static std::string make_indent(int level);

private:
    // The comment line and the bool local of one signal's edge entries (duplicates
    // written once), at the given indentation.
    std::string local_declaration(const std::string& signal, const std::vector<const ir::SensitivityItem*>& items,
                                  int indent) const;
};

}  // namespace korvel::codegen
