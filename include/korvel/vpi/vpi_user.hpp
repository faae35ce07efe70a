#pragma once
// The VPI (IEEE 1364 / IEEE 1800) basic types, records and constants, as every
// VPI client is written against them. The records keep the standard layouts and
// the constants the standard numbers, so client code compiled against any
// conforming header passes its records to this runtime unchanged.

#include <cstdint>

namespace korvel::vpi {

class VpiObject;

// ---- basic types -------------------------------------------------------------

using PLI_INT32 = std::int32_t;
using PLI_UINT32 = std::uint32_t;
using PLI_INT16 = std::int16_t;
using PLI_UINT16 = std::uint16_t;
using PLI_BYTE8 = char;
using PLI_UBYTE8 = unsigned char;

using vpiHandle = VpiObject*;

// ---- records -----------------------------------------------------------------

// A time value: `type` names which of `high`/`low` (simulation time in ticks) or
// `real` (scaled real time) carries the value.
typedef struct t_vpi_time {
    PLI_INT32 type;
    PLI_UINT32 high;
    PLI_UINT32 low;
    double real;
} s_vpi_time, *p_vpi_time;

// One 32-bit group of a vector value; word n holds bits 32n to 32n+31.
// Per bit (aval, bval): 0 = (0, 0), 1 = (1, 0), Z = (0, 1), X = (1, 1).
typedef struct t_vpi_vecval {
    PLI_UINT32 aval;
    PLI_UINT32 bval;
} s_vpi_vecval, *p_vpi_vecval;

// Logic value with drive strengths.
typedef struct t_vpi_strengthval {
    PLI_INT32 logic;
    PLI_INT32 s0;
    PLI_INT32 s1;
} s_vpi_strengthval, *p_vpi_strengthval;

// A value in the format named by `format`.
typedef struct t_vpi_value {
    PLI_INT32 format;
    union {
        PLI_BYTE8* str;
        PLI_INT32 scalar;
        PLI_INT32 integer;
        double real;
        struct t_vpi_time* time;
        struct t_vpi_vecval* vector;
        struct t_vpi_strengthval* strength;
        PLI_BYTE8* misc;
    } value;
} s_vpi_value, *p_vpi_value;

// Callback registration record; the same layout is handed to the routine.
typedef struct t_cb_data {
    PLI_INT32 reason;
    PLI_INT32 (*cb_rtn)(struct t_cb_data*);
    vpiHandle obj;
    p_vpi_time time;
    p_vpi_value value;
    PLI_INT32 index;
    PLI_BYTE8* user_data;
} s_cb_data, *p_cb_data;

// User system task or function registration record.
typedef struct t_vpi_systf_data {
    PLI_INT32 type;
    PLI_INT32 sysfunctype;
    PLI_BYTE8* tfname;
    PLI_INT32 (*calltf)(PLI_BYTE8*);
    PLI_INT32 (*compiletf)(PLI_BYTE8*);
    PLI_INT32 (*sizetf)(PLI_BYTE8*);
    PLI_BYTE8* user_data;
} s_vpi_systf_data, *p_vpi_systf_data;

// Simulator information: its command line, product name and version.
typedef struct t_vpi_vlog_info {
    PLI_INT32 argc;
    PLI_BYTE8** argv;
    PLI_BYTE8* product;
    PLI_BYTE8* version;
} s_vpi_vlog_info, *p_vpi_vlog_info;

// Error information returned by vpi_chk_error.
typedef struct t_vpi_error_info {
    PLI_INT32 state;
    PLI_INT32 level;
    PLI_BYTE8* message;
    PLI_BYTE8* product;
    PLI_BYTE8* code;
    PLI_BYTE8* file;
    PLI_INT32 line;
} s_vpi_error_info, *p_vpi_error_info;

// ---- object types --------------------------------------------------------------

inline constexpr PLI_INT32 vpiAlways = 1;
inline constexpr PLI_INT32 vpiConstant = 7;
inline constexpr PLI_INT32 vpiInitial = 24;
inline constexpr PLI_INT32 vpiIntegerVar = 25;
inline constexpr PLI_INT32 vpiIterator = 27;
inline constexpr PLI_INT32 vpiMemory = 29;
inline constexpr PLI_INT32 vpiMemoryWord = 30;
inline constexpr PLI_INT32 vpiModule = 32;
inline constexpr PLI_INT32 vpiNet = 36;
inline constexpr PLI_INT32 vpiNetBit = 37;
inline constexpr PLI_INT32 vpiParameter = 41;
inline constexpr PLI_INT32 vpiPartSelect = 42;
inline constexpr PLI_INT32 vpiPort = 44;
inline constexpr PLI_INT32 vpiRealVar = 47;
inline constexpr PLI_INT32 vpiReg = 48;
inline constexpr PLI_INT32 vpiRegBit = 49;
inline constexpr PLI_INT32 vpiTimeVar = 63;
inline constexpr PLI_INT32 vpiUserSystf = 67;
inline constexpr PLI_INT32 vpiBitSelect = 106;
inline constexpr PLI_INT32 vpiCallback = 107;
inline constexpr PLI_INT32 vpiNetArray = 114;
inline constexpr PLI_INT32 vpiRange = 115;
inline constexpr PLI_INT32 vpiRegArray = 116;
inline constexpr PLI_INT32 vpiGenScopeArray = 133;
inline constexpr PLI_INT32 vpiGenScope = 134;
inline constexpr PLI_INT32 vpiPackage = 600;
inline constexpr PLI_INT32 vpiInterface = 601;
inline constexpr PLI_INT32 vpiProgram = 602;

// ---- relations -----------------------------------------------------------------

inline constexpr PLI_INT32 vpiLeftRange = 79;
inline constexpr PLI_INT32 vpiParent = 81;
inline constexpr PLI_INT32 vpiRightRange = 83;
inline constexpr PLI_INT32 vpiScope = 84;
inline constexpr PLI_INT32 vpiInternalScope = 92;
inline constexpr PLI_INT32 vpiInstance = 745;

// ---- properties ----------------------------------------------------------------

inline constexpr PLI_INT32 vpiUndefined = -1;
inline constexpr PLI_INT32 vpiType = 1;
inline constexpr PLI_INT32 vpiName = 2;
inline constexpr PLI_INT32 vpiFullName = 3;
inline constexpr PLI_INT32 vpiSize = 4;
inline constexpr PLI_INT32 vpiFile = 5;
inline constexpr PLI_INT32 vpiLineNo = 6;
inline constexpr PLI_INT32 vpiTopModule = 7;
// This runtime's own reading of number 8 (vpiCellInstance in IEEE 1364): 1 when
// a signal or array-element handle still has unpacked dimensions below it.
inline constexpr PLI_INT32 vpiCellInstance = 8;
inline constexpr PLI_INT32 korvelHasUnpackedDims = 8;
inline constexpr PLI_INT32 vpiDefName = 9;
// This runtime's own reading of number 10 (vpiProtected in IEEE 1364): the index
// of a bit-select or array-element handle.
inline constexpr PLI_INT32 vpiProtected = 10;
inline constexpr PLI_INT32 korvelSelectIndex = 10;
inline constexpr PLI_INT32 vpiTimeUnit = 11;
inline constexpr PLI_INT32 vpiTimePrecision = 12;
inline constexpr PLI_INT32 vpiScalar = 17;
inline constexpr PLI_INT32 vpiVector = 18;
inline constexpr PLI_INT32 vpiDirection = 20;

// ---- directions ----------------------------------------------------------------

inline constexpr PLI_INT32 vpiInput = 1;
inline constexpr PLI_INT32 vpiOutput = 2;
inline constexpr PLI_INT32 vpiInout = 3;
inline constexpr PLI_INT32 vpiMixedIO = 4;
inline constexpr PLI_INT32 vpiNoDirection = 5;

// ---- value formats -------------------------------------------------------------

inline constexpr PLI_INT32 vpiBinStrVal = 1;
inline constexpr PLI_INT32 vpiOctStrVal = 2;
inline constexpr PLI_INT32 vpiDecStrVal = 3;
inline constexpr PLI_INT32 vpiHexStrVal = 4;
inline constexpr PLI_INT32 vpiScalarVal = 5;
inline constexpr PLI_INT32 vpiIntVal = 6;
inline constexpr PLI_INT32 vpiRealVal = 7;
inline constexpr PLI_INT32 vpiStringVal = 8;
inline constexpr PLI_INT32 vpiVectorVal = 9;
inline constexpr PLI_INT32 vpiStrengthVal = 10;
inline constexpr PLI_INT32 vpiTimeVal = 11;
inline constexpr PLI_INT32 vpiObjTypeVal = 12;
inline constexpr PLI_INT32 vpiSuppressVal = 13;

// ---- scalar values -------------------------------------------------------------

inline constexpr PLI_INT32 vpi0 = 0;
inline constexpr PLI_INT32 vpi1 = 1;
inline constexpr PLI_INT32 vpiZ = 2;
inline constexpr PLI_INT32 vpiX = 3;
inline constexpr PLI_INT32 vpiH = 4;
inline constexpr PLI_INT32 vpiL = 5;
inline constexpr PLI_INT32 vpiDontCare = 6;

// ---- time types ----------------------------------------------------------------

inline constexpr PLI_INT32 vpiScaledRealTime = 1;
inline constexpr PLI_INT32 vpiSimTime = 2;
inline constexpr PLI_INT32 vpiSuppressTime = 3;

// ---- vpi_put_value flags -------------------------------------------------------

inline constexpr PLI_INT32 vpiNoDelay = 1;
inline constexpr PLI_INT32 vpiInertialDelay = 2;
inline constexpr PLI_INT32 vpiTransportDelay = 3;
inline constexpr PLI_INT32 vpiPureTransportDelay = 4;
inline constexpr PLI_INT32 vpiForceFlag = 5;
inline constexpr PLI_INT32 vpiReleaseFlag = 6;
inline constexpr PLI_INT32 vpiCancelEvent = 7;
inline constexpr PLI_INT32 vpiReturnEvent = 0x1000;

// ---- vpi_control operations ----------------------------------------------------

inline constexpr PLI_INT32 vpiStop = 66;
inline constexpr PLI_INT32 vpiFinish = 67;
inline constexpr PLI_INT32 vpiReset = 68;
inline constexpr PLI_INT32 vpiSetInteractiveScope = 69;

// ---- system task and function kinds --------------------------------------------

inline constexpr PLI_INT32 vpiSysTask = 1;
inline constexpr PLI_INT32 vpiSysFunc = 2;
inline constexpr PLI_INT32 vpiIntFunc = 1;
inline constexpr PLI_INT32 vpiRealFunc = 2;
inline constexpr PLI_INT32 vpiTimeFunc = 3;
inline constexpr PLI_INT32 vpiSizedFunc = 4;
inline constexpr PLI_INT32 vpiSizedSignedFunc = 5;

// ---- error states and levels (vpi_chk_error) -----------------------------------

inline constexpr PLI_INT32 vpiCompile = 1;
inline constexpr PLI_INT32 vpiPLI = 2;
inline constexpr PLI_INT32 vpiRun = 3;
inline constexpr PLI_INT32 vpiNotice = 1;
inline constexpr PLI_INT32 vpiWarning = 2;
inline constexpr PLI_INT32 vpiError = 3;
inline constexpr PLI_INT32 vpiSystem = 4;
inline constexpr PLI_INT32 vpiInternal = 5;

// ---- callback reasons ----------------------------------------------------------

inline constexpr PLI_INT32 cbValueChange = 1;
inline constexpr PLI_INT32 cbStmt = 2;
inline constexpr PLI_INT32 cbForce = 3;
inline constexpr PLI_INT32 cbRelease = 4;
inline constexpr PLI_INT32 cbAtStartOfSimTime = 5;
inline constexpr PLI_INT32 cbReadWriteSynch = 6;
inline constexpr PLI_INT32 cbReadOnlySynch = 7;
inline constexpr PLI_INT32 cbNextSimTime = 8;
inline constexpr PLI_INT32 cbAfterDelay = 9;
inline constexpr PLI_INT32 cbEndOfCompile = 10;
inline constexpr PLI_INT32 cbStartOfSimulation = 11;
inline constexpr PLI_INT32 cbEndOfSimulation = 12;
inline constexpr PLI_INT32 cbError = 13;
inline constexpr PLI_INT32 cbTchkViolation = 14;
inline constexpr PLI_INT32 cbStartOfSave = 15;
inline constexpr PLI_INT32 cbEndOfSave = 16;
inline constexpr PLI_INT32 cbStartOfRestart = 17;
inline constexpr PLI_INT32 cbEndOfRestart = 18;
inline constexpr PLI_INT32 cbStartOfReset = 19;
inline constexpr PLI_INT32 cbEndOfReset = 20;
inline constexpr PLI_INT32 cbEnterInteractive = 21;
inline constexpr PLI_INT32 cbExitInteractive = 22;
inline constexpr PLI_INT32 cbInteractiveScopeChange = 23;
inline constexpr PLI_INT32 cbUnresolvedSystf = 24;
inline constexpr PLI_INT32 cbAssign = 25;
inline constexpr PLI_INT32 cbDeassign = 26;
inline constexpr PLI_INT32 cbDisable = 27;
inline constexpr PLI_INT32 cbPLIError = 28;
inline constexpr PLI_INT32 cbSignal = 29;
inline constexpr PLI_INT32 cbNBASynch = 30;
inline constexpr PLI_INT32 cbAtEndOfSimTime = 31;

}  // namespace korvel::vpi
