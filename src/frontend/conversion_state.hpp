// Tables shared by the units that convert the bound design into the IR. They live for the
// conversion of one design; the expression renderer only reads them.
#pragma once

#include <string>
#include <unordered_map>

namespace korvel::sv {
class Symbol;
}

namespace korvel::frontend {

// Replacement names of symbols declared inside generate blocks ("gen_2__x"), entered by the
// scope-member collection.
extern std::unordered_map<const sv::Symbol*, std::string> g_gen_symbol_names;

// The text that stands for the target while the right-hand side of a compound assignment is
// rendered; empty otherwise. Whoever sets it restores the previous text afterwards.
extern std::string g_current_lvalue_name;

}  // namespace korvel::frontend
