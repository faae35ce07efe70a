// Preprocess + parse benchmark: generates a large RTL design, parses it as one
// compilation unit and prints the time and peak memory.
//
// Usage: korvel_bench_sv_parse [lines] [files]   (defaults: 200000 lines in 100 files)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sv/parse/syntax_tree.hpp"

namespace {

using namespace korvel::sv;

// One module of about 60 lines, mixing the common RTL constructs.
std::string make_module(int index) {
    std::string m = "module blk" + std::to_string(index) + " #(parameter int W = 16, parameter DEPTH = 4) (\n";
    m += "    input  logic         clk,\n    input  logic         rst_n,\n";
    m += "    input  logic [W-1:0] in_a, in_b,\n    output logic [W-1:0] out_q,\n    output logic         flag\n);\n";
    m += "    // State and datapath\n    typedef enum logic [1:0] { IDLE, LOAD, RUN, DONE } state_t;\n";
    m += "    state_t state, next_state;\n    logic [W-1:0] acc, mem [DEPTH];\n    integer i;\n";
    // Each module defines this macro again with the same text and expands it in the clocked block
    // below, which gives the preprocessor directives and expansions to handle throughout the
    // design.
    m += "    `define ADD_SAT(a, b) (((a) + (b)) > W'(1000) ? W'(1000) : ((a) + (b)))\n";
    m += "    always_ff @(posedge clk or negedge rst_n) begin\n";
    m += "        if (!rst_n) begin\n            state <= IDLE;\n            acc <= '0;\n        end else begin\n";
    m += "            state <= next_state;\n            acc <= `ADD_SAT(acc, in_a ^ in_b);\n        end\n    end\n";
    m += "    always_comb begin\n        next_state = state;\n        unique case (state)\n";
    m += "            IDLE: if (in_a != '0) next_state = LOAD;\n            LOAD: next_state = RUN;\n";
    m += "            RUN: if (acc[W-1]) next_state = DONE;\n            default: next_state = IDLE;\n        endcase\n    end\n";
    m += "    always_ff @(posedge clk) begin\n        for (i = 0; i < DEPTH; i++) mem[i] <= (i == 0) ? acc : mem[i-1];\n    end\n";
    // Joins the low half of in_a with the high half of in_b: for W = 16, in_a[7:0] and in_b[15:8].
    m += "    assign out_q = mem[DEPTH-1] + {in_a[W/2-1:0], in_b[W-1:W/2]};\n";
    m += "    assign flag = (state == DONE) && |acc && (out_q inside {[0:15], 42});\n";
    m += "    function automatic logic [W-1:0] rotate(input logic [W-1:0] v, input int n);\n";
    m += "        return (v << n) | (v >> (W - n));\n    endfunction\n";
    m += "    generate\n        for (genvar g = 0; g < 2; g++) begin : g_lane\n";
    m += "            logic [W-1:0] lane;\n            assign lane = rotate(acc, g + 1);\n        end\n    endgenerate\n";
    // Each module after the first instantiates the one before it, so the design is one long chain
    // down to blk0, which has nothing to instantiate.
    if (index > 0) {
        m += "    blk" + std::to_string(index - 1) + " #(.W(W), .DEPTH(2)) u_prev (\n";
        m += "        .clk(clk), .rst_n(rst_n), .in_a(in_a), .in_b(acc), .out_q(), .flag()\n    );\n";
    }
    m += "endmodule\n\n";
    return m;
}

// User plus system CPU seconds used so far (less sensitive to a busy machine than wall time).
double cpu_seconds() {
    // Adds the user and system time of all threads in the process. The lambda joins the two parts
    // of a timeval: 2 s and 500000 us give 2.5.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    long target_lines = argc > 1 ? std::atol(argv[1]) : 200000;
    int file_count = argc > 2 ? std::atoi(argv[2]) : 100;
    if (target_lines <= 0 || file_count <= 0) {
        std::fprintf(stderr, "usage: korvel_bench_sv_parse [lines] [files]\n");
        return 2;
    }
    // The process id keeps the directories of runs at the same time apart.
    auto dir = std::filesystem::temp_directory_path() / ("korvel_bench_sv_parse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    // Generate the design.
    std::vector<std::string> texts(file_count);
    long lines = 0;
    int module_index = 0;
    // Adds whole modules until the target is reached, so the design may end up slightly longer
    // than asked. The reports use the real line count.
    while (lines < target_lines) {
        std::string m = make_module(module_index);
        for (char c : m) lines += c == '\n';
        // Deals modules out in turn: with 100 files, blk0 and blk100 both go to file 0. With more
        // than one file, a module and the one it instantiates are in different files. Files beyond
        // the module count stay empty.
        texts[module_index % file_count] += m;
        ++module_index;
    }
    std::vector<std::string> paths;
    std::size_t bytes = 0;
    for (int f = 0; f < file_count; ++f) {
        auto path = dir / ("design_" + std::to_string(f) + ".sv");
        // The temporary stream is closed at the end of this statement, so the file is written out
        // before anything reads it.
        std::ofstream(path, std::ios::binary) << texts[f];
        paths.push_back(path.string());
        bytes += texts[f].size();
    }
    // Gives the generated text back before parsing. The peak figure read next still includes it,
    // because a peak doesn't go down.
    texts.clear();
    texts.shrink_to_fit();
    long rss_before = peak_rss_kib();

    // Preprocessing alone, to show how the time splits.
    double preprocess_seconds = 0;
    {
        auto pp_start = std::chrono::steady_clock::now();
        // These objects live in their own block, so they are destroyed before the main measurement
        // starts. This pass also reads the files first, so the timed parse normally finds them in
        // the system's file cache.
        SourceManager pp_sources;
        Diagnostics pp_diags;
        Preprocessor pp(pp_sources, {}, pp_diags);
        for (const auto& path : paths) pp.push_file(path);
        // The end-of-file token stops the loop and is not counted.
        std::size_t count = 0;
        while (pp.next().kind() != TokenKind::EndOfFile) ++count;
        preprocess_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pp_start).count();
        std::printf("preprocess only: %.3f s (%zu tokens)\n", preprocess_seconds, count);
    }

    double cpu_start = cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    // A fresh source manager inside the timed region means that loading the files counts towards
    // the result.
    SourceManager sources;
    auto result = SyntaxTree::from_files(paths, sources);
    auto end = std::chrono::steady_clock::now();
    double cpu = cpu_seconds() - cpu_start;
    // Removed before the result is checked, so the early return below leaves no files behind
    // either.
    std::filesystem::remove_all(dir);
    if (!result.tree) {
        std::fprintf(stderr, "cannot load %s: %s\n", result.failed_path.c_str(), result.error.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(end - start).count();
    std::size_t errors = 0;
    for (const auto& d : result.tree->diagnostics()) errors += d.is_error() ? 1 : 0;

    std::printf("design:          %ld lines, %d modules, %d files, %.1f MiB\n", lines, module_index, file_count,
                bytes / (1024.0 * 1024.0));
    std::printf("tokens:          %zu\n", result.tree->token_count());
    std::printf("errors:          %zu\n", errors);
    // 200000 lines in 0.5 s print as 0.250 s per 100k lines and 400000 lines/s.
    std::printf("preprocess+parse %.3f s (%.3f s per 100k lines, %.0f lines/s)\n", seconds,
                seconds * 100000.0 / double(lines), double(lines) / seconds);
    std::printf("cpu time:        %.3f s (%.3f s per 100k lines)\n", cpu, cpu * 100000.0 / double(lines));
    // The peak spans the whole process, including the preprocessing-only pass, since the baseline
    // was read before that pass.
    std::printf("peak memory:     %.1f MiB (before parsing: %.1f MiB)\n", peak_rss_kib() / 1024.0, rss_before / 1024.0);
    return errors == 0 ? 0 : 1;
}
