// Comparisons behind eval()'s settling loops and input checks: four-state
// identity, so that X equals X and a loop holding an X settles.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "korvel/core/settle.hpp"

namespace korvel::core {
namespace {

struct ElementArray {  // an array class over its element vector, like the models' arrays
    std::vector<Value4> data_;
};

TEST(Settle, FourStateIdentity) {
    EXPECT_TRUE(same_value(Value4(8u), Value4(8u)));  // X stays equal to X
    EXPECT_FALSE(same_value(Value4(8u), Value4(8u, 0)));
    EXPECT_FALSE(same_value(Value4(8u, 3), Value4(9u, 3)));
    Value4 wide_a(100u, 5), wide_b(100u, 5);
    wide_b.set_bit(90, Logic4State::Z);
    EXPECT_FALSE(same_value(wide_a, wide_b));
    EXPECT_TRUE(same_value(Logic4(Logic4State::X), Logic4(Logic4State::X)));
    EXPECT_FALSE(same_value(Logic4(Logic4State::Z), Logic4(Logic4State::X)));
    EXPECT_TRUE(same_value(std::string("a"), std::string("a")));
    EXPECT_FALSE(same_value(1.5, 2.5));
}

TEST(Settle, ArraysAndSavedTuples) {
    std::vector<Value4> v{Value4(4u, 1), Value4(4u)};
    ElementArray e{v};
    Value4 x(4u, 2);
    const auto saved = std::make_tuple(v, e, x);
    EXPECT_TRUE(same_values(saved, std::tie(v, e, x)));
    e.data_[1] = Value4(4u, 0);
    EXPECT_FALSE(same_values(saved, std::tie(v, e, x)));
    e.data_[1] = Value4(4u);
    v.push_back(Value4(4u, 0));
    EXPECT_FALSE(same_values(saved, std::tie(v, e, x)));
}

}  // namespace
}  // namespace korvel::core
