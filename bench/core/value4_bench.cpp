// Measures the four-state value operations of generated model code against the
// same loops on plain machine integers, and counts heap allocations per operation.
//
// Usage: korvel_bench_core [operations per measurement, default 20000000]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace {

// Times each Value4 operation next to the same operation on plain integers and prints one table
// row per operation and width. run_width fills shared operand arrays from the random generator,
// hands a pair of lambdas to measure for each row, and print_row sets the two results side by
// side. The replaced global operator new adds to this counter, and measure reads it before and
// after its loop. The counter is a plain integer, so the figures rely on allocations coming from
// one thread.
uint64_t g_allocations = 0;

}  // namespace

// Every allocation of the program is counted, so that the figures show whether
// an operation touches the heap.
void* operator new(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // The array form calls malloc itself instead of the single-object form, so one allocation is
    // counted once.
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using korvel::core::Value4;
using u128 = unsigned __int128;

constexpr size_t kOperands = 1024;

// Keeps the compiler from discarding a computed result.
template <class T>
inline void keep(const T& v) {
    // The empty assembly takes the address of v and claims to touch memory, so the compiler must
    // have the finished value stored there.
    asm volatile("" : : "r"(&v) : "memory");
}

struct Measurement {
    double ns_per_op;
    double allocs_per_op;
};

template <class F>
Measurement measure(uint64_t ops, F&& body) {
    // Runs whole rounds and drops the remainder: 20000000 / 1024 gives 19531 rounds, or 19999744
    // operations. A request below 1024, even 0, still runs one round.
    const uint64_t rounds = std::max<uint64_t>(1, ops / kOperands);
    for (size_t i = 0; i < kOperands; ++i) body(i);  // warm-up
    // Read after the warm-up, so allocations made there are not charged to the operation.
    const uint64_t allocs_before = g_allocations;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t r = 0; r < rounds; ++r)
        for (size_t i = 0; i < kOperands; ++i) body(i);
    const auto stop = std::chrono::steady_clock::now();
    // Divides by the operations really run, not by the number requested.
    const double n = static_cast<double>(rounds * kOperands);
    return {std::chrono::duration<double, std::nano>(stop - start).count() / n,
            static_cast<double>(g_allocations - allocs_before) / n};
}

void print_row(const char* op, uint32_t width, Measurement v4, Measurement plain) {
    std::printf("%-8s %5u %12.2f %12.2f %8.1fx %12.3f\n", op, width, v4.ns_per_op, plain.ns_per_op,
                plain.ns_per_op > 0 ? v4.ns_per_op / plain.ns_per_op : 0.0, v4.allocs_per_op);
}

// The plain baseline: uint64_t masked to the width, unsigned __int128 for 128 bits.
template <class U>
void run_width(uint32_t w, uint64_t ops, std::mt19937_64& rng) {
    // Shifting by the full bit count of U is undefined, so that width takes all ones directly.
    // Width 8 gives 0xFF.
    const U mask = w >= sizeof(U) * 8 ? ~U(0) : ((U(1) << w) - 1);
    const U half_mask = (U(1) << (w / 2)) - 1;
    std::vector<Value4> a, b, ah, bh;
    std::vector<U> ua, ub, uah, ubh;
    for (size_t i = 0; i < kOperands; ++i) {
        // The shift count is 64 for the 128-bit type and 0 for uint64_t, where a shift by 64 would
        // be undefined.
        U x = (U(rng()) << 64 % (sizeof(U) * 8)) ^ U(rng()), y = (U(rng()) << 64 % (sizeof(U) * 8)) ^ U(rng());
        if (sizeof(U) == 8) {
            x = U(rng());
            y = U(rng());
        }
        // Both operands stay below 2^w, which lets the plain "and" and "compare" loops skip the
        // mask.
        x &= mask;
        y &= mask;
        ua.push_back(x);
        ub.push_back(y);
        uah.push_back(x & half_mask);
        ubh.push_back(y & half_mask);
        Value4 vx(w, 0), vy(w, 0);
        for (uint32_t k = 0; k < vx.word_count(); ++k) {
            // Words are 32 bits with the lowest first: for width 128, word 3 takes bits 127 to 96.
            vx.set_word(k, static_cast<uint32_t>(x >> (32 * k)), 0);
            vy.set_word(k, static_cast<uint32_t>(y >> (32 * k)), 0);
        }
        a.push_back(vx);
        b.push_back(vy);
        ah.push_back(vx.slice(w / 2 - 1, 0));
        bh.push_back(vy.slice(w / 2 - 1, 0));
    }
    const uint32_t half = w / 2;

    // The mask drops the carry out of the width: at width 8, 200 + 100 = 300 becomes 44.
    print_row("add", w, measure(ops, [&](size_t i) { keep(a[i] + b[i]); }),
              measure(ops, [&](size_t i) { keep(static_cast<U>((ua[i] + ub[i]) & mask)); }));
    print_row("and", w, measure(ops, [&](size_t i) { keep(a[i] & b[i]); }),
              measure(ops, [&](size_t i) { keep(static_cast<U>(ua[i] & ub[i])); }));
    // Shift counts run from 0 to 7, below the smallest measured width of 8.
    print_row("shift", w, measure(ops, [&](size_t i) { keep(a[i] << (i & 7)); }),
              measure(ops, [&](size_t i) { keep(static_cast<U>((ua[i] << (i & 7)) & mask)); }));
    print_row("compare", w, measure(ops, [&](size_t i) { keep(a[i] < b[i]); }),
              measure(ops, [&](size_t i) { keep(ua[i] < ub[i]); }));
    // Takes bits w-2 down to 1, which is w-2 bits. At width 8 that is bits 6 to 1, and mask >> 2
    // is 0x3F.
    print_row("slice", w, measure(ops, [&](size_t i) { keep(a[i].slice(w - 2, 1)); }),
              measure(ops, [&](size_t i) { keep(static_cast<U>((ua[i] >> 1) & (mask >> 2))); }));
    // Two halves joined into one value of the full width.
    print_row("concat", w, measure(ops, [&](size_t i) { keep(Value4::concat({ah[i], bh[i]})); }),
              measure(ops, [&](size_t i) { keep(static_cast<U>((uah[i] << half) | ubh[i])); }));
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t ops = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000000ULL;
    // The fixed seed repeats the same number sequence on each run, and the widths draw from it in
    // turn.
    std::mt19937_64 rng(1);
    std::printf("Four-state value operations, %llu operations per figure\n", static_cast<unsigned long long>(ops));
    std::printf("%-8s %5s %12s %12s %9s %12s\n", "op", "width", "Value4 ns", "plain ns", "ratio", "allocs/op");
    run_width<uint64_t>(8, ops, rng);
    run_width<uint64_t>(32, ops, rng);
    run_width<uint64_t>(64, ops, rng);
    run_width<u128>(128, ops, rng);
    std::printf("plain: uint64_t masked to the width; unsigned __int128 for 128 bits\n");
    return 0;
}
