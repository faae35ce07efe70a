// The unique definition name of an instance body: the definition's name followed, for every
// integer-valued non-local parameter, by "_", an abbreviation of the parameter's name and its
// value ("fifo_DW8_D16" for DATA_WIDTH = 8, DEPTH = 16). Differently parameterised bodies of one
// definition thus get different generated classes and files.
//
// Usage:
//   module.set_definition_name(get_unique_definition_name(body));
#pragma once

#include <string>

namespace korvel::sv {
class InstanceBodySymbol;
}

namespace korvel::frontend {

std::string get_unique_definition_name(const sv::InstanceBodySymbol& body);

}  // namespace korvel::frontend
