// Local unpacked arrays of functions initialised by assignment patterns on every
// call: positional lists of ascending, descending and offset ranges, values read
// from the arguments, one-bit elements and a replicated pattern.
// Icarus cannot run these patterns: the golden comes from Verilator
// (run_diff.py --update-golden --oracle verilator).
module local_array_patterns(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [12:0] b,
  output logic [7:0] o_up,
  output logic [7:0] o_down,
  output logic [7:0] o_off,
  output logic [3:0] o_bits,
  output logic [12:0] o_rep,
  output logic [7:0] o_sum
);
  function automatic logic [7:0] up(input logic [1:0] i);
    logic [7:0] t [0:3] = '{8'h11, 8'h22, 8'h33, 8'h44};
    return t[i];
  endfunction
  function automatic logic [7:0] down(input logic [1:0] i);
    logic [7:0] t [3:0] = '{8'h11, 8'h22, 8'h33, 8'h44};
    return t[i];
  endfunction
  function automatic logic [7:0] off(input logic [1:0] i, input logic [7:0] x);
    logic [7:0] t [5:2] = '{x, x + 8'd1, 8'h5, 8'h6};
    return t[i + 3'd2];
  endfunction
  function automatic logic [3:0] bits(input logic [3:0] m);
    logic t [0:3] = '{m[0], 1'b1, m[2], 1'b0};
    return {t[0], t[1], t[2], t[3]};
  endfunction
  function automatic logic [12:0] rep(input logic [12:0] x, input logic [1:0] i);
    logic [12:0] t [4] = '{2{x, ~x}};
    return t[i];
  endfunction
  function automatic logic [7:0] sum(input logic [7:0] x);
    logic [7:0] t [0:2] = '{x, 8'd3, x ^ 8'h0f};
    logic [7:0] s = 0;
    for (int k = 0; k < 3; k++) s = s + t[k];
    return s;
  endfunction
  assign o_up = up(a[1:0]);
  assign o_down = down(a[3:2]);
  assign o_off = off(a[5:4], a);
  assign o_bits = bits(b[3:0]);
  assign o_rep = rep(b, a[7:6]);
  assign o_sum = sum(a);
endmodule
