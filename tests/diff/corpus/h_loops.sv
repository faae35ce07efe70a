// Loops in functions and processes: an early return from a for loop, a while
// loop with a guard, repeat, bit reversal; a latch.
module h_loops (
  input logic clk,
  input logic rst,
  input logic [31:0] a,
  input logic [7:0] b,
  output logic [7:0] lz,
  output logic [7:0] pc,
  output logic [31:0] rev,
  output logic [15:0] gcd,
  output logic [7:0] lat
);
  function automatic logic [7:0] lead_zeros(input logic [31:0] v);
    for (int i = 31; i >= 0; i--)
      if (v[i]) return (31 - i);
    return 8'd32;
  endfunction
  function automatic logic [15:0] gcd_f(input logic [15:0] x, input logic [15:0] y);
    logic [15:0] t;
    int guard;
    guard = 0;
    while (y != 0 && guard < 40) begin
      t = y;
      y = x % y;
      x = t;
      guard++;
    end
    return x;
  endfunction
  always_comb begin
    lz = lead_zeros(a);
    pc = 0;
    repeat (8) pc = pc + {7'd0, b[pc[2:0]]};
    for (int k = 0; k < 32; k++) rev[k] = a[31 - k];
  end
  always_ff @(posedge clk) gcd <= rst ? 16'd0 : gcd_f(a[15:0], {8'd0, b} + 16'd1);
  always_latch if (b[0]) lat <= a[7:0];
endmodule
