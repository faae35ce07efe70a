#pragma once
// The error of the last VPI call, for vpi_chk_error. Every VPI function except
// vpi_chk_error clears it on entry and records a refusal before it returns, so
// a client always sees the outcome of its previous call.

#include <string>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class VpiErrorState {
public:
    void clear() {
        if (level_ != 0 || !message_.empty()) reset();
    }
    // Records a refusal of `routine` (a VPI function name) at `level`.
    void report(const char* routine, const std::string& message, int level = vpiError);
    // The level of the last error, 0 when the last call succeeded. Fills `info`
    // (when set and there is an error); its texts stay valid until the next report.
    int check(s_vpi_error_info* info);
    int level() const { return level_; }
    const std::string& message() const { return message_; }

private:
    void reset();
    int level_ = 0;
    std::string routine_;
    std::string message_;
    std::string product_ = "Korvel";
};

// The one error state of the process, shared by every VPI entry point (reached
// without a guard: no VPI call runs before static initialisation ends).
extern VpiErrorState g_vpi_error_state;
inline VpiErrorState& vpi_error_state() { return g_vpi_error_state; }

}  // namespace korvel::vpi
