#pragma once
// The handle objects behind `vpiHandle`. Code tells them apart by `type` (and by
// the owning context's lists), never by virtual calls: the destructor is the only
// virtual member.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::ir {
class Module;
class Parameter;
class Signal;
}  // namespace korvel::ir

namespace korvel::vpi {

class VpiObject {
public:
    VpiObject(int type_code, std::string short_name) : type(type_code), name(std::move(short_name)) {}
    VpiObject(const VpiObject&) = delete;
    VpiObject& operator=(const VpiObject&) = delete;
    virtual ~VpiObject();

    int type;
    std::string name;

    // Where the value of this handle lives in the value store, filled by the
    // value context on the first read or write through the handle so that later
    // ones resolve no name. Valid while `generation` is the store's generation.
    struct ValueTarget {
        void* entry = nullptr;
        std::uint64_t generation = 0;
        std::uint32_t width = 1;
        int bit = -1;
        bool real = false;
    };
    ValueTarget value_target;
};

// A module instance (`vpiModule`), an interface instance (`vpiInterface`) or a
// generate scope (`vpiGenScope`).
class VpiModuleObject : public VpiObject {
public:
    VpiModuleObject(ir::Module* ir_module, std::string full, VpiModuleObject* parent_handle);
    VpiModuleObject(int type_code, ir::Module* ir_module, std::string full, VpiModuleObject* parent_handle);
    ~VpiModuleObject() override;

    ir::Module* module;
    std::string full_name;
    VpiModuleObject* parent;
};

// A signal: `vpiNet`, `vpiReg`, `vpiRealVar`, `vpiNetArray` or `vpiRegArray`.
class VpiSignalObject : public VpiObject {
public:
    VpiSignalObject(ir::Signal* ir_signal, std::string full, VpiModuleObject* parent_handle);
    ~VpiSignalObject() override;

    // The type code of a handle on `signal` (floating kinds, reg flag, arrays).
    static int type_of(const ir::Signal& signal);

    ir::Signal* signal;
    std::string full_name;
    VpiModuleObject* parent;
};

class VpiIteratorObject : public VpiObject {
public:
    VpiIteratorObject();
    ~VpiIteratorObject() override;

    std::vector<VpiObject*> items;
    std::size_t position = 0;
};

class VpiIntConstObject : public VpiObject {
public:
    explicit VpiIntConstObject(int constant);
    ~VpiIntConstObject() override;

    int value;
};

// A parameter of a module or interface instance (`vpiParameter`), read-only.
class VpiParameterObject : public VpiObject {
public:
    VpiParameterObject(const ir::Parameter* ir_parameter, std::string full, VpiModuleObject* parent_handle);
    ~VpiParameterObject() override;

    const ir::Parameter* parameter;
    std::string full_name;
    VpiModuleObject* parent;
};

// One bit of a vector signal or of an array element: `vpiRegBit` for a bit of a
// variable, `vpiNetBit` for a bit of a net.
class VpiBitSelectObject : public VpiObject {
public:
    VpiBitSelectObject(VpiSignalObject* signal_handle, int bit, VpiObject* owner, std::string full);
    ~VpiBitSelectObject() override;

    // The signal the bit belongs to (the array signal for a bit of an element).
    VpiSignalObject* signal;
    // Position of the bit in the value, counted from the least significant bit
    // (the declared index maps to it through the packed range).
    int index;
    // The handle selected from: the signal handle or an array-element handle.
    VpiObject* selected_from;
    // The owner's full name followed by "[" index "]".
    std::string full_name;
};

// An element (or a sub-array) of an unpacked array signal.
class VpiArrayElementObject : public VpiObject {
public:
    VpiArrayElementObject(VpiSignalObject* array, int element_index, std::vector<std::uint32_t> dims,
                          std::uint32_t word_width, std::string short_name, std::string full);
    ~VpiArrayElementObject() override;

    VpiSignalObject* signal;
    int index;
    std::vector<std::uint32_t> remaining_dims;
    std::uint32_t element_width;
    std::string full_name;
};

class VpiCallbackObject : public VpiObject {
public:
    VpiCallbackObject();
    ~VpiCallbackObject() override;

    int reason = 0;
    PLI_INT32 (*cb_rtn)(s_cb_data*) = nullptr;
    VpiObject* obj = nullptr;
    s_vpi_time time{};
    s_vpi_value value{};
    int index = 0;
    PLI_BYTE8* user_data = nullptr;
    bool active = false;
    std::size_t slot = 0;
    std::uint64_t fire_time = 0;
    // Registration number, unique within the context: tells a slot's occupant
    // apart from a later one at the same address.
    std::uint64_t serial = 0;
    // For cbValueChange: the value name of the watched object and, for a bit
    // select, the bit (-1 for the whole value); filled by the value context.
    std::string watched_name;
    int watched_bit = -1;
    bool watched_resolved = false;
    // Backing store of the value handed to the routine (text formats, vectors).
    std::string value_text;
    std::vector<s_vpi_vecval> value_words;
};

class VpiSystfObject : public VpiObject {
public:
    explicit VpiSystfObject(const s_vpi_systf_data& record);
    ~VpiSystfObject() override;

    s_vpi_systf_data data;
};

}  // namespace korvel::vpi
