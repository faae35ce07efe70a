/*
 * Defines the constructors of the plain IR records, such as signals, processes, functions,
 * packages and modports. They take their strings by value and move them into the members, so a
 * caller can hand a string over instead of having it copied.
 */
#include <utility>

#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"
#include "korvel/ir/interface.hpp"
#include "korvel/ir/modport.hpp"
#include "korvel/ir/package.hpp"
#include "korvel/ir/parameter.hpp"
#include "korvel/ir/process.hpp"
#include "korvel/ir/signal.hpp"
#include "korvel/ir/task.hpp"

namespace korvel::ir {

Signal::Signal(std::string name, std::int32_t width, SignalDirection direction)
    : name(std::move(name)), width(width), direction(direction) {}

Process::Process(std::string name, ProcessKind kind) : name(std::move(name)), kind(kind) {}

Function::Function(std::string name, std::string return_type, std::int32_t return_width)
    : name(std::move(name)), return_type(std::move(return_type)), return_width(return_width) {}

// c_name starts as a copy of name, so "add" gives "add" in both. It reads this->name because the
// parameter has been moved from by then, which requires the class to declare name before c_name.
DPIImport::DPIImport(std::string name, DPISubroutineKind kind, DPIPurity purity)
    : name(std::move(name)), c_name(this->name), kind(kind), purity(purity) {}

Parameter::Parameter(std::string name, std::int32_t width, bool is_local)
    : name(std::move(name)), width(width), is_local(is_local) {}

TypeDef::TypeDef(std::string name, std::string type, std::int32_t width)
    : name(std::move(name)), type(std::move(type)), width(width) {}

Modport::Modport(std::string name) : name(std::move(name)) {}

Interface::Interface(std::string name) : name(std::move(name)) {}

Package::Package(std::string name) : name(std::move(name)) {}

Task::Task(std::string name) : name(std::move(name)) {}

}  // namespace korvel::ir
