/* A VPI client that walks a design the way a Python testbench discovers it and
 * prints one line per object, so that the output of two simulators can be
 * compared line by line (after sorting: iteration order is not fixed).
 *
 * One time unit after the start it prints, for the top module and for every
 * instance given by +scope=<name> (relative to the top):
 *   - every object of the iterations vpiNet, vpiReg, vpiRealVar and vpiParameter,
 *   - every object named by +name=<name> (relative to the top), and every bit of
 *     those given by +bits=<name>, taken with vpi_handle_by_index over the
 *     declared range and, for the leftmost bit, by its name "<name>[<index>]".
 * A line reads "<full name> type=<vpiType>", followed for objects with a value by
 * " size=<vpiSize>" (not for reals), for vectors " range=[<left>:<right>]" and
 * " value=<binary string>" (reals: their decimal value). Then it finishes the
 * simulation.
 *
 * It builds with the project's C declarations of VPI (vpi_client.h) for any
 * simulator with a standard VPI. */
#include <stdio.h>
#include <string.h>

#include "vpi_client.h"

static char top[128];

static int int_of(vpiHandle handle) {
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = 0;
    vpi_get_value(handle, &v);
    return v.value.integer;
}

static void print_object(vpiHandle h) {
    const PLI_INT32 type = vpi_get(vpiType, h);
    char line[512];
    int used = snprintf(line, sizeof line, "%s type=%d", vpi_get_str(vpiFullName, h), type);
    /* Scopes have no value; the size of a real variable differs between simulators. */
    if (type == vpiModule || type == vpiInterface) {
        vpi_printf("%s\n", line);
        return;
    }
    if (type != vpiRealVar) used += snprintf(line + used, sizeof line - used, " size=%d", vpi_get(vpiSize, h));
    if (type != vpiRealVar && type != vpiParameter && vpi_get(vpiVector, h) == 1) {
        vpiHandle left = vpi_handle(vpiLeftRange, h);
        vpiHandle right = vpi_handle(vpiRightRange, h);
        if (left && right) used += snprintf(line + used, sizeof line - used, " range=[%d:%d]", int_of(left), int_of(right));
    }
    s_vpi_value v;
    if (type == vpiRealVar) {
        v.format = vpiRealVal;
        vpi_get_value(h, &v);
        snprintf(line + used, sizeof line - used, " value=%g", v.value.real);
    } else {
        v.format = vpiBinStrVal;
        v.value.str = NULL;
        vpi_get_value(h, &v);
        snprintf(line + used, sizeof line - used, " value=%s", v.value.str ? v.value.str : "?");
    }
    vpi_printf("%s\n", line);
}

static void print_iteration(vpiHandle scope, PLI_INT32 type) {
    vpiHandle it = vpi_iterate(type, scope);
    if (!it) return;
    vpiHandle h;
    while ((h = vpi_scan(it)) != NULL) print_object(h);
}

static vpiHandle relative(const char* name) {
    char full[256];
    snprintf(full, sizeof full, "%s.%s", top, name);
    vpiHandle h = vpi_handle_by_name(full, NULL);
    if (!h) vpi_printf("%s missing\n", full);
    return h;
}

static void print_scope(vpiHandle scope) {
    static const PLI_INT32 kinds[] = {vpiNet, vpiReg, vpiRealVar, vpiParameter};
    for (unsigned i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) print_iteration(scope, kinds[i]);
}

/* Every bit of the vector by index over its declared range, then the leftmost by name. */
static void print_bits(const char* name) {
    vpiHandle vector = relative(name);
    if (!vector) return;
    const int left = int_of(vpi_handle(vpiLeftRange, vector));
    const int right = int_of(vpi_handle(vpiRightRange, vector));
    const int step = left <= right ? 1 : -1;
    for (int i = left;; i += step) {
        vpiHandle bit = vpi_handle_by_index(vector, i);
        if (bit) print_object(bit);
        else vpi_printf("%s.%s[%d] missing\n", top, name, i);
        if (i == right) break;
    }
    char named[160];
    snprintf(named, sizeof named, "%s[%d]", name, left);
    vpiHandle bit = relative(named);
    if (bit) print_object(bit);
}

static PLI_INT32 on_delay(s_cb_data* data) {
    (void)data;
    s_vpi_vlog_info info;
    vpiHandle top_handle = vpi_handle_by_name(top, NULL);
    if (top_handle) print_scope(top_handle);
    if (vpi_get_vlog_info(&info)) {
        for (int i = 1; i < info.argc; ++i) {
            const char* arg = info.argv[i];
            if (strncmp(arg, "+scope=", 7) == 0) {
                vpiHandle scope = relative(arg + 7);
                if (scope) print_scope(scope);
            } else if (strncmp(arg, "+name=", 6) == 0) {
                vpiHandle h = relative(arg + 6);
                if (h) print_object(h);
            } else if (strncmp(arg, "+bits=", 6) == 0) {
                print_bits(arg + 6);
            }
        }
    }
    vpi_control(vpiFinish, 0);
    return 0;
}

static PLI_INT32 on_start(s_cb_data* data) {
    (void)data;
    /* The first top module; compilation-unit scopes ("$unit") are skipped. */
    vpiHandle it = vpi_iterate(vpiModule, NULL);
    vpiHandle module = NULL;
    while (it && (module = vpi_scan(it)) != NULL && vpi_get_str(vpiName, module)[0] == '$') {
    }
    if (!module) {
        vpi_printf("no top module\n");
        vpi_control(vpiFinish, 1);
        return 0;
    }
    snprintf(top, sizeof top, "%s", vpi_get_str(vpiName, module));
    s_vpi_time t = {vpiSimTime, 0, 1, 0.0};
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = cbAfterDelay;
    cb.cb_rtn = on_delay;
    cb.time = &t;
    vpi_register_cb(&cb);
    return 0;
}

static void startup(void) {
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = on_start;
    vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {startup, NULL};
