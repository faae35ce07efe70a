// Derived clocks and latches: a divided clock driving its own registers, a
// negedge capture stage, an always_latch transparent while the clock is low,
// a gated enable and if chains.
module h_clkdiv (
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic clk2,
  output logic [7:0] slow,
  output logic [7:0] neg_cap,
  output logic [7:0] lat,
  output logic [1:0] kind,
  output logic [7:0] slow_cnt
);
  always_ff @(posedge clk) begin
    if (rst) clk2 <= 1'b0;
    else clk2 <= ~clk2;
  end
  // The asynchronous reset is a registered copy of rst, so its first rising
  // edge comes from a clock edge rather than from the time-0 write of rst.
  logic rst_q;
  always_ff @(posedge clk) rst_q <= rst;
  always_ff @(posedge clk2 or posedge rst_q) begin
    if (rst_q) begin
      slow <= '0; slow_cnt <= '0;
    end else begin
      slow <= d;
      slow_cnt <= slow_cnt + 1'b1;
    end
  end
  always_ff @(negedge clk) neg_cap <= rst ? 8'h00 : slow ^ d;
  always_latch begin
    if (!clk) lat = d + slow;
  end
  always_comb begin
    if (d <= 8'h1f || d == 8'hff) kind = 2'd0;
    else if (d[7:6] == 2'b01) kind = 2'd1;
    else if (d == 8'h80 || d == 8'h81 || (d >= 8'hc0 && d <= 8'hcf)) kind = 2'd2;
    else kind = 2'd3;
  end
endmodule
