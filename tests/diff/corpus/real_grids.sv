// Arrays of reals Icarus 11 cannot simulate (the golden comes from Verilator):
// a two-dimensional real array written element by element with a variable
// index, a shortreal array (its values stay exact in single precision, as the
// oracle keeps shortreal as real), compound assignments and ?: on elements,
// and a local two-dimensional array in a function.
module real_grids (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] i,
  output logic [31:0] q,
  output logic [15:0] r,
  output logic [1:0] cmp
);
  real grid [0:1][0:2];
  shortreal half [4];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int m = 0; m < 2; m++)
        for (int n = 0; n < 3; n++) grid[m][n] <= 0.0;
      for (int k = 0; k < 4; k++) half[k] <= 0.0;
    end else begin
      grid[i[0]][i[2:1] % 3] <= grid[i[0]][i[2:1] % 3] + $itor(a) * 0.25;
      half[i[1:0]] <= $itor(a[3:0]) * 0.5;
      half[0] += 0.125;
    end
  end
  function automatic real corner(input real x, input real y);
    real box [2][2];
    box[0][0] = x; box[0][1] = y; box[1][0] = x - y; box[1][1] = 0.0;
    box[1][1] += box[0][0] * 2.0;
    return box[1][1] - box[1][0];
  endfunction
  assign q = $rtoi(corner(grid[0][1], grid[1][i[2:1] % 3]) * 8.0);
  assign r = $rtoi(half[i[1:0]] > 2.0 ? half[i[1:0]] * 4.0 : half[0] * 16.0);
  assign cmp = {grid[0][0] >= grid[1][0], half[1] != half[2]};
endmodule
