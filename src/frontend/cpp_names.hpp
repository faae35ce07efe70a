// Names of functions, tasks, their arguments and procedural locals as the generated C++ writes
// them. Such names stay bare in the generated code (signals get a suffix), so one that is a C++
// keyword or a name the generated code itself relies on ("core", "std", "uint64_t") would not
// compile; it gets the suffix "_kw". The SystemVerilog names of signals, instances and modules
// (the names VPI and waveforms show) are never changed here.
//
// Usage:
//   ir_name = cpp_safe_name("delete");       // "delete_kw"; "count" stays "count"
//   if (auto n = renamed_local(named)) text = *n;  // a reference to a local or argument
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::sv {
class NamedValueExpression;
}

namespace korvel::frontend {

class ConversionContext;

std::string cpp_safe_name(std::string_view name);

// The changed name of a reference to a procedural local, a loop variable, a function's result
// variable or a subroutine argument (the values declared with cpp_safe_name); nothing for
// every other reference and for names that need no change.
std::optional<std::string> renamed_local(const sv::NamedValueExpression& named);

// The name the generated model gives a referenced value: a renamed local's name, a generate
// block member's prefixed name, else the name as written.
std::string referenced_name(ConversionContext& context, const sv::NamedValueExpression& named);

}  // namespace korvel::frontend
