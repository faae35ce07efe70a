// Compound assignments and increments as statements, a do-while loop counting
// with j++.
module increments(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] c,
  output logic [7:0] d,
  output logic [3:0] loops,
  output logic [7:0] q
);
  always_comb begin
    c = a;
    c++;
    ++c;
    c += 3;
    c ^= 8'h0f;
    d = a;
    d--;
    d <<= 1;
    d |= 1;
  end
  always_comb begin
    int j;
    j = 0;
    loops = 0;
    do begin
      loops = loops + a[j];
      j++;
    end while (j < 3);
  end
  always_ff @(posedge clk) begin
    if (rst) q <= 0;
    else q <= q + 1;
  end
endmodule
