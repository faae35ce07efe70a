// Verilog-1995 style: non-ANSI ports, reg/integer declarations, functions
// with old-style input declarations, always @(*) and @(q) lists, named blocks
// with local regs, disable of a named block, and a memory with integer index.
module hv95_core (clk, rst, a, b, q, cnt, found, parity);
  input clk;
  input rst;
  input [7:0] a;
  input [7:0] b;
  output [7:0] q;
  output [3:0] cnt;
  output found;
  output parity;
  reg [7:0] q;
  reg [3:0] cnt;
  reg found;
  reg parity;
  reg [7:0] mem [0:15];
  integer i;
  function [7:0] rotl;
    input [7:0] v;
    input [2:0] n;
    begin
      rotl = (v << n) | (v >> (8 - n));
    end
  endfunction
  always @(*) begin : search
    reg [7:0] t;
    found = 1'b0;
    for (i = 0; i < 16; i = i + 1) begin
      t = mem[i];
      if (t == (a ^ b)) begin
        found = 1'b1;
        disable search;
      end
    end
  end
  always @(posedge clk) begin
    if (rst) begin
      cnt <= 4'd0;
      q <= 8'd0;
      for (i = 0; i < 16; i = i + 1) mem[i] <= i * 7;
    end else begin
      cnt <= cnt + 1;
      mem[cnt] <= rotl(a, b[2:0]);
      q <= rotl(q ^ a, 3'd1);
    end
  end
  always @(q) parity = ^q;
endmodule
module h_v95 (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [7:0] q,
  output logic [3:0] cnt,
  output logic found,
  output logic parity
);
  hv95_core core (clk, rst, a, b, q, cnt, found, parity);
endmodule
