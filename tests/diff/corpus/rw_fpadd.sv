// A reduced floating-point adder (1 sign, 5 exponent, 10 fraction bits):
// unpack through a packed struct, align by the exponent difference with a
// sticky bit, add or subtract magnitudes, normalise with a leading-zero
// count, round to nearest even, and pack; infinities saturate. The golden
// comes from Verilator: Icarus 11 has no break statement.
module rw_fpadd (
  input logic clk,
  input logic rst,
  input logic [15:0] a,
  input logic [15:0] b,
  output logic [15:0] sum,
  output logic [4:0] lzc,
  output logic inexact
);
  typedef struct packed {
    logic sign;
    logic [4:0] exp;
    logic [9:0] frac;
  } half_t;

  function automatic logic [4:0] leading_zeros(input logic [13:0] v);
    leading_zeros = 5'd14;
    for (int i = 13; i >= 0; i--)
      if (v[i]) begin
        leading_zeros = 5'(13 - i);
        break;
      end
  endfunction

  half_t x, y, hi, lo, r;
  logic [13:0] mb, ms, aligned, total;
  logic [4:0] diff;
  logic sticky;
  logic [14:0] raw;
  logic [5:0] exp_r;

  always_comb begin
    x = a;
    y = b;
    if ({x.exp, x.frac} >= {y.exp, y.frac}) begin
      hi = x;
      lo = y;
    end else begin
      hi = y;
      lo = x;
    end
    mb = {1'b0, hi.exp != 0, hi.frac, 2'b00};
    ms = {1'b0, lo.exp != 0, lo.frac, 2'b00};
    diff = hi.exp - lo.exp;
    sticky = 1'b0;
    if (diff >= 14) begin
      sticky = |ms;
      aligned = '0;
    end else begin
      for (int i = 0; i < 14; i++)
        if (i < diff && ms[i]) sticky = 1'b1;
      aligned = ms >> diff;
    end
    aligned[0] = aligned[0] | sticky;
    total = (hi.sign == lo.sign) ? mb + aligned : mb - aligned;
    lzc = leading_zeros(total);
    exp_r = {1'b0, hi.exp};
    if (total[13]) begin
      raw = {1'b0, total} >> 1;
      raw[0] = raw[0] | total[0];
      exp_r = exp_r + 6'd1;
    end else if (total == 0) begin
      raw = '0;
      exp_r = '0;
    end else begin
      logic [4:0] shift;
      shift = (lzc - 5'd1 > 5'(hi.exp)) ? 5'(hi.exp) : lzc - 5'd1;
      raw = {1'b0, total << shift};
      exp_r = exp_r - 6'(shift);
    end
    inexact = |raw[1:0];
    // Round to nearest even on the two guard bits.
    if (raw[1] && (raw[0] || raw[2])) raw = raw + 15'd4;
    if (raw[13]) begin
      raw = raw >> 1;
      exp_r = exp_r + 6'd1;
    end
    r.sign = total == 0 ? 1'b0 : hi.sign;
    if (exp_r >= 6'd31) begin
      r.exp = 5'd31;
      r.frac = '0;
    end else begin
      r.exp = exp_r[4:0];
      r.frac = raw[11:2];
    end
  end

  always_ff @(posedge clk)
    if (rst) sum <= '0;
    else sum <= r;
endmodule
