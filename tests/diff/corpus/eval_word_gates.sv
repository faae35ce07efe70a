// Combinational processes whose inputs are values of 1 to 64 bits, some with x
// bits, next to inputs wider than 64 bits, and registers of up to 64 bits written
// on some cycles only (their other cycles keep the value), in whole or in part.
module eval_word_gates(
  input logic clk,
  input logic rst,
  input logic [12:0] k,
  input logic [63:0] d,
  input logic [64:0] e,
  input logic [2:0] sel,
  output logic [63:0] mix,
  output logic [64:0] wide,
  output logic [32:0] acc,
  output logic [2:0] ph,
  output logic [63:0] top,
  output logic flag
);
  logic [30:0] half;   // never reset: x until its first write
  logic [63:0] r64;
  logic [7:0] nib;
  always_comb begin
    mix = d ^ {33'd0, half};
    if (flag) mix = mix + {51'd0, k};
    mix[63] = ^r64;
  end
  always_comb begin
    wide = e + {1'b0, mix};
    if (sel == 3'd5) wide[64] = flag;
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      acc <= '0;
      ph <= 3'd1;
      r64 <= 64'hFFFF_FFFF_FFFF_FFFF;
      flag <= 1'b0;
    end else begin
      if (k[0]) acc <= acc + {20'd0, k};
      if (sel[1]) ph <= ph + sel;
      if (k[3:1] == 3'd2) half <= d[30:0] ^ e[64:34];
      r64[sel * 8 +: 8] <= d[7:0];
      if (k[12]) r64 <= {r64[62:0], r64[63]};
      flag <= ^k;
    end
  end
  always_ff @(negedge clk) begin
    nib[3:0] <= mix[3:0];
    if (sel[0]) nib[7:4] <= d[63:60];
    top <= {nib, 24'd0, r64[31:0]} ^ {32'd0, acc[32:1]};
  end
endmodule
