// Member offsets of structs and unions, and the members the factory rejects.

#include <functional>
#include <string>

#include "type_test_support.hpp"

namespace korvel::sv::test {
namespace {

// One expected member: its name and its offset in bits. Rows are listed in declaration order,
// since expect_offsets() pairs them with fields() by position.
struct OffsetRow {
    std::string name;
    uint64_t offset;
};

// Checks a struct or union against its rows, position by position. The kind test looks at the type
// itself, so an alias must be resolved to its canonical type before it is passed in. A failed
// ASSERT here leaves only this helper; the calling test goes on with its own checks.
void expect_offsets(const Type& type, std::initializer_list<OffsetRow> expected) {
    ASSERT_TRUE(StructUnionType::is_kind(type.kind())) << type.to_string();
    const auto& aggregate = type.as<StructUnionType>();
    // This has to stop the helper: with fewer fields than rows, the indexing below would run past
    // the end of fields().
    ASSERT_EQ(aggregate.fields().size(), expected.size());
    uint32_t index = 0;
    for (const OffsetRow& row : expected) {
        SCOPED_TRACE(row.name);
        const StructField& field = aggregate.fields()[index];
        EXPECT_EQ(field.name, row.name);
        EXPECT_EQ(field.bit_offset, row.offset);
        EXPECT_EQ(field.field_index, index);
        // Compares addresses, so the lookup by name must return the very element held in fields()
        // and not an equal copy. This also requires member names to be unique within a tested
        // type.
        EXPECT_EQ(aggregate.find_field(row.name), &field);
        ++index;
    }
    EXPECT_EQ(aggregate.find_field("no_such_member"), nullptr);
}

TEST_F(TypeTest, PackedStructLastMemberAtBitZero) {
    const Type& s = packed_struct({{"a", &logic_vec(7, 0)}, {"b", &f.bit_type()}, {"c", &logic_vec(3, 0)}});
    // Packed offsets count up from the last member: c takes bits 0 to 3, b takes bit 4, and a
    // starts at 5 and takes 8 bits, which ends at the total of 13.
    expect_offsets(s, {{"a", 5}, {"b", 4}, {"c", 0}});
    EXPECT_EQ(s.get_bit_width(), 13u);
    EXPECT_TRUE(s.is_packed_struct());
    EXPECT_TRUE(s.is_struct());
    EXPECT_FALSE(s.is_unpacked_struct());
}

TEST_F(TypeTest, PackedStructWithNestedAndEnumMembers) {
    const Type& inner = packed_struct({{"hi", &bit_vec(3, 0)}, {"lo", &bit_vec(3, 0)}});
    const Type& kind = enumeration(logic_vec(1, 0), {"A", "B"});
    const Type& s = packed_struct({{"k", &kind}, {"in", &inner}, {"n", &f.int_type()}});
    // The int n fills bits 0 to 31, the 8 bits of the nested struct start at 32, and the enum
    // takes its 2 bits from its base type and starts at 40.
    expect_offsets(s, {{"k", 40}, {"in", 32}, {"n", 0}});
    EXPECT_EQ(s.get_bit_width(), 42u);
    // Only the enum has a four-state base; one such member makes the whole packed struct
    // four-state.
    EXPECT_TRUE(s.is_four_state());
}

TEST_F(TypeTest, PackedUnionMembersAllAtZero) {
    // All three members are 32 bits wide, the last one as 4 elements of 8 bits. Equal widths are a
    // precondition: the factory turns down a packed union whose members differ.
    const Type& u = packed_union(
        {{"a", &f.int_type()}, {"b", &bit_vec(31, 0)}, {"c", &f.packed_array(logic_vec(7, 0), ConstantRange{3, 0})}});
    expect_offsets(u, {{"a", 0}, {"b", 0}, {"c", 0}});
    EXPECT_EQ(u.get_bit_width(), 32u);
    EXPECT_TRUE(u.is_packed_union());
    // The members a and b are two-state, so this result comes from the logic elements of c alone.
    EXPECT_TRUE(u.is_four_state());
    EXPECT_FALSE(u.is_struct());
}

TEST_F(TypeTest, UnpackedStructOffsetsFollowBitstreamWidths) {
    const Type& bytes4 = unpacked(logic_vec(7, 0), 0, 3);
    const Type& s = unpacked_struct({{"a", &f.int_type()},
                                     {"b", &bytes4},
                                     {"s", &f.string_type()},
                                     {"r", &f.real_type()},
                                     {"q", &f.queue(f.int_type())},
                                     {"c", &f.byte_type()}});
    // Strings and queues have no fixed bit stream: they take no room.
    expect_offsets(s, {{"a", 0}, {"b", 32}, {"s", 64}, {"r", 64}, {"q", 128}, {"c", 128}});
    // Unpacked offsets grow from the first member: 32 bits for a, 4 * 8 for b, 64 for r and 8 for
    // c add up to 136. Because s and q add nothing, r shares offset 64 with s, and c shares 128
    // with q. An offset therefore does not identify a member.
    EXPECT_EQ(s.get_bitstream_width(), 136u);
    // The packed width is 0 for an unpacked struct, so code that needs its size must ask for the
    // bitstream width.
    EXPECT_EQ(s.get_bit_width(), 0u);
}

TEST_F(TypeTest, UnpackedStructWithNestedStructAndUnion) {
    const Type& inner = unpacked_struct({{"a", &f.int_type()}, {"b", &f.int_type()}});
    const Type& either = unpacked_union({{"w", &f.longint_type()}, {"h", &f.shortint_type()}});
    const Type& s = unpacked_struct({{"x", &f.byte_type()}, {"in", &inner}, {"u", &either}, {"y", &f.bit_type()}});
    // Members follow each other without alignment padding: in starts right after the 8 bits of x.
    // It takes 2 * 32 bits, so u starts at 72; u takes the 64 bits of its widest member, so y
    // starts at 136.
    expect_offsets(s, {{"x", 0}, {"in", 8}, {"u", 72}, {"y", 136}});
    EXPECT_EQ(s.get_bitstream_width(), 137u);
    expect_offsets(either, {{"w", 0}, {"h", 0}});
    EXPECT_EQ(either.get_bitstream_width(), 64u);
}

struct RejectRow {
    std::string label;
    // Deferred so that the factory call runs inside the loop, right before its message is read;
    // types built while the table is set up would overwrite each other's message. The lambdas
    // spell out their reference return type because a deduced one would be a value, and the
    // address check needs the factory's own object.
    std::function<const Type&()> make;
    std::string message;  // "" when a part was already the error type
};

TEST_F(TypeTest, FactoryRejectsIllegalMembersAndElements) {
    // The widest legal vector. One more bit in a struct gives the 16777216 of the message, one
    // over the limit; the packed array row reaches the same number as 65536 elements of 256 bits.
    const Type& wide = bit_vec(static_cast<int32_t>(kMaxIntegralWidth) - 1, 0);
    // Where a row nests factory calls, the inner type is legal unless it is the error type itself,
    // so the message belongs to the outermost call. Types appear in messages as to_string() prints
    // them, so a change to that text also changes these rows.
    const std::vector<RejectRow> rows = {
        {"packed struct with real",
         [&]() -> const Type& { return packed_struct({{"a", &f.int_type()}, {"r", &f.real_type()}}); },
         "member 'r' of type 'real' is not allowed in a packed struct or union"},
        {"packed struct with string",
         [&]() -> const Type& { return packed_struct({{"s", &f.string_type()}}); },
         "member 's' of type 'string' is not allowed in a packed struct or union"},
        {"packed struct with unpacked array",
         [&]() -> const Type& { return packed_struct({{"m", &unpacked(f.bit_type(), 0, 1)}}); },
         "member 'm' of type 'bit [0:1]' is not allowed in a packed struct or union"},
        {"empty packed struct", [&]() -> const Type& { return packed_struct({}); },
         "a packed struct or union needs at least one member"},
        {"empty unpacked struct", [&]() -> const Type& { return unpacked_struct({}); },
         "a struct needs at least one member"},
        {"packed union of unequal widths",
         [&]() -> const Type& { return packed_union({{"a", &f.int_type()}, {"b", &f.byte_type()}}); },
         "member 'b' of a packed union has 8 bits where the first member has 32"},
        {"packed struct too wide",
         [&]() -> const Type& { return packed_struct({{"a", &wide}, {"b", &f.bit_type()}}); },
         "packed struct of 16777216 bits exceeds the maximum of 16777215 bits"},
        {"unpacked struct with void",
         [&]() -> const Type& { return unpacked_struct({{"v", &f.void_type()}}); },
         "a struct member cannot be of type 'void'"},
        {"unpacked union with null",
         [&]() -> const Type& { return unpacked_union({{"n", &f.null_type()}}); },
         "a union member cannot be of type 'null'"},
        {"packed struct with error member",
         [&]() -> const Type& { return packed_struct({{"e", &f.error_type()}}); }, ""},
        {"unpacked struct with error member",
         [&]() -> const Type& { return unpacked_struct({{"e", &f.error_type()}}); }, ""},
        {"packed array of int",
         [&]() -> const Type& { return f.packed_array(f.int_type(), ConstantRange{1, 0}); },
         "packed dimensions are not allowed on type 'int'"},
        {"packed array of real",
         [&]() -> const Type& { return f.packed_array(f.real_type(), ConstantRange{1, 0}); },
         "packed dimensions are not allowed on type 'real'"},
        {"packed array of unpacked struct",
         [&]() -> const Type& { return f.packed_array(unpacked_struct({{"a", &f.bit_type()}}), ConstantRange{1, 0}); },
         "packed dimensions are not allowed on type 'struct{bit a;}'"},
        {"packed array too wide",
         [&]() -> const Type& { return f.packed_array(bit_vec(255, 0), ConstantRange{65535, 0}); },
         "packed array of 16777216 bits exceeds the maximum of 16777215 bits"},
        {"packed array of error", [&]() -> const Type& { return f.packed_array(f.error_type(), {1, 0}); }, ""},
        {"array of void", [&]() -> const Type& { return unpacked(f.void_type(), 0, 1); },
         "an array element cannot be of type 'void'"},
        {"dynamic array of $", [&]() -> const Type& { return f.dynamic_array(f.unbounded_type()); },
         "an array element cannot be of type '$'"},
        {"queue of void", [&]() -> const Type& { return f.queue(f.void_type()); },
         "a queue element cannot be of type 'void'"},
        {"associative index void",
         [&]() -> const Type& { return f.associative_array(f.int_type(), &f.void_type()); },
         "an array index cannot be of type 'void'"},
        {"enum of real", [&]() -> const Type& { return enumeration(f.real_type(), {"A"}); },
         "'real' is not a valid enum base type"},
        {"enum of packed struct",
         [&]() -> const Type& { return enumeration(packed_struct({{"a", &f.bit_type()}}), {"A"}); },
         "'struct packed{bit a;}' is not a valid enum base type"},
        {"enum of enum", [&]() -> const Type& { return enumeration(enumeration(f.int_type(), {"A"}), {"B"}); },
         "'enum{A}' is not a valid enum base type"},
        {"open packed dimension on int", [&]() -> const Type& { return f.dpi_open_array(f.int_type(), true); },
         "an open packed dimension is not allowed on type 'int'"},
    };
    for (const RejectRow& row : rows) {
        SCOPED_TRACE(row.label);
        const Type& result = row.make();
        EXPECT_TRUE(result.is_error());
        // There is one error type per factory, and a rejected call returns that object. Fetching
        // it here does not disturb the message that is checked next.
        EXPECT_EQ(&result, &f.error_type());
        EXPECT_EQ(f.last_error(), row.message);
    }
}

TEST_F(TypeTest, FactoryAcceptsTheLimitsAndClearsTheLastError) {
    (void)f.packed_array(f.int_type(), ConstantRange{1, 0});
    // Makes sure there is a message to clear; otherwise the check for an empty one after the legal
    // call would prove nothing.
    ASSERT_FALSE(f.last_error().empty());
    const Type& widest = bit_vec(static_cast<int32_t>(kMaxIntegralWidth) - 1, 0);
    EXPECT_FALSE(widest.is_error());
    // The limit is inclusive: a vector of exactly kMaxIntegralWidth bits is accepted.
    EXPECT_EQ(widest.get_bit_width(), kMaxIntegralWidth);
    EXPECT_EQ(f.last_error(), "");
    // Named bit-vector bases and open packed dimensions over vectors are legal.
    const Type& nibble = f.type_alias("nib_t", logic_vec(3, 0));
    EXPECT_FALSE(enumeration(nibble, {"A"}).is_error());
    // A base with several packed dimensions is accepted too, here 2 * 2 bits, whereas packed
    // structs and other enums are refused as bases.
    EXPECT_FALSE(enumeration(f.packed_array(bit_vec(1, 0), ConstantRange{1, 0}), {"A"}).is_error());
    EXPECT_FALSE(f.dpi_open_array(logic_vec(7, 0), true).is_error());
    // Even an unpacked struct may serve as an index; among the index types tried in this file only
    // void is refused.
    EXPECT_FALSE(f.associative_array(f.int_type(), &unpacked_struct({{"a", &f.int_type()}})).is_error());
}

}  // namespace
}  // namespace korvel::sv::test
