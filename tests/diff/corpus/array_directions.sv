// Whole unpacked arrays of opposite directions copied and compared: elements pair left to
// right (IEEE 1800 7.6). The golden comes from the other oracle (Verilator), as Icarus cannot
// assign whole unpacked arrays.
module array_directions(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] a0,
  output logic [7:0] a3,
  output logic [7:0] m,
  output logic [7:0] c1,
  output logic [7:0] c2
);
  logic [7:0] a [0:3];
  logic [7:0] b [3:0];
  logic [7:0] c [0:3];
  always_comb begin
    b[3] = d; b[2] = 8'd2; b[1] = 8'd1; b[0] = ~d;
    a = b;
    a0 = a[0];
    a3 = a[3];
    m = (a == b) ? 8'd1 : 8'd0;
    c[1:2] = b[1:0];
    c[3] = 8'd0; c[0] = d;
    c1 = c[1];
    c2 = c[2];
  end
endmodule
