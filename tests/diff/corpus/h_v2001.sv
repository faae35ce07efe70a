// Verilog-2001 style: reg/wire, always @*, negedge process, casex, a latch,
// a generate-if over a parameter, instance arrays by generate-for.
module h_v2001 (
  input clk,
  input rst,
  input [7:0] a,
  input [7:0] b,
  output reg [7:0] q,
  output [7:0] y,
  output reg [7:0] lat,
  output reg [3:0] cnt_n,
  output [7:0] sel_out,
  output reg [7:0] q_pos
);
  parameter USE_XOR = 1;
  wire [7:0] t;
  generate
    if (USE_XOR) begin : g_x
      assign t = a ^ b;
    end else begin : g_a
      assign t = a & b;
    end
  endgenerate
  genvar gi;
  generate
    for (gi = 0; gi < 4; gi = gi + 1) begin : g_sw
      h_v2001_swap u (.in(t[gi*2 +: 2]), .out(sel_out[gi*2 +: 2]));
    end
  endgenerate
  always @* begin
    casex (a[3:0])
      4'b1xxx: q = b;
      4'b01xx: q = ~b;
      4'b001x: q = b + 8'd1;
      default: q = 8'h00;
    endcase
  end
  assign y = (a > b) ? a - b : b - a;
  always @* if (a[7]) lat = t;
  always @(posedge clk) q_pos <= rst ? 8'd0 : q_pos ^ y;
  always @(negedge clk) begin
    if (rst) cnt_n <= 4'd0;
    else cnt_n <= cnt_n + {3'd0, a[0]};
  end
endmodule
module h_v2001_swap (input [1:0] in, output [1:0] out);
  assign out = {in[0], in[1]};
endmodule
