/* The few IEEE 1364 VPI types, constants and functions the test clients use,
 * declared for C. */
#ifndef CLIENT_VPI_H
#define CLIENT_VPI_H

#include <stdint.h>

typedef int32_t PLI_INT32;
typedef uint32_t PLI_UINT32;
typedef char PLI_BYTE8;
typedef void* vpiHandle;

/* The clients set type to vpiSimTime and give the time as an integer split over high and low; 5 is
   high 0, low 5. */
typedef struct t_vpi_time { PLI_INT32 type; PLI_UINT32 high; PLI_UINT32 low; double real; } s_vpi_time;
typedef struct t_vpi_vecval { PLI_UINT32 aval; PLI_UINT32 bval; } s_vpi_vecval;
/* Set format before use, since it tells which union member holds the value: vpiIntVal goes with
   integer. */
typedef struct t_vpi_value {
    PLI_INT32 format;
    union { PLI_BYTE8* str; PLI_INT32 scalar; PLI_INT32 integer; double real; s_vpi_time* time;
            s_vpi_vecval* vector; void* strength; PLI_BYTE8* misc; } value;
} s_vpi_value;
/* The simulator reads this record across a shared library boundary, so field order and types must
   match its own declaration. */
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
    /* Holds argc entries, so the last argument is argv[argc - 1] and argc must be above 0 to read
       it. */
    PLI_BYTE8** argv;
    PLI_BYTE8* product;
    PLI_BYTE8* version;
} s_vpi_vlog_info;
PLI_INT32 vpi_get_vlog_info(s_vpi_vlog_info* info);

#endif
