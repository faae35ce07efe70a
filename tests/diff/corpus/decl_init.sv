// Declaration initialisers: replications, concatenations, parameter arithmetic
// in the module, in functions, in a generate if
// and in every entry of a generate loop; automatic int unsigned locals as
// indexes.
module decl_init(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [15:0] rep,
  output logic [7:0] fn,
  output logic [7:0] gen,
  output logic [11:0] loop_gen,
  output logic [7:0] idx_out
);
  localparam int P = 5;
  logic [15:0] r = {4{4'h5}};
  logic [11:0] c = {4'd3, P[3:0] * 2'd2, 4'hc};
  function automatic logic [7:0] f(input logic [7:0] x);
    logic [7:0] m = {2{4'h9}};
    int unsigned idx = 2;
    logic [3:0] k = {2'b10, 2'b01};
    return x ^ m ^ (8'h1 << idx) ^ {4'h0, k};
  endfunction
  function automatic logic [7:0] pick(input logic [7:0] x);
    logic [7:0] vals [4];
    automatic int unsigned i = x[1:0];
    for (int unsigned j = 0; j < 4; j++) vals[j] = x + j * 8'd3;
    return vals[i] ^ vals[3 - i];
  endfunction
  generate
    if (1) begin : g
      logic [7:0] z = {8{1'b1}};
      assign gen = z & a;
    end
    for (genvar gi = 0; gi < 3; gi++) begin : lg
      logic [3:0] w = gi * 3 + 1;
      assign loop_gen[gi * 4 +: 4] = w ^ a[gi * 2 +: 4];
    end
  endgenerate
  assign rep = r ^ a ^ c;
  assign fn = f(a);
  assign idx_out = pick(a);
endmodule
