// Signed fixed-point multiply-accumulate with saturation, a moving average
// over 4 samples and a Gray-code counter with its binary decode.
module h_fixp (
  input logic clk,
  input logic rst,
  input logic signed [7:0] x,
  input logic signed [7:0] k,
  output logic signed [15:0] acc,
  output logic signed [9:0] avg,
  output logic [4:0] gray,
  output logic [4:0] bin
);
  logic signed [15:0] prod;
  logic signed [16:0] sum;
  logic signed [7:0] hist [4];
  assign prod = x * k;
  assign sum = acc + prod;
  always_ff @(posedge clk) begin
    if (rst) begin
      acc <= '0;
      for (int i = 0; i < 4; i++) hist[i] <= '0;
      gray <= '0;
    end else begin
      if (sum > 17'sd32767) acc <= 16'sh7FFF;
      else if (sum < -17'sd32768) acc <= 16'sh8000;
      else acc <= sum[15:0];
      hist[0] <= x;
      for (int i = 1; i < 4; i++) hist[i] <= hist[i-1];
      gray <= ((bin + 5'd1) >> 1) ^ (bin + 5'd1);
    end
  end
  assign avg = (10'(hist[0]) + hist[1] + hist[2] + hist[3]) >>> 2;
  always_comb begin
    bin[4] = gray[4];
    for (int i = 3; i >= 0; i--) bin[i] = bin[i+1] ^ gray[i];
  end
endmodule
