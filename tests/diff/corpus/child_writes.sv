// A parent writing its child's variables: non-blocking into the child's next-state buffer,
// blocking from a process that also reads the child's parameter; rows of a memory read
// with variable indices.
module child_writes(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] r0,
  output logic [7:0] cr,
  output logic [7:0] cs,
  output logic [7:0] ct
);
  logic [7:0] m2 [0:1][0:2];
  logic [7:0] row [0:2];
  cw_child #(.P(5)) c(.clk(clk));
  always_ff @(posedge clk) begin
    if (rst) c.r <= 8'd0;
    else c.r <= d + 8'd1;
  end
  always_comb begin
    c.s = d + c.P;
    if (d > c.P) c.t = {c.P[3:0], d[3:0]};
    else c.t = c.P;
  end
  always_comb begin
    m2[0][0] = d; m2[0][1] = 8'd1; m2[0][2] = 8'd2;
    m2[1][0] = 8'd3; m2[1][1] = 8'd4; m2[1][2] = d;
    r0 = m2[d[0]][d[2:1] % 2'd3];
  end
  assign cr = c.r;
  assign cs = c.s;
  assign ct = c.t;
endmodule
module cw_child #(parameter logic [7:0] P = 1) (input logic clk);
  logic [7:0] r;
  logic [7:0] s;
  logic [7:0] t;
endmodule
