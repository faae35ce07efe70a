// Locals of automatic functions initialised at run time from arguments, selects and calls:
// vectors, one-bit, int and real locals, also declared in a loop body.
module local_init(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] y,
  output logic [15:0] z,
  output logic [7:0] f,
  output logic [7:0] q
);
  function automatic logic [7:0] mix(logic [7:0] v, logic [3:0] k);
    logic [7:0] t = v ^ {k, k};
    int s = k + 1;
    logic top = v[7];
    return (t << 1) + s + top;
  endfunction
  function automatic logic [7:0] fold(logic [7:0] v, logic [15:0] w);
    logic [7:0] h = v + w[15:8];
    int n = $countones(w) - 3;
    logic odd = ^v;
    logic [7:0] acc = h ^ n[7:0] ^ {7'd0, odd};
    for (int i = 0; i < 3; i++) begin
      logic [7:0] step = v >> i;
      acc = acc + step;
    end
    return acc;
  endfunction
  function automatic logic [15:0] halves(logic [7:0] v, logic [15:0] w);
    real r = v * 0.5;
    return {$rtoi(r), 8'd0} | w[7:0];
  endfunction
  always_comb y = fold(a, b);
  assign z = halves(a, b);
  assign f = mix(a, b[3:0]);
  always_ff @(posedge clk) begin
    if (rst) q <= 0;
    else q <= mix(q, a[3:0]);
  end
endmodule
