// Signed operators inside an unsigned context: the context's signedness reaches the
// operands, so they are zero-extended and >>> shifts in zeros.
module sign_context(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [31:0] b,
  input logic [12:0] c,
  output logic [15:0] y_add,
  output logic [15:0] y_ashr,
  output logic [1:0] y_cmp,
  output logic [15:0] y_ternary,
  output logic [15:0] y_signed
);
  logic signed [3:0] sa;
  logic signed [7:0] sb;
  assign sa = a[3:0];
  assign sb = c[7:0];
  // Unsigned because of b: sa and sb are zero-extended before the sums.
  assign y_add = (sa + sb) + b[15:0];
  assign y_ashr = (sb >>> a[6:4]) | b[15:0];
  assign y_cmp = {((27'sd90079211 << a[0]) >>> b[4:0]) >= 1'b1, (sa - 4'sd3) < c[7:0]};
  assign y_ternary = (a[7] ? sa : sb) ^ c;
  // Everything signed: sign extension stays.
  always_comb y_signed = (sa + sb) >>> a[2:0];
endmodule
