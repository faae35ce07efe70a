// The one splitter of comma-separated lists that the code generators share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/expression_text.hpp"

namespace korvel::codegen::text {
namespace {

struct Case {
    const char* list;
    const char* nesting;
    std::vector<std::string> elements;
};

TEST(SplitCommaList, SplitsOnlyAtCommasNoNamedBracketEncloses) {
    const Case cases[] = {
        {"a, b ,c", "{", {"a", "b", "c"}},
        {"a, {b, c}, d", "{", {"a", "{b, c}", "d"}},
        // Brackets not named nest nothing: a call's commas split a brace list.
        {"f(a, b), c", "{", {"f(a", "b)", "c"}},
        {"f(a, b), {c, d}", "({", {"f(a, b)", "{c, d}"}},
        {"m[1,2], x", "([{", {"m[1,2]", "x"}},
        // Blank and empty elements are dropped; tabs and spaces are trimmed.
        {" , a,\t, b ,", "{", {"a", "b"}},
        {"", "{", {}},
        {"{a, {b, c}}", "{", {"{a, {b, c}}"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_comma_list(c.list, c.nesting), c.elements) << c.list;
}

}  // namespace
}  // namespace korvel::codegen::text
