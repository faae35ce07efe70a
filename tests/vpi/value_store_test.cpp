// Value store: every value format read and written with X and Z, the IEEE
// encoding at the client boundary and the model encoding inside the store.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "vpi_test_support.hpp"

namespace korvel::vpi::testing {
namespace {

// Tests the value store by writing a signal in one VPI format and reading it back in the same
// format, in another, or straight from the store entry. The fixture's signals span 1, 8, 40 and
// 100 bits plus a real, so values are tried within one word, across words and as a 64-bit pattern.
// Client words and store words encode X and Z differently, and several tests compare both sides of
// that conversion. Later tests reach the same values through bit selects, array elements, alias
// names and the setters used by the model.
class ValueStore : public ::testing::Test, public ContextFixture {
protected:
    vpiHandle data = vpi_handle_by_name("top.data", nullptr);   // 8 bits
    vpiHandle clk = vpi_handle_by_name("top.clk", nullptr);     // 1 bit
    vpiHandle bus = vpi_handle_by_name("top.bus", nullptr);     // 40 bits
    vpiHandle wide = vpi_handle_by_name("top.wide", nullptr);   // 100 bits
    vpiHandle real = vpi_handle_by_name("top.r", nullptr);      // real

    // Dereferences the lookup, so the name must already have an entry; tests that expect none call
    // find_value directly.
    const SignalValue& entry(const char* name) { return *ctx.find_value(name); }
    // Copies the words because value.vector needs a mutable pointer and initializer list elements
    // are const. The VPI record carries no length, so the caller must supply enough words for the
    // width: one for data, two for the 40-bit bus.
    vpiHandle put_vector(vpiHandle h, std::initializer_list<s_vpi_vecval> words, PLI_INT32 flags = vpiNoDelay) {
        std::vector<s_vpi_vecval> w(words);
        s_vpi_value v{};
        v.format = vpiVectorVal;
        v.value.vector = w.data();
        return vpi_put_value(h, &v, nullptr, flags);
    }
    // The record starts zeroed, so a read that left it untouched would look like vpi0.
    PLI_INT32 get_scalar(vpiHandle h) {
        s_vpi_value v{};
        v.format = vpiScalarVal;
        vpi_get_value(h, &v);
        return v.value.scalar;
    }
};

TEST_F(ValueStore, NeverWrittenValueReadsX) {
    EXPECT_EQ(get_str(data, vpiBinStrVal), "xxxxxxxx");
    EXPECT_EQ(get_str(data, vpiHexStrVal), "xx");
    // Eight bits need three octal digits, the top one covering just two bits.
    EXPECT_EQ(get_str(data, vpiOctStrVal), "xxx");
    EXPECT_EQ(get_str(data, vpiDecStrVal), "x");
    EXPECT_EQ(get_scalar(clk), vpiX);
    // Integers cannot express X, so unknown bits read as 0.
    EXPECT_EQ(get_int(data), 0);
    s_vpi_value v{};
    v.format = vpiVectorVal;
    vpi_get_value(bus, &v);
    ASSERT_NE(v.value.vector, nullptr);
    EXPECT_EQ(v.value.vector[0].aval, 0xFFFFFFFFu);  // IEEE: X = (1, 1)
    EXPECT_EQ(v.value.vector[0].bval, 0xFFFFFFFFu);
    // Bus bits 32 to 39 fill the low 8 bits of the second word; the bits beyond the width stay 0
    // even though the value is all X.
    EXPECT_EQ(v.value.vector[1].aval, 0xFFu);
    EXPECT_EQ(v.value.vector[1].bval, 0xFFu);
    // Inside the store X is (0, 1).
    EXPECT_EQ(entry("top.bus").aval[0], 0u);
    EXPECT_EQ(entry("top.bus").bval[1], 0xFFu);
}

TEST_F(ValueStore, VectorWordsConvertAtTheBoundary) {
    // Client word: bits 0 = 1, 1 = Z (0,1), 2 = X (1,1), 3 = 0.
    ASSERT_EQ(put_vector(data, {{0b0101, 0b0110}}), data);
    EXPECT_EQ(get_str(data, vpiBinStrVal), "00000xz1");
    // Store word: Z = (1,1), X = (0,1).
    EXPECT_EQ(entry("top.data").aval[0], 0b0011u);
    // The unknown mask is the same on both sides and aval alone changes, by an exclusive or with
    // bval: 0101 ^ 0110 = 0011 going in, and 0011 ^ 0110 = 0101 coming back out.
    EXPECT_EQ(entry("top.data").bval[0], 0b0110u);
    s_vpi_value v{};
    v.format = vpiVectorVal;
    vpi_get_value(data, &v);
    EXPECT_EQ(v.value.vector[0].aval, 0b0101u);
    EXPECT_EQ(v.value.vector[0].bval, 0b0110u);

    // On a 1-bit signal, client word (1,1) has to read as X and (0,1) as Z; skipping the
    // conversion would swap them.
    ASSERT_EQ(put_vector(clk, {{1, 1}}), clk);
    EXPECT_EQ(get_scalar(clk), vpiX);
    ASSERT_EQ(put_vector(clk, {{0, 1}}), clk);
    EXPECT_EQ(get_scalar(clk), vpiZ);
    EXPECT_EQ(get_str(clk, vpiBinStrVal), "z");

    // Words above the client's array length are not read past the width.
    ASSERT_EQ(put_vector(bus, {{0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}}), bus);
    // Forty bits make ten hex digits, so 24 of the 64 ones supplied are dropped.
    EXPECT_EQ(get_str(bus, vpiHexStrVal), "ffffffffff");
    EXPECT_EQ(entry("top.bus").aval[1], 0xFFu);
}

// Each case is written to the 8-bit top.data, so the expected texts include the padding or
// truncation to that width.
struct TextCase {
    PLI_INT32 format;
    const char* written;
    const char* binary;  // read back through vpiBinStrVal
    const char* read;    // read back in the written format
};

// The parameterized fixture is built anew for each case, so no case sees the value left by
// another.
class TextFormats : public ValueStore, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextFormats, WriteThenRead) {
    const TextCase& c = GetParam();
    ASSERT_EQ(put_str(data, c.format, c.written), data) << c.written;
    EXPECT_EQ(get_str(data, vpiBinStrVal), c.binary);
    EXPECT_EQ(get_str(data, c.format), c.read);
}

// Short text is padded with zeros, even when its first digit is x or z: octal "1x" gives 001 and
// xxx, so 00001xxx, which reads back as 01x. Text that is too long loses its leading digits. In
// binary, ? means z. Decimal -1 wraps to 255, an underscore is skipped, and a lone x or z fills
// all eight bits.
INSTANTIATE_TEST_SUITE_P(
    AllTextFormats, TextFormats,
    ::testing::Values(TextCase{vpiBinStrVal, "101", "00000101", "00000101"},
                      TextCase{vpiBinStrVal, "1x", "0000001x", "0000001x"},
                      TextCase{vpiBinStrVal, "1z?X01", "001zzx01", "001zzx01"},
                      TextCase{vpiBinStrVal, "011111111", "11111111", "11111111"},
                      TextCase{vpiHexStrVal, "a5", "10100101", "a5"},
                      TextCase{vpiHexStrVal, "xZ", "xxxxzzzz", "xz"},
                      TextCase{vpiHexStrVal, "F", "00001111", "0f"},
                      TextCase{vpiOctStrVal, "377", "11111111", "377"},
                      TextCase{vpiOctStrVal, "1x", "00001xxx", "01x"},
                      TextCase{vpiOctStrVal, "z", "00000zzz", "00z"},
                      TextCase{vpiDecStrVal, "200", "11001000", "200"},
                      TextCase{vpiDecStrVal, "-1", "11111111", "255"},
                      TextCase{vpiDecStrVal, "1_0", "00001010", "10"},
                      TextCase{vpiDecStrVal, "x", "xxxxxxxx", "x"},
                      TextCase{vpiDecStrVal, "z", "zzzzzzzz", "z"},
                      TextCase{vpiStringVal, "A", "01000001", "A"}));

TEST_F(ValueStore, DecimalTextOfPartlyUnknownValues) {
    put_str(data, vpiBinStrVal, "0000001x");
    // A capital letter marks a value that is partly unknown, while the lower-case x and z are for
    // values unknown in every bit.
    EXPECT_EQ(get_str(data, vpiDecStrVal), "X");
    put_str(data, vpiBinStrVal, "0000001z");
    EXPECT_EQ(get_str(data, vpiDecStrVal), "Z");
    // Wider than 32 bits and with bit 31 set: the unsigned value of all bits.
    put_str(bus, vpiHexStrVal, "ff80000000");
    // 0xff times 2^32 is 1095216660480, and bit 31 adds 2147483648. Treating the low word as
    // signed would subtract that amount instead.
    EXPECT_EQ(get_str(bus, vpiDecStrVal), "1097364144128");
    put_str(wide, vpiDecStrVal, "1267650600228229401496703205375");  // 2^100 - 1
    // One hundred set bits are 25 hex digits of f.
    EXPECT_EQ(get_str(wide, vpiHexStrVal), std::string(25, 'f'));
    EXPECT_EQ(get_str(wide, vpiDecStrVal), "1267650600228229401496703205375");
    // A character that is not a decimal digit makes a plain write return null, unlike the forced
    // write of bad text in the force tests, which returns the handle.
    EXPECT_EQ(put_str(data, vpiDecStrVal, "12a"), nullptr);
    EXPECT_EQ(get_str(wide, vpiDecStrVal), "1267650600228229401496703205375");
}

TEST_F(ValueStore, StringValues) {
    ASSERT_EQ(put_str(wide, vpiStringVal, "hello"), wide);
    EXPECT_EQ(get_str(wide, vpiStringVal), "hello");
    // Five characters take 40 bits, or ten hex digits, at the low end; the other 60 bits are 15
    // zeros. Reading as a string leaves out those leading zero bytes.
    EXPECT_EQ(get_str(wide, vpiHexStrVal), std::string(15, '0') + "68656c6c6f");
    // A text longer than the vector keeps its last characters.
    put_str(data, vpiStringVal, "xyz");
    EXPECT_EQ(get_str(data, vpiStringVal), "z");
}

TEST_F(ValueStore, ScalarAndIntegerValues) {
    // Codes 4 to 6 are accepted but stored as 0, so they read back as vpi0 and not as the code
    // written.
    struct {
        PLI_INT32 code;
        const char* binary;
        PLI_INT32 read;
    } cases[] = {{vpi0, "0", vpi0}, {vpi1, "1", vpi1}, {vpiZ, "z", vpiZ}, {vpiX, "x", vpiX},
                 {4, "0", vpi0},    {5, "0", vpi0},    {6, "0", vpi0}};
    for (const auto& c : cases) {
        s_vpi_value v{};
        v.format = vpiScalarVal;
        v.value.scalar = c.code;
        ASSERT_EQ(vpi_put_value(clk, &v, nullptr, vpiNoDelay), clk);
        EXPECT_EQ(get_str(clk, vpiBinStrVal), c.binary) << c.code;
        EXPECT_EQ(get_scalar(clk), c.read) << c.code;
    }
    ASSERT_EQ(put_int(data, 0xA5), data);
    EXPECT_EQ(get_int(data), 0xA5);
    EXPECT_EQ(get_str(data, vpiBinStrVal), "10100101");
    put_int(data, -1);
    // All eight bits are set and the read does not extend the sign, so -1 comes back as 255.
    EXPECT_EQ(get_int(data), 0xFF);
}

TEST_F(ValueStore, RealValues) {
    s_vpi_value v{};
    v.format = vpiRealVal;
    v.value.real = 1.5;
    ASSERT_EQ(vpi_put_value(real, &v, nullptr, vpiNoDelay), real);
    const std::uint64_t pattern = std::bit_cast<std::uint64_t>(1.5);
    // A real is held as its 64-bit pattern, low word first.
    EXPECT_EQ(entry("top.r").aval[0], static_cast<std::uint32_t>(pattern));
    EXPECT_EQ(entry("top.r").aval[1], static_cast<std::uint32_t>(pattern >> 32));
    s_vpi_value out{};
    out.format = vpiRealVal;
    vpi_get_value(real, &out);
    EXPECT_DOUBLE_EQ(out.value.real, 1.5);
    // Integer reads of a real round instead of truncating, so 1.5 gives 2.
    EXPECT_EQ(get_int(real), 2);

    // A real written to a vector is rounded to an integer; read back as real.
    v.value.real = 41.6;
    ASSERT_EQ(vpi_put_value(data, &v, nullptr, vpiNoDelay), data);
    EXPECT_EQ(get_int(data), 42);
    vpi_get_value(data, &out);
    // The fraction was lost when the vector stored 42, so 41.6 cannot be recovered.
    EXPECT_DOUBLE_EQ(out.value.real, 42.0);
}

TEST_F(ValueStore, UnsupportedFormatsAndBadHandles) {
    put_int(data, 5);
    s_vpi_value v{};
    v.format = vpiStrengthVal;
    // An unsupported format is refused with null, whereas vpiSuppressVal and a null string below
    // return the handle and write nothing.
    EXPECT_EQ(vpi_put_value(data, &v, nullptr, vpiNoDelay), nullptr);
    v.format = vpiSuppressVal;
    EXPECT_EQ(vpi_put_value(data, &v, nullptr, vpiNoDelay), data);
    v.format = vpiBinStrVal;
    v.value.str = nullptr;
    EXPECT_EQ(vpi_put_value(data, &v, nullptr, vpiNoDelay), data);
    // Confirms that none of the three calls above changed the value.
    EXPECT_EQ(get_int(data), 5);
    EXPECT_EQ(vpi_put_value(nullptr, &v, nullptr, 0), nullptr);
    // A null value is refused here because the flags ask for a plain write; a release accepts one.
    EXPECT_EQ(vpi_put_value(data, nullptr, nullptr, 0), nullptr);

    s_vpi_value untouched{};
    untouched.format = vpiTimeVal;
    // A nonzero marker, so that any write to the record would show.
    untouched.value.integer = 77;
    vpi_get_value(data, &untouched);
    EXPECT_EQ(untouched.value.integer, 77);
    vpi_get_value(nullptr, &untouched);
    EXPECT_EQ(untouched.value.integer, 77);
}

TEST_F(ValueStore, BitSelectsReadAndWriteTheirSignal) {
    // The signal starts as all X, so the other bits need known values before the whole can be
    // compared.
    put_int(data, 0);
    vpiHandle bit3 = vpi_handle_by_name("top.data[3]", nullptr);
    s_vpi_value v{};
    v.format = vpiScalarVal;
    v.value.scalar = vpi1;
    ASSERT_EQ(vpi_put_value(bit3, &v, nullptr, vpiNoDelay), bit3);
    EXPECT_EQ(get_int(data), 8);
    EXPECT_EQ(get_scalar(bit3), vpi1);
    v.value.scalar = vpiZ;
    // Bit 0 turns Z while bit 3 keeps its 1, so a bit write leaves its neighbours alone.
    vpi_put_value(vpi_handle_by_index(data, 0), &v, nullptr, vpiNoDelay);
    EXPECT_EQ(get_str(data, vpiBinStrVal), "0000100z");
    // A bit select gets no entry of its own; its reads and writes go to the parent signal.
    EXPECT_EQ(ctx.find_value("top.data[3]"), nullptr);

    // Bits of same-named signals in different instances stay apart.
    put_int(vpi_handle_by_name("top.u.q", nullptr), 0);
    put_int(vpi_handle_by_name("top.g_0__u.q", nullptr), 0);
    put_int(vpi_handle_by_name("top.u.q[2]", nullptr), 1);
    // Bit 2 alone is set, hence 4.
    EXPECT_EQ(get_int(vpi_handle_by_name("top.u.q", nullptr)), 4);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.g_0__u.q", nullptr)), 0);

    // Bits of array elements address the element's value.
    vpiHandle element = vpi_handle_by_name("top.mem[1][2]", nullptr);
    put_int(element, 0);
    put_int(vpi_handle_by_name("top.mem[1][2][7]", nullptr), 1);
    // The first two indexes pick the element and the third its bit 7, hence 0x80.
    EXPECT_EQ(get_int(element), 0x80);
    EXPECT_EQ(get_str(vpi_handle_by_name("top.mem[1][2][7]", nullptr), vpiBinStrVal), "1");
}

TEST_F(ValueStore, AliasNamesShareTheFlattenedValue) {
    vpiHandle alias_q = vpi_handle_by_name("top.g[1].u.q", nullptr);
    vpiHandle flat_q = vpi_handle_by_name("top.g_1__u.q", nullptr);
    // Written through the indexed alias and read through the flattened name; the g[0] pair below
    // goes the other way.
    put_int(alias_q, 9);
    EXPECT_EQ(get_int(flat_q), 9);
    ctx.set_signal_value("top.g_0__u.w.r2", 2);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.g[0].u.w.r2", nullptr)), 2);
    // The 9 written above is 1001 in binary, so bit 3 is 1.
    EXPECT_EQ(get_str(vpi_handle_by_name("top.g[1].u.q[3]", nullptr), vpiBinStrVal), "1");
}

TEST_F(ValueStore, IntegerConstantsAnswerIntegerReads) {
    // The left bound of a 100-bit vector is a constant handle, with no signal behind it.
    vpiHandle left = vpi_handle(vpiLeftRange, wide);
    EXPECT_EQ(get_int(left), 99);
    s_vpi_value v{};
    v.format = vpiBinStrVal;
    vpi_get_value(left, &v);
    // A text read of the constant yields a null pointer, so a client must check before using it.
    EXPECT_EQ(v.value.str, nullptr);
    EXPECT_EQ(put_int(left, 5), nullptr);
    EXPECT_EQ(get_int(left), 99);
}

TEST_F(ValueStore, SettersFromTheModelSide) {
    ctx.set_signal_value("top.data", 0x3C);
    EXPECT_EQ(get_int(data), 0x3C);
    // Model setters take the store's encoding, where (1,1) is Z; the same pair in a client word
    // means X.
    ctx.set_signal_value_4state("top.clk", 1, 1);  // model Z
    EXPECT_EQ(get_scalar(clk), vpiZ);
    // The value needs 40 bits, so it fills the first word and 8 bits of the second.
    ctx.set_signal_value_vector("top.bus", 0xAB00000001ull, 40);
    EXPECT_EQ(get_str(bus, vpiHexStrVal), "ab00000001");
    core::Value4 v(100, 0);
    v.set_word(3, 0xF, 0x3);  // bits 96, 97 Z; 98, 99 one
    ctx.set_signal_value_from_value4("top.wide", v, 100);
    // Text starts at bit 99, so the two ones at 99 and 98 come before the Z bits 97 and 96.
    EXPECT_EQ(get_str(wide, vpiBinStrVal).substr(0, 4), "11zz");
    // Writing an unknown name is ignored and does not create an entry.
    ctx.set_signal_value("top.no_such", 1);
    EXPECT_EQ(ctx.find_value("top.no_such"), nullptr);
    // Element names reach the store without making handles.
    const std::size_t elements = ctx.array_elements.size();
    ctx.set_signal_value("top.mem[3][2]", 7);
    ctx.set_signal_value("top.mem[3][2]", 8);
    // Checked before the lookup below, so a handle made by that lookup cannot affect the count.
    EXPECT_EQ(ctx.array_elements.size(), elements);
    EXPECT_EQ(get_int(vpi_handle_by_name("top.mem[3][2]", nullptr)), 8);
}

TEST_F(ValueStore, TimeQueries) {
    // Puts 3 in the upper and 17 in the lower 32 bits, so swapped or truncated halves would show.
    ctx.set_simulation_time((std::uint64_t{3} << 32) | 17);
    s_vpi_time t{};
    t.type = vpiSimTime;
    vpi_get_time(nullptr, &t);
    EXPECT_EQ(t.high, 3u);
    EXPECT_EQ(t.low, 17u);
    ctx.set_simulation_time(25);
    t.type = vpiScaledRealTime;
    vpi_get_time(data, &t);
    // The real form carries the full time in one field, here 25 unscaled.
    EXPECT_DOUBLE_EQ(t.real, 25.0);
}

}  // namespace
}  // namespace korvel::vpi::testing
