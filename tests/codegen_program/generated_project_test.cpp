// A hand-written counter model in the shape of a generated module class, with
// the generated entry files and CMake project, built by the build invoker with
// the real cmake and clang++, then run stand-alone and under a small VPI client
// that drives the clock from delay callbacks, through both executables.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codegen/program/build_invoker.hpp"
#include "codegen/program/cmake_generator.hpp"
#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/program/main_generator.hpp"
#include "program_test_support.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;
using program_test::read_file;
using program_test::run;

bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

class GeneratedProject : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path archive = fs::path(KORVEL_BINARY_DIR) / "lib" / "libkorvel_lib.a";
        if (!BuildInvoker::find_program("cmake") || !BuildInvoker::find_program("clang++") ||
            !BuildInvoker::find_program("cc") || !fs::exists(archive)) {
            skip_reason_ = "cmake, clang++, cc or the korvel_lib archive is missing";
            return;
        }
        tmp_ = new program_test::TempDir("project");
        const fs::path root = tmp_->path();
        // An installation-like layout: include/ and lib/ side by side.
        fs::create_directories(root / "inst" / "lib");
        fs::create_directory_symlink(fs::path(KORVEL_SOURCE_DIR) / "include", root / "inst" / "include");
        fs::create_symlink(archive, root / "inst" / "lib" / "libkorvel_lib.a");

        out_ = root / "out dir";  // a blank in the project path
        auto top = std::make_unique<ir::Module>("counter");
        top->processes.push_back(std::make_unique<ir::Process>("count_ff", ir::ProcessKind::AlwaysFF));
        ir::Design design;
        design.add_module(std::move(top));
        design.set_top_module("counter");

        MainGenerator gen;
        gen.trace_vcd_enabled = true;
        gen.trace_vcd_filename = "wave.vcd";
        gen.trace_fst_enabled = true;
        gen.trace_fst_filename = "wave.fst";
        // One registered point: the program registers it and writes the coverage file.
        static CoverageInstrumenter instrumenter;
        CoveragePoint point;
        point.source_file = "counter.sv";
        point.line_number = 3;
        point.description = "Line 3";
        instrumenter.points = {point};
        gen.coverage_instrumenter = &instrumenter;
        gen.coverage_output_file = "cov.info";
        ASSERT_TRUE(gen.write_to_directory(design, out_));
        const fs::path data = fs::path(KORVEL_SOURCE_DIR) / "tests" / "codegen_program" / "data" / "counter";
        fs::copy_file(data / "counter.hpp", out_ / "counter.hpp");
        fs::copy_file(data / "counter.cc", out_ / "counter.cpp");
        CMakeGenerator cmake;
        cmake.include_dir = (root / "inst" / "include").string();
        ASSERT_TRUE(cmake.write_to_directory(design, out_));

        BuildInvoker invoker(out_);
        invoker.opt_level = 0;
        const BuildResult built = invoker.configure_and_build();
        build_log_ = built.output + built.error_message;
        built_ = built.success;

        client_ = root / "client.so";
        const BuildResult client = invoker.execute_command(
            {"cc", "-shared", "-fPIC", "-o", client_.string(), (data / "counter_client.c").string()});
        build_log_ += client.output + client.error_message;
        oscillator_client_ = root / "oscillator.so";
        const BuildResult oscillator = invoker.execute_command(
            {"cc", "-shared", "-fPIC", "-o", oscillator_client_.string(), (data / "oscillator_client.c").string()});
        build_log_ += oscillator.output + oscillator.error_message;
        built_ = built_ && client.success && oscillator.success;
    }
    static void TearDownTestSuite() {
        delete tmp_;
        tmp_ = nullptr;
    }
    void SetUp() override {
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        ASSERT_TRUE(built_) << build_log_;
    }

    static fs::path executable(bool vpi_library) {
        return out_ / "build" / (vpi_library ? "libcounter.so" : "counter_sim");
    }
    // A fresh working directory for one run (the waveform file lands there).
    static fs::path run_dir(const std::string& name) {
        const fs::path dir = tmp_->path() / ("run_" + name);
        fs::create_directories(dir);
        return dir;
    }

    static inline program_test::TempDir* tmp_ = nullptr;
    static inline fs::path out_;
    static inline fs::path client_;
    static inline fs::path oscillator_client_;
    static inline std::string build_log_;
    static inline std::string skip_reason_;
    static inline bool built_ = false;
};

// ctest runs every test in its own process, and each process builds the
// project once: the runs without a client share one test.
TEST_F(GeneratedProject, BuildsBothExecutablesAndRunsWithoutAClient) {
    ASSERT_TRUE(fs::exists(executable(false)));
    ASSERT_TRUE(fs::exists(executable(true)));
    for (const char* file : {"main.cpp:", "sim_loop.cpp:", "vpi_api.cpp:", "design_metadata.cpp:", "sv_helpers.hpp:",
                             "sim_globals.hpp:"})
        EXPECT_FALSE(has(build_log_, std::string("/") + file)) << build_log_;

    // Stand-alone: 100 steps; unknown options are ignored.
    const fs::path dir = run_dir("standalone");
    const auto standalone = run({executable(false).string(), "--unknown-option"}, dir);
    EXPECT_EQ(standalone.exit_code, 0) << standalone.err;
    EXPECT_TRUE(has(standalone.out, "Korvel - Simulation of counter\n")) << standalone.out;
    EXPECT_TRUE(has(standalone.out, "Simulation complete. Time: 100\n")) << standalone.out;
    // Stand-alone runs record no values: the waveform holds its header only.
    const std::string vcd = read_file(dir / "wave.vcd");
    EXPECT_TRUE(has(vcd, "$enddefinitions")) << vcd;
    EXPECT_FALSE(has(vcd, "#1\n"));

    for (bool lib : {false, true}) {
        // VPI mode without libraries ends at time 0.
        const auto vpi = run({executable(lib).string(), "--vpi"}, run_dir(lib ? "vpi_lib" : "vpi_sim"));
        EXPECT_EQ(vpi.exit_code, 0) << vpi.err;
        EXPECT_TRUE(has(vpi.out, "Simulation finished. Time: 0\n")) << vpi.out;
        // A library that cannot be loaded ends the run with status 1.
        const auto missing = run({executable(lib).string(), "--vpi-load", (tmp_->path() / "absent.so").string()},
                                 run_dir(lib ? "missing_lib" : "missing_sim"));
        EXPECT_EQ(missing.exit_code, 1);
        EXPECT_TRUE(has(missing.err, "ERROR: Could not load VPI library: ")) << missing.err;
    }
}

// The client writes clk and rst only from delay callbacks: the model must see
// every write in the same step, and the VPI functions must resolve against
// either executable.
TEST_F(GeneratedProject, VpiClientDrivesTheCounterInBothExecutables) {
    for (bool lib : {false, true}) {
        const fs::path dir = run_dir(lib ? "client_lib" : "client_sim");
        const auto r = run({executable(lib).string(), "--vpi-load", client_.string(), "+seed=7"}, dir);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        // The client sees the simulator's real command line, plusargs included.
        EXPECT_TRUE(has(r.out, "client: Korvel argc=4 last=+seed=7\n")) << r.out;
        EXPECT_TRUE(has(r.out, "t=5 count=0\n")) << r.out;
        EXPECT_TRUE(has(r.out, "t=25 count=0\nt=30 count=1\n")) << r.out;
        EXPECT_TRUE(has(r.out, "t=50 count=3\n")) << r.out;
        EXPECT_TRUE(has(r.out, "t=100 count=8\n")) << r.out;
        EXPECT_TRUE(has(r.out, "Simulation finished. Time: 100\n")) << r.out;
        EXPECT_FALSE(has(r.err, "WARNING")) << r.err;

        const std::string vcd = read_file(dir / "wave.vcd");
        EXPECT_TRUE(has(vcd, "1ps") || has(vcd, "1 ps")) << vcd.substr(0, 400);
        EXPECT_TRUE(has(vcd, "$scope module counter $end")) << vcd.substr(0, 400);
        EXPECT_TRUE(has(vcd, "$dumpvars")) << vcd.substr(0, 600);
        // Sorted names, each scope opened once; one-bit x and z values kept.
        EXPECT_EQ(program_test::count_of(vcd, "$scope module u1 $end"), 1u) << vcd.substr(0, 600);
        const std::size_t rst = vcd.find(" rst $end");
        const std::size_t u1 = vcd.find("$scope module u1 $end");
        const std::size_t a = vcd.find(" a $end");
        const std::size_t c = vcd.find(" c $end");
        EXPECT_TRUE(rst < u1 && u1 < a && a < c) << vcd.substr(0, 600);
        const std::string dump = vcd.substr(vcd.find("$dumpvars"));
        EXPECT_TRUE(has(dump, "\nx")) << dump.substr(0, 200);
        EXPECT_TRUE(has(dump, "\nz")) << dump.substr(0, 200);
        EXPECT_TRUE(has(vcd, "#25\n")) << vcd;
        EXPECT_TRUE(has(vcd, "b00000001 ")) << vcd;
        EXPECT_TRUE(has(vcd, "b00001000 ")) << vcd;

        const std::string coverage = read_file(dir / "cov.info");
        EXPECT_TRUE(has(coverage, "counter.sv")) << coverage;

        // The FST file holds the same values; read it back when the converter exists.
        ASSERT_TRUE(fs::exists(dir / "wave.fst"));
        EXPECT_GT(fs::file_size(dir / "wave.fst"), 0u);
        if (BuildInvoker::find_program("fst2vcd")) {
            const auto back = run({"fst2vcd", (dir / "wave.fst").string()}, dir);
            EXPECT_EQ(back.exit_code, 0) << back.err;
            EXPECT_TRUE(has(back.out, "$timescale")) << back.out;
            EXPECT_TRUE(has(back.out, "1ps") || has(back.out, "1 ps")) << back.out.substr(0, 400);
            EXPECT_TRUE(has(back.out, "#95")) << back.out;
            EXPECT_TRUE(has(back.out, "b1000 ") || has(back.out, "b00001000 ")) << back.out;
        }
    }
}

// A design that keeps changing hits the settle bound; the run says so and goes on.
TEST_F(GeneratedProject, UnsettledDesignIsReported) {
    const auto r = run({executable(false).string(), "--vpi-load", oscillator_client_.string()}, run_dir("oscillator"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.err, "WARNING: design did not settle within 100 iterations at time 0\n")) << r.err;
    EXPECT_TRUE(has(r.out, "Simulation finished. Time: 5\n")) << r.out;
}

}  // namespace
}  // namespace korvel::codegen
