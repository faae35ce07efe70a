// Generate hierarchies cross-checked against iverilog: every leaf block prints its hierarchical
// name (%m) and a localparam; the same lines are built from the library's generate symbols.
// verilator --lint-only must accept the design too. Skipped when the tools are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sv/symbols/generate_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Runs one SystemVerilog design through the library and through external tools and compares what
// they make of it. The fixture writes the text below to a temporary file, which iverilog compiles
// and vvp simulates, while `collect` walks the library's symbols for the same text and builds
// lines of the same form. Both lists are sorted before they are compared, and a second test checks
// Verilator's exit status on the file. A block added to the text must both declare `H` and print
// it with %m, or the two lists differ.
const char* const kDesign = R"(
module top;
  for (genvar i = 0; i < 4; i = i + 1) begin : row
    for (genvar j = i; j < 5; j = j + 2) begin : col
      localparam int V = i * 10 + j;
      if ((i + j) % 3 == 0) begin : hit
        localparam int H = V + 100;
        initial $display("%m %0d", H);
      end else if (j == 4) begin : edge4
        localparam int H = V + 300;
        initial $display("%m %0d", H);
      end else begin : miss
        localparam int H = V + 200;
        initial $display("%m %0d", H);
      end
    end
  end
  case (3)
    1, 2: begin : c localparam int H = 1; initial $display("%m %0d", H); end
    3, 4: begin : c localparam int H = 3; initial $display("%m %0d", H); end
    default: begin : c localparam int H = 9; initial $display("%m %0d", H); end
  endcase
  for (genvar k = -2; k <= 2; k = k + 2) begin : neg
    localparam int H = k * k;
    initial $display("%m %0d", H);
  end
endmodule
)";

// The lookup is done by the shell that std::system starts, so the program itself is not run.
bool have(const char* program) {
    std::string cmd = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened looks the same as a command that printed nothing, so callers
    // have to check for an empty result.
    if (!pipe) return lines;
    char buffer[4096];
    // fgets keeps the newline, which is stripped below; a line of 4096 characters or more would
    // arrive as several entries.
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// "path H" for every instantiated block that declares H, walking the generate hierarchy.
void collect(const Scope& scope, const std::string& path, std::vector<std::string>& out) {
    if (const Symbol* h = scope.find("H"); h && h->kind == SymbolKind::Parameter)
        out.push_back(path + " " + integer_text(h->as<ParameterSymbol>().get_value()));
    for (const Symbol* m : scope.members()) {
        if (auto* block = m->as_if<GenerateBlockSymbol>()) {
            // The three case branches share the name `c` and only the one for 3 is instantiated.
            // Without this test the others could add "top.c 1" and "top.c 9".
            if (!block->is_uninstantiated()) collect(*block, path + "." + std::string(block->external_name()), out);
        } else if (auto* array = m->as_if<GenerateBlockArraySymbol>()) {
            for (const GenerateBlockSymbol* e : array->entries()) {
                // The index is the genvar value, not the position: the first pass of `neg` gives
                // "top.neg[-2]", as %m prints it.
                const std::string index = e->array_index()->to_string(LiteralBase::Decimal);
                collect(*e, path + "." + std::string(array->external_name()) + "[" + index + "]", out);
            }
        }
    }
}

class GenerateOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run in parallel out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("korvel_generate_oracle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a tool reads it.
        std::ofstream(dir_ / "top.sv") << kDesign;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(GenerateOracle, HierarchyMatchesIverilog) {
    if (!have("iverilog") || !have("vvp")) GTEST_SKIP() << "iverilog is not installed";
    const std::string src = (dir_ / "top.sv").string();
    const std::string exe = (dir_ / "top.vvp").string();
    ASSERT_EQ(std::system(("iverilog -g2012 -o '" + exe + "' '" + src + "' > /dev/null 2>&1").c_str()), 0);
    std::vector<std::string> expected = run_lines("vvp -n '" + exe + "' 2>/dev/null");
    // rfind with position 0 matches only at the start of the line, so simulator messages are
    // dropped and lines that begin with the top's name stay.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& l) { return l.rfind("top", 0) != 0; }),
                   expected.end());
    // Two empty lists would compare equal, so a simulation without output must fail here. The
    // design gives 12 lines: 3 + 2 + 2 + 1 from `row`, one from the case and three from `neg`.
    ASSERT_FALSE(expected.empty());

    Compiled c(kDesign);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    std::vector<std::string> actual;
    collect(c.top("top"), "top", actual);
    // The order in which initial blocks run at time 0 is not defined, so only the sorted lists are
    // comparable. Duplicates stay in, so a block visited twice is still noticed.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

TEST_F(GenerateOracle, VerilatorAcceptsTheDesign) {
    if (!have("verilator")) GTEST_SKIP() << "verilator is not installed";
    const std::string src = (dir_ / "top.sv").string();
    EXPECT_EQ(std::system(("verilator --lint-only -Wno-fatal '" + src + "' > /dev/null 2>&1").c_str()), 0);
    Compiled c(kDesign);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
}

}  // namespace
}  // namespace korvel::sv::test
