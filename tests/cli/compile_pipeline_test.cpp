// Stages 1 and 2 of the compile road over real SystemVerilog: lint-only runs,
// error diagnostics and their count, --top given and missing, the automatic top
// choice, dropping unreachable definitions, sources that cannot be read and
// failures raised deep inside the conversion. Runs that would go on to a build
// are stopped in stage 3 (a directory in the place of sv_helpers.hpp).

#include <gtest/gtest.h>

#include "cli/compile_pipeline.hpp"
#include "cli_test_support.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

class CompilePipeline : public ::testing::Test {
protected:
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "korvel");
        CapturedOutput captured;
        Application app;
        const int code = app.run(args);
        out = captured.out();
        err = captured.err();
        return code;
    }
    void block_stage_three() const {
        std::filesystem::create_directories(std::filesystem::path(out_dir) / "sv_helpers.hpp");
    }
    bool out_has(const std::string& text) const { return out.find(text) != std::string::npos; }
    bool err_has(const std::string& text) const { return err.find(text) != std::string::npos; }

    TempDir dir;
    std::string out_dir = (dir.path() / "obj").string();
    std::string out;
    std::string err;
};

constexpr const char* kCleanDesign =
    "module leaf(input logic a, output logic y);\n"
    "    assign y = ~a;\n"
    "endmodule\n"
    "module top(input logic a, output logic y);\n"
    "    leaf u_leaf(.a(a), .y(y));\n"
    "endmodule\n";

// `top` is sound; `spare`, which nothing instantiates, holds one error.
constexpr const char* kErrorInSpare =
    "module top(input logic a, output logic y);\n"
    "    assign y = a;\n"
    "endmodule\n"
    "module spare(output logic q);\n"
    "    assign q = not_declared;\n"
    "endmodule\n";

TEST_F(CompilePipeline, LintOnlyPassesWithoutCreatingTheOutputDirectory) {
    const std::string source = dir.write("clean.sv", kCleanDesign);
    EXPECT_EQ(run({"compile", "--lint-only", "-o", out_dir, source}), 0);
    EXPECT_EQ(out.substr(out.find("\n[1/4]")), "\n[1/4] Parsing SystemVerilog...\n"
                                               "  Parse successful!\n"
                                               "\n"
                                               "Lint passed - no errors found\n");
    EXPECT_EQ(err, "");
    EXPECT_FALSE(std::filesystem::exists(out_dir));

    EXPECT_EQ(run({"-q", "compile", "--lint-only", "-o", out_dir, source}), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(CompilePipeline, ErrorsArePrintedAndCountedWithoutTop) {
    const std::string source = dir.write("bad.sv",
                                         "module top(input logic a, output logic y);\n"
                                         "    assign y = a & missing_one;\n"
                                         "endmodule\n"
                                         "module other(output logic q);\n"
                                         "    assign q = missing_two;\n"
                                         "endmodule\n");
    EXPECT_EQ(run({"compile", "-o", out_dir, source}), 1);
    // Each diagnostic in the library's format: file, line and column, message, source line.
    EXPECT_TRUE(err_has(source + ":2:20: error: ")) << err;
    EXPECT_TRUE(err_has("missing_one")) << err;
    EXPECT_TRUE(err_has(source + ":5:16: error: ")) << err;
    EXPECT_TRUE(err_has("    assign q = missing_two;\n")) << err;
    EXPECT_LT(err.find("missing_one"), err.find("missing_two"));
    const std::string last = "Error: Compilation produced 2 error(s)\n";
    ASSERT_GE(err.size(), last.size());
    EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
    EXPECT_FALSE(out_has("Parse successful!"));
    EXPECT_FALSE(out_has("[2/4]"));
}

TEST_F(CompilePipeline, LintOnlyWithTopAndErrorsFails) {
    const std::string source = dir.write("spare.sv", kErrorInSpare);
    EXPECT_EQ(run({"compile", "--lint-only", "--top", "top", source}), 1);
    EXPECT_TRUE(err_has("not_declared")) << err;
    EXPECT_TRUE(err_has("Warning: Compilation produced 1 error(s) (continuing because --top top is specified; "
                        "errors may be in uninstantiated modules)\n"))
        << err;
    const std::string last = "Lint failed with 1 error(s)\n";
    EXPECT_EQ(err.substr(err.size() - last.size()), last) << err;
}

TEST_F(CompilePipeline, TopGivenDropsUnreachableDefinitionsAndGoesOn) {
    const std::string source = dir.write("spare.sv", kErrorInSpare);
    block_stage_three();
    EXPECT_EQ(run({"-v", "compile", "--top", "top", "-o", out_dir, source}), 1);
    EXPECT_TRUE(err_has("not_declared")) << err;
    EXPECT_TRUE(err_has("Warning: Compilation produced 1 error(s)")) << err;
    EXPECT_TRUE(out_has("  Parse successful!\n")) << out;
    EXPECT_TRUE(out_has("  Filtered 1 unreachable module(s)\n")) << out;
    EXPECT_TRUE(out_has("  IR conversion successful! Found 1 module(s)\n")) << out;
    EXPECT_TRUE(err_has("Error: Cannot create sv_helpers.hpp\n")) << err;

    // Under -q the continuing warning is silent; the diagnostics are not.
    EXPECT_EQ(run({"-q", "compile", "--top", "top", "-o", out_dir, source}), 1);
    EXPECT_FALSE(err_has("Warning: ")) << err;
    EXPECT_TRUE(err_has("not_declared")) << err;
}

// A sound design with --top: modules outside the top's hierarchy are not generated; without
// --top every module stays.
TEST_F(CompilePipeline, TopGivenDropsUnreachableModulesOfASoundDesign) {
    const std::string source = dir.write("two.sv",
                                         "module spare(output logic q);\n    assign q = 1'b0;\nendmodule\n"
                                         "module top(input logic a, output logic y);\n    assign y = ~a;\nendmodule\n");
    block_stage_three();
    EXPECT_EQ(run({"-v", "compile", "--top", "top", "-o", out_dir, source}), 1);
    EXPECT_TRUE(out_has("  Filtered 1 unreachable module(s)\n")) << out;
    EXPECT_TRUE(out_has("  IR conversion successful! Found 1 module(s)\n")) << out;
    EXPECT_EQ(run({"-v", "compile", "-o", out_dir, source}), 1);
    EXPECT_FALSE(out_has("Filtered")) << out;
    EXPECT_TRUE(out_has("  IR conversion successful! Found 2 module(s)\n")) << out;
}

// With --top, an error inside the hierarchy that would be simulated ends the run in
// stage 2, wherever in that hierarchy it lies; only errors in definitions outside it
// are tolerated (above).
TEST_F(CompilePipeline, TopGivenStopsOnErrorsInsideItsHierarchy) {
    struct Case {
        const char* what;
        const char* source;
        int inside;
    };
    const Case cases[] = {
        {"top's own body",
         "module top(input logic a, output logic y);\n    assign y = a & nope;\nendmodule\n", 1},
        {"a child, with a sound unused module beside it",
         "module leaf(input logic a, output logic y);\n    assign y = ~nope;\nendmodule\n"
         "module spare(output logic q);\n    assign q = 1'b0;\nendmodule\n"
         "module top(input logic a, output logic y);\n    leaf u(.a(a), .y(y));\nendmodule\n",
         1},
        {"a grandchild inside a generate block, and a broken unused module",
         "module leaf(output logic y);\n    assign y = nope;\nendmodule\n"
         "module mid(output logic y);\n    if (1) begin : g\n        leaf u(.y(y));\n    end\nendmodule\n"
         "module spare(output logic q);\n    assign q = nope_too;\nendmodule\n"
         "module top(output logic y);\n    mid m(.y(y));\nendmodule\n",
         1},
        {"a macro used in top",
         "`define BAD(x) (x & nope)\nmodule top(input logic a, output logic y);\n    assign y = `BAD(a);\nendmodule\n", 1},
        {"a package, outside every module",
         "package p;\n    localparam int K = nope;\nendpackage\n"
         "module top(output logic [31:0] y);\n    assign y = 0;\nendmodule\n",
         1},
    };
    for (const Case& c : cases) {
        const std::string source = dir.write("hier.sv", c.source);
        EXPECT_EQ(run({"compile", "--top", "top", "-o", out_dir, source}), 1) << c.what;
        EXPECT_TRUE(err_has("nope")) << c.what << "\n" << err;
        const std::string last = "Error: Compilation produced " + std::to_string(c.inside) +
                                 " error(s) in the hierarchy of top module 'top'\n";
        ASSERT_GE(err.size(), last.size()) << c.what;
        EXPECT_EQ(err.substr(err.size() - last.size()), last) << c.what << "\n" << err;
        EXPECT_FALSE(out_has("IR conversion successful")) << c.what;
        EXPECT_FALSE(out_has("[3/4]")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(out_dir) / "main.cpp")) << c.what;
    }
}

TEST_F(CompilePipeline, TopThatNoModuleBears) {
    const std::string source = dir.write("clean.sv", kCleanDesign);
    EXPECT_EQ(run({"compile", "--top", "nosuch", "-o", out_dir, source}), 1);
    EXPECT_EQ(err, "Error: Top module 'nosuch' not found in design\n");
    EXPECT_TRUE(out_has("[2/4] Converting to IR...")) << out;
    EXPECT_FALSE(out_has("IR conversion successful")) << out;
}

// The body of `top` is listed before that of `leaf`: the top-level instance is
// chosen, not the last module.
TEST_F(CompilePipeline, AutomaticTopIsTheTopLevelInstance) {
    const std::string source = dir.write("clean.sv", kCleanDesign);
    block_stage_three();
    EXPECT_EQ(run({"-v", "compile", "-o", out_dir, source}), 1);
    EXPECT_TRUE(out_has("  Auto-detected top module: top\n")) << out;
    EXPECT_TRUE(out_has("  IR conversion successful! Found 2 module(s)\n")) << out;
}

TEST_F(CompilePipeline, SourcesThatCannotBeRead) {
    const std::string good = dir.write("clean.sv", kCleanDesign);
    const std::string folder = dir.mkdir("rtl");
    const std::string missing = (dir.path() / "gone.sv").string();
    for (const std::string& bad : {folder, missing}) {
        const std::string list = dir.write("files.f", bad + "\n");
        EXPECT_EQ(run({"compile", "--lint-only", good, "-f", list}), 1) << bad;
        EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
        EXPECT_TRUE(err_has(bad)) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(out_has("Parse successful")) << out;
    }
}

// A failure thrown inside the conversion ends the run with its message.
TEST_F(CompilePipeline, ExceptionFromTheConversionIsReported) {
    const std::string source = dir.write("big.sv",
                                         "module top(input logic [7:0] a, output logic [7:0] y);\n"
                                         "    always_comb begin\n"
                                         "        logic [7:0] big [0:70000];\n"
                                         "        big[0] = a;\n"
                                         "        y = big[0];\n"
                                         "    end\n"
                                         "endmodule\n");
    EXPECT_EQ(run({"compile", "-o", out_dir, source}), 1);
    EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
    EXPECT_TRUE(err_has("big")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(out_has("IR conversion successful")) << out;
}

// A function body whose conversion fails part way keeps what was converted, and
// the failure is named on standard error instead of passing unseen.
TEST_F(CompilePipeline, PartlyConvertedFunctionIsReported) {
    const std::string source = dir.write("partial.sv",
                                         "module top(input logic [7:0] a, output logic [7:0] y);\n"
                                         "    function automatic logic [7:0] pick(input logic [7:0] v);\n"
                                         "        logic [7:0] big [0:70000];\n"
                                         "        big[0] = v;\n"
                                         "        return big[0];\n"
                                         "    endfunction\n"
                                         "    assign y = pick(a);\n"
                                         "endmodule\n");
    block_stage_three();
    EXPECT_EQ(run({"compile", "-o", out_dir, source}), 1);
    EXPECT_TRUE(out_has("IR conversion successful")) << out;
    EXPECT_TRUE(err_has("WARNING: function 'pick' is converted only in part: local array 'big' is too large"))
        << err;
}

// Coverage set-up in stage 3: the kinds switched on, the exclusion pragmas of
// the sources read under their absolute paths, and the pragma problems printed
// on standard error (unless their warning is switched off).
TEST_F(CompilePipeline, CoverageSetUpReadsExclusionPragmas) {
    const std::string source = dir.write("cov.sv",
                                         "module top(input logic a, output logic y);\n"
                                         "    // coverage offset is no pragma\n"
                                         "    // coverage on\n"
                                         "    assign y = a;  // COVERAGE OFF\n"
                                         "endmodule\n");
    const std::string path = std::filesystem::absolute(source).lexically_normal().string();
    block_stage_three();
    EXPECT_EQ(run({"-v", "compile", "--coverage", "--coverage-branch", "--coverage-fsm", "-o", out_dir, source}), 1);
    EXPECT_TRUE(out_has("[3/4] Generating C++ simulation code...\n  Coverage collection enabled\n"
                        "  Branch coverage enabled\n  FSM coverage enabled\n"
                        "  Found 1 coverage exclusion region(s)\n"))
        << out;
    EXPECT_EQ(err, path + ":3: warning: Unmatched coverage on pragma\n" + path +
                       ":4: warning: Unclosed coverage off pragma (extends to end of file)\n"
                       "Error: Cannot create sv_helpers.hpp\n");

    EXPECT_EQ(run({"compile", "--coverage", "--no-coverage-warn-unclosed", "-o", out_dir, source}), 1);
    EXPECT_EQ(err, path + ":3: warning: Unmatched coverage on pragma\nError: Cannot create sv_helpers.hpp\n");
    EXPECT_EQ(run({"-v", "compile", "--coverage", "--coverage-no-exclude", "-o", out_dir, source}), 1);
    EXPECT_EQ(err, "Error: Cannot create sv_helpers.hpp\n");
    EXPECT_FALSE(out_has("exclusion region")) << out;
}

// The scan hands over "//" comments that hold an exclusion phrase, whatever
// their letter case and wherever they stand on the line (block comments not).
TEST(ExclusionCommentScan, CommentsWithPragmaPhrases) {
    TempDir dir;
    const std::string source = dir.write("scan.sv",
                                         "x = 1;  // Coverage OFF here\n"
                                         "/* coverage off */\n"
                                         "// coverage_line_off\n"
                                         "// nothing to see\n"
                                         "$display(\"// coverage on\");\n"
                                         "//coverage exclude\n");
    const auto comments = scan_exclusion_comments(source, "/abs/scan.sv");
    struct Expected {
        std::string text;
        uint32_t line;
        uint32_t column;
    };
    const std::vector<Expected> expected = {
        {"// Coverage OFF here", 1, 9},
        {"// coverage_line_off", 3, 1},
        {"// coverage on\");", 5, 11},
        {"//coverage exclude", 6, 1},
    };
    ASSERT_EQ(comments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(comments[i].text, expected[i].text);
        EXPECT_EQ(comments[i].line, expected[i].line);
        EXPECT_EQ(comments[i].column, expected[i].column);
        EXPECT_EQ(comments[i].file, "/abs/scan.sv");
    }
    EXPECT_TRUE(scan_exclusion_comments((dir.path() / "absent.sv").string(), "x").empty());
}

// The baseline sits beside the coverage file under its own name, so the file a
// simulator writes at the end of its run never replaces it, nor the reverse.
TEST(CoverageBaseline, PathBesideTheCoverageFile) {
    EXPECT_EQ(coverage_baseline_path("coverage.info"), "coverage.baseline.info");
    EXPECT_EQ(coverage_baseline_path("out/run.lcov"), "out/run.baseline.lcov");
    EXPECT_EQ(coverage_baseline_path("/tmp/cov"), "/tmp/cov.baseline");
}

ir::Design design_of(const std::vector<std::string>& names) {
    ir::Design design;
    for (const std::string& name : names) design.add_module(std::make_unique<ir::Module>(name));
    return design;
}

TEST(SelectTopModule, Cases) {
    struct Case {
        std::vector<std::string> modules;
        std::vector<std::string> tops;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"top", "sub"}, {"top"}, "top"},                      // the last module is a leaf
        {{"top", "sub", "sub"}, {"top"}, "top"},
        {{"a", "b"}, {"a", "b"}, "b"},                         // the last module is a top: kept
        {{"tb", "dut", "x", "y"}, {"tb", "x"}, "x"},           // the last top in design order
        {{"only"}, {}, "only"},                                // no top known: the last module
        {{"m1", "m2"}, {"elsewhere"}, "m2"},
        {{}, {"top"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select_top_module(design_of(c.modules), c.tops), c.expected) << c.modules.size();
    }
}

// The generated source and header of protected modules go; those of other modules and the
// other files stay. A missing file is no error, and a run without a design removes nothing.
TEST(ProtectedModuleSources, RemovedForFlaggedModulesOnly) {
    TempDir dir;
    CompileCommand command;
    const Console console(false, true);
    CompileRun run(command, console, CompileSettings{});
    run.output_dir = dir.path();
    remove_protected_sources(run);
    run.design = std::make_unique<ir::Design>();
    for (const char* name : {"secret", "half", "plain"}) {
        auto module = std::make_unique<ir::Module>(name);
        module->is_protected = std::string(name) != "plain";
        run.design->add_module(std::move(module));
    }
    for (const char* file : {"secret.cpp", "secret.hpp", "half.cpp", "plain.cpp", "plain.hpp", "main.cpp"}) {
        dir.write(file, "// generated\n");
    }
    remove_protected_sources(run);
    for (const char* gone : {"secret.cpp", "secret.hpp", "half.cpp"}) EXPECT_FALSE(std::filesystem::exists(dir.path() / gone)) << gone;
    for (const char* kept : {"plain.cpp", "plain.hpp", "main.cpp"}) EXPECT_TRUE(std::filesystem::exists(dir.path() / kept)) << kept;
}

}  // namespace
}  // namespace korvel::cli

namespace korvel::cli {
namespace {

// The IR check between conversion and code generation: off by default, and when
// asked for it ends a run whose design breaks an invariant with what and where.
TEST(IrVerificationStage, ReportsBrokenDesignOnlyWhenAskedFor) {
    CompileCommand command;
    const Console console(false, true);
    for (const bool verify : {false, true}) {
        CompileSettings settings;
        settings.verify_ir = verify;
        CompileRun run(command, console, settings);
        run.design = std::make_unique<ir::Design>();
        auto top = std::make_unique<ir::Module>("top");
        auto child = std::make_unique<ir::Module>("u_gone");
        child->set_definition_name("gone");
        top->add_child_instance(std::move(child));
        run.design->add_module(std::move(top));
        run.design->set_top_module("top");
        testing::CapturedOutput captured;
        const StageResult result = verify_design(run);
        if (!verify) {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(captured.err(), "");
            continue;
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, 1);
        EXPECT_EQ(captured.err(),
                  "Error: internal fault: the converted design breaks invariants of code generation (first 1 shown):\n"
                  "  module top, instance u_gone: definition 'gone' is not a module of the design\n");
    }
}

TEST(IrVerificationStage, SoundDesignGoesOn) {
    CompileCommand command;
    const Console console(false, true);
    CompileSettings settings;
    settings.verify_ir = true;
    CompileRun run(command, console, settings);
    run.design = std::make_unique<ir::Design>();
    run.design->add_module(std::make_unique<ir::Module>("top"));
    run.design->set_top_module("top");
    EXPECT_FALSE(verify_design(run).has_value());
}

}  // namespace
}  // namespace korvel::cli
