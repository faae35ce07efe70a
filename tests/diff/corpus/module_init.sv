// Initialisers of module and generate-block variables, run before any process
// (IEEE 1800 6.8, 10.5): constants with x and z digits, expressions over
// parameters and earlier variables, replications, sign extension, reals and a
// run-time system function.
module module_init(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [15:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic o5
);
  localparam int P = 3;
  logic [7:0] b = 8'h5a;
  logic [7:0] c = b + P;
  int d = -5;
  logic [15:0] e = {2{b}};
  logic [7:0] f = 8'b1x0z_0101;
  real r = 2.5;
  logic [7:0] g = $rtoi(r * 4);
  logic signed [7:0] s = -8'sd3;
  logic [15:0] w = s;
  logic bit1 = c[1];
  generate
    for (genvar k = 0; k < 2; k++) begin : gb
      logic [3:0] x = k + P;
      logic [7:0] y = {x, 4'(k)};
    end
  endgenerate
  always_comb o1 = a ^ b ^ c ^ d[7:0] ^ g;
  always_comb o2 = e ^ w;
  always_comb o3 = f ^ gb[1].y;
  always_comb o4 = gb[0].y + a;
  always_comb o5 = bit1 ^ a[0];
endmodule
