/* A VPI client for the libkorvel_vpi host test. Its start-up routine uses the
 * VPI functions the way a client library does and records what they answered
 * in `client_report`, one "name=value" entry per line, for the host to check. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "vpi_client.h"

char client_report[2048];

static void note(const char* format, ...) {
    size_t used = strlen(client_report);
    va_list args;
    va_start(args, format);
    vsnprintf(client_report + used, sizeof client_report - used, format, args);
    va_end(args);
}

static PLI_INT32 hello_calltf(PLI_BYTE8* user_data) {
    (void)user_data;
    return 0;
}

/* vpi_vprintf and vpi_mcd_vprintf through a client's own variadic wrapper. */
static PLI_INT32 both_printf(PLI_UINT32 mcd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PLI_INT32 a = vpi_vprintf((PLI_BYTE8*)format, args);
    va_end(args);
    va_start(args, format);
    PLI_INT32 b = vpi_mcd_vprintf(mcd, (PLI_BYTE8*)format, args);
    va_end(args);
    return a == b ? a : -1;
}

static void start(void) {
    s_vpi_vlog_info info;
    if (vpi_get_vlog_info(&info)) note("product=%s\nversion=%s\nargc=%d\n", info.product, info.version, info.argc);

    vpiHandle data = vpi_handle_by_name("top.data", NULL);
    note("data=%s\n", data ? vpi_get_str(vpiFullName, data) : "none");
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = 42;
    vpi_put_value(data, &v, NULL, vpiNoDelay);
    v.format = vpiDecStrVal;
    vpi_get_value(data, &v);
    note("read=%s\n", v.value.str);

    s_vpi_systf_data task = {vpiSysTask, 0, "$hello", hello_calltf, NULL, NULL, NULL};
    note("systf=%s\n", vpi_register_systf(&task) ? "registered" : "refused");

    PLI_UINT32 mcd = vpi_mcd_open("client_log.txt");
    note("mcd=%u\n", mcd);
    note("mcd_name=%s\n", vpi_mcd_name(mcd) ? vpi_mcd_name(mcd) : "(null)");
    note("stdout_name=%s\n", vpi_mcd_name(1) ? vpi_mcd_name(1) : "(null)");
    note("both_name=%s\n", vpi_mcd_name(mcd | 1) ? vpi_mcd_name(mcd | 1) : "(null)");
    note("mcd_printf=%d\n", vpi_mcd_printf(mcd, "value %d\n", 7));
    note("both_printf=%d\n", both_printf(mcd | 1, "%s!\n", "hi"));
    note("printf=%d\n", vpi_printf("from client %d\n", 123));
    vpi_flush();
    note("close=%u\n", vpi_mcd_close(mcd));

    note("stop=%d\n", vpi_control(vpiStop, 2));
    note("reset=%d\n", vpi_control(vpiReset, 0, 0, 3));
    note("finish=%d\n", vpi_control(vpiFinish, 1));
}

void (*vlog_startup_routines[])(void) = {start, NULL};
