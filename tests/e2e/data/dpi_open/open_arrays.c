/* The C side of dpi_open_top: each function checks what the open-array query
 * and element functions report for the array it receives, writes values back
 * where the argument is output or inout, and returns a code the design shows
 * on an output. A failed check prints its line and makes the result -1. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "svdpi.h"

static int failures;

#define CHECK(cond)                                                                     \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            printf("%s: check at line %d failed: %s\n", __func__, __LINE__, #cond);    \
            fflush(stdout);                                                             \
            ++failures;                                                                 \
        }                                                                               \
    } while (0)

#define RESULT(value) (failures == 0 ? (value) : -1)

/* bit [7:0] a[4], input: 2-state, one dimension. Returns the sum of the elements. */
int bytes_probe(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svDimensions(h) == 1);
    CHECK(svSize(h, 0) == 8 && svLeft(h, 0) == 7 && svRight(h, 0) == 0 && svIncrement(h, 0) == 1);
    CHECK(svSize(h, 1) == 4 && svLow(h, 1) == 0 && svHigh(h, 1) == 3 && svIncrement(h, 1) == -1);
    CHECK(svSize(h, 2) == 0 && svLeft(h, -1) == 0);
    CHECK(svSizeOfArray(h) == 16);
    CHECK(svGetArrayPtr(h) == svGetArrElemPtr1(h, 0));
    CHECK(svGetArrElemPtr1(h, 4) == NULL && svGetArrElemPtr(h, -1) == NULL);
    CHECK(svGetArrElemPtr2(h, 0, 0) == NULL);
    CHECK(svGetBitArrElem1(h, 4) == 0 && svGetLogicArrElem(h, 4) == sv_x);
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        svBitVecVal v = 0xFFFFFFFF;
        svGetBitArrElemVecVal(&v, h, i);
        CHECK(v == *(const svBitVecVal*)svGetArrElemPtr(h, i));
        CHECK(svGetBitArrElem1(h, i) == (v & 1));
        CHECK(svGetLogicArrElem1(h, i) == (v & 1));
        sum += (int)v;
    }
    return RESULT(sum);
}

/* logic [3:0] a[3], inout: 4-state, one dimension, values 01xz, zzzz, 1010.
 * Writes back 01x1, zzzx, x1z0. Returns the size of the array in bytes. */
int logic_swap(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svDimensions(h) == 1 && svSize(h, 1) == 3 && svSize(h, 0) == 4);
    CHECK(svSizeOfArray(h) == 24);
    svLogicVecVal v;
    svGetLogicArrElemVecVal(&v, h, 0);
    CHECK(v.aval == 0x6 && v.bval == 0x3); /* 0 1 x z: x = (1, 1), z = (0, 1) */
    svBitVecVal b = 0;
    svGetBitArrElem1VecVal(&b, h, 0);
    CHECK(b == 0x4); /* x and z read as 0 */
    CHECK(svGetLogicArrElem1(h, 0) == sv_z && svGetLogicArrElem(h, 1) == sv_z && svGetLogicArrElem1(h, 2) == sv_0);
    CHECK(svGetBitArrElem1(h, 0) == 0);
    const svLogicVecVal x1z0 = {0xC, 0xA};
    svPutLogicArrElem1VecVal(h, &x1z0, 2);
    svPutLogicArrElem1(h, sv_x, 1);
    svPutBitArrElem(h, 1, 0);
    svPutLogicArrElem1(h, sv_1, 3); /* out of range: nothing happens */
    svPutLogicArrElemVecVal(h, NULL, 0);
    CHECK(svGetLogicArrElem1(h, 3) == sv_x);
    svGetLogicArrElem1VecVal(&v, h, 2);
    CHECK(v.aval == 0xC && v.bval == 0xA);
    return RESULT(svSizeOfArray(h));
}

/* bit [15:0] m[2][3], output: 2-state, two dimensions, zero on entry.
 * Fills element [r][c] with 0x100 * r + c + 1 and returns their sum. */
int matrix_fill(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svDimensions(h) == 2 && svSize(h, 1) == 2 && svSize(h, 2) == 3 && svSizeOfArray(h) == 24);
    CHECK((const svBitVecVal*)svGetArrElemPtr2(h, 1, 2) == (const svBitVecVal*)svGetArrayPtr(h) + 5);
    CHECK(svGetArrElemPtr1(h, 0) == NULL && svGetArrElemPtr2(h, 2, 0) == NULL && svGetArrElemPtr2(h, 0, 3) == NULL);
    int sum = 0;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            svBitVecVal v = 0xFFFF;
            svGetBitArrElem2VecVal(&v, h, r, c);
            CHECK(v == 0);
            v = (svBitVecVal)(0x100 * r + c + 1);
            if (c == 1) {
                *(svBitVecVal*)svGetArrElemPtr2(h, r, c) = v;
            } else {
                svPutBitArrElem2VecVal(h, &v, r, c);
            }
            sum += (int)v;
        }
    }
    svPutBitArrElem2(h, 0, 1, 2); /* bit 0 of [1][2]: 0x103 becomes 0x102 */
    return RESULT(sum - 1);
}

/* logic [39:0] c[2][2][2], inout: 4-state, three dimensions, two units per
 * element. Element [i][j][k] holds {8'(4i + 2j + k), 32'hA5A50000 + 4i + 2j + k},
 * except [1][1][1] = {8'hxx, 32'h1}. Writes [1][1][0] = {8'hzz, 32'hDEADBEEF}.
 * Returns the sum of the high bytes read. */
int cube_probe(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svDimensions(h) == 3 && svSize(h, 0) == 40 && svHigh(h, 0) == 39);
    CHECK(svSize(h, 1) == 2 && svSize(h, 2) == 2 && svSize(h, 3) == 2);
    CHECK(svSizeOfArray(h) == 128);
    CHECK((const svLogicVecVal*)svGetArrElemPtr3(h, 1, 0, 0) == (const svLogicVecVal*)svGetArrayPtr(h) + 8);
    CHECK(svGetArrElemPtr3(h, 0, 0, 2) == NULL && svGetLogicArrElem2(h, 0, 0) == sv_x);
    int high_sum = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) {
                const unsigned n = (unsigned)(4 * i + 2 * j + k);
                svLogicVecVal v[2];
                memset(v, 0x55, sizeof v);
                svGetLogicArrElem3VecVal(v, h, i, j, k);
                if (n == 7) {
                    CHECK(v[0].aval == 1 && v[0].bval == 0 && v[1].aval == 0xFF && v[1].bval == 0xFF);
                    CHECK(svGetLogicArrElem3(h, i, j, k) == sv_1);
                } else {
                    CHECK(v[0].aval == 0xA5A50000u + n && v[0].bval == 0);
                    CHECK(v[1].aval == n && v[1].bval == 0);
                    high_sum += (int)v[1].aval;
                }
            }
        }
    }
    const svLogicVecVal zz_deadbeef[2] = {{0xDEADBEEF, 0}, {0, 0xFF}};
    svPutLogicArrElem3VecVal(h, zz_deadbeef, 1, 1, 0);
    svPutLogicArrElem3(h, sv_z, 0, 0, 0); /* bit 0 of [0][0][0] becomes z */
    return RESULT(high_sum);
}

/* bit [69:0] w[2], inout: 2-state, three words per element. w[0] holds
 * {6'h2A, 32'h1, 32'h3}. Writes w[1] = {6'h15, 32'hCAFEF00D, 32'h12345678}
 * with the unused bits of the top word set. Returns the words of an element. */
int wide_probe(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svSize(h, 0) == 70 && svSize(h, 1) == 2 && svSizeOfArray(h) == 24);
    svBitVecVal w[3] = {0, 0, 0};
    svGetBitArrElem1VecVal(w, h, 0);
    CHECK(w[0] == 3 && w[1] == 1 && w[2] == 0x2A);
    svLogicVecVal l[3];
    svGetLogicArrElem1VecVal(l, h, 0);
    CHECK(l[2].aval == 0x2A && l[2].bval == 0);
    const svBitVecVal out[3] = {0x12345678, 0xCAFEF00D, 0xFFFFFFD5};
    svPutBitArrElemVecVal(h, out, 1);
    return RESULT(SV_PACKED_DATA_NELEMS(svSize(h, 0)));
}

/* The scope functions from DPI C code. A built simulator sets no scope, so the
 * current scope is null and no name has a scope; user data on no scope is
 * refused. Returns 1. */
int scope_probe(void) {
    failures = 0;
    static int key;
    const char* file = "unchanged";
    int line = -7;
    CHECK(svGetScope() == NULL);
    CHECK(svSetScope(NULL) == NULL);
    CHECK(svGetScopeFromName("dpi_open_top") == NULL);
    CHECK(svGetNameFromScope(NULL) == NULL);
    CHECK(svPutUserData(NULL, &key, &key) == -1 && svGetUserData(NULL, &key) == NULL);
    CHECK(svGetCallerInfo(&file, &line) == 0 && line == -7 && strcmp(file, "unchanged") == 0);
    CHECK(svIsDisabledState() == 0);
    svAckDisabledState();
    return RESULT(1);
}

/* int r[4:1], output: the bounds of the actual as declared. Sets r[i] = base + i
 * through the element pointers, which take the actual's indices. */
void ramp_fill(const svOpenArrayHandle h, int base) {
    failures = 0;
    CHECK(svDimensions(h) == 1 && svLeft(h, 1) == 4 && svRight(h, 1) == 1);
    CHECK(svLow(h, 1) == 1 && svHigh(h, 1) == 4 && svIncrement(h, 1) == 1 && svSize(h, 1) == 4);
    CHECK(svGetArrElemPtr1(h, 0) == NULL && svGetArrElemPtr1(h, 5) == NULL);
    for (int i = 1; i <= 4; ++i) {
        int* element = (int*)svGetArrElemPtr1(h, i);
        CHECK(element != NULL && *element == 0);
        if (element != NULL) *element = failures == 0 ? base + i : -1;
    }
}

/* bit [7:0] g[1:2][3:0], input: g[i][j] = 16i + j. Returns the sum of the
 * elements read by their declared indices. */
int grid_probe(const svOpenArrayHandle h) {
    failures = 0;
    CHECK(svDimensions(h) == 2 && svLeft(h, 1) == 1 && svRight(h, 1) == 2 && svIncrement(h, 1) == -1);
    CHECK(svLeft(h, 2) == 3 && svRight(h, 2) == 0 && svIncrement(h, 2) == 1 && svSizeOfArray(h) == 32);
    CHECK(svGetArrElemPtr2(h, 0, 0) == NULL && svGetArrElemPtr2(h, 1, 4) == NULL);
    /* Each dimension is laid out from its lowest index: [1][0] first, [2][3] last. */
    CHECK((const svBitVecVal*)svGetArrElemPtr2(h, 2, 3) == (const svBitVecVal*)svGetArrayPtr(h) + 7);
    int sum = 0;
    for (int i = 1; i <= 2; ++i) {
        for (int j = 0; j <= 3; ++j) {
            svBitVecVal v = 0;
            svGetBitArrElem2VecVal(&v, h, i, j);
            CHECK(v == (svBitVecVal)(16 * i + j));
            sum += (int)v;
        }
    }
    return RESULT(sum);
}

/* bit [0:7] up[2] with up[0] = 3 and logic [12:5] down[3] with down[2] = 4: the packed
 * dimension (0) shows the bounds the elements were declared with. Returns 10 * up[0] + down[2]. */
int packed_bounds_probe(const svOpenArrayHandle up, const svOpenArrayHandle down) {
    failures = 0;
    CHECK(svLeft(up, 0) == 0 && svRight(up, 0) == 7 && svLow(up, 0) == 0 && svHigh(up, 0) == 7);
    CHECK(svIncrement(up, 0) == -1 && svSize(up, 0) == 8);
    CHECK(svLeft(down, 0) == 12 && svRight(down, 0) == 5 && svLow(down, 0) == 5 && svHigh(down, 0) == 12);
    CHECK(svIncrement(down, 0) == 1 && svSize(down, 0) == 8 && svSize(down, 1) == 3);
    svBitVecVal v = 0;
    svGetBitArrElem1VecVal(&v, up, 0);
    svLogicVecVal lv = {0, 0};
    svGetLogicArrElem1VecVal(&lv, down, 2);
    CHECK(lv.bval == 0);
    return RESULT((int)(10 * v + lv.aval));
}

/* A counter object behind a chandle: each call of counter_next returns the
 * next number. */
void* counter_new(int start) {
    int* counter = (int*)malloc(sizeof(int));
    if (counter != NULL) *counter = start;
    return counter;
}

int counter_next(void* c) { return c == NULL ? -1 : ++*(int*)c; }

/* Hands the counter c holds back through old and gives c a new one at 100. */
void counter_renew(void** c, void** old) {
    *old = *c;
    *c = counter_new(100);
}

/* byte b[3] = {5, -2, 100}, logic l[4] = {0, 1, z, x} (inout), shortint
 * s[2] = {-300, 7}: each element is its C type, one after the other. Writes l
 * back as {x, z, 1, 0}. Returns the sum of the bytes and shorts plus 1000. */
int c_types_probe(const svOpenArrayHandle b, const svOpenArrayHandle l, const svOpenArrayHandle s) {
    failures = 0;
    const char* bytes = (const char*)svGetArrayPtr(b);
    CHECK(svSizeOfArray(b) == 3 && svSize(b, 0) == 8 && bytes[1] == -2);
    CHECK((const char*)svGetArrElemPtr1(b, 2) == bytes + 2 && bytes[2] == 100);
    svBitVecVal v = 0;
    svGetBitArrElem1VecVal(&v, b, 1);
    CHECK(v == 0xFE);
    svLogic* codes = (svLogic*)svGetArrayPtr(l);
    CHECK(svSizeOfArray(l) == 4 && svSize(l, 0) == 1);
    CHECK(codes[0] == sv_0 && codes[1] == sv_1 && codes[2] == sv_z && codes[3] == sv_x);
    CHECK(svGetLogicArrElem1(l, 2) == sv_z && svGetBitArrElem1(l, 1) == 1 && svGetBitArrElem1(l, 3) == 0);
    codes[0] = sv_x;
    svPutLogicArrElem1(l, sv_z, 1);
    const svLogicVecVal one = {1, 0};
    svPutLogicArrElem1VecVal(l, &one, 2);
    svPutBitArrElem1(l, 0, 3);
    const short* shorts = (const short*)svGetArrayPtr(s);
    CHECK(svSizeOfArray(s) == 4 && shorts[0] == -300 && *(const short*)svGetArrElemPtr1(s, 1) == 7);
    return RESULT(1000 + bytes[0] + bytes[1] + bytes[2] + shorts[0] + shorts[1]);
}

// real r[] = {1.5, -0.25, 2.75} and shortreal s[] = {0.5, 3.0} as C doubles and floats (IEEE 1800
// H.7.4); s becomes {2.0, -3.0} and o[i][j] = r[2] * (2 * i + j).
int reals_probe(const svOpenArrayHandle r, const svOpenArrayHandle s, const svOpenArrayHandle o) {
    failures = 0;
    const double* rs = (const double*)svGetArrayPtr(r);
    CHECK(svSizeOfArray(r) == 3 * (int)sizeof(double) && svSize(r, 1) == 3 && svDimensions(r) == 1);
    CHECK(rs[0] == 1.5 && rs[1] == -0.25 && *(const double*)svGetArrElemPtr1(r, 2) == 2.75);
    float* fs = (float*)svGetArrayPtr(s);
    CHECK(svSizeOfArray(s) == 2 * (int)sizeof(float) && fs[0] == 0.5f && fs[1] == 3.0f);
    fs[0] = fs[0] * 4.0f;
    *(float*)svGetArrElemPtr1(s, 1) = -3.0f;
    CHECK(svSize(o, 1) == 2 && svSize(o, 2) == 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) *(double*)svGetArrElemPtr2(o, i, j) = rs[2] * (2 * i + j);
    return RESULT((int)(rs[0] * 100 + rs[1] * 100 + rs[2] * 10));
}
