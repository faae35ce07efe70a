// Runs of continuous assignments each writing one element of arrays longer
// than a few elements (narrow, just over one word and wider than two words),
// chained through three array layers and reduced by a combinational process;
// some lanes hold x until they first load a value, and some lanes keep
// their values while others move.
module eval_noted_runs(
  input logic clk,
  input logic rst,
  input logic [12:0] d,
  input logic [32:0] e,
  input logic [15:0] k,
  output logic [12:0] x,
  output logic [32:0] sum,
  output logic [64:0] wide_first,
  output logic [12:0] lane5
);
  logic [12:0] s [12];
  logic [32:0] t [12];
  wire  [12:0] a [12];
  wire  [32:0] b [12];
  wire  [64:0] w [12];
  generate
    for (genvar i = 0; i < 12; i++) begin : g_lane
      always_ff @(posedge clk) begin
        if (rst && i < 9) s[i] <= 13'(i * 5 + 1);
        else if (k[i]) s[i] <= (i < 9) ? s[i] + d : d;
        if (rst) t[i] <= 33'(i) << 30;
        else if (k[i + 4]) t[i] <= t[i] ^ e;
      end
      assign a[i] = s[i] ^ {s[(i + 1) % 12][6:0], s[(i + 1) % 12][12:7]};
      assign b[i] = t[i] + {20'd0, a[(i + 5) % 12]};
      assign w[i] = {b[i], 19'd0, a[i]} ^ {32'd0, b[(i + 6) % 12]};
    end
  endgenerate
  always_comb begin
    x = '0;
    sum = '0;
    for (int i = 0; i < 12; i++) begin
      x = x ^ a[i];
      sum = sum + b[i];
    end
  end
  assign wide_first = w[0] ^ w[11];
  assign lane5 = a[5];
endmodule
