// File input and output (IEEE 1800 21.3) and memory loads and dumps (21.4, 21.5): simulation
// only, never constant.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

// Registers the file and memory subroutines as plain entries, which give a call its argument
// limits and result type but no constant value. The functions return Int; the tasks, among them
// $fclose and the memory loads and dumps, are Void.
void add_file_io(SystemTable& table) {
    using R = SystemResult;
    // Only $fscanf and $sscanf pass Format; the other entries fall back to SystemArgs::Values.
    static constexpr PlainEntry entries[] = {
        {"$fopen", kFunction, R::Int, 1, 2},      {"$fclose", kTask, R::Void, 1, 1},
        {"$fgetc", kFunction, R::Int, 1, 1},      {"$ungetc", kFunction, R::Int, 2, 2},
        {"$fgets", kFunction, R::Int, 2, 2},      {"$fscanf", kFunction, R::Int, 2, kAny, SystemArgs::Format},
        {"$sscanf", kFunction, R::Int, 2, kAny, SystemArgs::Format},
        {"$fread", kFunction, R::Int, 2, 4},      {"$feof", kFunction, R::Int, 1, 1},
        {"$ferror", kFunction, R::Int, 2, 2},     {"$fflush", kTask, R::Void, 0, 1},
        {"$rewind", kFunction, R::Int, 1, 1},     {"$fseek", kFunction, R::Int, 3, 3},
        {"$ftell", kFunction, R::Int, 1, 1},      {"$readmemb", kTask, R::Void, 2, 4},
        {"$readmemh", kTask, R::Void, 2, 4},      {"$writememb", kTask, R::Void, 2, 4},
        {"$writememh", kTask, R::Void, 2, 4},
    };
    add_plain(table, entries);
}

}  // namespace korvel::sv::system_detail
