// A variable written blocking and then partly non-blocking in one process:
// the non-blocking commit changes only the selected bits, the others keep the
// blocking write's value.
module mixed_nba (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] w,
  output logic [15:0] v
);
  always @(posedge clk) begin
    if (rst) begin
      w = 8'd0;
      v <= 16'd0;
    end else begin
      w = {a[3:0], ~a[3:0]};
      w[3:0] <= a[7:4];
      v[15:8] <= a;
    end
  end
endmodule
