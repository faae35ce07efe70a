// Hierarchical references to a child's signals: read, selected, and
// written from the parent.
module references(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] acc,
  output logic [15:0] p,
  output logic [7:0] z,
  output logic [7:0] z2
);
  ref_child #(.W(8)) c(.clk(clk), .rst(rst), .x(d));
  assign acc = c.acc;
  assign z2 = c.acc[3:0] + c.twice[7:4];
  always_comb begin
    p = {c.acc, c.twice};
    c.side = d ^ c.acc;
    z = c.twice;
  end
endmodule
module ref_child #(parameter W = 8) (input logic clk, input logic rst, input logic [W-1:0] x);
  logic [W-1:0] acc;
  logic [W-1:0] side;
  logic [W-1:0] twice;
  assign twice = side << 1;
  always_ff @(posedge clk) begin
    if (rst) acc <= '0;
    else acc <= acc + x;
  end
endmodule
