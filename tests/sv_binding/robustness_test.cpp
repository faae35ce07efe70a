// Odd but parseable inputs bind to a result (possibly invalid, with a diagnostic) without
// crashing or hanging.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// `Z` is a parameter with value 0, so `a[Z-1]` below gets the constant index -1, one under the
// range of `a`. `f` has a default for `x`, which makes the empty call `f()` legal, while `f(1, ,
// 2)` passes too many arguments.
const char* kDecls = R"(
logic [7:0] a; int q [$]; int d []; int m [string]; string s; real r; event ev;
typedef struct packed { logic [3:0] x; } ps_t; ps_t ps;
typedef enum {E0, E1} e_t; e_t e;
parameter int Z = 0;
function automatic int f(int x = 1); return x; endfunction
)";

TEST(Robustness, OddExpressionsNeverCrash) {
    const char* inputs[] = {
        "$bits()", "$clog2()", "$signed(r)", "$size(q)", "$left(a, 5)", "$dimensions(a)", "a[Z-1]", "a[8]",
        "a[3:9]", "a[-1:0]", "q[0]", "q[$]", "d[2]", "m[\"k\"]", "m[1]", "s[0]", "s.substr(0, 1)", "ps.x[2]",
        "ps[3:0]", "e + 1", "e.next(2)", "E1.prev()", "f()", "f(.x(3))", "f(1, , 2)", "{}", "{0{a}}",
        "{a{a}}", "a ? r : s", "a inside {q}", "r[0]", "ev + 1", "1 / 0", "1 % 0", "'x + 1", "{<<a{a}}",
        "{<<byte{a}}", "{>>{a with [0]}}", "{<<2{a with [3:0]}}", "100000000000000000000",
        "16777216'd1", "(a = 1)", "a++ + ++a", "int'(s)", "string'(a)", "e_t'(7)", "ps_t'(a)",
        "$unknown_fn(a)", "q.size() + q.sum()", "m.num()", "m.exists(\"k\")", "d.size", "$typename(a)",
        "1 ? 2 : 3 ? 4 : 5", "a ==? 8'bxx", "a <-> 1", "a -> 0", "-r", "!r", "r ** 2", "a ** r",
        "1.0 / 0", "$rtoi(1e30)", "$clog2(-1)", "$bits(int [3:0])", "$left(int)", "2'b1x ? a : 0",
    };
    for (const char* text : inputs) {
        // A new fixture for each text keeps an error reported for one input from satisfying the
        // check of a later one.
        BindFixture f;
        const Expression& e = f.bind(kDecls, text);
        // Either a valid tree, or an invalid one with an error.
        if (e.bad()) EXPECT_FALSE(f.error_codes().empty()) << text;
        // The second pass binds the same text where a constant is required. Its result is dropped,
        // so only a crash or a hang can fail it.
        BindFixture g;
        g.bind(kDecls, text, BindFlags::Constant);
    }
}

}  // namespace
}  // namespace korvel::sv::test
