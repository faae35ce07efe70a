// Asynchronous resets whose active-low reset is itself a register: its first value (x to 0)
// is a negedge, and resets a process clocked by a divided clock before that clock ever rises.
module async_reset_from_x (
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] q,
  output logic [7:0] q2,
  output logic rst_n
);
  logic [1:0] div;
  always_ff @(posedge clk) div <= rst ? 2'd0 : div + 2'd1;
  always_ff @(posedge clk) rst_n <= ~rst;
  always_ff @(posedge div[1] or negedge rst_n)
    if (!rst_n) q <= '0;
    else q <= d;
  always_ff @(posedge clk or negedge rst_n)
    if (!rst_n) q2 <= '0;
    else q2 <= d;
endmodule
