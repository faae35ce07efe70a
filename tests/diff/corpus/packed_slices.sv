// Part-selects of packed arrays with multi-bit elements (descending and ascending
// dimensions) read and written, blocking and non-blocking.
module packed_slices(
  input logic clk,
  input logic rst,
  input logic [31:0] d,
  output logic [15:0] mid,
  output logic [15:0] asc_o,
  output logic [31:0] wr,
  output logic [23:0] q
);
  logic [3:0][7:0] w;
  logic [0:3][3:0] a;
  logic [0:3][3:0] asc;
  assign asc_o = asc;
  logic [2:0][1:0][3:0] p3;
  assign w = d;
  assign a = d[31:16];
  assign p3 = d[23:0];
  assign mid = w[2:1];
  always_comb begin
    asc = a;
    asc[1:2] = w[3:2];
    asc[3:3] = ~a[0:0];
    wr = 32'h0;
    wr[31:16] = p3[2:1];
    wr[15:0] = {a[2:3], w[0][7:4], p3[0][1]};
  end
  logic [2:0][7:0] r;
  always_ff @(posedge clk) begin
    if (rst) r <= '0;
    else begin
      r[1:0] <= w[1:0] ^ r[2:1];
      r[2:2] <= r[0:0] + 8'd1;
    end
  end
  assign q = r;
endmodule
