// Loops that stay loops (more iterations than are unrolled) over
// unpacked arrays: loop variables whose values lie inside the array, at its
// edges, partly outside it; descending and offset ranges; descending and
// stepped loops; a loop that writes its own variable; x elements.
module loop_array_ranges(
  input  logic        clk,
  input  logic        rst,
  input  logic [7:0]  a,
  input  logic [12:0] b,
  output logic [31:0] sum_in,
  output logic [31:0] sum_out,
  output logic [15:0] sum_desc,
  output logic [15:0] sum_off,
  output logic [15:0] sum_edge,
  output logic [15:0] sum_x,
  output logic [15:0] sum_step,
  output logic [15:0] sum_skip,
  output logic [15:0] sum_nest,
  output logic [7:0]  first_hit
);
  logic [7:0] m [80];
  logic [7:0] d [79:0];
  logic [7:0] o [10:89];
  logic [7:0] w [80];

  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 80; i++) m[i] <= 8'(i * 7 + 3);
      for (int i = 79; i >= 0; i--) d[i] <= 8'(i + 1);
      for (int i = 10; i <= 89; i++) o[i] <= 8'(i);
    end else begin
      m[a % 80] <= m[a % 80] + b[7:0];
      d[b[6:0]] <= a;
      o[a] <= o[a] ^ b[7:0];
    end
  end

  // Elements written through the loop variable, one of them x.
  always_comb begin
    for (int i = 0; i < 80; i++) w[i] = (i == a[6:0]) ? 8'bx : m[i] ^ 8'(i);
  end

  always_comb begin
    sum_in = 0;
    for (int i = 0; i < 80; i++) sum_in = sum_in + m[i];
    // 75..84: the last five read outside the array (x) unless skipped.
    sum_out = 0;
    for (int i = 5; i < 85; i++)
      if (i < 80 || b[0]) sum_out = sum_out + m[i];
    sum_desc = 0;
    for (int i = 79; i >= 0; i--) sum_desc = sum_desc + d[i] * 16'(i[3:0]);
    sum_off = 0;
    for (int i = 10; i < 90; i++) sum_off = sum_off + o[i];
    // Starts one below the offset range: element 9 reads x unless skipped.
    sum_edge = 0;
    for (int i = 9; i <= 89; i++)
      if (i != 9 || b[1]) sum_edge = sum_edge + o[i];
    // An x element adds x where b[2] keeps its bits, 0 where it masks them.
    sum_x = 0;
    for (int i = 0; i < 80; i++) sum_x = sum_x + 16'(w[i] & (b[2] ? 8'hff : 8'h00));
    sum_step = 0;
    for (int i = 1; i < 80; i += 2) sum_step = sum_step + d[i];
    for (shortint k = 78; k > 0; k -= 3) sum_step = sum_step ^ 16'(m[k]);
    // The body moves the variable itself: every read stays checked.
    sum_skip = 0;
    for (int i = 0; i < 80; i++) begin
      sum_skip = sum_skip + m[i];
      if (m[i][0]) i = i + 1;
    end
    sum_nest = 0;
    for (int r = 0; r < 3; r++)
      for (int j = 0; j < 80; j++) sum_nest = sum_nest + 16'(m[j] >> r);
    first_hit = 8'hff;
    for (int i = 79; i >= 0; i--)
      if (m[i][5:0] == a[5:0]) first_hit = 8'(i);
  end
endmodule
