// Converts SystemVerilog subroutines into IR records: functions and tasks into ir::Function (with
// their bodies), DPI imports into ir::DPIImport and DPI export declarations into ir::DPIExport.
// A construct these conversions do not understand leaves a default value in the record; nothing
// is printed.
//
// Usage:
//   std::unique_ptr<ir::Function> fn = convert_subroutine_to_function(subroutine);
//   if (auto imp = convert_subroutine_to_dpi_import(subroutine)) module.dpi_imports.push_back(*imp);
//   if (auto exp = convert_dpi_export_syntax(syntax, body)) module.dpi_exports.push_back(*exp);
#pragma once

#include <memory>
#include <optional>

#include "korvel/ir/dpi_export.hpp"
#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"

namespace korvel::sv {
class SubroutineSymbol;
class Scope;
class DpiExportSyntax;
}  // namespace korvel::sv

namespace korvel::frontend {

class ConversionContext;

// The DPI import record of a subroutine declared by `import "DPI-C"`; null for any other
// subroutine.
std::unique_ptr<ir::DPIImport> convert_subroutine_to_dpi_import(const sv::SubroutineSymbol& subroutine);

// The DPI export record of an `export "DPI-C"` declaration; its return type and arguments come
// from the exported subroutine when `scope` holds one of that name. Empty when the declaration
// names no routine.
std::optional<ir::DPIExport> convert_dpi_export_syntax(const sv::DpiExportSyntax& syntax, const sv::Scope& scope);

// The IR function of a function or task, with its body converted statement by statement. Never
// null: a body whose conversion throws keeps the statements converted before the failure.
std::unique_ptr<ir::Function> convert_subroutine_to_function(ConversionContext& context,
                                                             const sv::SubroutineSymbol& subroutine);

}  // namespace korvel::frontend
