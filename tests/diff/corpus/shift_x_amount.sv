// Shifts by a constant amount with x or z digits read all x, also when the shifted
// literal has no x bits of its own and the whole shift is folded to a constant.
module shift_x_amount(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [14:0] y_shl,
  output logic [14:0] y_shr,
  output logic signed [0:14] y_part,
  output logic [5:0] y_rest
);
always_comb begin
  y_shl = (190 << 4'bx);
  y_shr = (8'd190 >> 3'b1x1);
  y_part = (190 << 11'sb1z1zzz1xx11);
  // Only the low bits are written again; the top bit keeps the shifted x.
  {y_rest, y_part[0:13]} = a * 3;
end
endmodule
