// Elaboration benchmark: generates a hierarchical design of about 100k lines and 10k instances
// (parameterized modules, generate loops and branches, four levels), parses it, elaborates it
// and prints the parse time, the elaboration time (get_root + get_all_diagnostics), the
// instance count found by walking the design, and the peak memory.
//
// Usage: korvel_bench_sv_elab [leaf_modules] [clusters]   (defaults: 1000 leaf modules, 10 clusters)
// Instances: clusters x (leaf_modules / 10) mid instances x 10 leaf instances, plus the clusters.
// Global allocation through mimalloc, as in the korvel program.
#include <mimalloc-new-delete.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/visit/ast_visitor.hpp"

namespace {

using namespace korvel::sv;

// A leaf of about 97 lines: registers, a state machine, a function, a generate loop and branch.
void append_leaf(std::string& out, int index) {
    // K cycles through 1 to 7 with the module index and decides the generate branch below: leaf_0
    // has K = 1 and takes g_narrow, leaf_3 has K = 4 and takes g_wide.
    const std::string k = std::to_string(index % 7 + 1);
    // The index in the name makes each leaf a definition of its own, so the elaborator can't reuse
    // one module body for all leaves. The default W and DEPTH are overridden by append_mid.
    out += "module leaf_" + std::to_string(index) + " #(parameter int W = 8, parameter int DEPTH = 4) (\n";
    out += "    input  logic         clk,\n    input  logic         rst_n,\n";
    out += "    input  logic [W-1:0] din,\n    output logic [W-1:0] dout,\n    output logic         busy\n);\n";
    out += "    localparam int K = " + k + ";\n";
    out += "    typedef enum logic [2:0] { IDLE, LOAD, RUN, HOLD, DONE } state_t;\n";
    out += "    state_t state;\n    logic [W-1:0] acc;\n    logic [W-1:0] stage [DEPTH];\n";
    out += "    function automatic logic [W-1:0] mix(input logic [W-1:0] a, input logic [W-1:0] b);\n";
    out += "        logic [W-1:0] r;\n        r = a ^ (b << 1);\n        return r + W'(K);\n    endfunction\n";
    out += "    always_ff @(posedge clk or negedge rst_n) begin\n";
    out += "        if (!rst_n) begin\n            state <= IDLE;\n            acc <= '0;\n";
    out += "        end else begin\n            acc <= mix(acc, din);\n            case (state)\n";
    out += "                IDLE: state <= LOAD;\n                LOAD: state <= RUN;\n";
    out += "                RUN: if (acc[W-1]) state <= HOLD;\n                HOLD: state <= DONE;\n";
    out += "                default: state <= IDLE;\n            endcase\n        end\n    end\n";
    out += "    always_ff @(posedge clk) begin\n        stage[0] <= din;\n";
    // The loop starts at 1 because stage[0] is loaded from din just before; the later stages shift
    // the previous one along.
    out += "        for (int s = 1; s < DEPTH; s++) stage[s] <= stage[s-1] ^ acc;\n    end\n";
    // This loop is unrolled during elaboration, so the number of g_tap scopes follows the DEPTH of
    // the instance.
    out += "    for (genvar g = 0; g < DEPTH; g++) begin : g_tap\n";
    // The low bit of the genvar is repeated W times as a mask: odd taps pass their stage on, even
    // taps are zero.
    out += "        logic [W-1:0] tap;\n        assign tap = stage[g] & {W{g[0]}};\n    end\n";
    out += "    if (K > 3) begin : g_wide\n        logic [W:0] ext;\n        assign ext = {1'b0, acc} + K;\n";
    out += "    end else begin : g_narrow\n        logic [W-1:0] ext;\n        assign ext = acc - K;\n    end\n";
    // Adds 22 signals at two lines each, 44 lines per leaf. The output expression below names t0
    // and t21, so a shorter loop would leave t21 undeclared.
    for (int t = 0; t < 22; ++t) {
        const std::string n = std::to_string(t);
        out += "    logic [W-1:0] t" + n + ";\n";
        out += "    assign t" + n + " = (din >> " + std::to_string(t % 5) + ") ^ acc ^ W'(" + n + ");\n";
    }
    // busy gets a default before the condition, so the combinational block assigns it on every
    // path.
    out += "    always_comb begin\n        busy = 1'b0;\n        if (state == RUN || state == HOLD) busy = 1'b1;\n    end\n";
    out += "    assign dout = stage[DEPTH-1] + t0 + t21;\nendmodule\n\n";
}

// Instantiates ten consecutive leaf modules.
void append_mid(std::string& out, int index) {
    out += "module mid_" + std::to_string(index) + " #(parameter int W = 8) (\n";
    out += "    input logic clk, input logic rst_n, input logic [W-1:0] din, output logic [W-1:0] dout);\n";
    // Ten leaves need eleven links: link[0] is the input and link[10] the output of the last leaf.
    out += "    logic [W-1:0] link [11];\n    logic [9:0] busy;\n    assign link[0] = din;\n";
    for (int j = 0; j < 10; ++j) {
        // mid_3 instantiates leaf_30 to leaf_39. The leaf modules must therefore exist in full
        // tens, which main ensures by rounding.
        const std::string l = std::to_string(index * 10 + j);
        const std::string s = std::to_string(j);
        // DEPTH cycles through 2, 3 and 4, so leaves under one mid elaborate with different array
        // sizes and loop counts: u_leaf4 gets 2 + 4 % 3 = 3.
        out += "    leaf_" + l + " #(.W(W), .DEPTH(" + std::to_string(2 + j % 3) + ")) u_leaf" + s +
               " (.clk(clk), .rst_n(rst_n), .din(link[" + s + "]), .dout(link[" + std::to_string(j + 1) +
               "]), .busy(busy[" + s + "]));\n";
    }
    // The reduction of busy to one bit, repeated W times, inverts the output while any leaf is
    // busy.
    out += "    assign dout = link[10] ^ {W{|busy}};\nendmodule\n\n";
}

// Writes a single cluster module that chains all mid modules. Its size grows with the leaf count,
// while the number of clusters only changes how often append_top instantiates it.
void append_cluster(std::string& out, int mids) {
    out += "module cluster #(parameter int ID = 0, parameter int W = 8) (\n";
    out += "    input logic clk, input logic rst_n, input logic [W-1:0] din, output logic [W-1:0] dout);\n";
    // One more element than mids, since chain[0] holds the input and chain[mids] the output. ID
    // enters here, so the parameter is used by the logic.
    out += "    logic [W-1:0] chain [" + std::to_string(mids + 1) + "];\n    assign chain[0] = din ^ W'(ID);\n";
    for (int m = 0; m < mids; ++m) {
        out += "    mid_" + std::to_string(m) + " #(.W(W)) u_mid" + std::to_string(m) + " (.clk(clk), .rst_n(rst_n), .din(chain[" +
               std::to_string(m) + "]), .dout(chain[" + std::to_string(m + 1) + "]));\n";
    }
    out += "    assign dout = chain[" + std::to_string(mids) + "];\nendmodule\n\n";
}

// The clusters come from a generate loop, so the text stays the same length in lines for any
// cluster count; the work appears during elaboration. W is set to 16 to match the ports of top.
void append_top(std::string& out, int clusters) {
    out += "module top (input logic clk, input logic rst_n, input logic [15:0] din, output logic [15:0] dout);\n";
    out += "    logic [15:0] outs [" + std::to_string(clusters) + "];\n";
    out += "    for (genvar c = 0; c < " + std::to_string(clusters) + "; c++) begin : g_cluster\n";
    out += "        cluster #(.ID(c), .W(16)) u_cluster (.clk(clk), .rst_n(rst_n), .din(din), .dout(outs[c]));\n";
    out += "    end\n    assign dout = outs[0];\nendmodule\n";
}

// Counts symbols through two handle overloads: an InstanceSymbol picks the more specific one,
// other symbols fall to the general one. Both call visit_default to go on into the children;
// without that call the walk would end at the symbol handled.
struct InstanceCounter : AstVisitor<InstanceCounter, false, false> {
    size_t instances = 0;
    size_t symbols = 0;
    void handle(const InstanceSymbol& inst) {
        ++instances;
        // An instance is a symbol too, so the symbol total includes the instances.
        ++symbols;
        visit_default(inst);
    }
    void handle(const Symbol& s) {
        ++symbols;
        visit_default(s);
    }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value is a high-water mark that never falls, and on Linux it is in KiB. A baseline must be
// read before the work it is compared with.
long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    int leaves = argc > 1 ? std::atoi(argv[1]) : 1000;
    int clusters = argc > 2 ? std::atoi(argv[2]) : 10;
    // Text that is not a number becomes 0 through atoi and is turned away here as well. Fewer than
    // 10 leaves would give no mid module.
    if (leaves < 10 || clusters < 1) {
        std::fprintf(stderr, "usage: korvel_bench_sv_elab [leaf_modules >= 10] [clusters >= 1]\n");
        return 1;
    }
    // Rounds down to full tens, for example 1005 to 1000, so that no leaf is left without a mid to
    // instantiate it. The defaults then give 100 mids per cluster, 1000 mid instances and 10000
    // leaf instances.
    leaves -= leaves % 10;
    const int mids = leaves / 10;

    std::string text;
    text.reserve(static_cast<size_t>(leaves) * 4000);
    for (int i = 0; i < leaves; ++i) append_leaf(text, i);
    for (int m = 0; m < mids; ++m) append_mid(text, m);
    append_cluster(text, mids);
    append_top(text, clusters);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    std::printf("design: %zu lines, %d leaf modules, %d mid modules, %d clusters\n", lines, leaves, mids, clusters);

    // Taken after the text is built, so the baseline already includes the generated source.
    const long rss_before = peak_rss_kib();
    auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SyntaxTree> tree = SyntaxTree::from_text(text, "bench_design.sv");
    const double parse_s = seconds_since(start);

    Compilation comp;
    comp.add_syntax_tree(tree);
    // The clock starts after the tree is added, so setting up the compilation is not in the
    // elaboration time.
    start = std::chrono::steady_clock::now();
    const RootSymbol& root = comp.get_root();
    const double root_s = seconds_since(start);
    // The clock is not restarted after get_root, so elab_s covers both calls and elab_s - root_s
    // is the share of the diagnostics.
    auto diagnostics = comp.get_all_diagnostics();
    const double elab_s = seconds_since(start);

    start = std::chrono::steady_clock::now();
    InstanceCounter counter;
    counter.visit(root);
    const double walk_s = seconds_since(start);

    size_t errors = 0;
    for (const Diagnostic& d : diagnostics) errors += d.is_error() ? 1 : 0;
    std::printf("parse:       %8.3f s\n", parse_s);
    std::printf("elaboration: %8.3f s  (get_root %.3f s, diagnostics %.3f s)\n", elab_s, root_s, elab_s - root_s);
    std::printf("walk:        %8.3f s  (%zu instances, %zu symbols)\n", walk_s, counter.instances, counter.symbols);
    std::printf("diagnostics: %zu (%zu errors)\n", diagnostics.size(), errors);
    // Prints at most five diagnostics, so a broken design doesn't flood the report.
    for (size_t i = 0; i < diagnostics.size() && i < 5; ++i)
        std::printf("  %s: %s\n", std::string(to_string(diagnostics[i].code)).c_str(), diagnostics[i].format_message().c_str());
    std::printf("peak memory: %8.1f MiB (before parsing %.1f MiB)\n", peak_rss_kib() / 1024.0, rss_before / 1024.0);
    // Exit code 2 marks a design with errors, apart from 1 for bad arguments. Other diagnostics
    // don't change the result.
    return errors == 0 ? 0 : 2;
}
