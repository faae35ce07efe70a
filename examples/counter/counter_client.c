/* The example's VPI client, loaded into the simulator with --vpi-load.
 *
 * It finds the top module by iterating the top-level modules, holds the design
 * in reset, toggles the clock every 5 time units from delay callbacks, releases
 * reset at time 20 from a delay callback and raises the enable from a
 * read-write-synch callback. After every rising clock edge it reads the count
 * in a read-only-synch callback (when the values have settled) and prints it.
 * At time 300 it ends the simulation with vpi_control(vpiFinish). */
#include <stdio.h>
#include <string.h>

#include "vpi_client.h"

static vpiHandle clk, rst, en, count;
static int clk_level;

static vpiHandle signal(const char* top, const char* name) {
    char full[256];
    snprintf(full, sizeof full, "%s.%s", top, name);
    return vpi_handle_by_name(full, NULL);
}

static void write_int(vpiHandle handle, int value) {
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = value;
    vpi_put_value(handle, &v, NULL, vpiNoDelay);
}

static unsigned now(void) {
    s_vpi_time t;
    t.type = vpiSimTime;
    vpi_get_time(NULL, &t);
    return t.low;
}

static void register_cb(PLI_INT32 reason, PLI_INT32 (*routine)(s_cb_data*), PLI_UINT32 delay) {
    s_vpi_time t = {vpiSimTime, 0, delay, 0.0};
    s_cb_data cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = reason;
    cb.cb_rtn = routine;
    cb.time = &t;
    vpi_register_cb(&cb);
}

static PLI_INT32 print_count(s_cb_data* data) {
    (void)data;
    s_vpi_value v;
    v.format = vpiIntVal;
    vpi_get_value(count, &v);
    vpi_printf("t=%u count=%d\n", now(), (int)v.value.integer);
    if (now() >= 300) vpi_control(vpiFinish, 0);
    return 0;
}

static PLI_INT32 enable(s_cb_data* data) {
    (void)data;
    write_int(en, 1);
    return 0;
}

static PLI_INT32 tick(s_cb_data* data) {
    (void)data;
    clk_level = !clk_level;
    write_int(clk, clk_level);
    if (now() == 20) {
        write_int(rst, 0);
        register_cb(cbReadWriteSynch, enable, 0);
    }
    if (clk_level || now() >= 300) register_cb(cbReadOnlySynch, print_count, 0);
    if (now() < 300) register_cb(cbAfterDelay, tick, 5);
    return 0;
}

static PLI_INT32 start(s_cb_data* data) {
    (void)data;
    vpiHandle tops = vpi_iterate(vpiModule, NULL);
    vpiHandle top = tops ? vpi_scan(tops) : NULL;
    const char* name = top ? vpi_get_str(vpiName, top) : NULL;
    if (tops && top) vpi_free_object(tops);
    if (!name) {
        vpi_printf("client: no top module\n");
        vpi_control(vpiFinish, 1);
        return 0;
    }
    vpi_printf("client: top module %s\n", name);
    clk = signal(name, "clk");
    rst = signal(name, "rst");
    en = signal(name, "en");
    count = signal(name, "count");
    if (!clk || !rst || !en || !count) {
        vpi_printf("client: %s has no clk, rst, en and count\n", name);
        vpi_control(vpiFinish, 1);
        return 0;
    }
    write_int(rst, 1);
    write_int(en, 0);
    write_int(clk, 0);
    register_cb(cbAfterDelay, tick, 5);
    return 0;
}

static void startup(void) { register_cb(cbStartOfSimulation, start, 0); }

void (*vlog_startup_routines[])(void) = {startup, NULL};
