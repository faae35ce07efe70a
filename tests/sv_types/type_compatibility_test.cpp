// IEEE 1800 6.22: matching, equivalent and assignment-compatible types.

#include <string>

#include "type_test_support.hpp"

namespace korvel::sv::test {
namespace {

// One pair of types with the expected result of each relation. The relations are nested in these
// tables: a matching pair is also equivalent, and an equivalent pair can be assigned both ways. A
// new row that breaks this chain is probably wrong. Only assignment depends on direction, so it
// has two columns.
struct CompatRow {
    std::string label;
    const Type* a;
    const Type* b;
    bool matching;
    bool equivalent;
    bool a_from_b;  // a value of b may be assigned to a
    bool b_from_a;
};

// Runs each relation in both directions. For assignment the object the method is called on is the
// target and the argument is the source.
void check_rows(const std::vector<CompatRow>& rows) {
    for (const CompatRow& row : rows) {
        SCOPED_TRACE(row.label + ": " + row.a->to_string() + " / " + row.b->to_string());
        // The error type is compatible with everything, so a row whose type the factory rejected
        // could pass for the wrong reason. The ASSERT ends the whole table at such a row, not just
        // that row.
        ASSERT_FALSE(row.a->is_error() || row.b->is_error());
        EXPECT_EQ(row.a->is_matching(*row.b), row.matching);
        EXPECT_EQ(row.b->is_matching(*row.a), row.matching) << "matching is symmetric";
        EXPECT_EQ(row.a->is_equivalent(*row.b), row.equivalent);
        EXPECT_EQ(row.b->is_equivalent(*row.a), row.equivalent) << "equivalence is symmetric";
        EXPECT_EQ(row.a->is_assignment_compatible(*row.b), row.a_from_b);
        EXPECT_EQ(row.b->is_assignment_compatible(*row.a), row.b_from_a);
    }
}

TEST_F(TypeTest, IntegralAndFloatingCompatibility) {
    // Two members of 8 bits make 16, so this struct can be compared with logic[15:0] as a plain
    // vector of the same width, state and signedness.
    const Type& bytes2 = packed_struct({{"hi", &logic_vec(7, 0)}, {"lo", &logic_vec(7, 0)}});
    // Built by a second call from the same members. The row that uses it shows that an anonymous
    // struct matches its own definition only, while equal bits are enough for equivalence.
    const Type& bytes2_again = packed_struct({{"hi", &logic_vec(7, 0)}, {"lo", &logic_vec(7, 0)}});
    // For packed types, equivalence needs the same width, signedness and number of states, and
    // matching also needs the same form and bounds. So int and bit signed[0:31] are equivalent but
    // do not match, and int and bit[31:0] fail both by signedness. Assignment between integral and
    // floating types is open in both directions, even from longint to shortint.
    check_rows({
        {"same built-in", &f.int_type(), &f.int_type(), true, true, true, true},
        {"int / bit signed[31:0] (6.22.1 e)", &f.int_type(), &bit_vec(31, 0, true), true, true, true, true},
        {"int / bit signed[0:31]", &f.int_type(), &bit_vec(0, 31, true), false, true, true, true},
        {"int / bit[31:0]", &f.int_type(), &bit_vec(31, 0), false, false, true, true},
        {"int / int unsigned", &f.int_type(), &int_unsigned(), false, false, true, true},
        {"int unsigned / bit[31:0]", &int_unsigned(), &bit_vec(31, 0), true, true, true, true},
        {"integer / logic signed[31:0]", &f.integer_type(), &logic_vec(31, 0, true), true, true, true, true},
        {"integer / reg signed[31:0]", &f.integer_type(),
         &f.vector(ScalarKind::Reg, ConstantRange{31, 0}, true), true, true, true, true},
        {"integer / int", &f.integer_type(), &f.int_type(), false, false, true, true},
        {"byte / bit signed[7:0]", &f.byte_type(), &bit_vec(7, 0, true), true, true, true, true},
        {"time / logic[63:0]", &f.time_type(), &logic_vec(63, 0), true, true, true, true},
        {"shortint / longint", &f.shortint_type(), &f.longint_type(), false, false, true, true},
        {"logic / reg", &f.logic_type(), &f.reg_type(), true, true, true, true},
        {"logic / bit", &f.logic_type(), &f.bit_type(), false, false, true, true},
        {"logic[7:0] / reg[7:0]", &logic_vec(7, 0), &f.vector(ScalarKind::Reg, ConstantRange{7, 0}), true, true,
         true, true},
        {"bit / bit[0:0]", &f.bit_type(), &bit_vec(0, 0), false, true, true, true},
        {"logic[7:0] / logic[8:1]", &logic_vec(7, 0), &logic_vec(8, 1), false, true, true, true},
        {"logic[7:0] / logic signed[7:0]", &logic_vec(7, 0), &logic_vec(7, 0, true), false, false, true, true},
        {"logic[7:0] / logic[3:0][1:0]", &logic_vec(7, 0), &f.packed_array(logic_vec(1, 0), ConstantRange{3, 0}),
         false, true, true, true},
        {"packed struct / logic[15:0]", &bytes2, &logic_vec(15, 0), false, true, true, true},
        {"two equal anonymous packed structs", &bytes2, &bytes2_again, false, true, true, true},
        {"packed struct / its alias", &bytes2, &f.type_alias("pair_t", bytes2), true, true, true, true},
        {"real / realtime", &f.real_type(), &f.realtime_type(), true, true, true, true},
        {"real / shortreal", &f.real_type(), &f.shortreal_type(), false, false, true, true},
        {"real / int", &f.real_type(), &f.int_type(), false, false, true, true},
        {"shortreal / packed struct", &f.shortreal_type(), &bytes2, false, false, true, true},
    });
}

TEST_F(TypeTest, EnumStructUnionAndClassCompatibility) {
    const Type& e = enumeration(f.int_type(), {"A", "B"});
    // The same base and names again, but a separate enum: layout does not make two enums
    // compatible, not even for assignment.
    const Type& e_same_layout = enumeration(f.int_type(), {"A", "B"});
    const Type& e_t = f.type_alias("e_t", e);
    const Type& us = unpacked_struct({{"a", &f.int_type()}});
    const Type& us_same_layout = unpacked_struct({{"a", &f.int_type()}});
    const Type& uu = unpacked_union({{"a", &f.int_type()}});
    // Kept in a variable because each class_type() call makes a distinct class. The row that calls
    // it again with the same name gets a type that is not compatible with this one.
    const Type& packet = f.class_type("Packet");
    // An enum value converts to its base type or to real, but neither converts back without a
    // cast, hence the lone true in the last column. Aliases do not count as new types, even when
    // stacked. A class handle accepts null, while null as a target accepts no handle.
    check_rows({
        {"enum / itself through an alias", &e, &e_t, true, true, true, true},
        {"alias of alias of enum", &f.type_alias("e2_t", e_t), &e, true, true, true, true},
        {"enum / its base type", &e, &f.int_type(), false, false, false, true},
        {"enum / real", &e, &f.real_type(), false, false, false, true},
        {"two enums of one layout", &e, &e_same_layout, false, false, false, false},
        {"unpacked struct / alias", &us, &f.type_alias("s_t", us), true, true, true, true},
        {"two unpacked structs of one layout", &us, &us_same_layout, false, false, false, false},
        {"unpacked struct / int", &us, &f.int_type(), false, false, false, false},
        {"unpacked union / itself", &uu, &uu, true, true, true, true},
        {"class / itself", &packet, &packet, true, true, true, true},
        {"two classes of one name", &packet, &f.class_type("Packet"), false, false, false, false},
        {"class / null", &packet, &f.null_type(), false, false, true, false},
    });
}

TEST_F(TypeTest, UnpackedArrayCompatibility) {
    const Type& int4 = unpacked(f.int_type(), 0, 3);
    // Four elements like int4 but with bounds [1:4]: moved bounds prevent matching, but
    // equivalence looks at the size only.
    const Type& int4_moved = unpacked(f.int_type(), 1, 4);
    const Type& int5 = unpacked(f.int_type(), 0, 4);
    const Type& bits4 = unpacked(bit_vec(31, 0, true), 0, 3);
    // Differs from bits4 only in being four-state. That is enough to block assignment of the
    // array, although a single int and a single logic vector can be assigned to each other.
    const Type& logic4 = unpacked(logic_vec(31, 0, true), 0, 3);
    const Type& dyn = f.dynamic_array(f.int_type());
    const Type& q = f.queue(f.int_type());
    // Elements must be equivalent before arrays can be assigned at all, so a queue of byte does
    // not accept a queue of int. Given that, fixed arrays also need equal sizes in each dimension:
    // int [2][3] and int [3][2] both hold 6 elements and are still refused. As soon as one side is
    // dynamic or a queue, size no longer matters to the type check. A queue bound affects matching
    // only.
    check_rows({
        {"same bounds", &int4, &unpacked(f.int_type(), 0, 3), true, true, true, true},
        {"other bounds, same size", &int4, &int4_moved, false, true, true, true},
        {"other size", &int4, &int5, false, false, false, false},
        {"matching elements", &int4, &bits4, true, true, true, true},
        {"elements not equivalent", &int4, &logic4, false, false, false, false},
        {"dynamic / dynamic", &dyn, &f.dynamic_array(f.int_type()), true, true, true, true},
        {"dynamic / fixed", &dyn, &int4, false, false, true, true},
        {"queue / dynamic", &q, &dyn, false, false, true, true},
        {"queue / fixed", &q, &int5, false, false, true, true},
        {"queue of byte / queue of int", &f.queue(f.byte_type()), &q, false, false, false, false},
        {"bounded / unbounded queue", &f.queue(f.int_type(), 15), &q, false, true, true, true},
        {"dynamic of int / dynamic of bit[31:0]", &dyn, &f.dynamic_array(bit_vec(31, 0)), false, false, false,
         false},
        {"int [2][3] / int [1:2][5:7]", &unpacked(unpacked(f.int_type(), 0, 2), 0, 1),
         &unpacked(unpacked(f.int_type(), 5, 7), 1, 2), false, true, true, true},
        {"int [2][3] / int [3][2]", &unpacked(unpacked(f.int_type(), 0, 2), 0, 1),
         &unpacked(unpacked(f.int_type(), 0, 1), 0, 2), false, false, false, false},
        {"fixed / packed of equal width", &unpacked(f.bit_type(), 0, 31), &bit_vec(31, 0), false, false, false,
         false},
    });
}

TEST_F(TypeTest, AssociativeArrayCompatibility) {
    const Type& by_string = f.associative_array(f.int_type(), &f.string_type());
    const Type& by_int = f.associative_array(f.int_type(), &f.int_type());
    // A null index type stands for the wildcard index [*].
    const Type& wildcard = f.associative_array(f.int_type(), nullptr);
    // The index types carry the result here, since all the arrays hold int. Matching indexes give
    // matching arrays, and equivalent ones, such as int and bit signed[0:31], give arrays that are
    // equivalent but do not match. A wildcard pairs only with another wildcard, and an associative
    // array does not mix with a dynamic one.
    check_rows({
        {"same index", &by_string, &f.associative_array(f.int_type(), &f.string_type()), true, true, true, true},
        {"other index", &by_string, &by_int, false, false, false, false},
        {"wildcard / wildcard", &wildcard, &f.associative_array(f.int_type(), nullptr), true, true, true, true},
        {"wildcard / int index", &wildcard, &by_int, false, false, false, false},
        {"matching index types", &by_int, &f.associative_array(f.int_type(), &bit_vec(31, 0, true)), true, true,
         true, true},
        {"equivalent index types", &by_int, &f.associative_array(f.int_type(), &bit_vec(0, 31, true)), false, true,
         true, true},
        {"associative / dynamic", &by_int, &f.dynamic_array(f.int_type()), false, false, false, false},
    });
}

TEST_F(TypeTest, HandleStringAndSpecialTypeCompatibility) {
    const Type& vif = f.virtual_interface({"bus_if", ""});
    // The second member of the spec is the modport, and an empty string means none. The modport is
    // part of the type, so this does not match vif.
    const Type& vif_mp = f.virtual_interface({"bus_if", "mp"});
    const Type& other_if = f.virtual_interface({"other_if", ""});
    // Null can be assigned to chandle, event and virtual interface, and the reverse is refused. A
    // virtual interface without a modport may be assigned to one that selects a modport, but not
    // the other way round, since that would drop the restriction. Strings take no integral value
    // here, not even a vector of 8 bits.
    check_rows({
        {"string / string", &f.string_type(), &f.string_type(), true, true, true, true},
        {"string / int", &f.string_type(), &f.int_type(), false, false, false, false},
        {"string / logic[7:0]", &f.string_type(), &logic_vec(7, 0), false, false, false, false},
        {"chandle / null", &f.chandle_type(), &f.null_type(), false, false, true, false},
        {"event / null", &f.event_type(), &f.null_type(), false, false, true, false},
        {"chandle / event", &f.chandle_type(), &f.event_type(), false, false, false, false},
        {"int / null", &f.int_type(), &f.null_type(), false, false, false, false},
        {"void / int", &f.void_type(), &f.int_type(), false, false, false, false},
        {"same virtual interface", &vif, &f.virtual_interface({"bus_if", ""}), true, true, true, true},
        {"modport / no modport", &vif_mp, &vif, false, false, true, false},
        {"other interface", &vif, &other_if, false, false, false, false},
        {"virtual interface / null", &vif, &f.null_type(), false, false, true, false},
    });
}

TEST_F(TypeTest, VirtualInterfacesCompareByDefinitionSymbolWhenKnown) {
    // Opaque symbol addresses stand in for two interface definitions of one name
    // (e.g. in different libraries).
    int first = 0;
    int second = 0;
    // These pointers lead to ints, not to Symbol objects, so comparing types must use the
    // addresses only. A comparison that read through the symbol would break this test.
    const auto* def1 = reinterpret_cast<const Symbol*>(&first);
    const auto* def2 = reinterpret_cast<const Symbol*>(&second);
    const Type& a = f.virtual_interface({"bus_if", "", def1});
    const Type& b = f.virtual_interface({"bus_if", "", def1});
    const Type& c = f.virtual_interface({"bus_if", "", def2});
    EXPECT_TRUE(a.is_matching(b));
    // The names are equal and only the definitions differ, so a known definition decides over the
    // name. Assignment is refused for the same reason.
    EXPECT_FALSE(a.is_matching(c));
    EXPECT_FALSE(a.is_assignment_compatible(c));
    const auto& vi = a.as<VirtualInterfaceType>();
    EXPECT_EQ(vi.interface_definition(), def1);
    EXPECT_EQ(vi.interface_name(), "bus_if");
    EXPECT_FALSE(vi.is_real_interface());
}

TEST_F(TypeTest, ErrorTypeIsCompatibleWithEverything) {
    // Covers an integral, a string, a struct, an enum and void. Void is the telling case, since it
    // is refused even against int in the tables above.
    const Type* others[] = {&f.int_type(), &f.string_type(), &unpacked_struct({{"a", &f.int_type()}}),
                            &enumeration(f.int_type(), {"A"}), &f.void_type()};
    for (const Type* other : others) {
        SCOPED_TRACE(other->to_string());
        EXPECT_TRUE(f.error_type().is_matching(*other));
        EXPECT_TRUE(other->is_equivalent(f.error_type()));
        // Assignment is checked with the error type as source and then as target. An expression
        // whose type is already in error therefore causes no further mismatch.
        EXPECT_TRUE(other->is_assignment_compatible(f.error_type()));
        EXPECT_TRUE(f.error_type().is_assignment_compatible(*other));
    }
}

TEST_F(TypeTest, DpiOpenArrayArguments) {
    // The flag selects the kind of open dimension: false leaves an unpacked dimension open, true a
    // packed one. This formal takes one unpacked dimension of logic[7:0].
    const Type& open_bytes = f.dpi_open_array(logic_vec(7, 0), false);
    const Type& open_bits = f.dpi_open_array(f.bit_type(), true);
    // Each layer stands for one unpacked dimension, and the inner open array is the element of the
    // outer one. An actual must therefore have two such dimensions.
    const Type& open_2d = f.dpi_open_array(f.dpi_open_array(logic_vec(7, 0), false), false);
    EXPECT_TRUE(open_bytes.is_assignment_compatible(unpacked(logic_vec(7, 0), 0, 3)));
    EXPECT_TRUE(open_bytes.is_assignment_compatible(f.dynamic_array(logic_vec(7, 0))));
    EXPECT_TRUE(open_bytes.is_assignment_compatible(f.queue(logic_vec(7, 0))));
    // The element has the same width but is two-state, so it is not equivalent. The size of the
    // actual is free, but its element type is not.
    EXPECT_FALSE(open_bytes.is_assignment_compatible(unpacked(bit_vec(7, 0), 0, 3)));
    EXPECT_FALSE(open_bytes.is_assignment_compatible(logic_vec(7, 0)));
    // Fixed, dynamic and queue actuals are accepted, but an associative array is refused even with
    // the same element type.
    EXPECT_FALSE(open_bytes.is_assignment_compatible(f.associative_array(logic_vec(7, 0), &f.int_type())));
    EXPECT_TRUE(open_bits.is_assignment_compatible(bit_vec(15, 0)));
    EXPECT_FALSE(open_bits.is_assignment_compatible(f.string_type()));
    EXPECT_TRUE(open_2d.is_assignment_compatible(unpacked(unpacked(logic_vec(7, 0), 0, 1), 0, 3)));
    EXPECT_FALSE(open_2d.is_assignment_compatible(unpacked(logic_vec(7, 0), 0, 3)));
    EXPECT_TRUE(open_bytes.is_matching(f.dpi_open_array(logic_vec(7, 0), false)));
    // Same element, other kind of open dimension: the flag is part of the type.
    EXPECT_FALSE(open_bytes.is_matching(f.dpi_open_array(logic_vec(7, 0), true)));
    EXPECT_TRUE(open_bytes.as<DpiOpenArrayType>().element_type().is_matching(logic_vec(7, 0)));
}

}  // namespace
}  // namespace korvel::sv::test
