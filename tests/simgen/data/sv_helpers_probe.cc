// Exercises the generated sv_helpers.hpp; prints one "name=value" line per check.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "sv_helpers.hpp"
#include "sim_globals.hpp"  // written for a top with timeunit 1ns

// The probe has no generated main.cpp to define these globals, so it defines them itself.
bool simulation_running = false;
uint64_t sim_time = 0;
double sim_realtime = 0.0;

using korvel::core::Logic4;
using korvel::core::Logic4State;
using korvel::core::Value4;

// The test splits each line at its first '=' and takes a line without one as a continuation of the
// previous value. A value may therefore span lines, but its later lines must not contain '='.
static void show(const char* name, const std::string& value) { std::cout << name << "=" << value << "\n"; }
static void show(const char* name, uint64_t value) { show(name, std::to_string(value)); }
static std::string bits(const Value4& v) { return v.to_binary_string(); }
// Uses the state's integer value as an index into the text, so it depends on the enumerators being
// ordered zero, one, x, z.
static std::string state(Logic4 l) { return std::string(1, "01xz"[static_cast<int>(l.state())]); }
// A value from its bits written most significant first ("1x0z").
static Value4 value(const std::string& msb_first) {
    const auto width = static_cast<uint32_t>(msb_first.size());
    Value4 v(width, 0);
    // Bit 0 is the last character: "1x0z" gives bit 0 = z, bit 1 = 0, bit 2 = x and bit 3 = 1.
    // Characters other than 1, x and z become 0.
    for (uint32_t i = 0; i < width; ++i) {
        const char c = msb_first[width - 1 - i];
        v.set_bit(i, c == '1' ? Logic4State::ONE : c == 'x' ? Logic4State::X : c == 'z' ? Logic4State::Z : Logic4State::ZERO);
    }
    return v;
}
// The results of case, casez and casex matching of a against b, as three digits.
template <typename A, typename B>
static std::string matches(const A& a, const B& b) {
    return std::string(sv_case_match(a, b) ? "1" : "0") + (sv_casez_match(a, b) ? "1" : "0") +
           (sv_casex_match(a, b) ? "1" : "0");
}
// A file that cannot be opened gives an empty string, which shows up as an empty value in the
// output.
static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first argument names the directory in which the memory files are written and read back; it
// defaults to the current one.
int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";

    // With a 1ns time unit, 2500 ps is 2 as an integer time and 2.5 as a real one. sim_realtime
    // stays 0, so the 2.5 has to come from sim_time.
    sim_time = 2500;
    show("sim_time_1ns", get_sim_time());
    show("sim_realtime_1ns", std::to_string(get_sim_realtime()));

    // Four elements of 8 bits, so 3 is the last valid index and 7 lies outside.
    SvArray arr(8, 4);
    show("svarray_oob_read", arr[uint64_t{7}].to_uint64());
    show("svarray_oob_width", arr[uint64_t{7}].width());
    // This write must be dropped: index 7 is read again below and must still give 0.
    arr[uint64_t{7}] = Value4(8, 0x55);
    arr[uint64_t{3}] = Value4(8, 0xAA);
    show("svarray_last", arr[uint64_t{3}].to_uint64());
    show("svarray_oob_after_write", arr[uint64_t{7}].to_uint64());
    // The const reference selects the const operator[], which has to handle a bad index as well.
    const SvArray& carr = arr;
    show("svarray_const_oob", carr[uint64_t{9}].to_uint64());

    AssociativeArray assoc(16);
    // Reading an absent key through the mutable operator inserts it. Together with key 5 written
    // next, that makes the size of 2 shown below.
    show("assoc_absent", assoc[uint64_t{42}].to_uint64());
    assoc[Value4(8, 5)] = Value4(16, 0x1234);
    const AssociativeArray& cassoc = assoc;
    // The entry was stored under a Value4 key and is read with an integer key; both must name the
    // same entry, giving 0x1234 = 4660.
    show("assoc_value_key", cassoc[uint64_t{5}].to_uint64());
    show("assoc_const_absent_size", cassoc.data_.size());

    show("case_eq_widths", sv_case_eq(Value4(8, 5), Value4(16, 5)));
    Value4 with_x(8, 5);
    // Turns 00000101 into 00000x01. The value is used again for countones, where only bit 0
    // counts.
    with_x.set_bit(2, Logic4State::X);
    show("case_eq_x", sv_case_eq(with_x, with_x));

    show("match_same_xz", matches(value("1x0z"), value("1x0z")));
    show("match_z_vs_1", matches(value("1x0z"), value("1x01")));
    show("match_x_vs_0", matches(value("1x0z"), value("1001")));
    show("match_all_z", matches(value("zzzz"), value("1010")));
    show("match_x_vs_z", matches(value("x"), value("z")));
    show("match_differs", matches(value("1x0z"), value("0x0z")));
    show("match_zero_extended", matches(value("101"), value("00000101")));
    show("match_extension_differs", matches(value("101"), value("10000101")));
    show("match_narrow_z", matches(value("z"), value("00000001")));
    show("match_narrow_x_high_bit", matches(value("x"), value("10000000")));
    // The leading character is bit 99, so this pair and the two after it test bits beyond the
    // first 64.
    show("match_wide_z_top", matches(value("z" + std::string(99, '0')), value("1" + std::string(99, '0'))));
    // 29 zeros, a 1 and 70 zeros make 100 bits with the 1 at bit 70.
    show("match_wide_bit70", matches(value(std::string(29, '0') + "1" + std::string(70, '0')), value(std::string(100, '0'))));
    show("match_wide_x_bit70",
         matches(value(std::string(29, '0') + "x" + std::string(70, '0')), value(std::string(100, '0'))));
    show("match_int_value", matches(5, Value4(8, 5)));
    show("match_logic_x", matches(Logic4(Logic4State::X), value("x")));
    show("match_logic_one_wide", matches(Logic4(true), Value4(70, 1)));
    show("match_bit_ref_z", matches(value("z0")[1], Logic4(false)));

    std::string clog;
    for (uint64_t v : {0, 1, 2, 3, 4, 5}) clog += std::to_string(sv_clog2(Value4(32, v))) + ",";
    show("clog2", clog);
    show("countones", sv_countones(with_x));

    // The values have gaps, so stepping must follow the list and not add 1: 4 goes to 9, and 9
    // wraps to 1. The non-members 5 and 10 step to the nearest member in the direction asked, here
    // 9 for both.
    const std::vector<int64_t> values = {1, 4, 9};
    show("enum_next_4", sv_enum_next(Value4(4, 4), values).to_uint64());
    show("enum_next_9", sv_enum_next(Value4(4, 9), values).to_uint64());
    show("enum_next_5", sv_enum_next(Value4(4, 5), values).to_uint64());
    show("enum_prev_4", sv_enum_prev(Value4(4, 4), values).to_uint64());
    show("enum_prev_1", sv_enum_prev(Value4(4, 1), values).to_uint64());
    show("enum_prev_10", sv_enum_prev(Value4(4, 10), values).to_uint64());
    // Without a list, the full range of the width is the enumeration: in 2 bits 3 wraps to 0 and 0
    // to 3, and 3 bits give last 7 and num 8.
    show("enum_next_wrap", sv_enum_next(Value4(2, 3)).to_uint64());
    show("enum_prev_wrap", sv_enum_prev(Value4(2, 0)).to_uint64());
    show("enum_last", sv_enum_last(Value4(3, 0)).to_uint64());
    show("enum_num", sv_enum_num(Value4(3, 0)).to_uint64());

    show("stream_bytes", sv_stream_reverse(Value4(32, 0x12345678u), 8).to_uint64());
    show("stream_10_4", bits(sv_stream_reverse(Value4(10, 0x3A5u), 4)));
    // A slice as wide as the value leaves a single slice, so 0x81 stays 129.
    show("stream_whole", sv_stream_reverse(Value4(8, 0x81), 8).to_uint64());

    show("tri_0z", state(sv_tri_resolve(Logic4(Logic4State::ZERO), Logic4(Logic4State::Z))));
    show("tri_01", state(sv_tri_resolve(Logic4(Logic4State::ZERO), Logic4(Logic4State::ONE))));
    show("tri1_zz", state(sv_tri1_resolve(Logic4(Logic4State::Z), Logic4(Logic4State::Z))));
    show("tri0_zz", state(sv_tri0_resolve(Logic4(Logic4State::Z), Logic4(Logic4State::Z))));
    show("wand_10", state(sv_wand_resolve(Logic4(Logic4State::ONE), Logic4(Logic4State::ZERO))));
    show("wor_10", state(sv_wor_resolve(Logic4(Logic4State::ONE), Logic4(Logic4State::ZERO))));
    Value4 a(4, 0);
    a.set_bit(0, Logic4State::Z);
    a.set_bit(1, Logic4State::ONE);
    Value4 b(4, 0);
    b.set_bit(0, Logic4State::ONE);
    b.set_bit(1, Logic4State::ZERO);
    b.set_bit(3, Logic4State::Z);
    show("tri_vector", bits(sv_tri_resolve(a, b)));

    show("high_vector", static_cast<uint64_t>(sv_high(std::vector<Value4>(5, Value4(8, 0)))));
    show("high_packed", static_cast<uint64_t>(sv_high(Value4(12, 0))));
    show("size_array", static_cast<uint64_t>(sv_size(arr)));
    show("dims_vector", sv_dimensions(std::vector<Value4>()));
    show("udims_vector", sv_unpacked_dimensions(std::vector<std::vector<Value4>>()));
    show("udims_packed", sv_unpacked_dimensions(Value4(8, 0)));
    show("bits_array", sv_bits(arr));
    // 2 x 3 elements of 4 bits make 24.
    show("bits_nested", sv_bits(std::vector<std::vector<Value4>>(2, std::vector<Value4>(3, Value4(4, 0)))));

    // The int supplies 32 bits: -1 becomes 8 zeros and 32 ones, while -2 sign-extended to 36 bits
    // becomes 35 ones and a 0.
    show("zext_int", bits(__zext(-1, 40)));
    show("sext_int", bits(__sext(-2, 36)));
    show("real_value", std::to_string(sv_to_real(Value4(8, 3))));

    // Memory files.
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read.
        std::ofstream(dir + "/b.mem") << "@2 0101\n1x0z // comment\n\n0110\n";
        std::vector<Value4> mem(4, Value4(4, 0));
        sv_readmemb(dir + "/b.mem", mem, 4);
        show("readmemb", bits(mem[0]) + "," + bits(mem[1]) + "," + bits(mem[2]) + "," + bits(mem[3]));
        std::ofstream(dir + "/h.mem") << "@2 A5\nff 1_0\n";
        std::vector<Value4> hmem(8, Value4(8, 0));
        sv_readmemh(dir + "/h.mem", hmem, 8);
        show("readmemh", std::to_string(hmem[2].to_uint64()) + "," + std::to_string(hmem[3].to_uint64()) + "," +
                             std::to_string(hmem[4].to_uint64()));
        std::vector<Value4> asc(8, Value4(8, 0));
        std::ofstream(dir + "/asc.mem") << "11 22\n";
        // With start address 7 and no end, the words fill downwards: 0x11 (17) goes to index 7 and
        // 0x22 (34) to index 6.
        sv_readmemh(dir + "/asc.mem", asc, 8, 7);
        show("readmemh_ascending", std::to_string(asc[7].to_uint64()) + "," + std::to_string(asc[6].to_uint64()));
        SvArray sv_mem(12, 2);
        sv_mem[uint64_t{0}] = Value4(12, 0xab);
        sv_mem[uint64_t{1}] = Value4(12, 0xfff);
        // The 12 is the element width and sets the digits per line: 0xab is written as 0ab.
        sv_writememh(dir + "/out.hex", sv_mem, 12);
        show("writememh", slurp(dir + "/out.hex"));
        std::vector<Value4> four(4, Value4(4, 0));
        four[0].set_bit(3, Logic4State::ONE);
        four[0].set_bit(2, Logic4State::X);
        four[0].set_bit(0, Logic4State::Z);
        // The end address 100 is past the array, so only elements 2 and 3 are written, one line
        // each.
        sv_writememb(dir + "/out.bin", four, 4, 2, 100);
        show("writememb_range_lines", slurp(dir + "/out.bin"));
        sv_writememb(dir + "/first.bin", four, 4, 0, 0);
        show("writememb_first", slurp(dir + "/first.bin"));
        // The missing file must give a message on stderr and let the probe go on to return 0; the
        // test checks both.
        sv_readmemh(dir + "/missing.mem", hmem, 8);
    }
    return 0;
}
