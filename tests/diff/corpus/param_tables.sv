// Elements of constant unpacked arrays (localparams) read through variable indices in
// continuous assignments and processes: ascending and descending ranges, a two-dimensional
// table, a range not starting at 0 and one-bit elements. The golden comes from Verilator, as
// Icarus 11 cannot parse unpacked parameters; indices stay inside the ranges (Verilator has
// two states).
module param_tables(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic [7:0] u,
  output logic [7:0] v,
  output logic w
);
  localparam logic [7:0] UP [0:7] = '{8'h03, 8'h1f, 8'h80, 8'h7e, 8'h00, 8'hff, 8'h5a, 8'ha5};
  localparam logic [7:0] DOWN [7:0] = '{8'h11, 8'h22, 8'h33, 8'h44, 8'h55, 8'h66, 8'h77, 8'h88};
  localparam logic [7:0] GRID [0:1][2:0] = '{'{8'h01, 8'h02, 8'h03}, '{8'h04, 8'h05, 8'h06}};
  localparam logic [7:0] SHORT [2:5] = '{8'hc1, 8'hc2, 8'hc3, 8'hc4};
  localparam logic FLAGS [0:3] = '{1'b1, 1'b0, 1'b0, 1'b1};
  assign y = UP[a[2:0]] + 8'd12;
  assign z = DOWN[a[5:3]] ^ UP[a[7:5]];
  assign w = FLAGS[a[1:0]];
  always_comb begin
    u = GRID[a[0]][a[2:1] % 2'd3];
    v = SHORT[3'd2 + a[1:0]];
  end
endmodule
