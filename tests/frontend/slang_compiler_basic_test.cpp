// SlangCompiler: sources from files and texts, include directories, defines, parameter overrides,
// compile-once behaviour, the errors that count, and the report of unreadable source paths.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/slang_compiler.hpp"

namespace korvel::frontend {
namespace {

namespace fs = std::filesystem;

// A fresh directory below the system's temporary directory, removed with the fixture.
class TempDir {
public:
    // The name joins the process id and a counter, so test processes running side by side and
    // several TempDir objects in one test get different directories: the first in process 4711 is
    // korvel_slang_compiler_4711_0.
    TempDir() {
        path_ = fs::temp_directory_path() / ("korvel_slang_compiler_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(counter_++));
        // Process ids are reused, so a directory left by an earlier run may have the same name;
        // clearing it makes the new one start empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code reports a failed removal through ec instead of throwing
        // filesystem_error, which would end the process when it left a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Creates missing parent directories, so a name such as inc/widths.svh works. The stream is a
    // temporary closed at the end of its statement, so the text is written out before the path is
    // returned.
    std::string write(const std::string& name, const std::string& text) const {
        fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file.string();
    }
    std::string path(const std::string& name = "") const { return (path_ / name).string(); }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Returns the formatted messages, not codes, of the diagnostics that count. It needs an earlier
// compile(), since get_compilation() is null before that.
std::vector<std::string> error_codes(SlangCompiler& compiler) {
    std::vector<std::string> codes;
    for (const sv::Diagnostic& d : compiler.get_compilation()->get_all_diagnostics()) {
        if (SlangCompiler::counts_as_error(d)) codes.push_back(d.format_message());
    }
    return codes;
}

TEST(SlangCompilerFiles, FilesShareOneCompilationUnitInListOrder) {
    TempDir dir;
    SlangCompiler compiler;
    // The macro defined in the first file is visible in the second.
    ASSERT_TRUE(compiler.add_file(dir.write("defs.sv", "`define W 12\n")));
    // W expands to 12 here only if both files form one compilation unit; parsed separately, the
    // macro would be undefined and has_errors() would be true.
    ASSERT_TRUE(compiler.add_file(dir.write("top.sv", "module top; logic [`W-1:0] x; endmodule\nmodule other; endmodule\n")));
    ASSERT_TRUE(compiler.compile());
    EXPECT_FALSE(compiler.has_errors()) << testing::PrintToString(error_codes(compiler));
    EXPECT_EQ(compiler.error_count(), 0u);
    // The file declares top before other, so the expected list shows that names come back sorted
    // rather than in source order.
    EXPECT_EQ(compiler.get_module_names(), (std::vector<std::string>{"other", "top"}));
}

TEST(SlangCompilerFiles, MissingPathsAndIncludeDirectoriesAreRefused) {
    TempDir dir;
    SlangCompiler compiler;
    EXPECT_FALSE(compiler.add_file(dir.path("absent.sv")));
    EXPECT_TRUE(compiler.add_file(dir.path()));  // an existing directory is accepted here
    EXPECT_FALSE(compiler.add_include_dir(dir.path("absent")));
    EXPECT_FALSE(compiler.add_include_dir(dir.write("plain.svh", "")));
    EXPECT_TRUE(compiler.add_include_dir(dir.path()));
}

TEST(SlangCompilerFiles, IncludeDirectoriesAndDefinesReachTheSources) {
    TempDir dir;
    dir.write("inc/widths.svh", "localparam int W = `BASE + 1;\n");
    SlangCompiler compiler;
    // Both forms of a define are used: NAME=value and a bare NAME, which ifdef tests. BASE=7 makes
    // W 7 + 1 = 8, so extra is [7:0].
    compiler.add_define("BASE=7");
    compiler.add_define("USE_EXTRA");
    ASSERT_TRUE(compiler.add_include_dir(dir.path("inc")));
    compiler.add_file(dir.write("top.sv",
                                "module top;\n`include \"widths.svh\"\n"
                                "`ifdef USE_EXTRA\nlogic [W-1:0] extra;\n`endif\nendmodule\n"));
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(error_codes(compiler), std::vector<std::string>{});
    const sv::RootSymbol& root = compiler.get_compilation()->get_root();
    ASSERT_EQ(root.top_instances().size(), 1u);
    // extra exists only when USE_EXTRA was defined, and its 8 bits need both BASE and the include
    // directory to have taken effect.
    const sv::Symbol* extra = root.top_instances()[0]->body().find("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->as<sv::ValueSymbol>().get_type().get_bit_width(), 8u);
}

TEST(SlangCompilerFiles, ParameterOverridesApplyToTheTopInstance) {
    SlangCompiler compiler;
    // The default W is 2, so a width of 5 below can come only from the override, which is set
    // before compile().
    compiler.set_param_overrides({"W=5"});
    compiler.add_source("top.sv", "module top #(parameter int W = 2); logic [W-1:0] x; endmodule\n");
    ASSERT_TRUE(compiler.compile());
    const sv::RootSymbol& root = compiler.get_compilation()->get_root();
    ASSERT_EQ(root.top_instances().size(), 1u);
    EXPECT_EQ(root.top_instances()[0]->body().find("x")->as<sv::ValueSymbol>().get_type().get_bit_width(), 5u);
}

// A directory or unreadable path among the files must not silently drop the other files: the
// run fails and names the path.
TEST(SlangCompilerFiles, UnreadableSourcePathFailsTheRunWithItsPath) {
    TempDir dir;
    SlangCompiler compiler;
    compiler.add_file(dir.write("top.sv", "module top; endmodule\n"));
    const std::string directory = dir.path("rtl");
    fs::create_directories(directory);
    ASSERT_TRUE(compiler.add_file(directory));
    EXPECT_FALSE(compiler.compile());
    EXPECT_NE(compiler.load_error().find(directory), std::string::npos) << compiler.load_error();
    // No module is listed although top.sv is readable: a failed load leaves no partial result.
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{});

    // The same top.sv without the directory compiles, which pins the failure on the directory.
    SlangCompiler clean;
    clean.add_file(dir.path("top.sv"));
    ASSERT_TRUE(clean.compile());
    EXPECT_EQ(clean.load_error(), "");
}

TEST(SlangCompilerFiles, FileRemovedAfterAddingIsReported) {
    TempDir dir;
    SlangCompiler compiler;
    const std::string path = dir.write("gone.sv", "module gone; endmodule\n");
    ASSERT_TRUE(compiler.add_file(path));
    // The file passes the check in add_file() and vanishes afterwards, so the error must come from
    // loading in compile().
    fs::remove(path);
    EXPECT_FALSE(compiler.compile());
    EXPECT_NE(compiler.load_error().find(path), std::string::npos) << compiler.load_error();
}

TEST(SlangCompilerRuns, SecondCompileAnswersFromTheFirstRun) {
    SlangCompiler compiler;
    compiler.add_source("bad.sv", "module top; assign y = undeclared_name; logic y; endmodule\n");
    EXPECT_EQ(compiler.get_compilation(), nullptr);
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{});
    // The first call returns true in spite of the undeclared name: errors in the source are
    // reported by has_errors() and error_count(), not by this return value.
    ASSERT_TRUE(compiler.compile());
    ASSERT_TRUE(compiler.has_errors());
    const uint64_t first = compiler.error_count();
    sv::Compilation* compilation = compiler.get_compilation();
    compiler.add_source("more.sv", "module more; endmodule\n");  // too late: not compiled again
    // A repeated call does no work and returns false because the first run had errors; the clean
    // compiler below gets true from its second call.
    EXPECT_FALSE(compiler.compile());
    EXPECT_EQ(compiler.error_count(), first);
    EXPECT_EQ(compiler.get_compilation(), compilation);
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{"top"});

    SlangCompiler good;
    good.add_source("good.sv", "module top; endmodule\n");
    ASSERT_TRUE(good.compile());
    EXPECT_TRUE(good.compile());
}

TEST(SlangCompilerRuns, MovedCompilerKeepsItsCompilation) {
    SlangCompiler first;
    first.add_source("a.sv", "module a; endmodule\n");
    ASSERT_TRUE(first.compile());
    sv::Compilation* compilation = first.get_compilation();
    SlangCompiler second(std::move(first));
    EXPECT_EQ(second.get_compilation(), compilation);
    EXPECT_EQ(second.get_module_names(), std::vector<std::string>{"a"});
    SlangCompiler third;
    third.add_source("b.sv", "module b; endmodule\n");
    ASSERT_TRUE(third.compile());
    // Move assignment onto a compiler that already holds a result: module b and its compilation
    // give way to those of a.
    third = std::move(second);
    EXPECT_EQ(third.get_compilation(), compilation);
    EXPECT_EQ(third.get_module_names(), std::vector<std::string>{"a"});
    EXPECT_TRUE(third.compile());
}

TEST(SlangCompilerRuns, ModuleNamesLeaveOutInterfacesAndPrograms) {
    SlangCompiler compiler;
    compiler.add_source("a.sv", "interface bus; endinterface\nprogram prog; endprogram\nmodule m2; endmodule\n");
    compiler.add_source("b.sv", "module m1; endmodule\n");
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(compiler.get_module_names(), (std::vector<std::string>{"m1", "m2"}));
}

// One row of the error count table. name becomes part of the test's name, so it must be unique
// among the rows; excluded can be left out when no error is to be ignored.
struct ErrorCountCase {
    const char* name;
    const char* source;
    uint64_t errors;
    // Error diagnostics that are present but must not be counted.
    uint64_t excluded = 0;
};

class SlangCompilerErrorCount : public testing::TestWithParam<ErrorCountCase> {};

TEST_P(SlangCompilerErrorCount, CountsOnlyErrorsThatMatter) {
    SlangCompiler compiler;
    compiler.add_source("t.sv", GetParam().source);
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(compiler.error_count(), GetParam().errors) << testing::PrintToString(error_codes(compiler));
    EXPECT_EQ(compiler.has_errors(), GetParam().errors != 0);
    uint64_t excluded = 0;
    for (const sv::Diagnostic& d : compiler.get_compilation()->get_all_diagnostics()) {
        // Counting the ignored errors separately shows that they are still present in the
        // compilation; a check of error_count() alone would also pass if they had not been
        // reported at all.
        if (d.is_error() && !SlangCompiler::counts_as_error(d)) ++excluded;
    }
    EXPECT_EQ(excluded, GetParam().excluded);
}

// The rows set close neighbours apart: $error is ignored while $fatal counts. In TwoErrors the
// targets a and b are undeclared too, but a continuous assignment declares them implicitly, so
// only nope1 and nope2 are errors. The last argument names the tests after the rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlangCompilerErrorCount,
    testing::Values(
        ErrorCountCase{"Clean", "module top; logic a; assign a = 1'b1; endmodule\n", 0},
        ErrorCountCase{"ElaborationErrorTask", "module top; $error(\"stop here\"); endmodule\n", 0, 1},
        ErrorCountCase{"HierarchicalSystemFunctionArgument",
                       "module sub; logic [5:0] sig; endmodule\n"
                       "module top; sub u(); localparam int N = $bits(u.sig); logic [N-1:0] x; endmodule\n",
                       0, 1},
        ErrorCountCase{"WarningOnly", "module top; logic [3:0] a = 8'hFFF; endmodule\n", 0},
        ErrorCountCase{"UndeclaredIdentifier", "module top; logic a; assign a = nope; endmodule\n", 1},
        ErrorCountCase{"TwoErrors", "module top; assign a = nope1; assign b = nope2; endmodule\n", 2},
        ErrorCountCase{"FatalTaskCounts", "module top; $fatal(1, \"no\"); endmodule\n", 1},
        ErrorCountCase{"ExcludedBesideCounted", "module top; $error(\"e\"); assign a = nope; endmodule\n", 1, 1}),
    [](const testing::TestParamInfo<ErrorCountCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::frontend
