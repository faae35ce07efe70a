// Expressions of at most 64 bits over registers of 1 to 64 bits next to wider
// ones, read while they still hold x (before the reset) and once known: the
// word forms must give the four-state results, and values wider than 64 bits
// (read whole, resized or in slices) must never be taken as known words.
module known_word_reads(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [63:0] b,
  input logic [64:0] c,
  input logic [99:0] d,
  output logic [63:0] sum,
  output logic [31:0] mixed,
  output logic [64:0] wide_sum,
  output logic [15:0] low_bits,
  output logic [7:0] flags,
  output logic [12:0] xprop
);
  logic [63:0] r64;
  logic [64:0] r65;
  logic [99:0] r100;
  logic [12:0] r13;
  logic        r1;
  logic [7:0]  never_reset;

  always_ff @(posedge clk) begin
    if (rst) begin
      r64  <= '0;
      r65  <= '0;
      r100 <= '0;
      r13  <= 13'h1fff;
    end else begin
      r64  <= r64 + b;
      r65  <= r65 ^ c;
      r100 <= {r100[98:0], r100[99]} ^ d;
      r13  <= r13 - {5'b0, a};
    end
    r1 <= a[0] ^ r1;
    if (a[7]) never_reset <= a;
  end

  always_comb begin
    sum      = r64 + {56'b0, never_reset} + r65[63:0];
    mixed    = r100[31:0] ^ {r13, 19'b0} ^ 32'(r65 >> 33);
    wide_sum = r65 + 65'(r100[99:40]);
    low_bits = 16'(r100) + 16'(r65) + {3'b0, r13};
    xprop    = r1 ? r13 : r13 + {12'b0, r1};
    flags    = {r1, ^r64, |r65, &r13, r100 == 100'd0, r64 < b, never_reset > a, r13[12]};
  end
endmodule
