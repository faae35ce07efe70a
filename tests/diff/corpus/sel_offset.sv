// Selects of vectors whose range does not end at 0 or ascends: bit, part and
// indexed part-selects, constant and variable, read and written, blocking and
// non-blocking.
module sel_offset(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] s,
  output logic [8:1] down,
  output logic [4:2] mid,
  output logic [0:15] up,
  output logic [5:0] reads,
  output logic [0:7] q
);
  logic [8:1] v;
  assign v = a;
  always_comb begin
    down = 8'h00;
    down[8:5] = v[4:1];
    down[s + 1] = 1'b1;
    down[2 +: 2] = v[8 -: 2];
    mid = v[s + 1 +: 3];
    up = {v, v};
    up[0:3] = 4'b1010;
    up[s +: 4] = v[5:2];
    reads = {v[1], v[8], v[s + 1], v[3:2], mid[2]};
  end
  always_ff @(posedge clk) begin
    if (rst) q <= 8'h00;
    else begin
      q[s] <= ~q[s];
      q[0:1] <= v[2:1];
    end
  end
endmodule
