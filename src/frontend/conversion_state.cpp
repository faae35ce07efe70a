#include "frontend/conversion_state.hpp"

namespace korvel::frontend {

std::unordered_map<const sv::Symbol*, std::string> g_gen_symbol_names;
std::string g_current_lvalue_name;

}  // namespace korvel::frontend
