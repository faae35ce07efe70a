#pragma once
// The variable arguments of vpi_control. Only those the operation defines are
// read: vpiStop and vpiFinish pass one (the diagnostic level), vpiReset three;
// reading an argument the caller did not pass is undefined behaviour. Used by
// the VPI C functions (korvel/vpi_c) of the simulators and libkorvel_vpi.

#include <cstdarg>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

struct ControlArguments {
    PLI_INT32 first = 0;
    PLI_INT32 second = 0;
    PLI_INT32 third = 0;
};

inline ControlArguments read_control_arguments(PLI_INT32 operation, va_list args) {
    ControlArguments out;
    if (operation == vpiStop || operation == vpiFinish) {
        out.first = va_arg(args, PLI_INT32);
    } else if (operation == vpiReset) {
        out.first = va_arg(args, PLI_INT32);
        out.second = va_arg(args, PLI_INT32);
        out.third = va_arg(args, PLI_INT32);
    }
    return out;
}

}  // namespace korvel::vpi
