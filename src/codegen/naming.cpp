/*
 * Builds a class name in one pass over the characters of a definition name.
 */
#include "codegen/naming.hpp"

#include <cctype>

namespace korvel::codegen::naming {

std::string to_pascal_case(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    bool upper_next = true;
    for (const char c : name) {
        if (c == '_') {
            upper_next = true;
            continue;
        }
        // The inner cast keeps toupper defined for characters that are negative as plain char.
        out += upper_next ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper_next = false;
    }
    return out;
}

}  // namespace korvel::codegen::naming
