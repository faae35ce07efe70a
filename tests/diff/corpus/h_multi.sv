// Packed 2-D arrays and unpacked 2-D memories with variable indices, a
// barrel rotator by a loop, replication and nested concatenation on the left.
module h_multi (
  input logic clk,
  input logic rst,
  input logic [31:0] d,
  output logic [3:0][7:0] bytes_rot,
  output logic [7:0] pick,
  output logic [15:0] mem_out,
  output logic [7:0] hi_nib_rep,
  output logic [3:0] lhs_a,
  output logic [11:0] lhs_b
);
  logic [3:0][7:0] bytes;
  logic [15:0] m [0:3][0:1];
  assign bytes = d;
  always_comb begin
    for (int i = 0; i < 4; i++) bytes_rot[i] = bytes[(i + d[1:0]) % 4];
  end
  assign pick = bytes[d[5:4]];
  assign hi_nib_rep = {2{bytes[3][7:4]}};
  assign {lhs_a, lhs_b} = {d[3:0], d[31:20]};
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 4; i++) begin
        m[i][0] <= 16'(i);
        m[i][1] <= 16'(i * 7);
      end
    end else begin
      m[d[9:8]][d[10]] <= d[31:16] ^ m[d[9:8]][~d[10]];
    end
  end
  assign mem_out = m[d[13:12]][d[14]];
endmodule
