// Arrays written by clocked processes and read by chains of continuous
// assignments and combinational processes: some lanes hold still while others
// move, a combinational process writes an array another one reads, and
// processes on both clock edges interleave.
module eval_array_gates(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  input logic [12:0] k,
  output logic [7:0] x,
  output logic [15:0] sum,
  output logic [7:0] first,
  output logic [7:0] mid,
  output logic [7:0] low
);
  logic [7:0] s [8];
  wire  [7:0] a [8];
  wire  [7:0] b [8];
  logic [7:0] hold [4];
  generate
    for (genvar i = 0; i < 8; i++) begin : g_lane
      always_ff @(posedge clk) begin
        if (rst) s[i] <= 8'(i * 3);
        else if (k[i]) s[i] <= s[i] + d;
      end
      assign a[i] = s[i] ^ s[(i + 1) % 8];
      assign b[i] = a[i] + a[(i + 3) % 8];
    end
  endgenerate
  always_comb begin
    x = '0;
    sum = '0;
    for (int i = 0; i < 8; i++) begin
      x = x ^ b[i];
      sum = sum + {8'd0, b[i]};
    end
  end
  always_comb begin
    for (int j = 0; j < 4; j++) hold[j] = s[j * 2] & {d[3:0], k[3:0]};
  end
  assign first = hold[0] | hold[3];
  always_ff @(negedge clk) begin
    if (rst) mid <= '0;
    else mid <= b[4] ^ hold[1];
  end
  always_ff @(posedge clk) begin
    if (rst) low <= '0;
    else if (k[12]) low <= low + hold[2];
  end
endmodule
