// Arrays of reals given their values by patterns: module initialisers (listed,
// default, nested, shortreal), a non-blocking default pattern, a pattern of
// variables in a combinational block, whole-array copies (also between arrays
// declared in opposite directions) and local arrays with initialisers in a
// function. The golden comes from Verilator, from this module with each
// whole-array copy written as a loop over its elements (Icarus 11 rejects array
// patterns, Verilator 5 whole copies of real arrays; IEEE 1800 7.6 pairs the
// elements left to right either way).
module real_array_patterns (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] i,
  input logic [12:0] b,
  output logic [31:0] q,
  output logic [31:0] r,
  output logic [15:0] s,
  output logic [63:0] bits
);
  real coef [4] = '{1.5, -2.0, 0.25, 3};
  real half [0:2] = '{default: 0.5};
  real grid [2][3] = '{'{1.0, 2.0, 3.0}, '{default: -1.25}};
  shortreal sh [2] = '{0.5, 1.5};
  real acc [4];
  real back [4];
  real flip [3:0];
  real flop [0:3];
  always_ff @(posedge clk) begin
    if (rst) acc <= '{default: 0.0};
    else acc[i[1:0]] <= acc[i[1:0]] + $itor(a) * coef[i[1:0]];
  end
  always_comb begin
    back = acc;
    back[0] = back[0] + 1.0;
    flip = '{$itor(a), $itor($signed(b)) / 4.0, half[1], grid[1][i[1:0] % 3]};
    flop = flip;
  end
  function automatic real weigh(input real x, input real y);
    real parts [3] = '{x, y, x * y};
    real grid2 [2][2] = '{'{0.5, 0.25}, '{0.75, 1.0}};
    return parts[0] + parts[1] * grid2[1][0] - parts[2];
  endfunction
  assign q = $rtoi(back[i[1:0]] * 4.0 + sh[i[0]]);
  assign r = $rtoi(weigh(coef[i[1:0]], flip[i[1:0]]) * 8.0 + half[2]);
  assign s = $rtoi(grid[i[0]][i[2:1] % 3] * 16.0 + flip[3]);
  assign bits = $realtobits(flop[i[1:0]] + back[3]);
endmodule
