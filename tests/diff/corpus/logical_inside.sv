// Logical operators as operands of wider expressions and of ?:,
// reduction operators in case items, the power operator.
module logical_inside(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] sum,
  output logic [7:0] pick,
  output logic [3:0] ins,
  output logic [1:0] red,
  output logic [15:0] pw
);
  assign sum = (a && b) + (a || 0) + !a;
  assign pick = (a[0] && b[1]) ? a : ~a;
  assign ins = {a && b[0], a[1] || b[2], !b, 1'b0} + (a[3:0] && 1);
  always_comb begin
    case (1'b1)
      ^a: red = 2'd1;
      &a[1:0]: red = 2'd2;
      default: red = 2'd3;
    endcase
  end
  assign pw = (a[2:0] ** 2) + (2 ** a[3:0]) + (b[1:0] ** a[1:0]);
endmodule
