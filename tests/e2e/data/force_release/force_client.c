/* Forces and releases values through VPI and prints what they read at chosen
 * times, so that the output of two simulators can be compared line by line.
 *
 * It drives force_top.clk (rising at 0, 10, 20, ...). At time 12 it forces
 * force_top.count, force_top.held and force_top.follow; at 22 it writes 7 into
 * each of them (a write a force overrides); at 32 it releases them all. It
 * prints the values at 13, 22, before the release, the variables right after
 * it (the net takes its driver's value once the design has run), and all
 * values at 33, at 37 (before the next rising clock edge at 40) and at 47.
 *
 * It builds with the project's C declarations of VPI (vpi_client.h) for any
 * simulator with a standard VPI. */
#include <stdio.h>

#include "vpi_client.h"

/* Flags of vpi_put_value (IEEE 1364 vpi_user.h), absent from vpi_client.h. */
#ifndef vpiForceFlag
#define vpiForceFlag 5
#endif
#ifndef vpiReleaseFlag
#define vpiReleaseFlag 6
#endif

static const char* const names[] = {"force_top.count", "force_top.held", "force_top.follow"};
static const int forced[] = {100, 50, 200};
#define COUNT 3 /* the net last */

static vpiHandle handle_of(int i) { return vpi_handle_by_name((PLI_BYTE8*)names[i], NULL); }

static int int_of(vpiHandle handle) {
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = -1;
    vpi_get_value(handle, &v);
    return v.value.integer;
}

static void put(vpiHandle handle, int value, PLI_INT32 flags) {
    s_vpi_value v;
    v.format = vpiIntVal;
    v.value.integer = value;
    s_vpi_time t = {vpiSimTime, 0, 0, 0.0};
    vpi_put_value(handle, &v, &t, flags);
}

/* Prints the values of the first `count` names. */
static void print_first(const char* when, int count) {
    s_vpi_time now = {vpiSimTime, 0, 0, 0.0};
    vpi_get_time(NULL, &now);
    printf("%s t=%u", when, (unsigned)now.low);
    for (int i = 0; i < count; ++i) printf(" %s=%d", names[i] + 10, int_of(handle_of(i)));
    printf("\n");
    fflush(stdout);
}

static void print_all(const char* when) { print_first(when, COUNT); }

static PLI_INT32 at_time(struct t_cb_data* data) {
    const int step = (int)(long)data->user_data;
    if (step == 0) {
        for (int i = 0; i < COUNT; ++i) put(handle_of(i), forced[i], vpiForceFlag);
    } else if (step == 1) {
        print_all("held");
    } else if (step == 2) {
        for (int i = 0; i < COUNT; ++i) put(handle_of(i), 7, vpiNoDelay);
        print_all("written");
    } else if (step == 3) {
        print_all("before release");
        for (int i = 0; i < COUNT; ++i) {
            s_vpi_time t = {vpiSimTime, 0, 0, 0.0};
            s_vpi_value v;
            v.format = vpiIntVal;
            v.value.integer = 0;
            vpi_put_value(handle_of(i), &v, &t, vpiReleaseFlag);
        }
        print_first("released", COUNT - 1);
    } else if (step == 4) {
        print_all("later");
    } else {
        static int level = 0;
        level = !level;
        put(vpi_handle_by_name((PLI_BYTE8*)"force_top.clk", NULL), level, vpiNoDelay);
    }
    return 0;
}

static void at(unsigned time, int step) {
    s_vpi_time t = {vpiSimTime, 0, time, 0.0};
    s_cb_data cb = {0};
    cb.reason = cbAfterDelay;
    cb.cb_rtn = at_time;
    cb.time = &t;
    cb.user_data = (PLI_BYTE8*)(long)step;
    vpi_register_cb(&cb);
}

static void start(void) {
    for (unsigned t = 0; t <= 50; t += 5) at(t, 5);
    at(12, 0);
    at(13, 1);
    at(22, 2);
    at(32, 3);
    at(33, 4);
    at(37, 4);
    at(47, 4);
}

void (*vlog_startup_routines[])(void) = {start, NULL};
