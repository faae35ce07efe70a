// The command line, source files and builds on bad or unusual input: each case
// runs `korvel compile` in-process over small fixtures written into a fresh
// directory ("{d}" in texts and arguments stands for it) and checks the exit
// code, what standard error says and what it must not say, and the files that
// must not have been written.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

// The search resumes behind the inserted directory, at `at + dir.size()`, so a directory that
// itself contained "{d}" is not expanded again and the loop ends. With dir "/tmp/x", "{d}/a.sv"
// becomes "/tmp/x/a.sv" and the next search starts at offset 6. Text without the mark comes back
// unchanged.
std::string replace_dir(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("{d}"); at != std::string::npos; at = text.find("{d}", at + dir.size())) {
        text.replace(at, 3, dir);
    }
    return text;
}

// What one in-process run left behind. The -1 stands until run_korvel stores what Application::run
// returned; no case expects -1, so a result that was never filled in cannot pass.
struct RunResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs a command line inside the test process and gathers its exit code and both output streams.
// Each call builds its own Application, so options parsed in one run are not held in the object
// used by the next.
RunResult run_korvel(const std::vector<std::string>& args) {
    // The program name takes the first place, as in argv, so callers pass just what a user would
    // type after it.
    std::vector<std::string> line = {"korvel"};
    line.insert(line.end(), args.begin(), args.end());
    // The capture is set up before the application runs and must still be alive when out() and
    // err() are read below; both are copied into the result before it goes out of scope.
    CapturedOutput captured;
    Application app;
    RunResult result;
    result.exit_code = app.run(line);
    result.out = captured.out();
    result.err = captured.err();
    return result;
}

// Counts occurrences that do not overlap, since the search steps over the whole of a match: "aa"
// is found once in "aaa". `part` must not be empty, because its length is what moves the search
// forward.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Length in bytes of the longest line, without its newline; 0 for empty text. A last line that has
// no newline counts too.
std::size_t longest_line(const std::string& text) {
    std::istringstream lines(text);
    std::size_t longest = 0;
    for (std::string line; std::getline(lines, line);) longest = std::max(longest, line.size());
    return longest;
}

// One row of the table in cases(). The rows are positional initializers, so the order of the
// fields is part of the format: a new field belongs at the end and needs a default, or the
// existing rows shift or stop compiling. A row may leave out the fields from err_lacks on.
struct Case {
    std::string name;
    // The contents may use "{d}", which the file lists need to name their sources; the names are
    // passed to TempDir::write as they stand.
    std::vector<std::pair<std::string, std::string>> files;  // name and content below {d}
    std::vector<std::string> args;
    int exit_code;
    // Each text must occur somewhere in standard error, in no particular order. "{d}" is expanded
    // before the search, so a message can be checked together with the full path it prints.
    std::vector<std::string> err_has;
    // Searched exactly as written: "{d}" is not expanded here, so a text with a path in it would
    // be looked for literally. The search is case-sensitive, which lets a row demand "Error:" and
    // rule out "error:" at once.
    std::vector<std::string> err_lacks = {};
    std::vector<std::string> absent = {};  // paths that must not exist afterwards
    // A negative value turns the check off; 0 would demand that no such diagnostic is shown.
    int printed_errors = -1;               // number of "error:" diagnostics shown, when checked
};

std::string many_errors(int count) {
    std::string text = "module top;\n  wire x;\n";
    for (int i = 0; i < count; ++i) text += "  assign x = nope" + std::to_string(i) + ";\n";
    return text + "endmodule\n";
}

// Two parameters whose types have close limits for the -G rows. W is a signed 32-bit int, so
// -2147483648 fits and 2147483648 is one too many; B has four unsigned bits, so 4'hF fits while 16
// and -1 do not.
const std::string params = "module top #(parameter int W = 4, parameter logic [3:0] B = 0); endmodule\n";
// The smallest design without errors, for rows in which the arguments, the file list or the
// encoding are what is tested.
const std::string clean = "module top; endmodule\n";

// Builds the table that BadAndUnusualInput walks through. For the error limit the numbers follow
// from many_errors(150): the default of 100 leaves 50 unshown, a limit of 3 leaves 147, and 0
// lifts the limit so that all 150 are printed. The closing count of the lint runs stays at 150
// whatever was shown. Rows rejected while the options are parsed expect a CLI11 exit code instead
// of 1.
std::vector<Case> cases() {
    // Texts that a message about a bad -G value must not show, because the user never wrote them.
    // The values concerned, "3)" and "nope", have two and four characters, so a position at column
    // 25 would lie outside them; the row for "nope" expects column 1, counted from the start of
    // the value itself.
    const std::string internals[] = {"__override", "localparam", "<override W>:1:25"};
    const std::vector<std::string> no_internals(std::begin(internals), std::end(internals));
    return {
        // --error-limit
        {"default error limit", {{"e.sv", many_errors(150)}}, {"compile", "--lint-only", "{d}/e.sv"}, 1,
         {"error limit of 100 reached; 50 more error(s) not shown", "Compilation produced 150 error(s)"}, {}, {}, 100},
        {"given error limit", {{"e.sv", many_errors(150)}}, {"compile", "-o", "{d}/obj", "--error-limit", "3", "{d}/e.sv"},
         1, {"error limit of 3 reached; 147 more error(s) not shown"}, {}, {}, 3},
        {"no error limit", {{"e.sv", many_errors(150)}}, {"compile", "--lint-only", "--error-limit", "0", "{d}/e.sv"}, 1,
         {"Compilation produced 150 error(s)"}, {"error limit"}, {}, 150},
        // Source files
        {"UTF-8 byte-order mark", {{"bom.sv", "\xEF\xBB\xBF" + clean}}, {"compile", "--lint-only", "{d}/bom.sv"}, 0, {}},
        {"UTF-16 source", {{"wide.sv", std::string("\xFF\xFEm\0o\0d\0u\0l\0e\0 \0t\0;\0", 20)}},
         {"compile", "--lint-only", "{d}/wide.sv"}, 1,
         {"Error: Cannot read source file '{d}/wide.sv': is encoded in UTF-16 or UTF-32"}, {"error:"}},
        {"device as source", {}, {"compile", "--lint-only", "/dev/zero"}, 1,
         {"Cannot read source file '/dev/zero': is a device, not a regular file"}},
        // --top
        {"empty top", {{"t.sv", clean}}, {"compile", "--lint-only", "--top", "", "{d}/t.sv"},
         static_cast<int>(CLI::ExitCodes::ValidationError), {"--top: the value must not be empty"}},
        {"unknown top in lint", {{"t.sv", clean}}, {"compile", "--lint-only", "--top", "nosuch", "{d}/t.sv"}, 1,
         {"Error: Top module 'nosuch' not found in design"}, {"Lint passed"}},
        {"top name too long for the simulators' file names",
         {{"long.sv", "module " + std::string(300, 'm') + "(input logic a, output logic y);\n  assign y = a;\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "{d}/long.sv"}, 1,
         {"is 300 characters long; the simulators are named after it and allow at most 240"}, {"Build failed"}},
        // Global options after the command
        {"global option after the command", {{"t.sv", clean}}, {"compile", "-O", "9", "{d}/t.sv"},
         static_cast<int>(CLI::ExitCodes::ExtrasError), {"-O is a global option: give it before the command"},
         {"File does not exist"}},
        {"long global option after the command", {{"t.sv", clean}}, {"compile", "--opt-level=2", "{d}/t.sv"},
         static_cast<int>(CLI::ExitCodes::ExtrasError), {"--opt-level is a global option"}},
        // -G
        {"unknown parameter", {{"p.sv", params}}, {"compile", "--lint-only", "-GX=3", "{d}/p.sv"}, 1,
         {"invalid parameter override 'X=3': no top-level module has a parameter named 'X'"}},
        {"malformed value", {{"p.sv", params}}, {"compile", "--lint-only", "-GW=3)", "{d}/p.sv"}, 1,
         {"invalid parameter override 'W=3)': the value is not a valid expression"}, no_internals},
        {"no value", {{"p.sv", params}}, {"compile", "--lint-only", "-GW", "{d}/p.sv"}, 1,
         {"invalid parameter override 'W': expected NAME=VALUE"}},
        {"value naming nothing", {{"p.sv", params}}, {"compile", "--lint-only", "-GW=nope", "{d}/p.sv"}, 1,
         {"<override W>:1:1: error: use of undeclared identifier 'nope'\nnope\n^~~~\n"}, no_internals},
        {"value too wide for a vector", {{"p.sv", params}}, {"compile", "--lint-only", "-GB=16", "{d}/p.sv"}, 1,
         {"value of parameter override 'B=16' does not fit parameter 'B' of type 'logic[3:0]'"}},
        {"negative value for an unsigned vector", {{"p.sv", params}}, {"compile", "--lint-only", "-GB=-1", "{d}/p.sv"},
         1, {"does not fit parameter 'B'"}},
        {"value too large for int", {{"p.sv", params}}, {"compile", "--lint-only", "-GW=2147483648", "{d}/p.sv"}, 1,
         {"does not fit parameter 'W' of type 'int'"}},
        {"values at the edges of their types", {{"p.sv", params}},
         {"compile", "--lint-only", "-GW=-2147483648", "-GB=4'hF", "{d}/p.sv"}, 0, {}, {"error"}},
        // File lists
        {"list with a byte-order mark and CRLF endings", {{"a.sv", clean}, {"l.f", "\xEF\xBB\xBF{d}/a.sv\r\n# note\r\n"}},
         {"compile", "--lint-only", "-f", "{d}/l.f"}, 0, {}},
        {"list holding a NUL byte", {{"a.sv", clean}, {"nul.f", std::string("{d}/a.sv\nb\0.sv\n", 15)}},
         {"compile", "--lint-only", "-f", "{d}/nul.f"}, 1, {"Error: File list {d}/nul.f line 2 holds a NUL byte"}},
        {"file listed twice", {{"a.sv", clean}, {"twice.f", "{d}/a.sv\n{d}/./a.sv\n"}},
         {"compile", "--lint-only", "{d}/a.sv", "-f", "{d}/twice.f"}, 0, {}, {"duplicate definition"}},
        // Paths the build cannot carry
        {"output directory with a semicolon", {{"t.sv", clean}}, {"compile", "-o", "{d}/out;x", "{d}/t.sv"}, 1,
         {"Error: Output directory \"{d}/out;x\" contains ';'"}, {}, {"{d}/out", "{d}/out;x"}},
        {"output directory with a double quote", {{"t.sv", clean}}, {"compile", "-o", "{d}/out\"x", "{d}/t.sv"}, 1,
         {"contains '\"'"}, {}, {"{d}/out\"x"}},
        {"output directory with a backslash", {{"t.sv", clean}}, {"compile", "-o", "{d}/out\\x", "{d}/t.sv"}, 1,
         {"contains '\\'"}, {}, {"{d}/out\\x"}},
        {"module name leading out of the output directory",
         {{"esc.sv", "module \\../escaped (output logic y); assign y = 1'b0; endmodule\n"
                     "module top(output logic y); \\../escaped  u(.y(y)); endmodule\n"}},
         {"compile", "-o", "{d}/obj", "{d}/esc.sv"}, 1, {"Error: Module name '../escaped' cannot be compiled"}, {},
         {"{d}/escaped.hpp"}},
        // Designs that would give C++ that cannot build
        {"constant overflowing to infinity",
         {{"inf.sv", "module top;\n  localparam real R = 1.0e308 * 10.0;\n  real r = R;\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "{d}/inf.sv"}, 1, {"{d}/inf.sv:2:23: error: constant expression has no finite"}},
        {"real literal too large", {{"big.sv", "module top;\n  real r = 1e400;\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "{d}/big.sv"}, 1, {"{d}/big.sv:2:12: error: real literal '1e400' is too large"}},
        {"recursive instantiation without a top",
         {{"rec.sv", "module a; b u(); endmodule\nmodule b; a u(); endmodule\n"}},
         {"compile", "-o", "{d}/obj", "{d}/rec.sv"}, 1,
         {"{d}/rec.sv:1:8: error: no top-level module: every module ('a', 'b') is instantiated by another"}},
        // A routine called through an interface port writes the port's copy of the interface,
        // which is copied out to the interface; that needs the copy to be the member's only
        // writer.
        {"interface routine called through a port, the member written by the parent too",
         {{"port.sv", "interface wbus;\n  logic [7:0] data;\n"
                      "  task automatic put(input logic [7:0] d); data = d; endtask\n"
                      "  modport user(input data, import put);\nendinterface\n"
                      "module user(input logic clk, wbus.user bus);\n"
                      "  always @(posedge clk) bus.put(8'd1);\nendmodule\n"
                      "module top(input logic clk);\n  wbus b();\n  user u(.clk(clk), .bus(b));\n"
                      "  always @(negedge clk) b.put(8'd2);\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/port.sv"}, 1,
         {"port.sv:7: unsupported: call of 'put' through the interface port 'bus' of module 'user': the routine "
          "writes the interface's variable 'data', and module 'top' writes it too, calling 'put'"},
         {},
         {"{d}/obj/build"}},
        {"interface routine called through two ports",
         {{"port.sv", "interface wbus;\n  logic [7:0] data;\n"
                      "  task automatic put(input logic [7:0] d); data = d; endtask\n"
                      "  modport user(input data, import put);\nendinterface\n"
                      "module user(input logic clk, wbus.user bus);\n"
                      "  always @(posedge clk) bus.put(8'd1);\nendmodule\n"
                      "module top(input logic clk);\n  wbus b();\n  user u(.clk(clk), .bus(b));\n"
                      "  user v(.clk(clk), .bus(b));\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/port.sv"}, 1,
         {"port.sv:7: unsupported: call of 'put' through the interface port 'bus' of module 'user': the routine "
          "writes the interface's variable 'data', and it is written through more than one port in module 'top'"},
         {},
         {"{d}/obj/build"}},
        // A module writing a member through a port without a modport writes its own copy, which
        // is copied out to the interface: the copy must be the member's only writer too.
        {"interface member written directly through two ports",
         {{"port.sv", "interface wbus;\n  logic [7:0] data;\nendinterface\n"
                      "module user(input logic clk, wbus bus);\n"
                      "  always @(posedge clk) bus.data <= 8'd1;\nendmodule\n"
                      "module top(input logic clk);\n  wbus b();\n  user u(.clk(clk), .bus(b));\n"
                      "  user v(.clk(clk), .bus(b));\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/port.sv"}, 1,
         {"port.sv:5: unsupported: module 'user' writes the interface's variable 'data' through the interface "
          "port 'bus', and it is written through more than one port in module 'top'"},
         {},
         {"{d}/obj/build"}},
        // A port of an array of interfaces holds no copies that could be copied out.
        {"interface member written through a port of an array of interfaces",
         {{"port.sv", "interface wbus;\n  logic [7:0] data;\nendinterface\n"
                      "module user(input logic clk, wbus bus [2]);\n"
                      "  always @(posedge clk) bus[1].data <= 8'd1;\nendmodule\n"
                      "module top(input logic clk);\n  wbus b [2] ();\n  user u(.clk(clk), .bus(b));\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/port.sv"}, 1,
         {"port.sv:5: unsupported: module 'user' writes the interface's variable 'data' through the interface "
          "port 'bus', and the port is an array of interfaces"},
         {},
         {"{d}/obj/build"}},
        {"array of chandles",
         {{"handles.sv", "module top;\n  chandle hs [2];\n  initial hs[0] = null;\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/handles.sv"}, 1,
         {"handles.sv:2:11: unsupported: variable 'hs' is an array of chandles"},
         {},
         {"{d}/obj/build"}},
        // A top name lets a run go on despite errors, but not past these.
        {"recursive instantiation, top named",
         {{"rec.sv", "module a; b u(); endmodule\nmodule b; a u(); endmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "a", "{d}/rec.sv"}, 1,
         {"no top-level module", "Error: Compilation produced 1 error(s)"}, {"continuing"}, {"{d}/obj/build"}},
        {"recursive instantiation below the top",
         {{"rec.sv", "module a; b u(); endmodule\nmodule b; a u(); endmodule\nmodule top; a x(); endmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/rec.sv"}, 1, {"exceeds the depth limit"}, {"continuing"},
         {"{d}/obj/build"}},
        {"infinite constant, top named",
         {{"inf.sv", "module top;\n  localparam real R = 1.0e308 * 10.0;\n  real r = R;\nendmodule\n"}},
         {"compile", "-o", "{d}/obj", "--top", "top", "{d}/inf.sv"}, 1, {"no finite real value"}, {"continuing"},
         {"{d}/obj/build"}},
    };
}

// Runs the rows one after another. The checks are EXPECT and not ASSERT, so a failing row does not
// hide the rows after it, and the messages carry the row's name because the line number is the
// same for all of them.
TEST(CommandLineRobustness, BadAndUnusualInput) {
    for (const Case& c : cases()) {
        // Declared inside the loop so that each row starts in a new directory. Files left by an
        // earlier row could otherwise satisfy or spoil the checks for absent paths.
        TempDir dir;
        const std::string d = dir.path().string();
        // The files must exist before the run, and their contents need the real directory because
        // the file lists name their sources by full path.
        for (const auto& [name, content] : c.files) dir.write(name, replace_dir(content, d));
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(replace_dir(arg, d));
        const RunResult result = run_korvel(args);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.name << '\n' << result.err;
        for (const std::string& part : c.err_has) {
            EXPECT_NE(result.err.find(replace_dir(part, d)), std::string::npos) << c.name << '\n' << result.err;
        }
        for (const std::string& part : c.err_lacks) {
            EXPECT_EQ(result.err.find(part), std::string::npos) << c.name << '\n' << result.err;
        }
        for (const std::string& path : c.absent) {
            // Looks for files and directories alike. A refused output directory must not have been
            // created, and a build that was stopped must not have left its build directory.
            EXPECT_FALSE(std::filesystem::exists(replace_dir(path, d))) << c.name << ": " << replace_dir(path, d);
        }
        // The test for a negative value has to come before the cast below, which would turn -1
        // into the largest std::size_t.
        if (c.printed_errors >= 0) {
            // The colon and space in front restrict the count to diagnostics of the form
            // "file:line:column: error: ". The closing "Error: Compilation produced 150 error(s)"
            // and the note about the limit do not match.
            EXPECT_EQ(count_of(result.err, ": error: "), static_cast<std::size_t>(c.printed_errors)) << c.name;
        }
    }
}

// A diagnostic on a line of many thousand characters echoes only an excerpt.
TEST(CommandLineRobustness, DiagnosticOnAHugeLineStaysShort) {
    TempDir dir;
    // The bad name stands between two runs of 20000 spaces, at column 20032, so an excerpt has to
    // be cut on both sides of it. write() returns the path that is then passed as the source
    // argument.
    const std::string source =
        dir.write("long.sv", "module top; wire x; assign x = " + std::string(20000, ' ') + "nope + " +
                                 std::string(20000, ' ') + "1; endmodule\n");
    const RunResult result = run_korvel({"compile", "--lint-only", source});
    EXPECT_EQ(result.exit_code, 1);
    // A failure prints just the first 500 characters, since the output at fault may hold the whole
    // line of more than 40000.
    EXPECT_NE(result.err.find("use of undeclared identifier 'nope'"), std::string::npos) << result.err.substr(0, 500);
    // The bound covers all lines of standard error: the message with its path, the echoed excerpt
    // and the line of markers below it.
    EXPECT_LE(longest_line(result.err), 260u);
}

// Designs that code generation once choked on run through it: a module name
// longer than a file name may be, and a constant of 200 000 bits. The build is
// kept from starting by a directory in the place of CMakeLists.txt.
TEST(CommandLineRobustness, LongNamesAndWideConstantsReachTheBuild) {
    TempDir dir;
    // 400 characters exceed the 255 that common file systems allow for one name, so the name
    // cannot be used for a file as it is. The module is instantiated below `top`; the limit of 240
    // that the table checks concerns the top module, after which the simulators are named.
    const std::string name(400, 'm');
    const std::string source = dir.write(
        "big.sv", "module " + name + "(output logic [199999:0] y);\n  assign y = 200000'h" + std::string(50000, '5') +
                      ";\nendmodule\nmodule top(output logic [199999:0] y);\n  " + name + " u(.y(y));\nendmodule\n");
    const std::filesystem::path out = dir.path() / "obj";
    // Creates `obj` as well as the blocking directory in it. A directory cannot be opened as a
    // file for writing, so the run stops at CMakeLists.txt.
    std::filesystem::create_directories(out / "CMakeLists.txt");
    const RunResult result = run_korvel({"compile", "-o", out.string(), source});
    EXPECT_EQ(result.exit_code, 1);
    // This message shows how far the run came: it passed the long name and the constant of 50000
    // hex digits, 4 bits each, and failed at the planted obstacle and not before it.
    EXPECT_NE(result.err.find("Error: Cannot create CMakeLists.txt"), std::string::npos) << result.err;
    std::size_t module_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string file = entry.path().filename().string();
        // Checked for all entries of the output directory, so files that derive their names from
        // the module in some other way are covered too.
        EXPECT_LE(file.size(), 255u) << file;
        // rfind with position 0 tests for a prefix. Four letters are enough to tell the files of
        // the long-named module from those of `top` and from CMakeLists.txt.
        if (file.rfind("mmmm", 0) == 0) ++module_files;
    }
    EXPECT_EQ(module_files, 2u);  // the header and the source of the long-named module
}

}  // namespace
}  // namespace korvel::cli
