// Variables, buffers and array elements that take another variable's whole value,
// of the same width, narrower or wider, with x bits before their first write.
module whole_copies(
  input logic clk,
  input logic rst,
  input logic [12:0] k,
  input logic [64:0] e,
  input logic [2:0] sel,
  output logic [63:0] q64,
  output logic [15:0] q16,
  output logic [12:0] q13,
  output logic [99:0] q100,
  output logic [7:0] el,
  output logic [2:0] bits
);
  logic [12:0] held;   // x until its first write
  logic [7:0] mem [4];
  logic one;
  logic [7:0] b8;
  logic [12:0] held2;
  always_comb begin
    q16 = held;
    q100 = e;
    one = k[5];
    b8 = e[7:0];
    held2 = held;
  end
  always_ff @(posedge clk) begin
    if (rst) q64 <= '0;
    else if (k[0]) q64 <= e;
    if (k[1]) held <= k;
    mem[sel[1:0]] <= held;
    if (sel[2]) mem[k[1:0]] <= b8;
    bits <= one;
  end
  always_ff @(negedge clk) begin
    el <= mem[k[3:2]];
    q13 <= held2;
  end
endmodule
