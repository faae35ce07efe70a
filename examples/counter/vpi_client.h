/* The IEEE 1364 VPI types, constants and functions that C clients of Korvel's
 * simulators use (the example client here, the end-to-end test clients and the
 * libkorvel_vpi test client), declared for C with the standard layouts and numbers. */
#ifndef KORVEL_EXAMPLE_VPI_CLIENT_H
#define KORVEL_EXAMPLE_VPI_CLIENT_H

#include <stdarg.h>
#include <stdint.h>

/* Gives C clients the data types and calls through which they talk to the simulator. Objects are
   opaque handles, found by name or by iteration and passed back to the other calls. A client fills
   an s_cb_data to register a callback, and inside the callback reads or writes values through
   s_vpi_value, whose format must be set before the call. The layouts and numbers are shared with
   the simulator in binary form, so changing a field order or constant breaks clients silently. */
typedef int32_t PLI_INT32;
typedef uint32_t PLI_UINT32;
typedef char PLI_BYTE8;
typedef void* vpiHandle;

typedef struct t_vpi_time {
    PLI_INT32 type;
    /* With vpiSimTime the time is a 64-bit number split in two: high 1 and low 5 mean 4294967301. */
    PLI_UINT32 high;
    PLI_UINT32 low;
    double real;
} s_vpi_time;

/* Holds 32 bits of a four-state vector, so 40 bits take two elements. For each bit, aval and bval
   of 0,0 mean 0; 1,0 mean 1; 0,1 mean z; 1,1 mean x. */
typedef struct t_vpi_vecval {
    PLI_UINT32 aval;
    PLI_UINT32 bval;
} s_vpi_vecval;

typedef struct t_vpi_value {
    PLI_INT32 format;
    /* format tells which member is valid: integer for vpiIntVal, real for vpiRealVal, str for the
       string formats. */
    union {
        PLI_BYTE8* str;
        PLI_INT32 scalar;
        PLI_INT32 integer;
        double real;
        s_vpi_time* time;
        s_vpi_vecval* vector;
        void* strength;
        PLI_BYTE8* misc;
    } value;
} s_vpi_value;

typedef struct t_cb_data {
    PLI_INT32 reason;
    PLI_INT32 (*cb_rtn)(struct t_cb_data*);
    vpiHandle obj;
    /* For cbAfterDelay this is a delay counted from now, not an absolute time. */
    s_vpi_time* time;
    s_vpi_value* value;
    PLI_INT32 index;
    PLI_BYTE8* user_data;
} s_cb_data;

typedef struct t_vpi_systf_data {
    PLI_INT32 type;
    PLI_INT32 sysfunctype;
    PLI_BYTE8* tfname;
    PLI_INT32 (*calltf)(PLI_BYTE8*);
    PLI_INT32 (*compiletf)(PLI_BYTE8*);
    PLI_INT32 (*sizetf)(PLI_BYTE8*);
    PLI_BYTE8* user_data;
} s_vpi_systf_data;

typedef struct t_vpi_vlog_info {
    PLI_INT32 argc;
    PLI_BYTE8** argv;
    PLI_BYTE8* product;
    PLI_BYTE8* version;
} s_vpi_vlog_info;

/* callback reasons */
#define cbReadWriteSynch 6
#define cbReadOnlySynch 7
/* Fires once, so a repeating callback has to register itself again. */
#define cbAfterDelay 9
#define cbStartOfSimulation 11
#define cbEndOfSimulation 12
/* object types, properties and relations */
#define vpiType 1
#define vpiName 2
#define vpiFullName 3
#define vpiSize 4
#define vpiVector 18
#define vpiModule 32
#define vpiNet 36
#define vpiNetBit 37
#define vpiParameter 41
#define vpiRealVar 47
#define vpiReg 48
#define vpiRegBit 49
#define vpiLeftRange 79
#define vpiRightRange 83
#define vpiInterface 601
/* value formats */
#define vpiBinStrVal 1
#define vpiDecStrVal 3
#define vpiHexStrVal 4
#define vpiIntVal 6
#define vpiRealVal 7
/* time types, delay modes, control operations */
#define vpiSimTime 2
#define vpiNoDelay 1
#define vpiStop 66
#define vpiFinish 67
#define vpiReset 68
/* system task kinds */
#define vpiSysTask 1

vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle scope);
vpiHandle vpi_handle(PLI_INT32 type, vpiHandle ref);
vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 index);
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object);
/* Returns null at the end and frees the iterator itself; vpi_free_object is for a scan that stops
   early. */
vpiHandle vpi_scan(vpiHandle iterator);
PLI_INT32 vpi_free_object(vpiHandle object);
/* The string lies in a buffer that a later call may overwrite, so copy it to keep it. */
PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object);
vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope);
vpiHandle vpi_register_cb(s_cb_data* data);
void vpi_get_value(vpiHandle object, s_vpi_value* value);
vpiHandle vpi_put_value(vpiHandle object, s_vpi_value* value, s_vpi_time* time, PLI_INT32 flags);
void vpi_get_time(vpiHandle object, s_vpi_time* time);
PLI_INT32 vpi_control(PLI_INT32 operation, ...);
PLI_INT32 vpi_printf(PLI_BYTE8* format, ...);
PLI_INT32 vpi_get_vlog_info(s_vpi_vlog_info* info);
vpiHandle vpi_register_systf(s_vpi_systf_data* data);
PLI_INT32 vpi_vprintf(PLI_BYTE8* format, va_list ap);
PLI_INT32 vpi_flush(void);
PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name);
PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd);
PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...);
PLI_INT32 vpi_mcd_vprintf(PLI_UINT32 mcd, PLI_BYTE8* format, va_list ap);
PLI_BYTE8* vpi_mcd_name(PLI_UINT32 mcd);

#endif
