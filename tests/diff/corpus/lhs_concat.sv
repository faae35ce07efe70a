// Concatenation targets with selects, blocking and non-blocking.
module lhs_concat(
  input logic clk,
  input logic rst,
  input logic [15:0] b,
  output logic [15:0] w,
  output logic [7:0] hi,
  output logic [7:0] lo,
  output logic [15:0] rev,
  output logic [15:0] unpack,
  output logic [15:0] r
);
  always_comb begin
    {w[15:8], w[7:0]} = {b[7:0], b[15:8]};
    {hi, lo} = b;
    rev = {b[7:0], b[15:8]};
    {unpack[7:0], unpack[15:8]} = {b[3:0], b[15:4]};
  end
  always_ff @(posedge clk) begin
    if (rst) r <= 0;
    else {r[3:0], r[15:4]} <= b;
  end
endmodule
