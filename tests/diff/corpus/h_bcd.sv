// Binary to BCD conversion (double dabble) in an automatic function, a
// repeat-driven popcount, and a $clog2-sized wrap counter with async reset.
module h_bcd #(parameter int DEPTH = 10) (
  input logic clk,
  input logic rst,
  input logic [12:0] bin,
  input logic en,
  output logic [15:0] bcd,
  output logic [3:0] ones,
  output logic [3:0] wrap,
  output logic tick
);
  function automatic logic [15:0] to_bcd(input logic [11:0] v);
    logic [27:0] s;
    s = {16'd0, v};
    for (int i = 0; i < 12; i++) begin
      if (s[15:12] >= 5) s[15:12] = s[15:12] + 4'd3;
      if (s[19:16] >= 5) s[19:16] = s[19:16] + 4'd3;
      if (s[23:20] >= 5) s[23:20] = s[23:20] + 4'd3;
      if (s[27:24] >= 5) s[27:24] = s[27:24] + 4'd3;
      s = s << 1;
    end
    return s[27:12];
  endfunction
  function automatic logic [3:0] popcount(input logic [11:0] v);
    logic [3:0] n;
    logic [11:0] t;
    n = 0; t = v;
    repeat (12) begin
      n += t[0];
      t >>= 1;
    end
    return n;
  endfunction
  logic [$clog2(DEPTH)-1:0] w;
  assign wrap = w;
  always_ff @(posedge clk or posedge rst) begin
    if (rst) begin
      w <= '0; tick <= 1'b0;
    end else if (en) begin
      tick <= w == DEPTH - 1;
      w <= (w == DEPTH - 1) ? '0 : w + 1'b1;
    end
  end
  always_ff @(posedge clk) bcd <= to_bcd(bin[11:0]);
  assign ones = popcount(bin[11:0]);
endmodule
