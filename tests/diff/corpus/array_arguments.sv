// Unpacked arrays passed to functions and tasks by value: inputs copied in when
// the call starts, outputs and inouts copied out when it returns (IEEE 1800
// 13.5.1); integral and real (shortreal) elements, two dimensions, patterns
// and slices as actuals, formals declared in the other direction than their
// actuals (elements pair left to right), calls in continuous assignments and
// in processes. The golden comes from Verilator (Icarus 11 has no unpacked
// array arguments).
module array_arguments (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] i,
  input logic [12:0] b,
  output logic [31:0] q,
  output logic [31:0] r,
  output logic [15:0] s,
  output logic [31:0] t,
  output logic [3:0] f
);
  logic [15:0] acc [4];
  logic [15:0] back [4];
  real racc [0:3];
  real rback [0:3];
  real grid [2][3];
  shortreal half [2];
  logic bits1 [4];
  function automatic logic [31:0] dot(input logic [15:0] x [4], input logic [15:0] y [3:0]);
    logic [31:0] sum = 0;
    for (int k = 0; k < 4; k++) sum += x[k] * y[3 - k];
    return sum;
  endfunction
  task automatic scale(input logic [15:0] x [4], input logic [15:0] m, output logic [15:0] y [4]);
    for (int k = 0; k < 4; k++) y[k] = x[k] * m;
  endtask
  function automatic real rdot(input real x [4], input real y [4]);
    real sum = 0.0;
    for (int k = 0; k < 4; k++) sum += x[k] * y[k];
    x[0] = 100.0;
    return sum;
  endfunction
  task automatic rscale(input real x [4], input real m, output real y [4]);
    for (int k = 0; k < 4; k++) y[k] = x[k] * m;
  endtask
  task automatic bump(inout real g [2][3], input real d);
    for (int m = 0; m < 2; m++)
      for (int n = 0; n < 3; n++) g[m][n] = g[m][n] + d * (m + 1);
  endtask
  function automatic shortreal hsum(input shortreal h [2]);
    return h[0] + h[1];
  endfunction
  function automatic logic [3:0] pack(input logic v [4]);
    return {v[0], v[1], v[2], v[3]};
  endfunction
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int k = 0; k < 4; k++) begin
        acc[k] <= '0;
        racc[k] <= 0.0;
        bits1[k] <= 1'b0;
      end
      for (int m = 0; m < 2; m++)
        for (int n = 0; n < 3; n++) grid[m][n] <= 0.0;
      half[0] <= 0.5;
      half[1] <= 0.25;
    end else begin
      acc[i[1:0]] <= acc[i[1:0]] + a;
      racc[i[1:0]] <= racc[i[1:0]] + $itor($signed(b)) * 0.125;
      bits1[i[1:0]] <= a[0];
      bump(grid, $itor(a) * 0.5);
      half[i[0]] <= $itor(a[3:0]) * 0.5;
    end
  end
  always_comb begin
    scale(acc, 16'd3, back);
    rscale(racc, 2.5, rback);
  end
  assign q = dot(acc, back);
  assign r = $rtoi(rdot(racc, rback) + rdot(racc, '{1.0, -1.0, 0.5, 2.0}) + racc[0]);
  assign s = dot(back, '{16'd1, 16'd2, 16'd3, {8'd0, a}});
  assign t = $rtoi((grid[1][i[2:1] % 3] + hsum(half)) * 4.0);
  assign f = pack(bits1);
endmodule
