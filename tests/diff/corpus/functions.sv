// Function bodies: the name as the result variable, int arguments passed to
// sized parameters, one-bit locals combined into a wider result, $clog2 at run
// time, enum constants of a package.
package fx_pkg;
  typedef enum logic [1:0] {IDLE = 2'd0, RUN = 2'd1, DONE = 2'd3} state_t;
endpackage
module functions(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] acc,
  output logic [7:0] sized,
  output logic [2:0] bits,
  output logic [4:0] lg,
  output logic [1:0] st
);
  function automatic logic [7:0] accumulate(input logic [7:0] x);
    accumulate = 0;
    for (int i = 0; i < 4; i++) accumulate = accumulate + x[i];
    accumulate = accumulate ^ {accumulate[3:0], 4'h0};
  endfunction
  function automatic logic [7:0] add_sized(input logic [7:0] x, input logic [3:0] y);
    return x + y;
  endfunction
  function automatic logic [2:0] three_bits(input logic [7:0] x);
    logic p, q, r;
    p = ^x;
    q = &x[1:0];
    r = x[7];
    return {p, q, r};
  endfunction
  function automatic logic [1:0] next_state(input logic [1:0] x);
    return x[0] ? fx_pkg::RUN : (x[1] ? fx_pkg::DONE : fx_pkg::IDLE);
  endfunction
  int k;
  assign k = a;
  assign acc = accumulate(a);
  assign sized = add_sized(b[7:0], k);
  assign bits = three_bits(a);
  assign lg = $clog2(b) ;
  assign st = next_state(a[1:0]);
endmodule
