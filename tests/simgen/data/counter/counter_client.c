/* A small VPI client: drives clk and rst from delay callbacks only (no
 * read-write-synch callback), prints the counter before every clock toggle
 * and finishes at time 100 with a delay callback still pending. */
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>

/* The VPI types, constants and prototypes are written out here instead of coming from a simulator
   header. Their layouts and values must match those of the simulator that loads the client, since
   C linking checks neither. */
typedef int32_t PLI_INT32;
typedef uint32_t PLI_UINT32;
typedef char PLI_BYTE8;
typedef void* vpiHandle;

typedef struct t_vpi_time { PLI_INT32 type; PLI_UINT32 high; PLI_UINT32 low; double real; } s_vpi_time;
typedef struct t_vpi_vecval { PLI_UINT32 aval; PLI_UINT32 bval; } s_vpi_vecval;
typedef struct t_vpi_value {
    PLI_INT32 format;
    /* The format field tells which union member holds the value; this client uses only integer,
       with vpiIntVal. */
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
typedef struct t_vpi_vlog_info {
    PLI_INT32 argc;
    PLI_BYTE8** argv;
    PLI_BYTE8* product;
    PLI_BYTE8* version;
} s_vpi_vlog_info;
PLI_INT32 vpi_get_vlog_info(s_vpi_vlog_info* info);

/* Looked up once in on_start and reused by on_delay at each step. */
static vpiHandle clk, rst, count;
/* Mirrors the level last written to clk, so toggling needs no read back; on_start writes the
   matching 0. */
static int clk_level = 0;

/* The format is an input: it must be set before the call so that vpi_get_value knows which member
   to fill. */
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

/* A cbAfterDelay callback fires once, so on_delay calls this again to keep the clock running. The
   delay counts from the current time. The structs are static, which keeps the address in cb.time
   valid after the return. */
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
    /* Time 100 ends the run before the toggle, so the last clk change is at 95. */
    if (now.low >= 100) {
        schedule(5); /* still pending: the finish must end the run at time 100 */
        vpi_control(vpiFinish, 0);
        return 0;
    }
    clk_level = !clk_level;
    write_int(clk, clk_level);
    /* clk rises at 5, 15, 25 and falls at 10 and 20. The edges at 5 and 15 therefore see rst at 1,
       and the one at 25 is the first after release. */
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
    /* With a handle missing no delay is scheduled, so on_delay never runs on a null handle. */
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

/* The simulator calls the entries in order when it loads the library and stops at the NULL, which
   must stay last. */
void (*vlog_startup_routines[])(void) = {startup, NULL};
