/* A VPI client that switches the counter model's oscillator on at time 0 and
 * finishes at time 5: the design never settles in the first time step. */
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>

/* As the client includes no VPI header, these declarations must agree with the simulator's own
   layouts and constant values. */
typedef int32_t PLI_INT32;
typedef uint32_t PLI_UINT32;
typedef char PLI_BYTE8;
typedef void* vpiHandle;

typedef struct t_vpi_time { PLI_INT32 type; PLI_UINT32 high; PLI_UINT32 low; double real; } s_vpi_time;
typedef struct t_vpi_vecval { PLI_UINT32 aval; PLI_UINT32 bval; } s_vpi_vecval;
typedef struct t_vpi_value {
    PLI_INT32 format;
    union { PLI_BYTE8* str; PLI_INT32 scalar; PLI_INT32 integer; double real; s_vpi_time* time;
            s_vpi_vecval* vector; void* strength; PLI_BYTE8* misc; } value;
} s_vpi_value;
typedef struct t_cb_data {
    PLI_INT32 reason;
    PLI_INT32 (*cb_rtn)(struct t_cb_data*);
    vpiHandle obj;
    s_vpi_time* time;
    s_vpi_value* value;
    PLI_INT32 index;
    PLI_BYTE8* user_data;
} s_cb_data;

#define cbAfterDelay 9
#define cbStartOfSimulation 11
#define vpiSimTime 2
#define vpiNoDelay 1
#define vpiIntVal 6
#define vpiFinish 67

vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope);
vpiHandle vpi_register_cb(s_cb_data* data);
void vpi_get_value(vpiHandle object, s_vpi_value* value);
vpiHandle vpi_put_value(vpiHandle object, s_vpi_value* value, s_vpi_time* time, PLI_INT32 flags);
void vpi_get_time(vpiHandle object, s_vpi_time* time);
PLI_INT32 vpi_control(PLI_INT32 operation, ...);
PLI_INT32 vpi_printf(PLI_BYTE8* format, ...);

/* Runs only if the simulator gets past time 0 although the design keeps changing there; a
   simulator that loops in the first time step never reaches this finish. */
static PLI_INT32 on_finish(s_cb_data* data) {
    (void)data;
    vpi_control(vpiFinish, 0);
    return 0;
}

/* Switches the oscillator on first and then registers the finish, both within the start callback
   at time 0. */
static PLI_INT32 on_start(s_cb_data* data) {
    (void)data;
    static s_vpi_time t;
    /* Being static, the struct starts zeroed, so the fields not assigned below, such as obj and
       value, are null. */
    static s_cb_data cb;
    s_vpi_value v;
    vpiHandle enable = vpi_handle_by_name("counter.osc_en", NULL);
    v.format = vpiIntVal;
    v.value.integer = 1;
    vpi_put_value(enable, &v, NULL, vpiNoDelay);
    t.type = vpiSimTime;
    t.high = 0;
    /* The delay is relative, so 5 counted from time 0 gives the finish at time 5. */
    t.low = 5;
    cb.reason = cbAfterDelay;
    cb.cb_rtn = on_finish;
    cb.time = &t;
    vpi_register_cb(&cb);
    return 0;
}

/* Only registers on_start; the handle lookup waits until the simulation starts. */
static void startup(void) {
    static s_cb_data cb;
    cb.reason = cbStartOfSimulation;
    cb.cb_rtn = on_start;
    vpi_register_cb(&cb);
}

/* The NULL ends the list the simulator walks at load time. */
void (*vlog_startup_routines[])(void) = {startup, NULL};
