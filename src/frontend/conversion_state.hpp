// Helpers shared by the units that convert the bound design into the IR (their state is the
// ConversionContext of conversion_context.hpp).
#pragma once

#include <exception>
#include <set>
#include <string>

namespace korvel::sv {
class Symbol;
class Statement;
}  // namespace korvel::sv

namespace korvel::frontend {

// Prints the "WARNING: " line for a construct whose conversion stopped part way
// and keeps what was converted before the failure: `kind` and `name` say which
// ("module", "interface", "function"), `error` why.
void report_partial_conversion(const char* kind, const std::string& name, const std::exception& error);

// Adds to `names` the names of the loop variables declared by the for and foreach loops of a
// statement tree, looking through lists, blocks, conditionals, case items and repeat, while and
// do-while bodies (forever loops and timing controls are not entered). Converters use the set to
// leave out separate declarations of those variables.
void collect_for_loop_var_names(const sv::Statement& statement, std::set<std::string>& names);

}  // namespace korvel::frontend
