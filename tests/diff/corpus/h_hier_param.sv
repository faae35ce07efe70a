// A parameter of a child instance read through a hierarchical name.
module h_hier_param(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] w
);
  h_hier_param_child #(.N(5)) c(.x(a));
  assign w = a + c.INNER;
endmodule

module h_hier_param_child #(parameter int N = 1) (input logic [7:0] x);
  localparam int INNER = N * 2 + 1;
endmodule
