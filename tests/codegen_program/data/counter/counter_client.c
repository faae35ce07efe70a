/* A small VPI client: drives clk and rst from delay callbacks only (no
 * read-write-synch callback), prints the counter before every clock toggle
 * and finishes at time 100 with a delay callback still pending. */
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>

#include "client_vpi.h"

static vpiHandle clk, rst, count;
static int clk_level = 0;

static int read_int(vpiHandle h) {
    s_vpi_value v;
    v.format = vpiIntVal;
    vpi_get_value(h, &v);
    return v.value.integer;
}

static void write_int(vpiHandle h, int value) {
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = value;
    vpi_put_value(h, &v, NULL, vpiNoDelay);
}

static PLI_INT32 on_delay(s_cb_data* data);

static void schedule(PLI_UINT32 delay) {
    static s_vpi_time t;
    static s_cb_data cb;
    t.type = vpiSimTime;
    t.high = 0;
    t.low = delay;
    cb.reason = cbAfterDelay;
    cb.cb_rtn = on_delay;
    cb.obj = NULL;
    cb.time = &t;
    cb.value = NULL;
    cb.user_data = NULL;
    vpi_register_cb(&cb);
}

static PLI_INT32 on_delay(s_cb_data* data) {
    (void)data;
    s_vpi_time now;
    now.type = vpiSimTime;
    vpi_get_time(NULL, &now);
    vpi_printf("t=%u count=%d\n", now.low, read_int(count));
    if (now.low >= 100) {
        schedule(5); /* still pending: the finish must end the run at time 100 */
        vpi_control(vpiFinish, 0);
        return 0;
    }
    clk_level = !clk_level;
    write_int(clk, clk_level);
    if (now.low >= 20) write_int(rst, 0);
    schedule(5);
    return 0;
}

static PLI_INT32 on_start(s_cb_data* data) {
    (void)data;
    s_vpi_vlog_info info;
    if (vpi_get_vlog_info(&info) && info.argc > 0)
        vpi_printf("client: %s argc=%d last=%s\n", info.product, (int)info.argc, info.argv[info.argc - 1]);
    clk = vpi_handle_by_name("counter.clk", NULL);
    rst = vpi_handle_by_name("counter.rst", NULL);
    count = vpi_handle_by_name("counter.count", NULL);
    if (!clk || !rst || !count) {
        vpi_printf("client: handles not found\n");
        vpi_control(vpiFinish, 1);
        return 0;
    }
    write_int(rst, 1);
    write_int(clk, 0);
    schedule(5);
    return 0;
}

static void startup(void) {
    static s_cb_data cb;
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = on_start;
    vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {startup, NULL};
