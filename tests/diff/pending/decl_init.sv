// Declaration initialisers of replications in the module,
// in a function and in a generate block; automatic int unsigned locals as
// indexes.
module decl_init(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [15:0] rep,
  output logic [7:0] fn,
  output logic [7:0] gen
);
  logic [15:0] r = {4{4'h5}};
  function automatic logic [7:0] f(input logic [7:0] x);
    logic [7:0] m = {2{4'h9}};
    int unsigned idx = 2;
    return x ^ m ^ (8'h1 << idx);
  endfunction
  generate
    if (1) begin : g
      logic [7:0] z = {8{1'b1}};
      assign gen = z & a;
    end
  endgenerate
  assign rep = r ^ a;
  assign fn = f(a);
endmodule
