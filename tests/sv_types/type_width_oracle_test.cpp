// Widths and ranges of the type model cross-checked against Verilator: each type is
// written as a SystemVerilog typedef together with elaboration-time checks of $bits,
// $left and $right against the values our model computes; Verilator evaluates them
// and reports every check that fails. Unpacked structs and unions and shortreal are
// left out (Verilator does not size them as IEEE 1800 does).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <fmt/format.h>

#include "type_test_support.hpp"

namespace korvel::sv::test {
namespace {

struct OracleRow {
    std::string before_name;  // typedef <before_name> tN <after_name>;
    std::string after_name;
    const Type* type;
};

bool have_verilator() { return std::system("command -v verilator >/dev/null 2>&1") == 0; }

std::string run_capture(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run: " + command;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// A module with one typedef per row and a generate-time check per fact; `skew` is
// added to every expected width to prove that a wrong expectation is reported.
std::string checking_module(const std::vector<OracleRow>& rows, uint64_t skew) {
    std::string text = "module oracle;\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const OracleRow& row = rows[i];
        std::string t = fmt::format("t{}", i);
        text += fmt::format("  typedef {} {} {};\n", row.before_name, t, row.after_name);
        std::string cond = fmt::format("$bits({}) != {}", t, row.type->get_bitstream_width() + skew);
        if (row.type->has_fixed_range()) {
            ConstantRange r = row.type->get_fixed_range();
            cond += fmt::format(" || $left({}) != {} || $right({}) != {}", t, r.left, t, r.right);
        }
        text += fmt::format("  if ({}) begin : c{} $error(\"mismatch {}: bits %0d left %0d right %0d\", "
                            "$bits({}), $left({}), $right({})); end\n",
                            cond, i, row.before_name + " " + row.after_name, t, t, t);
    }
    return text + "endmodule\n";
}

std::string verilator_report(const std::vector<OracleRow>& rows, uint64_t skew) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / fmt::format("korvel_sv_types_oracle_{}", ::getpid());
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / fmt::format("oracle_{}.sv", skew);
    std::ofstream(file) << checking_module(rows, skew);
    std::string report = run_capture(fmt::format("verilator --lint-only -Wno-fatal -Wno-WIDTH '{}'", file.string()));
    std::filesystem::remove_all(dir);
    return report;
}

TEST_F(TypeTest, WidthsAndRangesAgreeWithVerilator) {
    if (!have_verilator())
        GTEST_SKIP() << "verilator is not installed";
    const Type& pstruct = packed_struct({{"a", &logic_vec(7, 0)}, {"b", &f.bit_type()}});
    const std::vector<OracleRow> rows = {
        {"bit", "", &f.bit_type()},
        {"logic", "", &f.logic_type()},
        {"byte", "", &f.byte_type()},
        {"byte unsigned", "", &f.predefined_integer(PredefinedIntegerKind::Byte, false)},
        {"shortint", "", &f.shortint_type()},
        {"int", "", &f.int_type()},
        {"longint", "", &f.longint_type()},
        {"integer", "", &f.integer_type()},
        {"time", "", &f.time_type()},
        {"real", "", &f.real_type()},
        {"logic [7:0]", "", &logic_vec(7, 0)},
        {"logic [0:7]", "", &logic_vec(0, 7)},
        {"logic [-4:3]", "", &logic_vec(-4, 3)},
        {"bit signed [3:0][7:0]", "", &f.packed_array(bit_vec(7, 0), ConstantRange{3, 0}, true)},
        {"struct packed { logic [7:0] a; bit b; }", "", &pstruct},
        {"struct packed { logic [7:0] a; bit b; } [1:0]", "", &f.packed_array(pstruct, ConstantRange{1, 0})},
        {"union packed { int a; bit [31:0] b; }", "", &packed_union({{"a", &f.int_type()}, {"b", &bit_vec(31, 0)}})},
        {"enum logic [3:1] {E1A, E1B}", "", &enumeration(logic_vec(3, 1), {"E1A", "E1B"})},
        {"enum {E2A}", "", &enumeration(f.int_type(), {"E2A"})},
        {"int", "[0:3]", &unpacked(f.int_type(), 0, 3)},
        {"int", "[3:0]", &unpacked(f.int_type(), 3, 0)},
        {"logic [7:0]", "[4]", &f.fixed_unpacked_array(logic_vec(7, 0), *ConstantRange::from_size(4))},
        {"int", "[2][3]", &unpacked(unpacked(f.int_type(), 0, 2), 0, 1)},
        {"real", "[0:1]", &unpacked(f.real_type(), 0, 1)},
        {"bit [3:0][1:0]", "[1:2][0:2]", &unpacked(unpacked(f.packed_array(bit_vec(1, 0), {3, 0}), 0, 2), 1, 2)},
    };

    std::string report = verilator_report(rows, 0);
    EXPECT_EQ(report.find("USERERROR"), std::string::npos) << report;
    EXPECT_EQ(report.find("%Error"), std::string::npos) << report;

    // The same module with every expected width off by one must fail on every row,
    // or the checks above prove nothing.
    std::string skewed = verilator_report(rows, 1);
    size_t mismatches = 0;
    const std::string marker = "USERERROR";
    for (size_t pos = skewed.find(marker); pos != std::string::npos; pos = skewed.find(marker, pos + 1))
        ++mismatches;
    EXPECT_EQ(mismatches, rows.size()) << skewed;
}

}  // namespace
}  // namespace korvel::sv::test
