// A signed shift divided by a one-bit reduction, reduced again: found by the generated
// differential tests. The reduction's result is unsigned (IEEE 1800 11.8.1), so the division
// is unsigned and its divisor 1 is zero-extended; Icarus 11 extends it with ones and divides
// by 2**130-1. The golden comes from the other oracle, Verilator, which follows the standard.
module signed_div_reduce(
  input logic clk,
  input logic rst,
  input logic signed [33:2] a0,
  input logic signed [1:130] a1,
  output logic [133:4] y0
);
assign y0 = (!(~|((a1 >>> a0[11]) / (^3'h4))));
endmodule
