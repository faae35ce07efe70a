/* The C interface of the SystemVerilog Direct Programming Interface (IEEE
 * 1800 Annex H) as this runtime provides it: the canonical data types, the
 * open-array query and element functions, and the scope, user-data, caller and
 * disable functions. User DPI C code includes it as "svdpi.h"; the generated
 * simulator project puts its folder on the include path of DPI C files.
 *
 * Layouts follow the standard:
 *   svBitVecVal    32-bit words, bit i of a value in bit i % 32 of word i / 32;
 *   svLogicVecVal  one (aval, bval) pair per 32 bits, per bit 0 = (0, 0),
 *                  1 = (1, 0), Z = (0, 1), X = (1, 1);
 *   svBit, svLogic one scalar each, coded sv_0, sv_1, sv_z, sv_x. */
#ifndef INCLUDED_SVDPI
#define INCLUDED_SVDPI

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- scalars ------------------------------------------------------------ */

typedef uint8_t svScalar;
typedef svScalar svBit;   /* sv_0 or sv_1 */
typedef svScalar svLogic; /* sv_0, sv_1, sv_z or sv_x */

#define sv_0 0
#define sv_1 1
#define sv_z 2
#define sv_x 3

/* ---- packed vectors ----------------------------------------------------- */

/* The record of a VPI vector value; a VPI header declares the same type. */
#ifndef VPI_VECVAL
#define VPI_VECVAL
typedef struct t_vpi_vecval {
    uint32_t aval;
    uint32_t bval;
} s_vpi_vecval, *p_vpi_vecval;
#endif

typedef uint32_t svBitVecVal;
typedef s_vpi_vecval svLogicVecVal;

/* Words (svBitVecVal) or pairs (svLogicVecVal) of a vector of WIDTH bits. */
#define SV_PACKED_DATA_NELEMS(WIDTH) (((WIDTH) + 31) >> 5)

/* The N lowest bits set (0 < N < 32). */
#define SV_MASK(N) (~(~(uint32_t)0 << (N)))

/* The N lowest bits of VALUE, zero-extended or sign-extended (0 < N <= 32). */
#define SV_GET_UNSIGNED_BITS(VALUE, N) ((N) == 32 ? (uint32_t)(VALUE) : ((uint32_t)(VALUE) & SV_MASK(N)))
#define SV_GET_SIGNED_BITS(VALUE, N)                                                        \
    ((N) == 32 ? (uint32_t)(VALUE)                                                          \
               : (((uint32_t)(VALUE) >> ((N) - 1)) & 1u) ? ((uint32_t)(VALUE) | ~SV_MASK(N)) \
                                                        : ((uint32_t)(VALUE) & SV_MASK(N)))

/* ---- handles ------------------------------------------------------------ */

typedef void* svScope;
typedef void* svOpenArrayHandle;

/* ---- open arrays: queries ----------------------------------------------- */
/* Dimension 0 is the packed dimension, 1 to svDimensions(h) the unpacked ones. */

int svLeft(const svOpenArrayHandle h, int d);
int svRight(const svOpenArrayHandle h, int d);
int svLow(const svOpenArrayHandle h, int d);
int svHigh(const svOpenArrayHandle h, int d);
int svIncrement(const svOpenArrayHandle h, int d);
int svSize(const svOpenArrayHandle h, int d);
int svDimensions(const svOpenArrayHandle h);

/* The first element and the number of bytes of the whole array. */
void* svGetArrayPtr(const svOpenArrayHandle h);
int svSizeOfArray(const svOpenArrayHandle h);

/* ---- open arrays: elements ---------------------------------------------- */
/* The variants without a digit take one index. An index outside its range, or
 * a variant whose index count differs from svDimensions(h), addresses nothing:
 * pointers are null, svBit results 0, svLogic results sv_x, and puts and vector
 * copies change nothing. */

void* svGetArrElemPtr(const svOpenArrayHandle h, int indx1, ...);
void* svGetArrElemPtr1(const svOpenArrayHandle h, int indx1);
void* svGetArrElemPtr2(const svOpenArrayHandle h, int indx1, int indx2);
void* svGetArrElemPtr3(const svOpenArrayHandle h, int indx1, int indx2, int indx3);

void svPutBitArrElemVecVal(const svOpenArrayHandle d, const svBitVecVal* s, int indx1, ...);
void svPutBitArrElem1VecVal(const svOpenArrayHandle d, const svBitVecVal* s, int indx1);
void svPutBitArrElem2VecVal(const svOpenArrayHandle d, const svBitVecVal* s, int indx1, int indx2);
void svPutBitArrElem3VecVal(const svOpenArrayHandle d, const svBitVecVal* s, int indx1, int indx2, int indx3);

void svPutLogicArrElemVecVal(const svOpenArrayHandle d, const svLogicVecVal* s, int indx1, ...);
void svPutLogicArrElem1VecVal(const svOpenArrayHandle d, const svLogicVecVal* s, int indx1);
void svPutLogicArrElem2VecVal(const svOpenArrayHandle d, const svLogicVecVal* s, int indx1, int indx2);
void svPutLogicArrElem3VecVal(const svOpenArrayHandle d, const svLogicVecVal* s, int indx1, int indx2, int indx3);

void svGetBitArrElemVecVal(svBitVecVal* d, const svOpenArrayHandle s, int indx1, ...);
void svGetBitArrElem1VecVal(svBitVecVal* d, const svOpenArrayHandle s, int indx1);
void svGetBitArrElem2VecVal(svBitVecVal* d, const svOpenArrayHandle s, int indx1, int indx2);
void svGetBitArrElem3VecVal(svBitVecVal* d, const svOpenArrayHandle s, int indx1, int indx2, int indx3);

void svGetLogicArrElemVecVal(svLogicVecVal* d, const svOpenArrayHandle s, int indx1, ...);
void svGetLogicArrElem1VecVal(svLogicVecVal* d, const svOpenArrayHandle s, int indx1);
void svGetLogicArrElem2VecVal(svLogicVecVal* d, const svOpenArrayHandle s, int indx1, int indx2);
void svGetLogicArrElem3VecVal(svLogicVecVal* d, const svOpenArrayHandle s, int indx1, int indx2, int indx3);

svBit svGetBitArrElem(const svOpenArrayHandle s, int indx1, ...);
svBit svGetBitArrElem1(const svOpenArrayHandle s, int indx1);
svBit svGetBitArrElem2(const svOpenArrayHandle s, int indx1, int indx2);
svBit svGetBitArrElem3(const svOpenArrayHandle s, int indx1, int indx2, int indx3);

svLogic svGetLogicArrElem(const svOpenArrayHandle s, int indx1, ...);
svLogic svGetLogicArrElem1(const svOpenArrayHandle s, int indx1);
svLogic svGetLogicArrElem2(const svOpenArrayHandle s, int indx1, int indx2);
svLogic svGetLogicArrElem3(const svOpenArrayHandle s, int indx1, int indx2, int indx3);

void svPutBitArrElem(const svOpenArrayHandle d, svBit value, int indx1, ...);
void svPutBitArrElem1(const svOpenArrayHandle d, svBit value, int indx1);
void svPutBitArrElem2(const svOpenArrayHandle d, svBit value, int indx1, int indx2);
void svPutBitArrElem3(const svOpenArrayHandle d, svBit value, int indx1, int indx2, int indx3);

void svPutLogicArrElem(const svOpenArrayHandle d, svLogic value, int indx1, ...);
void svPutLogicArrElem1(const svOpenArrayHandle d, svLogic value, int indx1);
void svPutLogicArrElem2(const svOpenArrayHandle d, svLogic value, int indx1, int indx2);
void svPutLogicArrElem3(const svOpenArrayHandle d, svLogic value, int indx1, int indx2, int indx3);

/* ---- scopes, user data, caller, disable --------------------------------- */

svScope svGetScope(void);
/* Makes `scope` current and returns the scope that was current before. */
svScope svSetScope(const svScope scope);
const char* svGetNameFromScope(const svScope scope);
svScope svGetScopeFromName(const char* scopeName);
/* 0 on success, -1 for a null scope or key. */
int svPutUserData(const svScope scope, void* userKey, void* userData);
void* svGetUserData(const svScope scope, void* userKey);
/* 1 and the file and line of the calling statement when known, else 0. */
int svGetCallerInfo(const char** fileName, int* lineNumber);
int svIsDisabledState(void);
void svAckDisabledState(void);

#ifdef __cplusplus
}
#endif

#endif /* INCLUDED_SVDPI */
