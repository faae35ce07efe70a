#pragma once
// The naming rule of generated classes, shared by the module, interface and
// simulator program generators so that a class is declared and used under one name.

#include <string>
#include <string_view>

namespace korvel::codegen::naming {

// The class name of a definition: every "_" is dropped, and the first character
// and each character that followed a "_" are upper-cased (C locale); the others
// stay as they are. my_fifo gives MyFifo, a__b gives AB, CPU_core2 gives CPUCore2.
std::string to_pascal_case(std::string_view name);

}  // namespace korvel::codegen::naming
