// Converts an elaborated compilation into one IR design: packages (typedefs, parameters,
// functions, DPI imports and exports), interface definitions (signals, modports, parameters,
// functions), the subroutines of the compilation units, and one module per instance body of the
// elaborated hierarchy (with a fallback of one module per module definition when the hierarchy
// yields no body). The top module is not chosen here.
//
// Usage:
//   SlangToIrConverter converter(compiler.get_compilation());
//   std::unique_ptr<ir::Design> design = converter.convert();   // null for a null compilation
// Only one conversion may run at a time in a process (the conversion units share state).
#pragma once

#include <memory>

#include "korvel/ir/design.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::sv {
class Compilation;
class ParameterSymbol;
enum class ArgumentDirection : uint8_t;
}  // namespace korvel::sv

namespace korvel::frontend {

class SlangToIrConverter {
public:
    explicit SlangToIrConverter(sv::Compilation* compilation) : compilation_(compilation) {}

    // A new design built from the compilation; null when the compilation pointer is null.
    // Exceptions of the package, compilation-unit and module passes propagate.
    std::unique_ptr<ir::Design> convert() const;

private:
    sv::Compilation* compilation_;
};

// Direction of a port or modport port: In, Out and InOut map to themselves, Ref to Internal.
ir::SignalDirection to_ir_direction(sv::ArgumentDirection direction);

// A parameter of a package, interface or module body with its type's width and
// signedness and, when it is an integer without X or Z bits that fits 64 bits, its
// elaborated value.
std::unique_ptr<ir::Parameter> convert_parameter(const sv::ParameterSymbol& parameter);

}  // namespace korvel::frontend
