#pragma once
// The behaviour of the VPI C functions over the four context objects: each C
// function (korvel/vpi_c, in every simulator and in libkorvel_vpi) builds a
// VpiFunctions from the installed context pointers and forwards.
// Every member clears the last error on entry and records why it refused
// (vpi_chk_error); a context that is not installed gives the failure result.

#include <cstdarg>
#include <string>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class VpiValueContext;
class VpiPrintfContext;
class VpiMcdContext;
class VpiContext;

class VpiFunctions {
public:
    VpiFunctions(VpiValueContext* values, VpiPrintfContext* printing, VpiMcdContext* channels, VpiContext* systf)
        : values_(values), printing_(printing), channels_(channels), systf_(systf) {}

    // The simulator's command line (from the system-task context), product
    // "Korvel" and version "1.0.0"; 0 for a null record, else 1.
    PLI_INT32 get_vlog_info(p_vpi_vlog_info info);

    // ---- objects, properties, values, time ----
    vpiHandle handle_by_name(const PLI_BYTE8* name, vpiHandle scope);
    vpiHandle handle_by_index(vpiHandle object, PLI_INT32 index);
    vpiHandle handle(PLI_INT32 type, vpiHandle ref);
    vpiHandle iterate(PLI_INT32 type, vpiHandle ref);
    vpiHandle scan(vpiHandle iterator);
    PLI_INT32 get(PLI_INT32 property, vpiHandle object);
    PLI_BYTE8* get_str(PLI_INT32 property, vpiHandle object);
    void get_value(vpiHandle object, p_vpi_value value);
    vpiHandle put_value(vpiHandle object, p_vpi_value value, p_vpi_time time, PLI_INT32 flags);
    void get_time(vpiHandle object, p_vpi_time time);
    PLI_INT32 free_object(vpiHandle object);
    PLI_INT32 release_handle(vpiHandle object);
    // 1 when both handles stand for the same object (the same handle, or handles
    // of one type with one full name), else 0.
    PLI_INT32 compare_objects(vpiHandle first, vpiHandle second);
    PLI_INT32 chk_error(p_vpi_error_info info);

    // ---- callbacks, system tasks, control ----
    vpiHandle register_cb(p_cb_data data);
    PLI_INT32 remove_cb(vpiHandle callback);
    // Fills `data` with the registration of `callback`; its time and value point
    // to the callback's own records.
    void get_cb_info(vpiHandle callback, p_cb_data data);
    vpiHandle register_systf(p_vpi_systf_data data);
    void get_systf_info(vpiHandle systf, p_vpi_systf_data data);
    PLI_INT32 control(PLI_INT32 operation, va_list args);

    // ---- printing and multichannel descriptors ----
    PLI_INT32 vprintf(const PLI_BYTE8* format, va_list args);
    PLI_INT32 flush();
    PLI_UINT32 mcd_open(const PLI_BYTE8* name);
    PLI_UINT32 mcd_close(PLI_UINT32 mcd);
    PLI_INT32 mcd_vprintf(PLI_UINT32 mcd, const PLI_BYTE8* format, va_list args);
    PLI_UINT32 mcd_flush(PLI_UINT32 mcd);
    // The file name of a single open channel, "stdout" for 1, else null; the
    // text stays valid while the channel is open.
    PLI_BYTE8* mcd_name(PLI_UINT32 mcd);

private:
    // Why `data` cannot be registered (for a reason outside the callback
    // reasons, the text that follows "reason <n> "), or null.
    static const char* callback_refusal(const s_cb_data* data);
    bool need_values(const char* routine);
    // Clears the last error and runs `call` on the value context; without one,
    // or when the call gives `failure` and `why` is set, records the refusal.
    template <typename Result, typename Call>
    Result on_values(const char* routine, Result failure, const char* why, Call call);

    VpiValueContext* values_;
    VpiPrintfContext* printing_;
    VpiMcdContext* channels_;
    VpiContext* systf_;
};

}  // namespace korvel::vpi
