// Port connections of child instances (inputs from expressions, outputs into whole signals,
// an output wider than its actual), net declaration assignments, single gate primitives and
// arrays of gates, and a net with several drivers of the whole net, a select and a
// concatenation of selects: each a continuous assignment of its own.
module cg_leaf(
  input logic clk,
  input logic [7:0] d,
  input logic s,
  output logic [7:0] q,
  output logic [3:0] n,
  output logic [11:0] r
);
  always_ff @(posedge clk) q <= s ? d : ~d;
  assign n = d[7:4] ^ d[3:0];
  assign r = {d, n};
endmodule

module connections_gates(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] o,
  output logic [3:0] nib,
  output logic [7:0] trunc,
  output logic [7:0] w_and,
  output logic [3:0] w_sum,
  output logic [5:0] g,
  output logic [3:0] tri_out,
  output logic [3:0] g_arr,
  output logic [1:0] t_arr,
  output logic [7:0] bus_o,
  output logic [7:0] g_sel
);
  wire [7:0] w = a & b[7:0];
  wire [3:0] s4 = a[3:0] + b[3:0];
  wire e = b[8];
  cg_leaf u(.clk(clk), .d(a + b[15:8]), .s(e), .q(o), .n(nib), .r(trunc));
  assign w_and = w;
  assign w_sum = s4;
  nand g0(g[0], a[0], a[1], e);
  nor g1(g[1], a[2], a[3]);
  xnor g2(g[2], a[4], a[5], b[0]);
  not g3(g[3], g[4], a[6]);
  xor g4(g[5], a[7], b[1]);
  bufif1 t0(tri_out[0], a[0], b[2]);
  bufif0 t1(tri_out[1], a[1], b[2]);
  notif1 t2(tri_out[2], a[2], b[3]);
  notif0 t3(tri_out[3], a[3], b[3]);
  and ga[3:0](g_arr, a[3:0], b[7:4]);
  bufif1 ta[1:0](t_arr, a[5:4], b[9]);
  wire [7:0] bus;
  assign bus = b[10] ? a : 8'bz;
  assign bus[3:0] = b[11] ? ~a[3:0] : 4'bz;
  assign {bus[7:6], bus[1:0]} = b[12] ? a[7:4] : 4'bz;
  assign bus_o = bus;
  wire [7:0] gw;
  or go[3:0](gw[5:2], a[7:4], b[13]);
  assign gw[1:0] = a[1:0];
  assign gw[7:6] = b[15:14];
  assign g_sel = gw;
endmodule
