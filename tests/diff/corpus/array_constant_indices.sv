// Elements of unpacked arrays at constant indices: reads and writes inside the
// declared range (ascending, descending, not starting at 0), indices just outside
// it (reads give x, writes are dropped), elements holding x and z bits, elements
// wider than 64 bits, nonblocking and blocking writes, and a variable index over
// the same arrays.
module array_constant_indices(
  input  logic         clk,
  input  logic         rst,
  input  logic [12:0]  d,
  input  logic [64:0]  w,
  input  logic [2:0]   k,
  output logic [12:0]  m2,
  output logic [12:0]  m3,
  output logic [12:0]  m5,
  output logic [12:0]  m_out,
  output logic [13:0]  m_sum,
  output logic [30:0]  r4,
  output logic [30:0]  r7,
  output logic [30:0]  r_out,
  output logic [64:0]  v0,
  output logic [64:0]  v1,
  output logic [7:0]   c_mix,
  output logic [12:0]  m_var
);
  logic [12:0] m [2:5];
  logic [30:0] r [7:4];
  logic [64:0] v [0:1];
  logic [7:0]  c [0:3];

  always_ff @(posedge clk) begin
    if (rst) begin
      m[2] <= '0;
      m[4] <= 13'h1abc;
      r[7] <= 31'h7fff_0001;
      v[0] <= '0;
    end else begin
      m[2] <= m[2] + d;
      m[3] <= {d[12:1], 1'bz};
      m[5] <= m[4] ^ d;
      m[6] <= d;                 // outside [2:5]: dropped
      m[1] <= ~d;                // outside: dropped
      r[4] <= {r[7][29:0], r[7][30]};
      r[7] <= r[4] ^ {18'h0, d};
      r[3] <= '1;                // outside [7:4]: dropped
      v[0] <= w;
      v[1] <= v[0] + 65'd3;
    end
  end

  always_comb begin
    c[0] = d[7:0];
    c[1] = c[0] + 8'd1;
    c[2] = {c[1][3:0], c[1][7:4]};
    c[3] = c[2] ^ c[0];
    c_mix = c[3] + c[2];
  end

  assign m2 = m[2];
  assign m3 = m[3];
  assign m5 = m[5];
  assign m_out = m[6];             // outside: x
  assign m_sum = m[2] + m[4];      // x until m[4] is written
  assign r4 = r[4];
  assign r7 = r[7];
  assign r_out = r[8];             // outside: x
  assign v0 = v[0];
  assign v1 = v[1];
  assign m_var = m[k];             // variable index, outside for k < 2 or k > 5
endmodule
