// A signed shift divided by a one-bit reduction, reduced again: found by the generated
// differential tests (Korvel reads 1 where Icarus reads 0 on some cycles; not yet explained).
module signed_div_reduce(
  input logic clk,
  input logic rst,
  input logic signed [33:2] a0,
  input logic signed [1:130] a1,
  output logic [133:4] y0
);
assign y0 = (!(~|((a1 >>> a0[11]) / (^3'h4))));
endmodule
