/*
 * Answers name questions for statement generation from two stores: the module tables, filled
 * before statements are generated, and the body scope, which changes as they are. Lookups never
 * insert, and an unknown name yields zero, false or an empty vector rather than an error. Array
 * queries also accept emitted C++ spellings, with a trailing underscore or a next-state suffix,
 * and reduce them to the plain names used as keys. The other lookups need the exact key.
 */
#include "codegen/statements/statement_code_generator.hpp"

#include "codegen/expressions/expression_text.hpp"

namespace korvel::codegen {

namespace {

// Returns a copy, so the result stays valid if the table changes later. A missing name gives a
// value-initialised result: 0 for a width, an empty vector for a list.
template <typename Map>
typename Map::mapped_type lookup_or_empty(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// Removes one underscore at most: "count_" becomes "count", but "count__" becomes "count_".
std::string without_trailing_underscore(const std::string& name) {
    if (!name.empty() && name.back() == '_') return name.substr(0, name.size() - 1);
    return name;
}

// The length test rejects a bare "_next", so cutting five characters always leaves a non-empty
// name.
bool has_next_suffix(const std::string& name) {
    return name.size() > 5 && text::ends_with(name, "_next");
}

}  // namespace

void ModuleTables::add_dpi_function(const std::string& name, const std::vector<std::string>& types,
                                    const std::vector<int32_t>& dirs, const std::vector<uint32_t>& widths,
                                    const std::vector<bool>& open_arrays) {
    // The name is recorded even when every list is empty, so the import is still recognised while
    // its argument lookups return empty vectors.
    dpi_functions.insert(name);
    if (!types.empty()) dpi_arg_types[name] = types;
    if (!dirs.empty()) dpi_arg_dirs[name] = dirs;
    if (!widths.empty()) dpi_arg_widths[name] = widths;
    if (!open_arrays.empty()) dpi_arg_open_arrays[name] = open_arrays;
}

void BodyScope::clear_declared_loop_locals() {
    declared_loop_locals.clear();
    array_identifiers.clear();
}

uint32_t StatementCodeGenerator::get_signal_width(const std::string& name) const {
    return lookup_or_empty(tables.signal_widths, name);
}

bool StatementCodeGenerator::is_array_identifier(const std::string& name) const {
    return scope.array_identifiers.count(name) != 0;
}

// Tries the whole name first, then the part after the last dot. For "bus_.mem_next_" the
// whole-name tries are "bus_.mem_next" and "bus_.mem"; the inner underscore keeps them from
// matching a "bus.mem" key, so "mem_next" and then "mem" are tried alone.
bool StatementCodeGenerator::is_array_signal(const std::string& name) const {
    const std::string base = without_trailing_underscore(name);
    if (tables.array_signals.count(base)) return true;
    if (has_next_suffix(base) && tables.array_signals.count(base.substr(0, base.size() - 5))) return true;
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos) return false;
    if (dot + 1 >= base.size()) return false;
    const std::string member = without_trailing_underscore(base.substr(dot + 1));
    if (tables.array_signals.count(member)) return true;
    return has_next_suffix(member) && tables.array_signals.count(member.substr(0, member.size() - 5)) != 0;
}

bool StatementCodeGenerator::is_value4_parameter(const std::string& name) const {
    return scope.value4_locals.count(name) != 0;
}

std::vector<uint32_t> StatementCodeGenerator::get_array_dims(const std::string& name) const {
    const std::string base = without_trailing_underscore(name);
    auto it = tables.array_dims.find(base);
    // The exact name wins over the shortened one, so a signal really declared as "mem_next" keeps
    // its own dimensions.
    if (it != tables.array_dims.end()) return it->second;
    if (has_next_suffix(base)) return lookup_or_empty(tables.array_dims, base.substr(0, base.size() - 5));
    return {};
}

bool StatementCodeGenerator::is_dpi_function(const std::string& name) const {
    return tables.dpi_functions.count(name) != 0;
}

std::vector<std::string> StatementCodeGenerator::get_dpi_arg_types(const std::string& name) const {
    return lookup_or_empty(tables.dpi_arg_types, name);
}

std::vector<int32_t> StatementCodeGenerator::get_dpi_arg_dirs(const std::string& name) const {
    return lookup_or_empty(tables.dpi_arg_dirs, name);
}

std::vector<uint32_t> StatementCodeGenerator::get_dpi_arg_widths(const std::string& name) const {
    return lookup_or_empty(tables.dpi_arg_widths, name);
}

std::vector<bool> StatementCodeGenerator::get_dpi_arg_open_arrays(const std::string& name) const {
    return lookup_or_empty(tables.dpi_arg_open_arrays, name);
}

std::vector<uint32_t> StatementCodeGenerator::get_module_function_arg_widths(const std::string& name) const {
    return lookup_or_empty(tables.module_function_arg_widths, name);
}

std::vector<int32_t> StatementCodeGenerator::get_module_function_arg_dirs(const std::string& name) const {
    return lookup_or_empty(tables.module_function_arg_dirs, name);
}

const std::string& StatementCodeGenerator::coverage_source_file() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string default_file = "generated.sv";
    return tables.coverage_file.empty() ? default_file : tables.coverage_file;
}

std::string StatementCodeGenerator::make_indent(int level) {
    static const std::string INDENT_UNIT = "    ";
    std::string result;
    for (int i = 0; i < level; ++i) result += INDENT_UNIT;
    return result;
}

}  // namespace korvel::codegen
