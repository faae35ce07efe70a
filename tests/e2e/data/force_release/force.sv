// Values forced and released through VPI: a counter written by a clocked
// process, a variable written once and a net driven by a continuous assignment.
// The client drives the clock.
module force_top (input logic clk);
  logic [7:0] count = 0;
  logic [7:0] held;
  wire [7:0] follow;
  assign follow = count + 8'd1;
  initial held = 8'd3;
  always @(posedge clk) count <= count + 8'd1;
endmodule
