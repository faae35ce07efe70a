// Hostile inputs found by the fuzzer (tools/fuzz), minimized: each run of the built
// `korvel compile --lint-only` must end on its own, with the expected exit code, a
// located diagnostic naming the limit, and bounded output.
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

// Each table row becomes a directory holding input.sv and its extra headers, in which the built
// program is run through a shell. The run's end, exit code, expected message and output size are
// then checked. Sources come from functions called inside the loop, so a large input is built only
// when its row is reached. Rows that should fail must also name a file and position in their first
// error.
std::string repeat(const std::string& text, int count) {
    std::string out;
    // The cast comes before the multiplication, so the product is computed in std::size_t rather
    // than int.
    out.reserve(text.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

struct RunResult {
    bool exited = false;  // false: killed by a signal or by the time limit
    // Stays -1 if the pipe cannot be opened or the shell itself does not exit normally.
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

// Runs `korvel compile --lint-only input.sv` in `dir`, killed after 120 seconds.
RunResult lint(const testing::TempDir& dir) {
    // Changing into the directory first lets the program be given the bare name input.sv, which
    // the position check later expects at the start of a line. The quotes keep paths with spaces
    // whole.
    const std::string command = "cd '" + dir.path().string() + "' && timeout -s KILL 120 '" + KORVEL_EXE +
                                "' compile --lint-only -I . input.sv 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    // The pipe has been read to its end by now, so the program cannot be stuck writing to a full
    // pipe while pclose waits for it.
    const int status = ::pclose(pipe);
    // 124 and 137 are the statuses that mean timeout stepped in: 137 is 128 + 9, the number of
    // SIGKILL.
    result.exited = WIFEXITED(status) && WEXITSTATUS(status) != 124 && WEXITSTATUS(status) != 137;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

struct HostileCase {
    const char* name;
    std::function<std::string()> source;
    std::map<std::string, std::string> extra_files;
    int exit_code;
    const char* expected;  // a located message, "file:line:col: error: ..." without the position
    // Upper bound in bytes for both streams together.
    std::size_t max_output;
};

// The nesting rows use 5000 to 100000 levels, far above the limit of 1024. The guarded cycle must
// pass: input.sv opens a.svh, which opens b.svh, which opens a.svh again. A is defined by then, so
// the second copy is skipped, and two open copies stay within the include limit.
TEST(Robustness, HostileInputsEndWithALocatedErrorAndBoundedOutput) {
    // Left without endmodule, so each row that uses it closes the module itself. The lambdas hold
    // it by reference, so it must outlive the loop that calls them.
    const std::string module_head = "module fz;\nlogic [7:0] a, y;\nlogic x;\n";
    const HostileCase cases[] = {
        {"deep parentheses", [&] { return module_head + "assign y = " + repeat("(", 100000) + "a;\nendmodule\n"; },
         {}, 1, "error: nesting depth limit of 1024 exceeded", 8192},
        {"long operator chain", [&] { return module_head + "assign y = a" + repeat(" ** a", 20000) + ";\nendmodule\n"; },
         {}, 1, "error: nesting depth limit of 1024 exceeded", 8192},
        {"select chain", [&] { return module_head + "assign y = a" + repeat("[0]", 20000) + ";\nendmodule\n"; },
         {}, 1, "error: nesting depth limit of 1024 exceeded", 8192},
        {"nested replication braces",
         [&] { return module_head + "assign y = {a" + repeat("{", 50000) + "a;\nendmodule\n"; }, {}, 1,
         "error: nesting depth limit of 1024 exceeded", 8192},
        {"deep blocks", [&] { return module_head + "initial " + repeat("begin ", 50000) + "x = 1;\nendmodule\n"; },
         {}, 1, "error: nesting depth limit of 1024 exceeded", 8192},
        {"deep structs",
         [&] {
             // 5000 openings meet 4999 inner closings plus the one before t, so the braces balance
             // and depth is the only thing to report.
             return module_head + "typedef " + repeat("struct packed { ", 5000) + "logic a;" + repeat(" } f;", 4999) +
                    " } t;\nendmodule\n";
         },
         {}, 1, "error: nesting depth limit of 1024 exceeded", 8192},
        {"double self-include", [] { return std::string("`include \"self.svh\"\nmodule fz; endmodule\n"); },
         {{"self.svh", "`include \"self.svh\"\n`include \"self.svh\"\n"}}, 1,
         "self.svh:1:10: error: recursive include of 'self.svh' exceeds the limit of 2 open copies of one file",
         8192},
        {"exponential instance tree",
         [] {
             // Each level doubles the instances: N = 40 would give 2^41 - 1 of them. A full tree
             // passes 250000 at 18 levels (262143), so the limit has to stop the expansion early.
             return std::string("module fz #(parameter N = 0);\n"
                                "if (N > 0) begin : b fz #(N - 1) l(); fz #(N - 1) r(); end\n"
                                "endmodule\nmodule top; fz #(40) u(); endmodule\n");
         },
         {}, 1, "error: instance count limit of 250000 exceeded", 8192},
        {"megabyte identifier",
         [&] { return module_head + "assign y = " + std::string(1000000, 'q') + ";\nendmodule\n"; }, {}, 1,
         "error: use of undeclared identifier 'qqqq", 4096},
        // Every assignment reports an error: binding them stays linear in the number of
        // errors already reported (it rescanned them all for each assignment).
        {"error flood of undeclared names",
         [] {
             // Each line uses names of its own, so no error repeats an earlier one. 200000
             // messages could not fit in 65536 bytes, so the output has to be cut off.
             std::string text = "module fz;\n";
             for (int i = 0; i < 200000; ++i) text += "assign u" + std::to_string(i) + " = v" + std::to_string(i) + ";\n";
             return text + "endmodule\n";
         },
         {}, 1, "error: use of undeclared identifier 'v0'", 65536},
        {"error flood of forbidden implicit nets",
         [] {
             // The right side is a constant, which leaves the undeclared name on the left as the
             // only error in each line.
             std::string text = "`default_nettype none\nmodule fz;\n";
             for (int i = 0; i < 200000; ++i) text += "assign u" + std::to_string(i) + " = 1'b0;\n";
             return text + "endmodule\n";
         },
         {}, 1, "error: implicit declaration of 'u0' is not allowed with `default_nettype none", 65536},
        {"guarded include cycle",
         [] { return std::string("`include \"a.svh\"\nmodule fz; wire [7:0] w = `A + `B; endmodule\n"); },
         {{"a.svh", "`ifndef A\n`define A 1\n`include \"b.svh\"\n`endif\n"},
          {"b.svh", "`ifndef B\n`define B 2\n`include \"a.svh\"\n`endif\n"}},
         0, "Lint passed - no errors found", 8192},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        dir.write("input.sv", c.source());
        for (const auto& [name, text] : c.extra_files) dir.write(name, text);
        const RunResult result = lint(dir);
        // A run that was killed ends the whole test here, and later rows are not tried. Messages
        // quote at most 2000 characters, so a failure does not flood the log.
        ASSERT_TRUE(result.exited) << "killed: " << result.output.substr(0, 2000);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.output.substr(0, 2000);
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output.substr(0, 2000);
        EXPECT_LE(result.output.size(), c.max_output) << result.output.substr(0, 2000);
        if (c.exit_code != 0) {
            // The first error names the input and a position in it.
            const std::size_t error = result.output.find(": error: ");
            ASSERT_NE(error, std::string::npos) << result.output.substr(0, 2000);
            // If the error is on the first line, rfind returns npos, and adding 1 wraps it to 0,
            // the start of the output.
            const std::size_t line_start = result.output.rfind('\n', error) + 1;
            // Both names are 9 characters long with their colon. The self-include row reports its
            // error inside the header, hence the second choice.
            EXPECT_TRUE(result.output.compare(line_start, 9, "input.sv:") == 0 ||
                        result.output.compare(line_start, 9, "self.svh:") == 0)
                << result.output.substr(line_start, 200);
        }
    }
}

}  // namespace
}  // namespace korvel::cli
