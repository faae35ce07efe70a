// Tables shared by the units that convert the bound design into the IR. They live for the
// conversion of one design; the expression renderer only reads them.
#pragma once

#include <exception>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace korvel::sv {
class Symbol;
class SourceManager;
class Statement;
}  // namespace korvel::sv

namespace korvel::frontend {

// Replacement names of symbols declared inside generate blocks ("gen_2__x"), entered by the
// scope-member collection.
extern std::unordered_map<const sv::Symbol*, std::string> g_gen_symbol_names;

// The text that stands for the target while the right-hand side of a compound assignment is
// rendered; empty otherwise. Whoever sets it restores the previous text afterwards.
extern std::string g_current_lvalue_name;

// Source manager of the design being converted, used to give IR statements their source line.
// Set by the design conversion for its duration (and by process extraction on every entry);
// null outside a conversion.
extern const sv::SourceManager* g_source_manager;

// Name of the module definition whose body is being converted, for messages; empty outside
// module bodies (package and compilation-unit subroutines). Set through CurrentModuleScope.
extern std::string g_current_module_name;

// The system tasks already reported as left out, one entry per module name and task name.
extern std::set<std::pair<std::string, std::string>> g_reported_dropped_tasks;

// Makes `name` the current module for its lifetime and restores the previous one afterwards.
class CurrentModuleScope {
public:
    explicit CurrentModuleScope(std::string name) : saved_(std::move(g_current_module_name)) {
        g_current_module_name = std::move(name);
    }
    ~CurrentModuleScope() { g_current_module_name = std::move(saved_); }
    CurrentModuleScope(const CurrentModuleScope&) = delete;
    CurrentModuleScope& operator=(const CurrentModuleScope&) = delete;

private:
    std::string saved_;
};

// Starts an empty table of generate names for its lifetime and puts the previous
// table back afterwards, also when the conversion inside throws.
class GenerateNamesScope {
public:
    GenerateNamesScope() : saved_(std::move(g_gen_symbol_names)) { g_gen_symbol_names.clear(); }
    ~GenerateNamesScope() { g_gen_symbol_names = std::move(saved_); }
    GenerateNamesScope(const GenerateNamesScope&) = delete;
    GenerateNamesScope& operator=(const GenerateNamesScope&) = delete;

private:
    std::unordered_map<const sv::Symbol*, std::string> saved_;
};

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
