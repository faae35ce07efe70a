// Packed multi-dimensional arrays and two-dimensional memories: element,
// sub-array, bit and slice access with variable indices.
module packed_multi(
  input logic clk,
  input logic rst,
  input logic [31:0] d,
  input logic [7:0] a,
  output logic [3:0] elem,
  output logic [11:0] sub,
  output logic bitv,
  output logic [1:0] slice,
  output logic [7:0] m2
);
  logic [1:0][2:0][3:0] pk;
  logic [7:0] mem [0:3][0:1];
  assign pk = d[23:0];
  assign elem = pk[1][a[2:1] % 3];
  assign sub = pk[a[3]];
  assign bitv = pk[1][2][a[7:6]];
  assign slice = pk[0][2][2:1];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 4; i++) for (int j = 0; j < 2; j++) mem[i][j] <= 8'(i * 2 + j);
    end else mem[a[1:0]][a[2]] <= d[7:0];
  end
  assign m2 = mem[a[4:3]][a[5]];
endmodule
