// Arrays of instances whose connections are packed arrays with multi-bit elements: the actual is
// split per instance by whole elements, slices of elements, bits inside one element, and bits
// that straddle two elements (inputs), for descending and ascending ranges.
module instance_array_packed (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [3:0][7:0] counts,
  output logic [3:0] msb,
  output logic [1:0][7:0] halves,
  output logic [11:0] straddled,
  output logic [0:1][7:0] nibbles
);
  instance_array_packed_counter #(.W(8)) cnt [3:0] (.clk(clk), .rst(rst), .step(a[3:0]), .en(b[3:0]), .value(counts));
  for (genvar i = 0; i < 4; i++) begin : g_msb
    assign msb[i] = counts[i][7];
  end
  logic [3:0][7:0] words;
  assign words = {b, a, ~a};
  instance_array_packed_pass #(.W(8)) pass [1:0] (.x(words), .y(halves));
  logic [2:0][3:0] q;
  assign q = b[11:0];
  instance_array_packed_inv #(.W(3)) inv [3:0] (.x(q), .y(straddled));
  logic [0:1][7:0] src;
  assign src = {a, b[7:0]};
  instance_array_packed_inv #(.W(4)) nib [0:3] (.x(src), .y(nibbles));
endmodule

module instance_array_packed_counter #(parameter int W = 4) (
  input logic clk, input logic rst, input logic [3:0] step, input logic en,
  output logic [W-1:0] value
);
  always_ff @(posedge clk)
    if (rst) value <= '0;
    else if (en) value <= value + W'(step);
endmodule

module instance_array_packed_pass #(parameter int W = 4) (input logic [2*W-1:0] x, output logic [W-1:0] y);
  assign y = x[W-1:0] ^ x[2*W-1:W];
endmodule

module instance_array_packed_inv #(parameter int W = 4) (input logic [W-1:0] x, output logic [W-1:0] y);
  assign y = {x[0], ~x[W-1:1]};
endmodule
