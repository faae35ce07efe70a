// ConstantValue: alternatives, accessors, associative-array ordering and text renderings.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sv/numeric/constant_value.hpp"
#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

// Goes through literal(), so a mistyped literal throws instead of quietly producing a different
// value.
ConstantValue integer(const char* text) { return ConstantValue(literal(text)); }

TEST(ConstantValueKinds, EachAlternativeReportsItsKind) {
    // Default-constructed containers and unions still report their own kind; of these rows, just
    // the default-constructed ConstantValue is Bad.
    struct Case {
        ConstantValue value;
        ConstantValue::Kind kind;
    } cases[] = {
        {ConstantValue(), ConstantValue::Kind::Bad},
        {integer("8'd1"), ConstantValue::Kind::Integer},
        {ConstantValue(1.5), ConstantValue::Kind::Real},
        {ConstantValue(ShortReal{1.5f}), ConstantValue::Kind::ShortReal},
        {ConstantValue(std::string("s")), ConstantValue::Kind::String},
        {ConstantValue(NullValue{}), ConstantValue::Kind::Null},
        {ConstantValue(UnboundedValue{}), ConstantValue::Kind::Unbounded},
        {ConstantValue(UnpackedElements{}), ConstantValue::Kind::Unpacked},
        {ConstantValue(UnionValue{}), ConstantValue::Kind::Union},
        {ConstantValue(MapValue{}), ConstantValue::Kind::Map},
        {ConstantValue(QueueValue{}), ConstantValue::Kind::Queue},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.kind(), c.kind) << c.value.to_string();
    EXPECT_TRUE(ConstantValue().bad());
    EXPECT_FALSE(static_cast<bool>(ConstantValue()));
    EXPECT_TRUE(static_cast<bool>(integer("1")));
}

// Accessors do not convert: a real holding 2.0 refuses integer() although the number is whole. A
// bad value refuses real() the same way.
TEST(ConstantValueKinds, WrongAccessorThrows) {
    ConstantValue real(2.0);
    EXPECT_THROW((void)real.integer(), std::bad_variant_access);
    EXPECT_THROW((void)real.str(), std::bad_variant_access);
    EXPECT_THROW((void)real.elements(), std::bad_variant_access);
    EXPECT_THROW((void)ConstantValue().real(), std::bad_variant_access);
    EXPECT_EQ(real.real(), 2.0);
}

TEST(ConstantValueElements, UnpackedAndQueueShareElementAccess) {
    // The outer braces build the UnpackedElements and the inner ones its element list.
    ConstantValue array(UnpackedElements{{integer("8'd1"), integer("8'd2")}});
    ASSERT_EQ(array.elements().size(), 2u);
    EXPECT_EQ(array.elements()[1], integer("8'd2"));
    // elements_mut gives access to the stored list itself, so the appended element shows up in the
    // rendering below.
    array.elements_mut().push_back(integer("8'd3"));
    EXPECT_EQ(array.to_string(), "'{1, 2, 3}");
    ConstantValue queue(QueueValue{{ConstantValue(std::string("a"))}});
    EXPECT_EQ(queue.elements().size(), 1u);
    EXPECT_EQ(queue.to_string(), "'{\"a\"}");
}

struct TextCase {
    ConstantValue value;
    const char* expected;
};

class ConstantValueText : public ::testing::TestWithParam<TextCase> {};

// Calls to_string without an argument, so these rows cover its default width limit;
// ConstantValueThreshold covers the limit itself.
TEST_P(ConstantValueText, Renders) { EXPECT_EQ(GetParam().value.to_string(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Scalars, ConstantValueText,
    ::testing::Values(TextCase{integer("8'hFF"), "255"}, TextCase{integer("32'shFFFFFFFE"), "-2"},
                      TextCase{integer("4'b10x1"), "x"}, TextCase{integer("4'bz"), "z"},
                      TextCase{ConstantValue(2.0), "2"}, TextCase{ConstantValue(2.5), "2.5"},
                      TextCase{ConstantValue(0.1), "0.10000000000000001"}, TextCase{ConstantValue(1e20), "1e+20"},
                      TextCase{ConstantValue(-1e-7), "-9.9999999999999995e-08"},
                      TextCase{ConstantValue(ShortReal{0.1f}), "0.100000001"},
                      TextCase{ConstantValue(ShortReal{2.0f}), "2"},
                      TextCase{ConstantValue(std::string("abc")), "\"abc\""},
                      TextCase{ConstantValue(std::string("a\"b\\c\n\t\x01")), "\"a\\\"b\\\\c\\n\\t\\001\""},
                      TextCase{ConstantValue(std::string()), "\"\""}, TextCase{ConstantValue(NullValue{}), "null"},
                      TextCase{ConstantValue(UnboundedValue{}), "$"}, TextCase{ConstantValue(), "<bad>"}));

// Nested aggregates render recursively, and queues look just like unpacked arrays. A union prints
// its held value without braces or the leading 1, but an empty one prints as '{}.
INSTANTIATE_TEST_SUITE_P(
    Aggregates, ConstantValueText,
    ::testing::Values(
        TextCase{ConstantValue(UnpackedElements{}), "'{}"},
        TextCase{ConstantValue(UnpackedElements{{integer("8'd1"), ConstantValue(1.5), ConstantValue(std::string("s"))}}),
                 "'{1, 1.5, \"s\"}"},
        TextCase{ConstantValue(UnpackedElements{{ConstantValue(UnpackedElements{{integer("1"), integer("2")}}),
                                                 ConstantValue(UnpackedElements{{integer("3")}})}}),
                 "'{'{1, 2}, '{3}}"},
        TextCase{ConstantValue(QueueValue{{integer("4'd7"), integer("4'd8")}}), "'{7, 8}"},
        TextCase{ConstantValue(UnionValue{1, {integer("8'd9")}}), "9"},
        TextCase{ConstantValue(UnionValue{}), "'{}"}));

// The limit concerns the bit width, not the size of the number: 5 is shortened at 200 bits but
// printed in full at 128. The default limit thus lies from 128 up to, but not including, 200.
TEST(ConstantValueThreshold, AbbreviatesWideIntegers) {
    ConstantValue wide = integer("200'd5");
    EXPECT_EQ(wide.to_string(), "...5");
    EXPECT_EQ(wide.to_string(SvInt::max_width), "5");
    EXPECT_EQ(integer("128'd5").to_string(), "5");
    ConstantValue nested(UnpackedElements{{wide}});
    // The limit passed to an aggregate also reaches its elements; 256 covers the 200-bit element.
    EXPECT_EQ(nested.to_string(256), "'{5}");
}

// Four calls to set leave three entries because the second value for key 3 replaces the first.
// 32'shFFFFFFFF is -1 as a signed key, so it sorts before 3 instead of after 10 as its bit pattern
// would suggest.
TEST(ConstantValueMap, KeysAreOrderedNumericallyAndReplaced) {
    MapValue map;
    map.set(integer("32'sd10"), ConstantValue(std::string("ten")));
    map.set(integer("32'shFFFFFFFF"), ConstantValue(std::string("minus one")));
    map.set(integer("32'sd3"), ConstantValue(std::string("three")));
    map.set(integer("32'sd3"), ConstantValue(std::string("THREE")));
    EXPECT_EQ(map.size(), 3u);
    ASSERT_NE(map.find(integer("32'sd3")), nullptr);
    EXPECT_EQ(map.find(integer("32'sd3"))->str(), "THREE");
    EXPECT_EQ(map.find(integer("32'sd4")), nullptr);
    ConstantValue value(map);
    EXPECT_EQ(value.to_string(), "'{-1: \"minus one\", 3: \"THREE\", 10: \"ten\"}");
    // erase reports whether the key was present, so repeating the same call returns false.
    EXPECT_TRUE(value.map_mut().erase(integer("32'sd10")));
    EXPECT_FALSE(value.map_mut().erase(integer("32'sd10")));
    // The default is rendered after the keyed entries, whatever their keys.
    value.map_mut().set_default(integer("8'd0"));
    EXPECT_EQ(value.to_string(), "'{-1: \"minus one\", 3: \"THREE\", default: 0}");
    ASSERT_NE(value.map().default_value(), nullptr);
}

TEST(ConstantValueMap, StringKeysAndUnknownKeys) {
    MapValue map;
    map.set(ConstantValue(std::string("beta")), integer("8'd2"));
    // Inserted second but rendered first, since string keys are ordered by their text.
    map.set(ConstantValue(std::string("alpha")), integer("8'd1"));
    EXPECT_EQ(ConstantValue(map).to_string(), "'{\"alpha\": 1, \"beta\": 2}");

    MapValue unknown_keys;
    // Keys with x bits match when their bits are identical, so the third set replaces this entry
    // and the size stays 2. An ordinary == would give an unknown result here and could not find
    // the entry again. The unknown key sorts after 9.
    unknown_keys.set(integer("4'b1x00"), integer("1"));
    unknown_keys.set(integer("4'd9"), integer("2"));
    unknown_keys.set(integer("4'b1x00"), integer("3"));
    EXPECT_EQ(unknown_keys.size(), 2u);
    EXPECT_EQ(ConstantValue(unknown_keys).to_string(), "'{9: 2, x: 3}");
    MapValue only_default;
    only_default.set_default(ConstantValue(std::string("d")));
    EXPECT_EQ(ConstantValue(only_default).to_string(), "'{default: \"d\"}");
}

// Both the kind and the contents must match. Integer 5 differs from real 5.0, and an array differs
// from a queue with the same element even though both render as '{1}. Two bad values are equal.
TEST(ConstantValueEquality, ComparesAlternativeAndContents) {
    EXPECT_EQ(integer("8'd5"), integer("8'd5"));
    EXPECT_NE(integer("8'd5"), integer("8'sd5"));  // signedness is part of the value
    EXPECT_NE(integer("8'd5"), ConstantValue(5.0));
    EXPECT_EQ(ConstantValue(UnpackedElements{{integer("1")}}), ConstantValue(UnpackedElements{{integer("1")}}));
    EXPECT_NE(ConstantValue(UnpackedElements{{integer("1")}}), ConstantValue(QueueValue{{integer("1")}}));
    EXPECT_EQ(ConstantValue(), ConstantValue());
}

}  // namespace
}  // namespace korvel::sv::test
