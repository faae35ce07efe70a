// FST writer: files are read back with gtkwave's fst2vcd and the values compared;
// the header block is checked byte by byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvel/waveforms/fst_writer.hpp"

namespace korvel::waveforms {
namespace {

// Value of every signal (by dotted name) at every time that fst2vcd reports,
// carried forward from earlier times.
using Timeline = std::map<uint64_t, std::map<std::string, std::string>>;

// The shell's status is 0 only if the tool is found. Tests that need it are skipped and do not
// fail when it is absent.
bool have_fst2vcd() { return std::system("command -v fst2vcd >/dev/null 2>&1") == 0; }

// The name is the only part that varies, so each test passes its own to avoid overwriting
// another's file.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("korvel_fst_test_" + name + ".fst")).string();
}

// Error output is merged into the result, so when conversion fails the tool's message shows up in
// the raw text that some tests print.
std::string run_fst2vcd(const std::string& path) {
    std::string out;
    FILE* pipe = popen(("fst2vcd " + path + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
    return out;
}

// A small VCD reader. Declarations fill names and current, value lines update current, and a time
// line stores current under the time that has just ended. Lines it does not recognise, such as
// $end or $dumpvars, are ignored.
Timeline read_back(const std::string& path, std::string* raw = nullptr) {
    const std::string vcd = run_fst2vcd(path);
    if (raw) *raw = vcd;
    std::istringstream in(vcd);
    std::map<std::string, std::string> names;  // identifier code -> dotted name
    std::vector<std::string> scopes;
    std::map<std::string, std::string> current;
    Timeline timeline;
    uint64_t time = 0;
    // Separates "no time line yet" from time 0, so nothing is stored under 0 before the dump has
    // mentioned it.
    bool in_time = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "$scope") {
            std::string kind, name;
            words >> kind >> name;
            scopes.push_back(name);
        } else if (first == "$upscope") {
            if (!scopes.empty()) scopes.pop_back();
        } else if (first == "$var") {
            std::string type, width, code, name;
            words >> type >> width >> code >> name;
            std::string full;
            // With scopes top and sub open, variable q becomes "top.sub.q"; with no scope open the
            // name stands alone.
            for (const auto& s : scopes) full += s + ".";
            names[code] = full + name;
            // A variable that the dump never mentions is X.
            current[full + name] = type == "real" ? "x" : std::string(std::stoul(width), 'x');
        } else if (!first.empty() && first[0] == '#') {
            // The values seen so far belong to the previous time, so they are stored before time
            // moves on. For "#0" followed by "#5", the state is stored under 0 when "#5" is read.
            if (in_time) timeline[time] = current;
            time = std::stoull(first.substr(1));
            in_time = true;
        } else if (!first.empty() && (first[0] == 'b' || first[0] == 'r')) {
            // Vectors and reals put a space before the code: "b1010 !" gives the value 1010 for
            // code "!". No padding is added, so the checks below depend on the tool printing
            // full-width values.
            std::string code;
            words >> code;
            current[names[code]] = first.substr(1);
        } else if (!first.empty() && std::string("01xzXZ").find(first[0]) != std::string::npos && first.size() > 1) {
            // One-bit values have no space: "1!" is the value 1 for code "!".
            current[names[first.substr(1)]] = first.substr(0, 1);
        }
    }
    // The last time has no later time line to store it, so it is stored here.
    if (in_time) timeline[time] = current;
    return timeline;
}

// Gives the low w bits with the highest first, so larger values are cut: 20 is 10100, and four
// bits of it are "0100". Positions from 64 up stay '0', which also avoids shifting a 64-bit number
// too far.
std::string bits_of(uint64_t v, uint32_t w) {
    std::string s(w, '0');
    for (uint32_t i = 0; i < w && i < 64; ++i) s[w - 1 - i] = ((v >> i) & 1) ? '1' : '0';
    return s;
}

// Writes 60 steps while keeping its own record of what each signal should hold, then compares that
// record with what the external tool reads back.
TEST(FstWriterTest, ValuesReadBackWithFst2vcd) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("values");
    Timeline expected;
    {
        FstWriter w(path);
        w.set_version("Korvel");
        w.set_timescale(1, "ns");
        w.begin_scope(FstScopeType::Module, "top");
        const auto clk = w.add_signal("clk", 1);
        const auto data = w.add_signal("data", 8);
        w.begin_scope(FstScopeType::Module, "sub");
        const auto q = w.add_signal("q", 4, FstVarType::Reg, FstVarDir::Output);
        const auto wide = w.add_signal("wide", 70);
        w.end_scope();
        const auto quiet = w.add_signal("quiet", 3);  // never written: stays x
        w.end_scope();
        w.finalize_header();
        std::map<std::string, std::string> state;
        for (uint64_t step = 0; step < 60; ++step) {
            const uint64_t t = step * 5;
            w.set_time(t);
            state["top.clk"] = (step % 2) ? "1" : "0";
            w.write_value(clk, step % 2, 1);
            // Changes on some steps only; unchanged writes are filtered.
            const uint64_t d = (step / 3) * 37;
            state["top.data"] = bits_of(d, 8);
            w.write_value(data, d, 8);
            if (step % 11 == 4) {
                state["top.sub.q"] = "zzzz";
                // A text shorter than the signal is filled on the left according to its first
                // digit: z fills with z, and X1 below becomes xxx1, also in lower case. A leading
                // 1 fills with zeros, as a later test shows.
                w.write_value(q, "z");
            } else if (step % 11 == 7) {
                state["top.sub.q"] = "xxx1";
                w.write_value(q, "X1");
            } else {
                state["top.sub.q"] = bits_of(step, 4);
                // With a width argument of 0 the signal's declared width applies, so step 20 is
                // stored as 0100.
                w.write_value(q, step, 0);
            }
            // Exactly 70 digits: 2 + 62 + 6, and steps up to 59 fit in the last six. The leading 1
            // is bit 69, beyond what a 64-bit integer could carry.
            const std::string wv = step % 4 == 0 ? std::string(70, '1') : "10" + std::string(62, '0') + bits_of(step, 6);
            state["top.sub.wide"] = wv;
            w.write_value(wide, wv);
            state["top.quiet"] = "xxx";
            expected[t] = state;
        }
        // Closed before reading back, since the file is complete only then.
        w.close();
    }
    std::string raw;
    const Timeline actual = read_back(path, &raw);
    ASSERT_FALSE(actual.empty()) << raw;
    // fst2vcd prints only times with changes; every printed time must match, and
    // the last state must be the last written one.
    for (const auto& [t, values] : actual) {
        ASSERT_TRUE(expected.count(t)) << "unexpected time " << t << "\n" << raw;
        for (const auto& [name, value] : expected.at(t)) {
            ASSERT_TRUE(values.count(name)) << name << " missing at " << t;
            EXPECT_EQ(values.at(name), value) << name << " at " << t;
        }
    }
    // The clock toggles on each step, so even the last time, 59 * 5 = 295, has a change and must
    // be reported.
    EXPECT_EQ(actual.rbegin()->first, expected.rbegin()->first);
    // A signal added without a type is declared as a wire, while q was added as Reg.
    EXPECT_NE(raw.find("$var wire 70"), std::string::npos);
    EXPECT_NE(raw.find("$var reg 4"), std::string::npos);
    EXPECT_NE(raw.find("1ns"), std::string::npos);
    std::filesystem::remove(path);
}

// Neither a time nor a value is set, and still the file must open and show all signals as x at
// time 0.
TEST(FstWriterTest, SignalWithoutValuesIsXAtTimeZero) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("empty");
    {
        FstWriter w(path);
        w.begin_scope(FstScopeType::Module, "top");
        w.add_signal("s", 4);
        w.add_signal("b", 1);
        w.end_scope();
    }  // finished by the destructor
    const Timeline t = read_back(path);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.begin()->first, 0u);
    EXPECT_EQ(t.begin()->second.at("top.s"), "xxxx");
    EXPECT_EQ(t.begin()->second.at("top.b"), "x");
    std::filesystem::remove(path);
}

TEST(FstWriterTest, ValuesWrittenBeforeTheFirstTimeAndWideTexts) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("early");
    {
        FstWriter w(path);
        w.begin_scope(FstScopeType::Module, "m");
        const auto a = w.add_signal("a", 4);
        w.end_scope();
        w.write_value(a, "1");  // before any time: stamped at time 0
        w.set_time(10);
        w.write_value(a, "111100");  // wider than declared: low bits kept
        w.set_time(20);
        w.write_value(a, "1100");  // unchanged: no record
        w.set_time(30);
        w.write_value(a, 0xFFFF, 16);  // integer wider than the signal
    }
    const Timeline t = read_back(path);
    // Time 20 is expected as well, although its write changed nothing and adds no record.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.at(0).at("m.a"), "0001");
    EXPECT_EQ(t.at(10).at("m.a"), "1100");
    EXPECT_EQ(t.at(20).at("m.a"), "1100");
    EXPECT_EQ(t.at(30).at("m.a"), "1111");
    std::filesystem::remove(path);
}

TEST(FstWriterTest, RealValuesReadBack) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("real");
    {
        FstWriter w(path);
        w.begin_scope(FstScopeType::Module, "m");
        const auto bit = w.add_signal("b", 1);
        // The real sits between two bit signals on purpose of order: if its 8 bytes were read with
        // the wrong length, the value of "after" would come out wrong.
        const auto level = w.add_signal("level", 64, FstVarType::Real);
        const auto after = w.add_signal("after", 4);
        w.end_scope();
        w.set_time(0);
        w.write_value(bit, 0, 1);
        w.write_real_value(level, 2.5);
        w.write_real_value(level, 1.25);  // replaces the earlier value at this time
        w.write_value(after, "1010");
        w.set_time(1);
        w.write_real_value(level, -0.375);
        w.set_time(2);
        w.write_value(bit, 1, 1);
    }
    std::string raw;
    const Timeline t = read_back(path, &raw);
    ASSERT_EQ(t.size(), 3u) << raw;
    EXPECT_EQ(t.at(0).at("m.level"), "1.25");
    EXPECT_EQ(t.at(1).at("m.level"), "-0.375");
    // Nothing was written to level at time 2, so the value from time 1 carries forward.
    EXPECT_EQ(t.at(2).at("m.level"), "-0.375");
    EXPECT_EQ(t.at(2).at("m.b"), "1");
    EXPECT_EQ(t.at(2).at("m.after"), "1010");  // the signal after the real is read in step
    std::filesystem::remove(path);
}

TEST(FstWriterTest, ManySignalsWithGapsBetweenWrittenOnes) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("many");
    constexpr uint32_t kSignals = 300;
    {
        FstWriter w(path);
        w.begin_scope(FstScopeType::Module, "m");
        for (uint32_t i = 0; i < kSignals; ++i) w.add_signal("s" + std::to_string(i), 1 + i % 9);
        w.end_scope();
        for (uint64_t t = 0; t < 4; ++t) {
            w.set_time(t * 10);
            // Uses the loop counter as the signal id, which relies on ids being handed out from 0
            // in the order of add_signal. Only each third signal is written, leaving gaps of two.
            for (uint32_t i = 0; i < kSignals; i += 3) w.write_value(i, i + t, 0);
        }
    }
    const Timeline t = read_back(path);
    ASSERT_EQ(t.size(), 4u);
    for (uint32_t i = 0; i < kSignals; ++i) {
        const uint32_t w = 1 + i % 9;
        const std::string name = "m.s" + std::to_string(i);
        if (i % 3 == 0) {
            // The last write was at t = 3, so the value is i + 3 cut to the signal's width. For i
            // = 21 the width is 1 + 21 % 9 = 4, and 24 is 11000, which leaves 1000.
            EXPECT_EQ(t.at(30).at(name), bits_of(i + 3, w)) << name;
        } else {
            EXPECT_EQ(t.at(30).at(name), std::string(w, 'x')) << name;
        }
    }
    std::filesystem::remove(path);
}

std::string read_bytes(const std::string& path) {
    // Binary mode keeps the bytes as they are, with no newline translation to shift the offsets.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads eight bytes with the highest first. The cast to uint8_t stops bytes of 0x80 and above from
// being sign-extended into the bits already gathered. The caller must make sure that at + 8 does
// not pass the end.
uint64_t be64(const std::string& b, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

TEST(FstWriterTest, HeaderBlockFields) {
    const std::string path = temp_path("header");
    {
        FstWriter w(path);
        EXPECT_EQ(read_bytes(path).size(), 330u);  // header written at creation
        w.set_timescale(100, "us");
        // Longer than the field on purpose: the check below finds 128 characters at offset 74,
        // with the date starting right behind them at 202.
        w.set_version(std::string(200, 'v'));
        w.set_date("today");
        w.begin_scope(FstScopeType::Module, "a");
        w.begin_scope(FstScopeType::Task, "b");
        const auto s = w.add_signal("s", 2);
        w.end_scope();
        w.end_scope();
        w.set_time(3);
        w.write_value(s, "10");
        // No value follows this time, yet it still counts as the end time in the header.
        w.set_time(9);
        w.close();
        w.close();  // finishes once
    }
    const std::string b = read_bytes(path);
    ASSERT_GT(b.size(), 330u);
    EXPECT_EQ(b[0], 0);
    // The length counts its own 8 bytes but not the type byte before it, so the block takes 1 +
    // 329 = 330 bytes and the next one starts at offset 330.
    EXPECT_EQ(be64(b, 1), 329u);
    EXPECT_EQ(be64(b, 9), 3u);   // start time
    EXPECT_EQ(be64(b, 17), 9u);  // end time
    double e;
    // The number e is stored in the writer's native byte order so that a reader can detect that
    // order. It is copied out because offset 25 is not aligned for a double.
    std::memcpy(&e, b.data() + 25, 8);
    EXPECT_EQ(e, 2.718281828459045);
    EXPECT_EQ(be64(b, 41), 2u);  // scopes
    EXPECT_EQ(be64(b, 49), 1u);  // variables
    EXPECT_EQ(be64(b, 57), 1u);  // maximum handle
    EXPECT_EQ(be64(b, 65), 1u);  // value-change blocks
    // 0xFC is -4 as a signed byte.
    EXPECT_EQ(static_cast<uint8_t>(b[73]), 0xFCu);  // 100us = 10^-4
    EXPECT_EQ(b.substr(74, 128), std::string(128, 'v'));
    // The explicit length of 6 takes in the zero byte, so the check also proves that the text is
    // terminated.
    EXPECT_EQ(b.substr(202, 6), std::string("today\0", 6));
    EXPECT_EQ(b[330], 8);  // the value-change block follows the header
}

TEST(FstWriterTest, TimeRulesAndErrors) {
    const std::string path = temp_path("errors");
    FstWriter w(path);
    const auto s = w.add_signal("s", 1);
    EXPECT_FALSE(w.is_header_finalized());
    // Setting the first time finalizes the header without an explicit call.
    w.set_time(10);
    EXPECT_TRUE(w.is_header_finalized());
    // Time may not go backwards. The failed call leaves the current time at 10, and setting 10
    // again is allowed.
    EXPECT_THROW(w.set_time(5), std::invalid_argument);
    EXPECT_EQ(w.current_time(), 10u);
    w.set_time(10);
    EXPECT_THROW(w.set_timescale(1, "min"), std::invalid_argument);
    EXPECT_EQ(w.get_signal_width(s), 1u);
    // An unknown id gives width 0 and no exception.
    EXPECT_EQ(w.get_signal_width(5), 0u);
    EXPECT_EQ(w.signal_count(), 1u);
    w.write_value(42, "1");  // unknown id: dropped
    w.close();
    try {
        // The constructor itself must throw; reaching FAIL means the bad path was accepted.
        FstWriter bad("/nonexistent-dir/t.fst");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open FST file: /nonexistent-dir/t.fst");
    }
    std::filesystem::remove(path);
}

TEST(FstWriterTest, MovedWriterFinishesOnce) {
    if (!have_fst2vcd()) GTEST_SKIP() << "fst2vcd (gtkwave) not installed";
    const std::string path = temp_path("moved");
    {
        FstWriter first(path);
        const auto s = first.add_signal("s", 1);
        FstWriter second(std::move(first));
        // The id obtained from the first writer stays valid in the second, which takes over the
        // open file and finishes it at the end of the block.
        second.set_time(1);
        second.write_value(s, 1, 1);
        first.close();  // moved-from: does nothing
    }
    const Timeline t = read_back(path);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.at(1).at("s"), "1");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace korvel::waveforms
