// Values of up to 64 bits keep their bits inline: constructing, copying and operating on them
// must not touch the heap. This file replaces the global allocation functions of the test program
// with counting ones; counting is switched on only inside the measured regions.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sv_int_eval.hpp"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace korvel::sv::test {
namespace {

// Counts the allocations made while `f` runs.
template <class F>
long allocations_during(F&& f) {
    g_allocations = 0;
    g_counting = true;
    f();
    g_counting = false;
    return g_allocations.load();
}

TEST(SvIntAllocation, ValuesUpTo64BitsStayInline) {
    SvInt a = literal("64'hdead_beef_1234_5678");
    SvInt b = literal("63'sh1234_5678_9abc_def0");
    SvInt x = literal("64'b1x0z");
    SvInt amount = literal("8'd3");
    Logic sink = Logic::Zero;
    long count = allocations_during([&] {
        SvInt c = a;
        SvInt d = std::move(c);
        c = b;
        SvInt r = a + b;
        r = r - b;
        r = a * b;
        r = a / b;
        r = a % b;
        r = -a;
        r = ~x;
        r = a & x;
        r = a | x;
        r = a ^ x;
        r = a.xnor(x);
        r = a.pow(amount);
        r = a.shl(amount);
        r = a.lshr(amount);
        r = b.ashr(amount);
        r = a.slice(40, 9);
        r = a.select(-4, 16);
        r = b.extend(64, true);
        r = a.trunc(5);
        r = SvInt::conditional(Logic::X, a, x);
        SvInt parts[] = {a.slice(15, 0), x.slice(31, 0)};
        r = SvInt::concat(parts);
        r = a.slice(7, 0).replicate(8);
        r = SvInt::filled(64, Logic::Z);
        r = SvInt::from_double(-12345.5, 64, true);
        sink = logic_and(a.lt(b), x.eq(a));
        sink = logic_or(sink, a.wildcard_eq(x));
        sink = logic_or(sink, a.reduction_xor());
        sink = logic_or(sink, a.logical_and(x));
        (void)a.as_int64();
        (void)a.to_double();
        (void)d.get_min_represented_bits();
    });
    EXPECT_EQ(count, 0);
    EXPECT_NE(to_char(sink), '\0');
}

TEST(SvIntAllocation, WiderValuesUseTheHeap) {
    // Shows that the counter sees allocations at all.
    long count = allocations_during([] { SvInt wide(65, 1, false); });
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace korvel::sv::test
