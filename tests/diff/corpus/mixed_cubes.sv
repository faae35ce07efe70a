// Bits of elements of a three-dimensional array written non-blocking while
// blocking writes reach other elements of the same sub-arrays in the same process.
module mixed_cubes (
  input logic clk,
  input logic rst,
  input logic [12:0] a,
  input logic [7:0] i,
  output logic [12:0] q,
  output logic [12:0] r
);
  logic [12:0] c [2][3][2];
  logic [1:0] y;
  assign y = i[3:2] == 2'd3 ? 2'd1 : i[3:2];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int x = 0; x < 2; x++)
        for (int w = 0; w < 3; w++)
          for (int z = 0; z < 2; z++) c[x][w][z] <= 13'd0;
    end else begin
      c[i[0]][y][i[1]][5:2] <= a[3:0];
      c[i[4]][1][i[5]] <= a ^ 13'h155;
      c[1][1][1] = c[1][1][1] + 13'd7;
      c[0][i[7]][0][12] = a[12];
    end
  end
  assign q = c[0][0][0] ^ c[1][1][1] ^ c[0][2][0];
  assign r = c[i[0]][y][i[1]];
endmodule
