// Edges of a whole vector are the edges of its lowest bit: changes of the other bits wake nothing.
module edge_vectors(input logic clk, input logic rst, input logic [2:0] a0, output logic [7:0] y0, output logic [7:0] y1);
  logic [2:0] v;
  always_ff @(posedge clk) v <= a0;
  always @(posedge v) y0 <= y0 + 8'd1;
  always @(negedge v) y1 <= y1 + 8'd1;
  initial begin y0 = 0; y1 = 0; end
endmodule
