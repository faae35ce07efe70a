// Functions with output and inout arguments (IEEE 1800 13.5) called as values
// and as statements: the result and the copied-out actuals (variables,
// part-selects, array elements), inouts read when the call starts, copies made
// in argument order. The golden comes from Verilator: Icarus 11 rejects
// function output arguments.
module function_outputs(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5
);
  function automatic logic [7:0] split(input logic [7:0] x, output logic [3:0] hi, output logic [3:0] lo);
    hi = x[7:4];
    lo = x[3:0];
    return x + 8'd1;
  endfunction
  function automatic logic [7:0] bump(inout logic [7:0] acc, input logic [7:0] by);
    acc = acc + by;
    return acc ^ 8'h0f;
  endfunction
  function automatic void halves(input logic [7:0] x, output logic [3:0] h, output logic [3:0] l);
    h = x[7:4];
    l = x[3:0];
  endfunction
  logic [7:0] mem [0:3];
  always_comb begin
    logic [7:0] r, acc;
    logic [3:0] h, l;
    r = split(a, h, l);
    o1 = {l, h} ^ r;
    o2 = 8'd0;
    o2[3:0] = split(a ^ 8'h33, o2[7:4], l);
    acc = a;
    o3 = bump(acc, 8'd3) + acc;
    for (int k = 0; k < 4; k++) mem[k] = a + k;
    o4 = split(a, mem[1][7:4], mem[2][3:0]) ^ mem[1] ^ mem[2];
    halves(a, o5[3:0], o5[7:4]);
  end
endmodule
