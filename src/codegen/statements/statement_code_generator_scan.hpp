#pragma once

// Scans over assignment-target text shared by the assignment emitters.

#include <cstddef>
#include <string>

namespace korvel::codegen::target_scan {

// The colon of a range "msb:lsb": the first ":" at depth 0 over ( ) [ ] (the
// first character counted) that is not part of "::" and not preceded by "+" or
// "-"; npos when there is none.
size_t find_range_colon(const std::string& s);
// The ":" of a "+:" or "-:" at depth 0 over ( ) [ ] (first character counted).
size_t find_indexed_colon(const std::string& s);
// The "[" matching a final "]" (backward scan); npos when t has no final group.
size_t find_final_group_open(const std::string& t);
// The "]" matching the "[" at open; npos when unmatched.
size_t find_matching_bracket(const std::string& t, size_t open);
// A "?" at depth 0 over ( ) [ ].
bool has_top_level_ternary(const std::string& s);
// Trailing white space removed, then one trailing "+" or "-" and white space again.
std::string end_trim(const std::string& s);

}  // namespace korvel::codegen::target_scan
