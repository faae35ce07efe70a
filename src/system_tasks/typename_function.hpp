/*
 * Declares stateless builders of type name texts; callers feed the result of one as the element or
 * member type of another.
 */
#pragma once

// $typename texts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "system_tasks/data_type_kind.hpp"

namespace korvel::system_tasks {

class TypenameFunction {
public:
    // One member; both texts are copied into the result as they stand, so `type` must already be a
    // finished type text.
    struct StructMember {
        std::string type;
        std::string name;
    };

    // "bit", "byte", ..., "<enum>"; "<unknown>" outside 0 to 27.
    static std::string get_typename(DataTypeKind kind);
    // For example logic[7:0].
    static std::string get_typename_vector(DataTypeKind kind, std::int32_t left, std::int32_t right);
    // For example int$[0:3].
    static std::string get_typename_unpacked_array(const std::string& element, std::int32_t left, std::int32_t right);
    // One "$", then the bounds of each dimension in list order: int$[0:3][7:0].
    static std::string get_typename_multidim_array(const std::string& element,
                                                   const std::vector<std::pair<std::int32_t, std::int32_t>>& bounds);
    // For example struct packed{int a;bit b;}, or struct{int a;bit b;} when not packed.
    static std::string get_typename_struct(const std::vector<StructMember>& members, bool packed);
    // Same member form as a struct, with "union tagged{" or "union{" in front.
    static std::string get_typename_union(const std::vector<StructMember>& members, bool tagged);
    // enum{A,B}base, or enum{base} without members.
    static std::string get_typename_enum(const std::vector<std::string>& members, const std::string& base);
    // A user-defined type is shown by its name alone, not expanded.
    static std::string get_typename_user_defined(const std::string& name) { return name; }
};

}  // namespace korvel::system_tasks
