// Bits of an element of a two-dimensional array written non-blocking while a
// blocking write reaches another element of the same array in the same process:
// the commit of the non-blocking write must not undo the blocking one.
module mixed_rows (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] i,
  output logic [7:0] q,
  output logic [7:0] r
);
  logic [7:0] m [2][2];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int x = 0; x < 2; x++)
        for (int y = 0; y < 2; y++) m[x][y] <= 8'd0;
    end else begin
      m[i[0]][i[1]][3:0] <= a[3:0];
      m[1][1] = m[1][1] + 8'd3;
    end
  end
  assign q = m[0][0] ^ m[1][1];
  assign r = m[i[0]][i[1]];
endmodule
