/*
 * Builds the handle objects of the VPI layer, giving them a type code, a short name and links to
 * what they stand for. Modules, signals and parameters point at the IR, while bit selects and
 * array elements point at a signal handle. For signals, bits and elements the constructor derives
 * the type code from the IR signal, and other code branches on that type.
 */
#include "korvel/vpi/vpi_object.hpp"

#include "korvel/ir/module.hpp"
#include "korvel/ir/parameter.hpp"
#include "korvel/ir/signal.hpp"

namespace korvel::vpi {

VpiObject::~VpiObject() = default;

VpiModuleObject::VpiModuleObject(ir::Module* ir_module, std::string full, VpiModuleObject* parent_handle)
    : VpiModuleObject(vpiModule, ir_module, std::move(full), parent_handle) {}

// A null module is accepted here and gives an empty name.
VpiModuleObject::VpiModuleObject(int type_code, ir::Module* ir_module, std::string full,
                                 VpiModuleObject* parent_handle)
    : VpiObject(type_code, ir_module ? ir_module->name : std::string()),
      module(ir_module),
      full_name(std::move(full)),
      parent(parent_handle) {}

VpiModuleObject::~VpiModuleObject() = default;

// Unlike a module, the signal is dereferenced at once and must not be null.
VpiSignalObject::VpiSignalObject(ir::Signal* ir_signal, std::string full, VpiModuleObject* parent_handle)
    : VpiObject(type_of(*ir_signal), ir_signal->name),
      signal(ir_signal),
      full_name(std::move(full)),
      parent(parent_handle) {}

VpiSignalObject::~VpiSignalObject() = default;

int VpiSignalObject::type_of(const ir::Signal& signal) {
    // Tested before the dimensions, so an array of reals also gets vpiRealVar instead of an array
    // type.
    if (ir::is_floating(signal.data_type)) return vpiRealVar;
    if (signal.unpacked_dims.empty()) return signal.is_reg ? vpiReg : vpiNet;
    return signal.is_reg ? vpiRegArray : vpiNetArray;
}

VpiParameterObject::VpiParameterObject(const ir::Parameter* ir_parameter, std::string full,
                                       VpiModuleObject* parent_handle)
    : VpiObject(vpiParameter, ir_parameter->name),
      parameter(ir_parameter),
      full_name(std::move(full)),
      parent(parent_handle) {}

VpiParameterObject::~VpiParameterObject() = default;

VpiIteratorObject::VpiIteratorObject() : VpiObject(vpiIterator, "iterator") {}
VpiIteratorObject::~VpiIteratorObject() = default;

VpiIntConstObject::VpiIntConstObject(int constant) : VpiObject(vpiConstant, "const"), value(constant) {}
VpiIntConstObject::~VpiIntConstObject() = default;

// A null signal handle yields an unnamed vpiNetBit. The value code later takes the name and width
// from selected_from, not from signal.
VpiBitSelectObject::VpiBitSelectObject(VpiSignalObject* signal_handle, int bit, VpiObject* owner, std::string full)
    : VpiObject(signal_handle && signal_handle->signal->is_reg ? vpiRegBit : vpiNetBit,
                signal_handle ? signal_handle->name : std::string()),
      signal(signal_handle),
      index(bit),
      selected_from(owner),
      full_name(std::move(full)) {}

VpiBitSelectObject::~VpiBitSelectObject() = default;

// Dimensions left over mean that the element is itself an array and keeps the array's type; with
// none left it is a single reg or net. The test runs in the base initializer, before dims is moved
// into remaining_dims.
VpiArrayElementObject::VpiArrayElementObject(VpiSignalObject* array, int element_index,
                                             std::vector<std::uint32_t> dims, std::uint32_t word_width,
                                             std::string short_name, std::string full)
    : VpiObject(dims.empty() ? (array->signal->is_reg ? vpiReg : vpiNet) : array->type, std::move(short_name)),
      signal(array),
      index(element_index),
      remaining_dims(std::move(dims)),
      element_width(word_width),
      full_name(std::move(full)) {}

VpiArrayElementObject::~VpiArrayElementObject() = default;

VpiCallbackObject::VpiCallbackObject() : VpiObject(vpiCallback, "callback") {}
VpiCallbackObject::~VpiCallbackObject() = default;

// A null tfname becomes an empty name, because a std::string must not be built from a null
// pointer.
VpiSystfObject::VpiSystfObject(const s_vpi_systf_data& record)
    : VpiObject(vpiUserSystf, record.tfname ? std::string(record.tfname) : std::string()), data(record) {}

VpiSystfObject::~VpiSystfObject() = default;

}  // namespace korvel::vpi
