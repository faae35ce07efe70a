// Bit- and part-selects as operands: compared with unsized constants, widened,
// replicated, concatenated, accumulated in a loop, used as indexes.
module sel_operand(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic cmp,
  output logic [15:0] wide,
  output logic [7:0] repl,
  output logic [11:0] cat,
  output logic [3:0] cnt,
  output logic [7:0] sb,
  output logic [3:0] rev
);
  localparam int P = 7;
  logic [7:0] sbox [0:15];
  always_comb for (int k = 0; k < 16; k++) sbox[k] = 8'(k * 17 + 3);
  assign cmp = a[7:4] == 9;
  assign wide = a[3:0] + b[15:8];
  assign repl = {8{a[7]}};
  assign cat = {a[2:0], b[3], a[7 -: 4], b[15:12]};
  always_comb begin
    cnt = 0;
    for (int k = 0; k < 8; k++) cnt = cnt + a[k];
  end
  assign sb = sbox[b[0 +: 4]];
  always_comb for (int i = 0; i < 4; i++) rev[i] = a[P - i];
endmodule
