// Real arithmetic in combinational and clocked logic: $itor, $rtoi, compares,
// real registers.
module h_real (
  input logic clk,
  input logic rst,
  input logic [15:0] a,
  input logic [7:0] b,
  output logic [31:0] q,
  output logic [15:0] r,
  output logic [7:0] s
);
  real x, y, acc;
  always_comb begin
    x = $itor($signed(a)) / 4.0;
    y = (b == 0) ? 1.5 : $itor(b) * 0.75 - 3.25;
    r = $rtoi(x * y) ;
    s = (x > y) ? 8'd1 : (x == y ? 8'd2 : 8'd3);
  end
  always_ff @(posedge clk) begin
    if (rst) acc <= 0.0;
    else acc <= acc * 0.5 + x;
  end
  assign q = $rtoi(acc * 16.0);
endmodule
