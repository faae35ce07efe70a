// Type names, to_string texts, aliases and enum values.

#include <string>

#include "type_test_support.hpp"

namespace korvel::sv::test {
namespace {

// A type and the text expected for it. The tests below use the same row for to_string() and for
// name(), which differ for many types.
struct TextRow {
    std::string expected;
    const Type* type;
};

TEST_F(TypeTest, ToStringOfEveryKind) {
    const Type& byte_t = f.type_alias("byte_t", logic_vec(7, 0));
    // An alias over a packed vector, used to show that containers and enums print the alias name
    // and do not expand it: a packed array of it reads nib_t[1:0].
    const Type& nib_t = f.type_alias("nib_t", bit_vec(3, 0));
    const Type& state = enumeration(logic_vec(1, 0), {"IDLE", "RUN"});
    // Packed dimensions follow the element directly, and unpacked ones come after a space. The
    // outermost dimension is printed first although it is applied last: four arrays of two ints
    // read int [0:3][0:1]. Signedness appears only where it differs from the default of the
    // keyword, so int is bare but time needs signed. Within a struct, unpacked dimensions follow
    // the member name. An enum leaves out its base when that is int.
    const TextRow rows[] = {
        {"bit", &f.bit_type()},
        {"logic", &f.logic_type()},
        {"reg", &f.reg_type()},
        {"bit signed", &f.scalar(ScalarKind::Bit, true)},
        {"byte", &f.byte_type()},
        {"byte unsigned", &f.predefined_integer(PredefinedIntegerKind::Byte, false)},
        {"shortint", &f.shortint_type()},
        {"int", &f.int_type()},
        {"int unsigned", &int_unsigned()},
        {"longint", &f.longint_type()},
        {"integer", &f.integer_type()},
        {"time", &f.time_type()},
        {"time signed", &f.predefined_integer(PredefinedIntegerKind::Time, true)},
        {"real", &f.real_type()},
        {"shortreal", &f.shortreal_type()},
        {"realtime", &f.realtime_type()},
        {"string", &f.string_type()},
        {"chandle", &f.chandle_type()},
        {"event", &f.event_type()},
        {"void", &f.void_type()},
        {"null", &f.null_type()},
        {"$", &f.unbounded_type()},
        {"<error>", &f.error_type()},
        {"logic[7:0]", &logic_vec(7, 0)},
        {"logic[0:7]", &logic_vec(0, 7)},
        {"logic signed[7:0]", &logic_vec(7, 0, true)},
        {"bit[3:0][7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0})},
        {"bit signed[3:0][7:0]", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}, true)},
        {"nib_t[1:0]", &f.packed_array(nib_t, ConstantRange{1, 0})},
        {"int [0:3]", &unpacked(f.int_type(), 0, 3)},
        {"int [0:3][0:1]", &unpacked(unpacked(f.int_type(), 0, 1), 0, 3)},
        {"logic[7:0] []", &f.dynamic_array(logic_vec(7, 0))},
        {"string [$]", &f.queue(f.string_type())},
        {"int [$:15]", &f.queue(f.int_type(), 15)},
        {"int [0:3][$]", &unpacked(f.queue(f.int_type()), 0, 3)},
        {"int [int]", &f.associative_array(f.int_type(), &f.int_type())},
        {"bit [string]", &f.associative_array(f.bit_type(), &f.string_type())},
        {"int [*]", &f.associative_array(f.int_type(), nullptr)},
        {"byte_t [0:3]", &unpacked(byte_t, 0, 3)},
        {"struct packed{logic[7:0] a; bit b;}", &packed_struct({{"a", &logic_vec(7, 0)}, {"b", &f.bit_type()}})},
        {"struct packed signed{int x;}", &packed_struct({{"x", &f.int_type()}}, true)},
        {"struct{int a [0:3]; string s;}",
         &unpacked_struct({{"a", &unpacked(f.int_type(), 0, 3)}, {"s", &f.string_type()}})},
        {"union packed{int a; bit[31:0] b;}", &packed_union({{"a", &f.int_type()}, {"b", &bit_vec(31, 0)}})},
        {"union{int a; real r;}", &unpacked_union({{"a", &f.int_type()}, {"r", &f.real_type()}})},
        {"struct{byte_t b;}", &unpacked_struct({{"b", &byte_t}})},
        {"enum{A,B}", &enumeration(f.int_type(), {"A", "B"})},
        {"enum logic[1:0]{IDLE,RUN}", &state},
        {"enum int unsigned{X}", &enumeration(int_unsigned(), {"X"})},
        {"enum nib_t{A}", &enumeration(nib_t, {"A"})},
        {"virtual bus_if", &f.virtual_interface({"bus_if", ""})},
        {"virtual bus_if.mp", &f.virtual_interface({"bus_if", "mp"})},
        {"Packet", &f.class_type("Packet")},
        {"bit[]", &f.dpi_open_array(f.bit_type(), true)},
        {"logic[7:0] []", &f.dpi_open_array(logic_vec(7, 0), false)},
        {"bit[] []", &f.dpi_open_array(f.dpi_open_array(f.bit_type(), true), false)},
        {"byte_t", &byte_t},
    };
    for (const TextRow& row : rows) {
        // The expected text is unique enough to find the failing row in this table.
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.type->to_string(), row.expected);
    }
}

TEST_F(TypeTest, NamesOfPredefinedNamedAndAnonymousTypes) {
    // name() gives the bare keyword, so int and int unsigned share one name, and it cannot tell
    // two types apart. Types built from parts have an empty name, and so do virtual interfaces,
    // null and the error type, although to_string() prints something for each of them.
    const TextRow rows[] = {
        {"int", &f.int_type()},
        {"int", &int_unsigned()},
        {"integer", &f.integer_type()},
        {"logic", &f.logic_type()},
        {"reg", &f.reg_type()},
        {"bit", &f.scalar(ScalarKind::Bit, true)},
        {"byte", &f.byte_type()},
        {"shortint", &f.shortint_type()},
        {"longint", &f.longint_type()},
        {"time", &f.time_type()},
        {"real", &f.real_type()},
        {"shortreal", &f.shortreal_type()},
        {"realtime", &f.realtime_type()},
        {"string", &f.string_type()},
        {"chandle", &f.chandle_type()},
        {"event", &f.event_type()},
        {"void", &f.void_type()},
        {"Packet", &f.class_type("Packet")},
        {"a_t", &f.type_alias("a_t", f.int_type())},
        {"", &logic_vec(7, 0)},
        {"", &unpacked(f.int_type(), 0, 3)},
        {"", &f.queue(f.int_type())},
        {"", &enumeration(f.int_type(), {"A"})},
        {"", &packed_struct({{"a", &f.bit_type()}})},
        {"", &unpacked_union({{"a", &f.bit_type()}})},
        {"", &f.dpi_open_array(logic_vec(7, 0), false)},
        {"", &f.virtual_interface({"bus_if", ""})},
        {"", &f.null_type()},
        {"", &f.error_type()},
    };
    for (const TextRow& row : rows) {
        // The trace uses to_string() because many rows here expect an empty name, which would not
        // tell them apart.
        SCOPED_TRACE(row.type->to_string());
        EXPECT_EQ(row.type->name(), row.expected);
    }
}

TEST_F(TypeTest, AliasesKeepTheirKindAndNameButQueriesLookThrough) {
    // typedef logic [7:0] a_t; typedef a_t b_t;
    const Type& vec = logic_vec(7, 0);
    const Type& a_t = f.type_alias("a_t", vec);
    // An alias of an alias, so that one step to the target and the full way to the canonical type
    // give different results.
    const Type& b_t = f.type_alias("b_t", a_t);
    EXPECT_EQ(b_t.kind(), TypeKind::TypeAlias);
    EXPECT_EQ(b_t.name(), "b_t");
    // target_type() goes one step only and stops at a_t.
    EXPECT_EQ(b_t.as<TypeAliasType>().target_type().name(), "a_t");
    // get_canonical_type() follows the whole chain and returns the original object, as the address
    // shows. A type that is not an alias is its own canonical type.
    EXPECT_EQ(&b_t.get_canonical_type(), &vec);
    EXPECT_EQ(&a_t.get_canonical_type(), &vec);
    EXPECT_EQ(&vec.get_canonical_type(), &vec);
    EXPECT_TRUE(b_t.is_alias());
    EXPECT_FALSE(b_t.get_canonical_type().is_alias());
    EXPECT_TRUE(b_t.is_integral());
    EXPECT_TRUE(b_t.is_four_state());
    EXPECT_EQ(b_t.get_bit_width(), 8u);
    EXPECT_EQ(b_t.get_fixed_range(), (ConstantRange{7, 0}));
    // The element of a vector is its scalar type. Comparing addresses works because the factory
    // hands out the same logic object each time.
    EXPECT_EQ(b_t.get_array_element_type(), &f.logic_type());
    EXPECT_EQ(b_t.to_string(), "b_t");

    // The declared kind of a queue alias is the alias; the canonical type is the queue.
    const Type& q_t = f.type_alias("q_t", f.queue(f.int_type()));
    EXPECT_EQ(q_t.kind(), TypeKind::TypeAlias);
    // as_if() tests the class of the object itself and does not look through the alias, while
    // is_queue() does. Code that wants the QueueType must take the canonical type first, or it
    // gets null for a type that reports being a queue.
    EXPECT_EQ(q_t.as_if<QueueType>(), nullptr);
    EXPECT_TRUE(q_t.is_queue());
    EXPECT_TRUE(q_t.is_unpacked_array());
    EXPECT_NE(q_t.get_canonical_type().as_if<QueueType>(), nullptr);

    // typedef enum {...} state_t: the alias is named, the enum is not.
    const Type& e = enumeration(logic_vec(1, 0), {"IDLE", "RUN"});
    const Type& state_t = f.type_alias("state_t", e);
    EXPECT_EQ(state_t.name(), "state_t");
    EXPECT_EQ(state_t.get_canonical_type().name(), "");
    EXPECT_TRUE(state_t.is_enum());
    // The range comes from the base type of the enum, logic[1:0], through both the alias and the
    // enum.
    EXPECT_EQ(state_t.get_fixed_range(), (ConstantRange{1, 0}));
    // Containers print the alias name of their element.
    EXPECT_EQ(f.dynamic_array(state_t).to_string(), "state_t []");
}

TEST_F(TypeTest, EnumValuesTakeTheBaseWidthAndSignedness) {
    // The inputs differ from the 4-bit unsigned base in both directions: A and B are 32 bits wide
    // and signed, C has only 3 bits. All three values fit the base, so the conversion loses
    // nothing.
    std::vector<EnumValueSpec> specs = {
        {"A", SvInt(32, 0, true)}, {"B", SvInt(32, 5, true)}, {"C", SvInt(3, 7, false)}};
    const Type& narrow = f.enum_type(logic_vec(3, 0), specs);
    ASSERT_TRUE(narrow.is_enum()) << f.last_error();
    const auto& values = narrow.as<EnumType>().values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "A");
    EXPECT_EQ(values[1].value, SvInt(4, 5, false));
    // C is widened from 3 to 4 bits and stays 7, because an unsigned value is extended with zeros.
    EXPECT_EQ(values[2].value, SvInt(4, 7, false));
    // Must stop the test on failure, because the next line dereferences the same lookup.
    ASSERT_NE(narrow.as<EnumType>().find_value("C"), nullptr);
    EXPECT_EQ(narrow.as<EnumType>().find_value("C")->value.as_uint64(), 7u);
    EXPECT_EQ(narrow.as<EnumType>().find_value("D"), nullptr);

    // A negative value on a signed base: after the conversion to 32 bits it must still read as -2,
    // which requires both the sign bit and the signed flag to survive.
    std::vector<EnumValueSpec> negative = {{"NEG", SvInt::from_int64(-2)}, {"POS", SvInt(32, 1, true)}};
    const Type& wide = f.enum_type(f.int_type(), negative);
    const auto& wide_values = wide.as<EnumType>().values();
    EXPECT_EQ(wide_values[0].value.get_bit_width(), 32u);
    EXPECT_TRUE(wide_values[0].value.is_signed());
    EXPECT_EQ(wide_values[0].value.as_int64(), -2);
    EXPECT_EQ(wide_values[0].value.to_string(LiteralBase::Decimal), "-2");
    // The enum refers to the base object it was given and not to a copy.
    EXPECT_EQ(&wide.as<EnumType>().base_type(), &f.int_type());
}

TEST(TypeKindTest, KindListCanBeSplicedIntoAnotherEnumeration) {
    // The symbol layer adds the type kinds to its own kinds like this; the mapping is
    // then a constant offset.
    enum class HostKind {
        Root,
        Instance,
// The list macro applies its argument to each kind name. The comma belongs to this helper, so the
// spliced names can be followed directly by Variable.
#define HOST_KIND(name) name,
        KORVEL_SV_TYPE_KINDS(HOST_KIND)
#undef HOST_KIND
        Variable
    };
    // Adds the position of ScalarType in the host enumeration to the kind. Root and Instance come
    // first, so with ScalarType leading the list the offset is 2. This holds only while ScalarType
    // has the value 0 in TypeKind and both enumerations keep the same order without gaps.
    auto to_host = [](TypeKind k) {
        return static_cast<HostKind>(static_cast<int>(k) + static_cast<int>(HostKind::ScalarType));
    };
    EXPECT_EQ(to_host(TypeKind::ScalarType), HostKind::ScalarType);
    // A kind further down the list: it lands on its host counterpart only if the order agrees up
    // to that point.
    EXPECT_EQ(to_host(TypeKind::TypeAlias), HostKind::TypeAlias);
    EXPECT_EQ(to_host(TypeKind::ErrorType), HostKind::ErrorType);
    // Kinds print exactly as their enumerators are spelled, including the capitals in CHandleType.
    EXPECT_EQ(to_string(TypeKind::TypeAlias), "TypeAlias");
    EXPECT_EQ(to_string(TypeKind::DpiOpenArrayType), "DpiOpenArrayType");
    EXPECT_EQ(to_string(TypeKind::CHandleType), "CHandleType");
}

}  // namespace
}  // namespace korvel::sv::test
