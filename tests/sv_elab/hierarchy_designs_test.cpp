// Legal multi-module designs (parameters, instance arrays, interfaces with modports, interface
// port chains, hierarchical references) elaborate without errors, and Verilator accepts the same
// text (`verilator --lint-only`; skipped when Verilator is not installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Keeps a table of small legal designs and feeds each one to two judges. The first test elaborates
// the text with the library, expects no errors and compares the number of instances found in the
// symbol tree with the number in the table. The second writes the same text to a file and expects
// Verilator to exit with 0. A new table entry is picked up by both tests, provided its top module
// is called `top`.
struct Design {
    const char* name;
    const char* text;
    size_t instances;  // instances below the top (array elements counted one by one)
};

// The count covers all levels and includes interface instances, but not interface ports. In the
// port chain design it is `b`, `p`, `w` and the `u` inside `w`, hence 4.
const Design kDesigns[] = {
    {"parameterised pipeline", R"(
module stage #(parameter int W = 8) (input logic clk, input logic [W-1:0] d, output logic [W-1:0] q);
  always_ff @(posedge clk) q <= d;
endmodule
module top (input logic clk, input logic [15:0] din, output logic [15:0] dout);
  logic [15:0] mid;
  stage #(.W(16)) s0 (.clk, .d(din), .q(mid));
  stage #(16) s1 (.clk(clk), .d(mid), .q(dout));
endmodule
)",
     2},
    {"instance array with sliced connections", R"(
module xcell (input logic a, input logic b, output logic y);
  assign y = a ^ b;
endmodule
module top (input logic [3:0] a, input logic [3:0] b, output logic [3:0] y);
  xcell c[3:0] (.a(a), .b(b), .y(y));
endmodule
)",
     4},
    {"interfaces, modports and port chains", R"(
interface bus_if #(parameter int W = 8) (input logic clk);
  logic [W-1:0] data;
  logic valid;
  modport src(output data, output valid, input clk);
  modport dst(input data, input valid, input clk);
endinterface
module producer (bus_if.src bus);
  always_ff @(posedge bus.clk) begin
    bus.valid <= 1'b1;
    bus.data <= bus.data + 1'b1;
  end
endmodule
module consumer (bus_if.dst bus, output logic [7:0] last);
  always_ff @(posedge bus.clk) if (bus.valid) last <= bus.data;
endmodule
module wrapper (bus_if.dst bus, output logic [7:0] last);
  consumer u (.bus(bus), .last(last));
endmodule
module top (input logic clk, output logic [7:0] last);
  bus_if b (.clk(clk));
  producer p (.bus(b));
  wrapper w (.bus(b), .last(last));
endmodule
)",
     4},
    {"hierarchical references", R"(
module counter (input logic clk);
  logic [3:0] count;
  always_ff @(posedge clk) count <= count + 1'b1;
endmodule
module top (input logic clk, output logic [3:0] seen);
  counter u (.clk(clk));
  assign seen = u.count;
endmodule
)",
     1},
};

size_t count_instances(const Scope& scope) {
    size_t n = 0;
    for (const Symbol* m : scope.members()) {
        // An instance counts as one and its contents are reached through its body. Other scopes,
        // such as an instance array, add nothing themselves: `c[3:0]` contributes 0 + 4.
        if (auto* inst = m->as_if<InstanceSymbol>()) n += 1 + count_instances(inst->body());
        else if (m->is_scope()) n += count_instances(*m->as_scope());
    }
    return n;
}

TEST(HierarchyDesigns, LegalDesignsElaborateWithoutErrors) {
    for (const Design& d : kDesigns) {
        CompilationOptions opts;
        opts.top_modules = {"top"};
        Compiled c(d.text, opts);
        EXPECT_TRUE(c.errors().empty()) << d.name << ::testing::PrintToString(c.errors());
        // Counting starts inside the top instance, so `top` itself is not part of the number.
        EXPECT_EQ(count_instances(c.top("top")), d.instances) << d.name;
    }
}

TEST(HierarchyDesigns, VerilatorAcceptsTheSameDesigns) {
    // Running the program, rather than looking it up, also skips the test when Verilator is
    // present but cannot start.
    if (std::system("verilator --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "verilator is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("korvel_elab_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const Design& d : kDesigns) {
        // Files are numbered design0.sv, design1.sv and so on. Design names contain spaces, and
        // the path goes into the shell command without quotes.
        const auto file = dir / ("design" + std::to_string(n++) + ".sv");
        std::ofstream(file) << d.text;
        // Warnings must not decide the result: -Wno-fatal keeps them from changing the exit
        // status, so a nonzero status means that the text was rejected.
        const std::string cmd = "verilator --lint-only -Wno-fatal -Wno-lint -Wno-style --top-module top " +
                                file.string() + " > /dev/null 2>&1";
        // A failed EXPECT does not leave the test, so the remaining designs are still tried and
        // the directory is still removed.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << d.name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvel::sv::test
