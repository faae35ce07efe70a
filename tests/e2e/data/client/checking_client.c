/* A VPI client that exercises the error reporting, information and comparison
 * functions of the simulator against the counter design. Every result goes to
 * standard output as one line, so the test can check each one. */
#include <stdio.h>
#include <string.h>

#include "vpi_client.h"

/* Drives its checks from one startup routine that runs straight through and leaves a single
   callback pending at time 10, which prints its user data and finishes the simulation. Each error
   check reads the status left by the VPI call just before it, so the order of calls matters.
   Printed lines pair what was registered with what the simulator hands back. */
typedef struct t_vpi_error_info {
    PLI_INT32 state;
    PLI_INT32 level;
    PLI_BYTE8* message;
    PLI_BYTE8* product;
    PLI_BYTE8* code;
    PLI_BYTE8* file;
    PLI_INT32 line;
} s_vpi_error_info;

#define vpiSysFunc 2
#define vpiSizedFunc 4

PLI_INT32 vpi_chk_error(s_vpi_error_info* info);
PLI_INT32 vpi_release_handle(vpiHandle object);
PLI_INT32 vpi_compare_objects(vpiHandle first, vpiHandle second);
void vpi_get_cb_info(vpiHandle callback, s_cb_data* data);
void vpi_get_systf_info(vpiHandle systf, s_vpi_systf_data* data);

/* Call this directly after the VPI call under test, since another VPI call in between would
   replace the error status. Level 0 means no error; the message pointer is then not read and "-"
   is printed. */
static void report_error(const char* after) {
    s_vpi_error_info info;
    memset(&info, 0, sizeof info);
    PLI_INT32 level = vpi_chk_error(&info);
    printf("%s: level=%d message=%s\n", after, (int)level, level ? info.message : "-");
}

/* A zero mcd selects vpi_vprintf, any other value vpi_mcd_vprintf. The result is the character
   count: "vprintf x=42" plus its newline gives 13. */
static PLI_INT32 print_via_va(PLI_UINT32 mcd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PLI_INT32 n = mcd ? vpi_mcd_vprintf(mcd, (PLI_BYTE8*)format, args) : vpi_vprintf((PLI_BYTE8*)format, args);
    va_end(args);
    return n;
}

static PLI_INT32 size_of_result(PLI_BYTE8* user_data) {
    (void)user_data;
    return 8;
}

/* Only the low 32 bits of the time are printed, which is enough for the delay of 10. */
static PLI_INT32 at_delay(s_cb_data* data) {
    s_vpi_time now;
    now.type = vpiSimTime;
    vpi_get_time(NULL, &now);
    printf("delay fired at %u with user data %s\n", (unsigned)now.low, data->user_data);
    vpi_control(vpiFinish, 0);
    return 0;
}

static void start(void) {
    vpiHandle missing = vpi_handle_by_name((PLI_BYTE8*)"counter.nosuch", NULL);
    printf("missing handle null=%d\n", missing == NULL);
    report_error("after missing name");
    vpiHandle count = vpi_handle_by_name((PLI_BYTE8*)"counter.count", NULL);
    report_error("after found name");

    /* The fourth member, the time, is NULL, so this delay request carries no delay. */
    s_cb_data no_time = {cbAfterDelay, at_delay, NULL, NULL, NULL, 0, NULL};
    printf("delay without time null=%d\n", vpi_register_cb(&no_time) == NULL);
    report_error("after delay without time");

    /* The tag must be static: at_delay prints it through user_data after start has returned. */
    static s_vpi_time ten = {vpiSimTime, 0, 10, 0.0};
    static char tag[] = "tick";
    s_cb_data with_time = {cbAfterDelay, at_delay, NULL, &ten, NULL, 7, tag};
    vpiHandle delay = vpi_register_cb(&with_time);
    s_cb_data info;
    memset(&info, 0, sizeof info);
    vpi_get_cb_info(delay, &info);
    printf("cb info reason=%d index=%d time=%u user=%s same_routine=%d\n", (int)info.reason, (int)info.index,
           info.time ? (unsigned)info.time->low : 0u, info.user_data, info.cb_rtn == at_delay);

    s_vpi_systf_data task = {vpiSysFunc, vpiSizedFunc, (PLI_BYTE8*)"$checking", NULL, NULL, size_of_result, tag};
    vpiHandle systf = vpi_register_systf(&task);
    s_vpi_systf_data back;
    memset(&back, 0, sizeof back);
    vpi_get_systf_info(systf, &back);
    printf("systf info name=%s type=%d sizetf=%d\n", back.tfname, (int)back.type, back.sizetf == size_of_result);
    /* Passes a signal handle where a system function handle is expected, to provoke an error. */
    vpi_get_systf_info(count, &back);
    report_error("after systf info of a signal");

    /* Reaches the same signal by a scope-relative name, so the comparison must judge the object
       and not how it was looked up. */
    vpiHandle count_again = vpi_handle_by_name((PLI_BYTE8*)"count", vpi_handle_by_name((PLI_BYTE8*)"counter", NULL));
    vpiHandle clk = vpi_handle_by_name((PLI_BYTE8*)"counter.clk", NULL);
    printf("compare same=%d other=%d\n", (int)vpi_compare_objects(count, count_again), (int)vpi_compare_objects(count, clk));
    printf("release=%d\n", (int)vpi_release_handle(count_again));

    /* The helper runs while the arguments are evaluated, so its text is issued before this line. */
    printf("vprintf wrote %d\n", (int)print_via_va(0, "vprintf %s=%d\n", "x", 42));
    fflush(stdout);
    printf("mcd_vprintf wrote %d\n", (int)print_via_va(1, "mcd_vprintf %d\n", 7));
    PLI_UINT32 log = vpi_mcd_open((PLI_BYTE8*)"checking.log");
    /* Both names are read before the close, while the log descriptor is still valid. */
    printf("mcd names %s %s\n", vpi_mcd_name(1), vpi_mcd_name(log));
    vpi_mcd_close(log);
    fflush(stdout);
}

/* The simulator calls the entries in order until the terminating NULL. */
void (*vlog_startup_routines[])(void) = {start, NULL};
