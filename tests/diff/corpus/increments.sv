// Compound assignments and increments as statements (on variables, selects and
// array elements, in processes and functions), a do-while loop counting with
// j++, for-loop steps of every form.
module increments(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] c,
  output logic [7:0] d,
  output logic [3:0] loops,
  output logic [7:0] q,
  output logic [7:0] steps,
  output logic [7:0] fn,
  output logic [7:0] elem,
  output logic [7:0] part
);
  function automatic logic [7:0] bump(input logic [7:0] x);
    logic [7:0] r;
    int n;
    r = x;
    n = 3;
    r += 8'd5;
    r--;
    --n;
    r *= n;
    r >>= 1;
    return r;
  endfunction
  int si, sj;
  always_comb begin
    steps = 0;
    for (int i = 0; i < 8; i += 2) steps = steps + a[i];
    for (int i = 7; i >= 0; i--) steps = steps ^ (a[i] << 4);
    sj = 7;
    for (si = 0; si < 4; si++) begin
      steps[7] = steps[7] ^ a[si] ^ a[sj];
      sj--;
    end
    for (int i = 1; i < 200; i *= 3) steps = steps + 1;
  end
  assign fn = bump(a);
  logic [7:0] mem [0:3];
  always_comb begin
    for (int k = 0; k < 4; k++) mem[k] = a + k;
    mem[1]++;
    mem[2] -= 8'd7;
    --mem[3];
    elem = mem[0] ^ mem[1] ^ mem[2] ^ mem[3];
    part = a;
    part[3:0]++;
    part[7:4] += 4'd3;
  end
  logic [7:0] cnt, t;
  always_ff @(posedge clk) begin
    if (rst) cnt <= 0;
    else begin
      t = cnt;
      t++;
      t += a[0];
      cnt <= t;
    end
  end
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
    else q <= q + 1 + cnt;
  end
endmodule
