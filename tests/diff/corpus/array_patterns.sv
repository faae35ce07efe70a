// Assignment patterns into unpacked memories (blocking and non-blocking, reading the
// target's old elements), whole-array copies, slice copies (overlapping within one array,
// between arrays of different bounds) and comparisons of unpacked arrays, string
// literals into packed vectors (right-justified, zero-filled). The golden comes from Verilator,
// this oracle because Icarus cannot assign whole unpacked arrays.
module array_patterns(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [7:0] m0,
  output logic [7:0] m3,
  output logic [7:0] c2,
  output logic same,
  output logic differ,
  output logic [31:0] text,
  output logic [15:0] text2,
  output logic [7:0] q,
  output logic [31:0] sl
);
  logic [7:0] mem [0:3];
  logic [7:0] cpy [0:3];
  logic [7:0] r [3:0];
  logic [7:0] win [5:8];
  logic [7:0] sh [0:3];
  always_comb begin
    mem = '{a, b, a ^ b, 8'h5a};
    m0 = mem[0];
    m3 = mem[3];
    cpy = mem;
    cpy[2] = ~cpy[2];
    c2 = cpy[2];
    same = (cpy == mem);
    differ = (cpy != mem);
    text = "ok";
    text2 = "abcde";
    sh = mem;
    sh[0:2] = sh[1:3];
    win = '{8'h11, 8'h22, 8'h33, 8'h44};
    win[6:7] = mem[2:3];
    sl = {sh[0], sh[2], win[6], win[8]};
  end
  always_ff @(posedge clk) begin
    if (rst) r <= '{8'h1, 8'h2, 8'h3, 8'h4};
    else r <= '{r[2], r[1], r[0], r[3] + a};
  end
  assign q = r[0] ^ r[3];
endmodule
