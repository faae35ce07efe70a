// repeat with constant counts of several widths and signedness, a parameter count, and
// counts read from inputs once before the first iteration.
module repeat_counts #(parameter int N = 3) (
  input logic clk,
  input logic rst,
  input logic [2:0] a,
  input logic [7:0] b,
  output logic [7:0] by_const,
  output logic [7:0] by_signed,
  output logic [7:0] by_param,
  output logic [7:0] by_input,
  output logic [15:0] acc
);
  function automatic logic [7:0] times(input logic [2:0] n, input logic [7:0] step);
    logic [7:0] sum;
    sum = 0;
    repeat (n) sum = sum + step;
    return sum;
  endfunction
  always_ff @(posedge clk) begin
    logic [7:0] t;
    t = 0;
    repeat (4'd5) t = t + 8'd2;
    by_const <= t;
    t = 0;
    repeat (8'sd3) t = t + 8'd4;
    by_signed <= t;
    t = 0;
    repeat (N) t = t + b;
    by_param <= t;
    by_input <= times(a, 8'd1) + times(b[2:0], a);
    if (rst) acc <= 16'd0;
    else repeat (b[2:0]) acc <= acc + {13'd0, a};
  end
endmodule
