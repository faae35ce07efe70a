/* A VPI client that switches the counter model's oscillator on at time 0 and
 * finishes at time 5: the design never settles in the first time step. */
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>

#include "client_vpi.h"

static PLI_INT32 on_finish(s_cb_data* data) {
    (void)data;
    vpi_control(vpiFinish, 0);
    return 0;
}

static PLI_INT32 on_start(s_cb_data* data) {
    (void)data;
    static s_vpi_time t;
    static s_cb_data cb;
    s_vpi_value v;
    vpiHandle enable = vpi_handle_by_name("counter.osc_en", NULL);
    v.format = vpiIntVal;
    v.value.integer = 1;
    vpi_put_value(enable, &v, NULL, vpiNoDelay);
    t.type = vpiSimTime;
    t.high = 0;
    t.low = 5;
    cb.reason = cbAfterDelay;
    cb.cb_rtn = on_finish;
    cb.time = &t;
    vpi_register_cb(&cb);
    return 0;
}

static void startup(void) {
    static s_cb_data cb;
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = on_start;
    vpi_register_cb(&cb);
}

void (*vlog_startup_routines[])(void) = {startup, NULL};
