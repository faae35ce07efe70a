// Ports and signals named like the exponent of a real number (e0, E5, e10): the
// top reads them as members of the instance, next to real constants.
module exponent_names(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] e0,
  output logic [7:0] E5,
  output logic [15:0] e10,
  output logic [31:0] r
);
  logic [7:0] e1;
  assign e1 = a ^ b[7:0];
  assign e0 = e1 + 8'd1;
  assign E5 = e0 & b[15:8];
  always_ff @(posedge clk) begin
    if (rst) e10 <= 0;
    else e10 <= e10 + {E5, e1};
  end
  assign r = $rtoi(2.5e1 * 2.0E0) + e0;
endmodule
