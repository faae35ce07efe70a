// Loop headers evaluated at run time: for loops bounded by inputs and selects with
// assignment steps, while and do-while conditions (an x condition ends the loop),
// repeat counts from inputs.
module loop_headers(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [7:0] fsum,
  output logic [7:0] fstep,
  output logic [7:0] wcount,
  output logic [7:0] dcount,
  output logic [7:0] rcount,
  output logic [7:0] xcount,
  output logic [7:0] acc
);
  logic [3:0] xv;
  int st, rn;
  assign xv = a[1] ? 4'bx : b[3:0];
  always_comb begin
    fsum = 0;
    for (int i = 0; i < a[2:0] && i < b[7:5] + 2; i++) fsum = fsum + b[i +: 2];
    fstep = 0;
    // A two-state step: an x input reads as 0 there, so the loop always ends.
    st = b[1:0];
    for (int i = a[1:0]; i <= 20; i += 1 + st) fstep = fstep + i;
    for (int i = 7; i >= $signed({1'b0, a[7:6]}); i = i - 2) fstep = fstep ^ (8'd1 << i);
  end
  always_comb begin
    logic [7:0] v;
    v = a;
    wcount = 0;
    while (v != 0 && wcount < 9) begin
      v = v >> 1;
      wcount = wcount + 1;
    end
    dcount = 0;
    do dcount = dcount + 2; while (dcount < b[3:0]);
    rcount = 0;
    // Through a two-state count: Icarus does not end a repeat whose count is x.
    rn = a[3:0];
    repeat (rn + 1) rcount = rcount + b[1:0] + 1;
    xcount = 0;
    while (xv > 2 && xcount < 5) xcount = xcount + 3;
  end
  always_ff @(posedge clk) begin
    if (rst) acc <= 0;
    else begin
      int k;
      k = 0;
      while (k < b[2:0]) k = k + 1;
      repeat (b[7:6]) k = k + 10;
      acc <= acc + k;
    end
  end
endmodule
