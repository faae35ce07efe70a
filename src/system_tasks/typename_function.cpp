/*
 * Builds type name texts by joining strings. Simple kinds come from a table; vectors and arrays
 * add bounds to a name or element text, and structs, unions and enums wrap their members in
 * braces. Since elements and member types are passed in as finished text, nested types are built
 * from the inside out.
 */
#include "system_tasks/typename_function.hpp"

#include <array>
#include <string_view>

namespace korvel::system_tasks {

namespace {

// Indexed by the numeric value of DataTypeKind, so entries must stay in the order of its
// enumerators, and a new kind needs its name at the matching place.
constexpr std::array<std::string_view, 28> kTypeNames = {
    "bit",  "byte",    "shortint", "int",    "longint", "logic",   "reg",     "integer",  "time",     "real",
    "shortreal", "string", "void", "wire",   "tri",     "wand",    "wor",     "tri0",     "tri1",     "triand",
    "trior", "supply0", "supply1", "<vector>", "<array>", "<struct>", "<union>", "<enum>"};

// Bounds are written in the given order, not sorted: 7 and 0 give [7:0], 0 and 7 give [0:7].
std::string bounds_text(std::int32_t left, std::int32_t right) {
    std::string text(1, '[');
    text += std::to_string(left);
    text += ':';
    text += std::to_string(right);
    return text + ']';
}

// Each member ends with a semicolon, the last one included: "int a;bit b;". No members give an
// empty text, so the braces stay empty.
std::string members_text(const std::vector<TypenameFunction::StructMember>& members) {
    std::string text;
    for (const auto& member : members) text += member.type + " " + member.name + ";";
    return text;
}

}  // namespace

std::string TypenameFunction::get_typename(DataTypeKind kind) {
    const auto index = static_cast<std::int32_t>(kind);
    // The index is signed so that a negative enumerator value is caught here and not turned into a
    // large array index.
    if (index < 0 || index >= static_cast<std::int32_t>(kTypeNames.size())) return "<unknown>";
    return std::string(kTypeNames[static_cast<std::size_t>(index)]);
}

std::string TypenameFunction::get_typename_vector(DataTypeKind kind, std::int32_t left, std::int32_t right) {
    return get_typename(kind) + bounds_text(left, right);
}

std::string TypenameFunction::get_typename_unpacked_array(const std::string& element, std::int32_t left,
                                                          std::int32_t right) {
    // The "$" divides the element's own bounds from the unpacked ones: logic[7:0] with 0 and 3
    // becomes logic[7:0]$[0:3].
    return element + "$" + bounds_text(left, right);
}

std::string TypenameFunction::get_typename_multidim_array(
    const std::string& element, const std::vector<std::pair<std::int32_t, std::int32_t>>& bounds) {
    // Without dimensions the element is returned bare, with no "$" behind it.
    if (bounds.empty()) return element;
    std::string text = element + "$";
    for (const auto& [left, right] : bounds) text += bounds_text(left, right);
    return text;
}

std::string TypenameFunction::get_typename_struct(const std::vector<StructMember>& members, bool packed) {
    return (packed ? "struct packed{" : "struct{") + members_text(members) + "}";
}

std::string TypenameFunction::get_typename_union(const std::vector<StructMember>& members, bool tagged) {
    return (tagged ? "union tagged{" : "union{") + members_text(members) + "}";
}

std::string TypenameFunction::get_typename_enum(const std::vector<std::string>& members, const std::string& base) {
    if (members.empty()) return "enum{" + base + "}";
    std::string text = "enum{";
    // The comma goes before every member but the first, so none trails: A and B with base int give
    // enum{A,B}int.
    for (std::size_t i = 0; i < members.size(); ++i) text += (i ? "," : "") + members[i];
    return text + "}" + base;
}

}  // namespace korvel::system_tasks
