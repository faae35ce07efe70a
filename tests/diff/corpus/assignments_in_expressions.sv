// Assignment operators used as values (IEEE 1800 11.4.1): the value is the one
// written, operands are read left to right, targets are variables, selects and
// array elements. The golden comes from Verilator: Icarus 11 rejects an
// assignment inside an expression.
module assignments_in_expressions(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4
);
  logic [7:0] mem [0:3];
  always_comb begin
    logic [7:0] i, v;
    i = a;
    o1 = (i += 8'd3) ^ (i << 1);
    v = a;
    o2 = {(v[3:0] = a[7:4]), v[7:4]};
    for (int k = 0; k < 4; k++) mem[k] = a + k;
    o3 = (mem[a[1:0]] |= 8'h81) + mem[a[1:0]];
    i = a;
    o4 = (i = i - 8'd1) * 8'd3;
  end
endmodule
