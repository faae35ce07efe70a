// Array methods in constant evaluation: locators on array values, and the ordering and queue
// methods applied to local arrays of constant functions.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Binds SystemVerilog expressions against short declaration texts and compares the folded
// constants, printed as text, with expected values. Tables supply the expressions, and the fixture
// is built anew for each one, so errors from one case cannot leak into the next. Error codes are
// checked before the value, with the messages attached, so a failed bind explains itself. The
// later tests turn to misuse, where the first error code is what matters, and to the kind of the
// bound node.
const char* kDecls = R"(
localparam int A [5] = '{3, 9, 3, 1, 9};
function automatic int queue_ops();
  int q[$];
  q.push_back(3);
  q.push_front(1);
  q.insert(1, 2);
  q.reverse();
  return q[0] * 100 + q[1] * 10 + q[2];
endfunction
function automatic int sorted(int desc);
  int a [4] = '{4, 1, 3, 2};
  if (desc) a.rsort();
  else a.sort();
  return a[0] * 1000 + a[1] * 100 + a[2] * 10 + a[3];
endfunction
function automatic int pops();
  int q[$] = '{5, 6, 7};
  int x;
  int y;
  x = q.pop_front();
  y = q.pop_back();
  return x * 100 + y * 10 + q.size();
endfunction
function automatic int deleted();
  int d[] = '{1, 2, 3, 4};
  d.delete();
  return d.size();
endfunction
function automatic int signed_sort();
  int a [3] = '{5, -7, 0};
  a.sort();
  return a[0];
endfunction
)";

struct MethodCase {
    const char* expr;
    const char* value;
};

class ConstantArrayMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(ConstantArrayMethods, Evaluate) {
    const MethodCase& c = GetParam();
    BindFixture f;
    const Expression& e = f.bind(kDecls, c.expr, BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
    EXPECT_EQ(constant(e), c.value) << c.expr;
}

// The functions pack their results into decimal digits. queue_ops builds {3}, {1, 3}, {1, 2, 3},
// reverses it to {3, 2, 1} and returns 321. pops takes 5 and 7 and leaves one element: 500 + 70 +
// 1 = 571. signed_sort needs a signed comparison, since an unsigned one would place -7 last and
// return 0. min, max and unique yield queues, hence the braces, and unique keeps first occurrences
// in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantArrayMethods,
    ::testing::Values(MethodCase{"A.min()", "'{1}"}, MethodCase{"A.max()", "'{9}"},
                      MethodCase{"A.unique()", "'{3, 9, 1}"}, MethodCase{"queue_ops()", "321"},
                      MethodCase{"sorted(0)", "1234"}, MethodCase{"sorted(1)", "4321"}, MethodCase{"pops()", "571"},
                      MethodCase{"deleted()", "0"}, MethodCase{"signed_sort()", "-7"}));

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// `default:` reaches every nested element whose type the value does not fit (IEEE 1800 10.9).
TEST(NestedDefaultPatterns, DefaultDescendsIntoNestedAggregates) {
    const char* decls = R"(
typedef struct { int x; int y; } pt_t;
typedef struct { int a; byte b [2]; } mixed_t;
localparam pt_t P [2] = '{default: 5};
localparam mixed_t M = '{default: 1};
localparam int G [2][3] = '{default: 7};
localparam mixed_t T = '{int: 4, default: 2};
)";
    // In T the type key int takes a, and since b is an array of bytes, not an int, the default of
    // 2 descends into it.
    struct Case {
        const char* expr;
        const char* value;
    } cases[] = {
        {"P", "'{'{5, 5}, '{5, 5}}"},
        {"M", "'{1, '{1, 1}}"},
        {"G", "'{'{7, 7, 7}, '{7, 7, 7}}"},
        {"T", "'{4, '{2, 2}}"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const Expression& e = f.bind(decls, c.expr, BindFlags::Constant);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
        EXPECT_EQ(constant(e), c.value) << c.expr;
    }
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// sort_by_distance orders by distance from 5. The keys of 10, 1, 7, 4 are 5, 4, 2, 1, so the array
// becomes 4, 7, 1, 10 and the result is 4000 + 700 + 10 + 10 = 4720.
const char* kWithDecls = R"(
localparam int A [5] = '{3, 9, 4, 1, 9};
localparam int R [1:3] = '{5, 6, 7};
function automatic int sort_by_distance();
  int a [4] = '{10, 1, 7, 4};
  a.sort() with (item > 5 ? item - 5 : 5 - item);
  return a[0] * 1000 + a[1] * 100 + a[2] * 10 + a[3];
endfunction
)";

// Locators, reductions and ordering with a `with` clause, with the default iterator "item"
// and a named one.
TEST(WithClauses, EvaluateOncePerElement) {
    // Indices are the declared ones, so R, which starts at 1, gives 2 and 3. max with (-item)
    // picks by the key but returns the element, 1. The int' cast matters because the sum takes the
    // type of the with expression: three one-bit trues would otherwise wrap to 1.
    struct Case {
        const char* expr;
        const char* value;
    } cases[] = {
        {"A.find(x) with (x > 3)", "'{9, 4, 9}"},
        {"A.find_index with (item == 9)", "'{1, 4}"},
        {"A.find_first with (item > 3)", "'{9}"},
        {"A.find_last_index(v) with (v < 5)", "'{3}"},
        {"A.find with (item > 100)", "'{}"},
        {"A.sum with (item * 2)", "52"},
        {"A.sum() with (int'(item > 3))", "3"},
        {"A.max with (-item)", "'{1}"},
        {"A.unique with (item % 2)", "'{3, 4}"},
        {"R.find_index with (item >= 6)", "'{2, 3}"},
        {"sort_by_distance()", "4720"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        const Expression& e = f.bind(kWithDecls, c.expr, BindFlags::Constant);
        EXPECT_TRUE(f.error_codes().empty()) << c.expr << "\n" << f.all_messages();
        EXPECT_EQ(constant(e), c.value) << c.expr;
    }
}

TEST(WithClauses, MisuseIsReported) {
    struct Case {
        const char* expr;
        const char* code;
    } cases[] = {
        {"A.find()", "WithClauseRequired"},
        {"A.size() with (item > 1)", "WithClauseNotAllowed"},
        {"A.find(1) with (item > 1)", "WrongArgumentCount"},
        {"A.find with (nope > 1)", "UndeclaredIdentifier"},
    };
    for (const Case& c : cases) {
        BindFixture f;
        f.bind(kWithDecls, c.expr, BindFlags::None);
        auto codes = f.error_codes();
        // front() on an empty list is undefined, so the test must stop here. Only the first code
        // is compared; follow-up errors are allowed.
        ASSERT_FALSE(codes.empty()) << c.expr;
        EXPECT_EQ(codes.front(), c.code) << c.expr;
    }
}

// `new[n]`, tagged union values and `dist` bind to their own kinds.
TEST(Tier2Expressions, BindToTheirKinds) {
    const char* decls = R"(
int d [];
typedef union tagged { int I; bit [7:0] B; } u_t;
u_t u;
int x;
)";
    {
        BindFixture f;
        // new[4] takes its type from the assignment target, so it is bound against d. The last
        // block binds it to the int x, which gives no array type.
        const Expression& right = f.bind_into(decls, "d", "new[4]");
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        EXPECT_EQ(right.kind, ExpressionKind::NewArray);
        EXPECT_TRUE(right.type().get_canonical_type().is_dynamic_array());
    }
    {
        BindFixture f;
        const Expression& right = f.bind_into(decls, "u", "tagged B 8'h5");
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        ASSERT_EQ(right.kind, ExpressionKind::TaggedUnion);
        EXPECT_EQ(right.as<TaggedUnionExpression>().member().name, "B");
    }
    {
        BindFixture f;
        const Expression& e = f.bind(decls, "x dist {0 := 1, [1:5] :/ 4}", BindFlags::None);
        EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
        ASSERT_EQ(e.kind, ExpressionKind::Dist);
        auto items = e.as<DistExpression>().items();
        // The size is asserted before indexing. The := item weights each value, while :/ spreads
        // its weight over the range, so [1:5] :/ 4 shares 4 among five values.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_FALSE(items[0].per_range);
        EXPECT_TRUE(items[1].per_range);
        EXPECT_EQ(items[1].range->kind, ExpressionKind::ValueRange);
    }
    {
        BindFixture f;
        f.bind_into(decls, "x", "new[4]");
        auto codes = f.error_codes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), "NewArrayNoContext");
    }
}

}  // namespace
}  // namespace korvel::sv::test
