// VCD writer: a whole file against a golden copy, and the individual rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "korvel/waveforms/vcd_writer.hpp"

namespace korvel::waveforms {
namespace {

// Binary mode keeps line endings exactly as they lie on disk. A file that cannot be opened yields
// an empty string, not an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Drives one writer from header settings to close and compares the bytes with the stored golden
// file, so an intended change of spacing, section order or number format means updating that file
// too.
TEST(VcdWriterTest, WholeFileMatchesGolden) {
    const std::string path = (std::filesystem::temp_directory_path() / "korvel_vcd_golden_test.vcd").string();
    {
        VcdWriter w(path);
        // A fixed date and version keep the output the same on each run.
        w.set_date("Thu Dec 17 00:00:00 2026");
        w.set_version("Korvel");
        w.set_timescale(1, "ns");
        w.add_comment("golden test");
        w.begin_scope(VcdScopeType::Module, "top");
        const auto clk = w.add_signal("clk", 1);
        const auto data = w.add_signal("data", 8);
        w.begin_scope(VcdScopeType::Module, "core");
        const auto state = w.add_signal("state", 4, VcdVarType::Reg, 3, 0);
        const auto level = w.add_signal("level", 64, VcdVarType::Real);
        w.end_scope();
        // Declared after the inner scope was closed, so this signal belongs to "top". Its 70 bits
        // are more than the integer form of write_value can carry.
        const auto wide = w.add_signal("wide", 70);
        w.end_scope();
        w.end_scope();  // no scope open: nothing
        w.finalize_header();
        w.finalize_header();  // written once
        w.set_time(0);
        w.write_dumpvars_begin();
        w.write_value(clk, 0, 1);
        w.write_value(data, 0, 8);
        w.write_value(state, "xxxx");
        w.write_real_value(level, 0.0);
        w.write_value(wide, 0, 0);  // width 0: the signal's width
        w.write_dumpvars_end();
        w.set_time(5);
        w.set_time(5);  // same time: no second time line
        w.write_value(clk, "1");
        w.write_value(data, 5, 8);
        w.write_value(state, "1z01");
        w.write_real_value(level, 1.5);
        w.set_time(10);
        w.write_value(clk, 0, 1);
        w.write_value(data, "111111110000");  // wider than declared: the low 8 bits
        w.write_value(wide, ~0ULL, 0);        // 70 bits: zeros above bit 63
        w.write_value(99, "1");               // unknown signal: dropped
        w.set_time(15);
        w.write_value(clk, "x");
        w.write_value(data, "x");
        // One third has no finite decimal form, so the golden file also pins how many digits of a
        // real value are printed.
        w.write_real_value(level, 1.0 / 3.0);
        w.write_dumpoff();
        w.write_dumpon();
        w.close();
        w.close();
    }
    EXPECT_EQ(read_file(path), read_file(KORVEL_SOURCE_DIR "/tests/waveforms/data/golden.vcd"));
    // EXPECT_EQ records a mismatch without leaving the test, so the temporary file is removed in
    // that case too.
    std::filesystem::remove(path);
}

// Codes are base-94 numbers, most significant digit first, with "!" as digit 0 and "~" as digit
// 93. So 94 = 1*94 + 0 gives a quote mark and "!", 8835 = 93*94 + 93 gives "~~", and 8836 = 94*94
// needs a third character.
TEST(VcdWriterTest, IdentifierCodes) {
    EXPECT_EQ(VcdWriter::generate_identifier_code(0), "!");
    EXPECT_EQ(VcdWriter::generate_identifier_code(93), "~");
    EXPECT_EQ(VcdWriter::generate_identifier_code(94), "\"!");
    EXPECT_EQ(VcdWriter::generate_identifier_code(8835), "~~");
    EXPECT_EQ(VcdWriter::generate_identifier_code(8836), "\"!!");
}

TEST(VcdWriterTest, KeywordTablesFallBackToTheFirstEntry) {
    EXPECT_EQ(VcdWriter::var_type_to_string(VcdVarType::RealTime), "realtime");
    EXPECT_EQ(VcdWriter::var_type_to_string(static_cast<VcdVarType>(40)), "wire");
    EXPECT_EQ(VcdWriter::scope_type_to_string(VcdScopeType::Fork), "fork");
    EXPECT_EQ(VcdWriter::scope_type_to_string(static_cast<VcdScopeType>(9)), "module");
}

TEST(VcdWriterTest, TimescaleValidation) {
    std::ostringstream out;
    VcdWriter w(out);
    EXPECT_THROW(w.set_timescale(1000, "ns"), std::invalid_argument);
    EXPECT_THROW(w.set_timescale(1, "sec"), std::invalid_argument);
    w.set_timescale(100, "fs");
    w.set_date("d");
    w.finalize_header();
    EXPECT_NE(out.str().find("$timescale 100fs $end\n"), std::string::npos);
    // The magnitude is checked even after the header is written. The try block is there to compare
    // the message, and FAIL covers the case where nothing is thrown.
    try {
        w.set_timescale(3, "ns");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid timescale magnitude: must be 1, 10, or 100");
    }
}

TEST(VcdWriterTest, TimeLinesAndValueForms) {
    std::ostringstream out;
    VcdWriter w(out);
    const auto bit = w.add_signal("b", 1);
    const auto vec = w.add_signal("v", 4);
    w.set_time(7);
    w.set_time(5);  // smaller times are written like any other
    w.set_time(5);
    w.write_value(bit, 1, 1);
    w.write_value(vec, "x");
    w.write_value(bit, "01");  // two characters on a one-bit signal: its low bit
    // No header text appears, since finalize_header was not called. One-bit values stand directly
    // before their code, vectors get a "b" and a space, and a lone "x" is written as given, not
    // stretched to four digits.
    EXPECT_EQ(out.str(), "#7\n#5\n1!\nbx \"\n1!\n");
    EXPECT_EQ(w.current_time(), 5u);
    EXPECT_EQ(w.signal_count(), 2u);
    EXPECT_EQ(w.get_signal_width(vec), 4u);
    EXPECT_EQ(w.get_signal_width(12), 0u);
    EXPECT_FALSE(w.is_header_finalized());
}

TEST(VcdWriterTest, DumpSectionsAndHeaderWithoutVersion) {
    std::ostringstream out;
    VcdWriter w(out);
    w.begin_scope(VcdScopeType::Begin, "blk");
    const auto a = w.add_signal("a", 1);
    const auto b = w.add_signal("bus", 8, VcdVarType::Wire, 7, 0);
    w.end_scope();
    w.finalize_header();
    const std::string header = out.str();
    // With position 0, rfind can match only at the start, so this checks a prefix: the date
    // section is written even though no date was set.
    EXPECT_EQ(header.rfind("$date\n  ", 0), 0u);
    EXPECT_EQ(header.find("$version"), std::string::npos);
    EXPECT_NE(header.find("$scope begin blk $end\n$var wire 1 ! a $end\n$var wire 8 \" bus [7:0] $end\n$upscope $end\n"
                          "$enddefinitions $end\n"),
              std::string::npos);
    out.str("");
    // Signal 77 was not declared and leaves no line. The dumpall section below lists just the
    // values passed to it, so signal a is absent there.
    w.write_dumpvars({{a, "1"}, {b, "10100101"}, {77, "1"}});
    w.write_dumpall({{b, "z"}});
    EXPECT_EQ(out.str(), "$dumpvars\n1!\nb10100101 \"\n$end\n$dumpall\nbz \"\n$end\n");
}

TEST(VcdWriterTest, OpenFailureAndMove) {
    EXPECT_THROW(VcdWriter("/nonexistent-dir/x.vcd"), std::runtime_error);
    try {
        VcdWriter w("/nonexistent-dir/x.vcd");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to open VCD file: /nonexistent-dir/x.vcd");
    }
    std::ostringstream out;
    VcdWriter first(out);
    first.add_signal("s", 1);
    // The move carries over the signals and the output stream: second writes its time line to the
    // stream that was given to first.
    VcdWriter second(std::move(first));
    EXPECT_EQ(second.signal_count(), 1u);
    second.set_time(3);
    EXPECT_EQ(out.str(), "#3\n");
}

}  // namespace
}  // namespace korvel::waveforms
