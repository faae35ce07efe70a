// Declaration initialisers of unpacked arrays: default patterns (of a folded
// replication too), positional lists of ascending, descending and offset
// ranges, index keys with a default, one-bit arrays and a function-local array.
// Icarus cannot run these patterns: the golden comes from Verilator
// (run_diff.py --update-golden --oracle verilator).
module array_init(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o_mem,
  output logic [7:0] o_lst,
  output logic [7:0] o_m2,
  output logic [7:0] o_rng,
  output logic [3:0] o_bits,
  output logic [7:0] o_dsc,
  output logic [7:0] o_idx,
  output logic [7:0] o_fn
);
  logic [7:0] mem [0:3] = '{default: 8'h5A};
  logic [7:0] lst [0:3] = '{8'h1, 8'h2, 8'h3, 8'h4};
  logic [7:0] m2 [4] = '{default: {2{4'h3}}};
  logic [7:0] rng [1:4] = '{8'h9, 8'h8, 8'h7, 8'h6};
  logic bits [0:3] = '{1'b1, 1'b0, 1'b1, 1'b1};
  logic [7:0] dsc [3:0] = '{8'h1, 8'h2, 8'h3, 8'h4};
  logic [7:0] idx [0:3] = '{1: 8'h7, default: 8'h3};
  function automatic logic [7:0] f(input logic [7:0] x);
    logic [7:0] t [4] = '{default: 8'h11};
    int unsigned k = 1;
    t[k] = x;
    return t[0] + t[1] + t[3];
  endfunction
  assign o_mem = mem[a[1:0]];
  assign o_lst = lst[a[1:0]];
  assign o_m2 = m2[a[1:0]];
  assign o_rng = rng[a[1:0] + 1];
  assign o_bits = {bits[0], bits[1], bits[2], bits[3]};
  assign o_dsc = dsc[a[1:0]];
  assign o_idx = idx[a[1:0]];
  assign o_fn = f(a);
endmodule
