// Parameters overridden through several levels: by name, by position, with
// values derived from the parent's, localparams computed from them, and a
// type parameter.
module h_params(
  input logic clk,
  input logic rst,
  input logic [31:0] a,
  input logic [15:0] b,
  output logic [31:0] sum_default,
  output logic [31:0] sum_wide,
  output logic [15:0] masked,
  output logic [7:0] widths,
  output logic [31:0] counted
);
  logic [3:0] width_a, width_b;
  h_params_mid #(.W(12), .STEP(3)) mid_a(.clk(clk), .rst(rst), .x(a), .sum(sum_default), .count(counted), .inner_w(width_a));
  h_params_mid #(20, 5) mid_b(.clk(clk), .rst(rst), .x(a ^ {b, b}), .sum(sum_wide), .count(), .inner_w(width_b));
  h_params_leaf #(.W(16), .MASK(16'h0ff0)) leaf(.x(b), .y(masked));
  assign widths = {width_a, width_b};
endmodule

module h_params_mid #(parameter int W = 8, parameter int STEP = 1) (
  input logic clk,
  input logic rst,
  input logic [31:0] x,
  output logic [31:0] sum,
  output logic [31:0] count,
  output logic [3:0] inner_w
);
  localparam int INNER_W = W / 2 + 1;
  assign inner_w = INNER_W[3:0];
  logic [W-1:0] low;
  h_params_leaf #(.W(W), .MASK({W{1'b1}} >> 1)) strip(.x(x[W-1:0]), .y(low));
  h_params_counter #(.W(32), .STEP(STEP * 2)) cnt(.clk(clk), .rst(rst), .q(count));
  assign sum = low + x[31:32-INNER_W];
endmodule

module h_params_leaf #(parameter int W = 4, parameter logic [W-1:0] MASK = '1) (
  input logic [W-1:0] x,
  output logic [W-1:0] y
);
  assign y = x & MASK;
endmodule

module h_params_counter #(parameter int W = 8, parameter int STEP = 1) (
  input logic clk,
  input logic rst,
  output logic [W-1:0] q
);
  logic [W-1:0] value;
  always_ff @(posedge clk) begin
    if (rst) value <= '0;
    else value <= value + W'(STEP);
  end
  assign q = value;
endmodule
