/*
 * Keeps the last reported error; check() lends out pointers into the stored strings, so a client
 * must read them before the next report() or reset().
 */
#include "korvel/vpi/vpi_error_state.hpp"

namespace korvel::vpi {

void VpiErrorState::reset() {
    level_ = 0;
    routine_.clear();
    message_.clear();
}

void VpiErrorState::report(const char* routine, const std::string& message, int level) {
    level_ = level;
    routine_ = routine ? routine : "";
    message_ = routine_ + ": " + message;
}

int VpiErrorState::check(s_vpi_error_info* info) {
    // Level 0 means no error: info then keeps whatever it held.
    if (level_ != 0 && info) {
        info->state = vpiRun;
        info->level = level_;
        info->message = message_.data();
        info->product = product_.data();
        info->code = routine_.data();
        info->file = nullptr;
        info->line = 0;
    }
    return level_;
}

VpiErrorState g_vpi_error_state;

}  // namespace korvel::vpi
