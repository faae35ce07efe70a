// Rows of two-dimensional memories read, written and compared as whole arrays, whole-array
// and slice copies written non-blocking, patterns of patterns. The golden comes from
// the other oracle, Verilator, as Icarus cannot assign whole unpacked arrays.
module array_rows(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] y,
  output logic e,
  output logic re,
  output logic [7:0] w
);
  logic [7:0] a [0:3];
  logic [7:0] b [0:3];
  logic [7:0] m2 [0:1][0:2];
  logic [7:0] n2 [0:1][0:2];
  logic [7:0] row [0:2];
  logic [7:0] k2 [0:1][0:2];
  // The reset gives every memory a known value: the other oracle simulates two states.
  always_ff @(posedge clk) begin
    if (rst) begin
      a <= '{8'd0, 8'd0, 8'd0, 8'd0};
      b <= '{8'd0, 8'd0, 8'd0, 8'd0};
      m2 <= '{'{8'd0, 8'd0, 8'd0}, '{8'd0, 8'd0, 8'd0}};
      n2 <= '{'{8'd0, 8'd0, 8'd0}, '{8'd0, 8'd0, 8'd0}};
    end else begin
      a <= '{d, d + 8'd1, d + 8'd2, d + 8'd3};
      b <= a;
      b[1:2] <= a[0:1];
      m2 <= '{'{d, 8'd1, 8'd2}, '{8'd3, d, 8'd5}};
      n2 <= m2;
      n2[0] <= m2[1];
    end
  end
  always_comb begin
    row = m2[d[0]];
    k2 = n2;
    k2[1] = row;
    y = b[d[1:0]] ^ row[2] ^ n2[1][d[0]];
    e = (m2 == n2);
    re = (k2[1] == m2[d[0]]) && (n2[0] != m2[0]);
    w = k2[1][d[1:0] % 3] + k2[0][2];
  end
endmodule
