/* The C side of dpi_calls_top. Packed vectors arrive in the svBitVecVal and
 * svLogicVecVal layouts; twice and c_bump are the design's exports. */
#include <stdio.h>
#include <string.h>

#include "svdpi.h"

extern int twice(int v);
extern int c_bump(int by);
extern int mirror(const svLogicVecVal* v, svBitVecVal* flipped);

int name_length(const char* s) { return s ? (int)strlen(s) : -1; }

const char* greeting(int n) { return n == 1 ? "hello" : "hello again"; }

int add_scaled(int a, int b) { return a * 100 + b; }

/* a = 200; b = 8'b1010xz01 is aval 1010_1001, bval 0000_1100. */
int vec_code(const svBitVecVal* a, const svLogicVecVal* b) {
    return (int)(a[0] * 1000000u + b[0].aval * 1000u + b[0].bval);
}

void fill_outputs(int* oi, svBit* ob, svLogic* ol, char* oy, short* os, long long* ol64, svBitVecVal* ob8,
                  svLogicVecVal* ol8, int* ioi, svBitVecVal* iob8, svLogicVecVal* iol8, const char** ostr) {
    *oi = -123456;
    *ob = 1;
    *ol = sv_z;
    *oy = -5;
    *os = -300;
    *ol64 = -5000000000LL;
    ob8[0] = 0xA5;
    ol8[0].aval = 0x5A; /* high nibble 0101, low nibble x z x z */
    ol8[0].bval = 0x0F;
    *ioi = *ioi * 3;
    iob8[0] ^= 0xFF;
    /* iol8 comes in as 01xz01xz: aval 0110_0110, bval 0011_0011; the unknown
     * bits become known ones, the known bits are inverted. */
    iol8[0].aval = (~iol8[0].aval & ~iol8[0].bval & 0xFF) | iol8[0].bval;
    iol8[0].bval = 0;
    *ostr = "written by C";
}

void more_outputs(double* r, const char** s) {
    static char edited[64];
    *r = 2.75;
    snprintf(edited, sizeof edited, "%s!", *s);
    *s = edited;
}

/* Runs inside a context import, so the exports may be called. */
int call_exports(int x) {
    svLogicVecVal v = {0x3C, 0};
    svBitVecVal flipped = 0;
    int m;
    c_bump(3);
    c_bump(4);
    m = mirror(&v, &flipped);
    return twice(x) * 100000 + m * 1000 + (int)flipped;
}
