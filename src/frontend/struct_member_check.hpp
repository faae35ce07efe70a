// Finds the struct variables whose members the simulator cannot store: an unpacked struct (or
// an array of them) with a member of a type that has no fixed bit stream (string, class
// handle, chandle, event, dynamic array, queue, associative array) is refused at compile time
// with the variable's location, instead of generating C++ that does not build; so is a ref
// argument bound to a member of an unpacked struct (stored inside the struct's one vector), a
// shortreal struct member, an unpacked array of real or shortreal elements, a procedural
// continuous assignment (assign, force, deassign, release in a process), and a DPI import
// argument with an open packed dimension or an open array of elements that are not integral,
// and a ref array argument whose dimensions run the other way than the formal's.
//
// Usage:
//   for (const UnstorableStruct& s : find_unstorable_structs(compilation))
//       report(s.file, s.line, s.message);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::sv {
class Compilation;
}

namespace korvel::frontend {

struct UnstorableStruct {
    std::string file;
    uint32_t line = 0;
    uint32_t column = 0;
    // "unsupported: struct variable 'nm' has member 'name' of type string ..."
    std::string message;
};

std::vector<UnstorableStruct> find_unstorable_structs(sv::Compilation& compilation);

}  // namespace korvel::frontend
