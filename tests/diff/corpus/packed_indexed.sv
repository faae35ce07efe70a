// Indexed part-selects of packed arrays with multi-bit elements, variable bases on
// descending and ascending dimensions, read and written (golden from Verilator:
// Icarus cannot elaborate these selects; every base stays in range).
module packed_indexed(
  input logic clk,
  input logic rst,
  input logic [31:0] d,
  input logic [2:0] s,
  output logic [15:0] var_up,
  output logic [7:0] var_down,
  output logic [15:0] asc_o,
  output logic [23:0] q
);
  logic [3:0][7:0] w;
  logic [0:3][3:0] a;
  logic [0:3][3:0] asc;
  assign asc_o = asc;
  assign w = d;
  assign a = d[31:16];
  assign var_up = w[s[1:0] % 3 +: 2];
  assign var_down = a[(s[1:0] % 3) + 1 -: 2];
  always_comb begin
    asc = a;
    asc[s[0] +: 2] = ~w[s[1] + 1 -: 1];
  end
  logic [2:0][7:0] r;
  always_ff @(posedge clk) begin
    if (rst) r <= '0;
    else r[s[0] +: 2] <= w[s[1:0] +: 1] ^ r[1:0];
  end
  assign q = r;
endmodule
