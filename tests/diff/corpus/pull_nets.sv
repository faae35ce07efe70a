// Open-drain lines: several drivers of 0 or z on a tri1 net (in a generate loop and side by side),
// on a plain wire, and on a wire pulled up by a pullup gate.
module pull_nets (
  input logic clk,
  input logic rst,
  input logic [7:0] drive,
  output logic t1_seen,
  output logic w_seen,
  output logic p_seen,
  output logic t1b_seen
);
  tri1 t1;
  wire w;
  wire p;
  pullup (p);
  tri1 t1b;
  for (genvar i = 0; i < 3; i++) begin : g_dev
    assign t1 = drive[i] ? 1'b0 : 1'bz;
    assign w = drive[i] ? 1'b0 : 1'bz;
    assign p = drive[i] ? 1'b0 : 1'bz;
  end
  assign t1b = drive[0] ? 1'b0 : 1'bz;
  assign t1b = drive[1] ? 1'b0 : 1'bz;
  assign t1_seen = t1;
  assign w_seen = w;
  assign p_seen = p;
  assign t1b_seen = t1b;
endmodule
