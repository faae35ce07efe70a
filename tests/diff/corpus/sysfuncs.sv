// System functions evaluated at run time inside function bodies and processes,
// enum constants of a package in case labels and comparisons, one-bit locals
// combined into wider results.
package sf_pkg;
  typedef enum logic [1:0] {A = 2'd0, B = 2'd1, C = 2'd2, D = 2'd3} kind_t;
  localparam int W = 8;
endpackage
module sysfuncs(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [3:0] ones,
  output logic [2:0] hot,
  output logic [4:0] lg,
  output logic [7:0] kinds,
  output logic [5:0] bits,
  output logic [7:0] st
);
  function automatic logic [3:0] count_ones(input logic [7:0] x);
    return $countones(x);
  endfunction
  function automatic logic [2:0] hotness(input logic [7:0] x);
    logic h, h0, u;
    h = $onehot(x);
    h0 = $onehot0(x);
    u = $isunknown(x);
    return {h, h0, u};
  endfunction
  function automatic logic [4:0] log2(input logic [15:0] x);
    logic [4:0] r;
    r = $clog2(x);
    if (x == 0) r = 5'd31;
    return r;
  endfunction
  function automatic logic [1:0] classify(input logic [7:0] x);
    case (x[1:0])
      sf_pkg::A: return sf_pkg::D;
      sf_pkg::B: return sf_pkg::C;
      sf_pkg::C: return x[7] ? sf_pkg::A : sf_pkg::B;
      default: return sf_pkg::A;
    endcase
  endfunction
  function automatic logic [5:0] pack_bits(input logic [7:0] x);
    logic p, q, r;
    logic [2:0] s;
    p = x[0] & x[1];
    q = x[2] | x[3];
    r = ^x[7:4];
    s = {p, q, r};
    return {s, {2{r}}, p ^ q};
  endfunction
  assign ones = count_ones(a);
  assign hot = hotness(a);
  assign lg = log2(b);
  assign kinds = {classify(a), classify(~a), classify(a + 8'd1), 2'(classify(a) == sf_pkg::C)};
  assign bits = pack_bits(a);
  always_ff @(posedge clk) begin
    if (rst) st <= 0;
    else st <= st + $countones(a) + sf_pkg::W;
  end
endmodule
