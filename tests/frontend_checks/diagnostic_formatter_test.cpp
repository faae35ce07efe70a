// DiagnosticFormatter against the diagnostics the compile command prints, with and without
// colours, and its counts.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/diagnostic_formatter.hpp"
#include "frontend/slang_compiler.hpp"

namespace korvel::frontend {
namespace {

namespace fs = std::filesystem;

// A source file in a fresh directory, removed with the object.
class SourceFile {
public:
    // The directory is named after the process, so one object should be alive at a time. The
    // temporary stream closes at the end of its statement, which means the compiler and the
    // command both see the finished file.
    SourceFile(const std::string& name, const std::string& text)
        : dir_(fs::temp_directory_path() / ("korvel_diag_fmt_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        path_ = (dir_ / name).string();
        std::ofstream(path_) << text;
    }
    // Also takes away stderr.txt and whatever the compile command wrote to out, as both are placed
    // in this directory. Errors are ignored because a destructor must not throw.
    ~SourceFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& path() const { return path_; }
    std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
    std::string path_;
};

// Standard error of `korvel compile --lint-only <file>`.
std::string korvel_lint_errors(const SourceFile& file) {
    std::string err_file = file.dir() + "/stderr.txt";
    // Quoting the paths lets a temporary directory with spaces pass through the shell. Standard
    // output is discarded so that the returned text holds diagnostics from standard error alone.
    std::string command = std::string("'") + KORVEL_EXE + "' compile --lint-only -o '" + file.dir() + "/out' '" +
                          file.path() + "' >/dev/null 2>'" + err_file + "'";
    // std::system returns a wait status, not an exit code. The program must have ended normally
    // with a non-zero code, since callers pass a design with errors.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "lint of a bad design passed";
    std::ifstream in(err_file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A formatter may be built on a compiler that has not compiled anything; it then reports empty
// text and zero counts.
TEST(DiagnosticFormatter, BeforeCompileThereIsNothing) {
    SlangCompiler compiler;
    DiagnosticFormatter formatter(compiler);
    EXPECT_EQ(formatter.format_all(), "");
    EXPECT_EQ(formatter.warning_count(), 0u);
    EXPECT_EQ(formatter.error_count(), 0u);
}

TEST(DiagnosticFormatter, ErrorsReadAsTheCompileCommandPrintsThem) {
    SourceFile file("bad.sv",
                    "module top(output logic y);\n"
                    "\tassign y = missing_a;\n"
                    "  wire w = missing_b & y;\n"
                    "endmodule\n");
    SlangCompiler compiler;
    ASSERT_TRUE(compiler.add_file(file.path()));
    ASSERT_TRUE(compiler.compile());
    DiagnosticFormatter formatter(compiler);
    std::string text = formatter.format_all();
    EXPECT_EQ(formatter.error_count(), 2u);
    EXPECT_EQ(formatter.warning_count(), 0u);
    // The compile command prints each counted error; with only errors, both texts are the same.
    std::string printed = korvel_lint_errors(file);
    // A substring search lets the command print further lines around the diagnostics, while the
    // formatter's text must still appear in it unbroken.
    EXPECT_NE(printed.find(text), std::string::npos) << "formatter:\n" << text << "korvel:\n" << printed;
    // A tab counts as one column: the tab, "assign y = " and then the name put missing_a at column
    // 13.
    EXPECT_NE(text.find(file.path() + ":2:13: error: "), std::string::npos) << text;
    EXPECT_NE(text.find(file.path() + ":3:12: error: "), std::string::npos) << text;
    // The caret line repeats the tab of the source line and adds 11 spaces, so the caret stays
    // under the name at any tab width.
    EXPECT_NE(text.find("\tassign y = missing_a;\n\t           ^"), std::string::npos) << text;
}

// The $warning task gives the one warning and the undeclared name the one error, so a mix-up of
// the two counts by severity would need both to be wrong at once to go unseen.
TEST(DiagnosticFormatter, WarningsAreCountedAndColoursAreOptional) {
    SlangCompiler compiler;
    ASSERT_TRUE(compiler.add_source("warn.sv",
                                    "module top;\n"
                                    "  $warning(\"check this\");\n"
                                    "  logic x = undeclared;\n"
                                    "endmodule\n"));
    ASSERT_TRUE(compiler.compile());
    DiagnosticFormatter formatter(compiler);
    // The counts are read before format_all is called, so they must not depend on the text having
    // been built.
    EXPECT_EQ(formatter.error_count(), 1u);
    EXPECT_EQ(formatter.warning_count(), 1u);

    std::string plain = formatter.format_all();
    EXPECT_NE(plain.find("warn.sv:2:3: warning: "), std::string::npos) << plain;
    EXPECT_NE(plain.find("warn.sv:3:13: error: "), std::string::npos) << plain;
    // Colour is off unless it is switched on: the plain text holds no escape character.
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;

    formatter.set_color_enabled(true);
    std::string coloured = formatter.format_all();
    EXPECT_NE(coloured.find("\x1b["), std::string::npos);
    EXPECT_NE(coloured, plain);
    // Switching back must give exactly the first text, which shows that repeated calls neither
    // collect output nor keep colour state.
    formatter.set_color_enabled(false);
    EXPECT_EQ(formatter.format_all(), plain);
}

}  // namespace
}  // namespace korvel::frontend
