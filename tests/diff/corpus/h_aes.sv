// Golden from Verilator: Icarus 11 leaves sb0 (an array element written by
// always_comb, read by a continuous assignment) at x.
// One AES-128 encryption round datapath on a 32-bit column: S-box through a
// function with a full case table derived by a generate-time loop is too big
// for a fixture, so the S-box here is the affine transform of the GF(2^8)
// inverse computed by exponentiation, followed by xtime-based MixColumns.
module h_aes (
  input logic clk,
  input logic rst,
  input logic [31:0] col_in,
  input logic [31:0] rkey,
  output logic [31:0] col_out,
  output logic [7:0] sb0
);
  function automatic logic [7:0] xtime(input logic [7:0] b);
    return {b[6:0], 1'b0} ^ (b[7] ? 8'h1b : 8'h00);
  endfunction
  function automatic logic [7:0] gmul(input logic [7:0] a, input logic [7:0] b);
    logic [7:0] p, aa, bb;
    p = 0; aa = a; bb = b;
    for (int i = 0; i < 8; i++) begin
      if (bb[0]) p ^= aa;
      aa = xtime(aa);
      bb >>= 1;
    end
    return p;
  endfunction
  function automatic logic [7:0] ginv(input logic [7:0] a);
    // a^254 by square-and-multiply
    logic [7:0] r, s;
    r = 8'h01; s = a;
    for (int k = 1; k < 8; k++) begin
      s = gmul(s, s);
      r = gmul(r, s);
    end
    return r;
  endfunction
  function automatic logic [7:0] sbox(input logic [7:0] a);
    logic [7:0] x, y;
    x = ginv(a);
    for (int i = 0; i < 8; i++)
      y[i] = x[i] ^ x[(i+4)%8] ^ x[(i+5)%8] ^ x[(i+6)%8] ^ x[(i+7)%8];
    return y ^ 8'h63;
  endfunction
  logic [7:0] s [4];
  always_comb
    for (int i = 0; i < 4; i++) s[i] = sbox(col_in[8*i +: 8]);
  assign sb0 = s[0];
  always_ff @(posedge clk) begin
    if (rst) col_out <= '0;
    else begin
      col_out[7:0]   <= xtime(s[0]) ^ (xtime(s[1]) ^ s[1]) ^ s[2] ^ s[3] ^ rkey[7:0];
      col_out[15:8]  <= s[0] ^ xtime(s[1]) ^ (xtime(s[2]) ^ s[2]) ^ s[3] ^ rkey[15:8];
      col_out[23:16] <= s[0] ^ s[1] ^ xtime(s[2]) ^ (xtime(s[3]) ^ s[3]) ^ rkey[23:16];
      col_out[31:24] <= (xtime(s[0]) ^ s[0]) ^ s[1] ^ s[2] ^ xtime(s[3]) ^ rkey[31:24];
    end
  end
endmodule
