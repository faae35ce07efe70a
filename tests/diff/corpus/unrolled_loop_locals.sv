// Loops unrolled inside unrolled loops with locals declared in their bodies, and a loop that
// stays a loop (too long to unroll) inside an unrolled one, reading the outer loop's variable.
module unrolled_loop_locals(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] nest,
  output logic [7:0] early,
  output logic [15:0] acc
);
  function automatic logic [7:0] nested(logic [7:0] v, logic [15:0] w);
    logic [7:0] sum = 0;
    for (int i = 0; i < 3; i++) begin
      for (int j = 0; j < 2; j++) begin
        logic [7:0] t = (v >> (i + j)) ^ w[i * 4 +: 8];
        sum = sum + t;
      end
    end
    return sum;
  endfunction
  function automatic logic [7:0] long_inner(logic [7:0] v, logic [15:0] w);
    logic [7:0] r = 0;
    for (int i = 0; i < 2; i++) begin
      for (int j = 0; j < 80; j++) begin
        logic [7:0] k = v + i;
        if (w[(j + i * 8) % 16]) r = r + 1;
        else if (k[j % 8]) r = r + (k >> (j % 8)) + i;
        else r = r ^ {i[3:0], j[3:0]};
      end
    end
    return r;
  endfunction
  always_comb nest = nested(a, b);
  assign early = long_inner(a, b);
  always_ff @(posedge clk) begin
    if (rst) acc <= 0;
    else for (int i = 0; i < 2; i++)
      for (int j = 0; j < 2; j++) acc[i * 8 + j * 4 +: 4] <= acc[i * 8 + j * 4 +: 4] + a[j * 4 +: 4] + i;
  end
endmodule
