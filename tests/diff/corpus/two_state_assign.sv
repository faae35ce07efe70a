// Four-state values assigned to two-state variables: x and z bits become 0, in blocking
// and non-blocking assignments, through widening and in a loop step.
module two_state_assign(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [7:0] ti,
  output logic [7:0] tb,
  output logic [7:0] tq,
  output logic [7:0] steps,
  output logic [3:0] xv
);
  int i4;
  bit [7:0] b8;
  byte q;
  assign xv = a[1] ? {b[3:2], 2'bxz} : b[3:0];
  always_comb begin
    i4 = xv;
    b8 = {xv, xv};
    ti = i4[7:0];
    tb = b8;
    steps = 0;
    for (int k = 0; k < 12; k += 1 + i4[1:0]) steps = steps + 1;
  end
  always_ff @(posedge clk) begin
    if (rst) q <= 0;
    else q <= {a[7:4], xv};
  end
  assign tq = q;
endmodule
