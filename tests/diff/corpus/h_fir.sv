// 8-tap signed FIR filter with a coefficient table, arithmetic rounding and
// saturation, plus a moving-average side path.
module h_fir (
  input logic clk,
  input logic rst,
  input logic signed [12:0] sample,
  output logic signed [15:0] y,
  output logic [13:0] avg,
  output logic sat_hi,
  output logic sat_lo
);
  localparam int TAPS = 8;
  function automatic logic signed [7:0] coef(input int i);
    case (i)
      0, 7: coef = 8'sd3;
      1, 6: coef = -8'sd11;
      2, 5: coef = 8'sd25;
      default: coef = 8'sd83;
    endcase
  endfunction
  logic signed [11:0] dl [TAPS];
  logic signed [23:0] acc;
  logic [14:0] sum;
  always_ff @(posedge clk or posedge rst) begin
    if (rst) begin
      for (int i = 0; i < TAPS; i++) dl[i] <= '0;
    end else begin
      dl[0] <= sample[12:1];
      for (int i = 1; i < TAPS; i++) dl[i] <= dl[i-1];
    end
  end
  always_comb begin
    acc = '0;
    sum = '0;
    for (int i = 0; i < TAPS; i++) begin
      acc = acc + dl[i] * coef(i);
      sum = sum + $unsigned(dl[i][11:1]);
    end
  end
  logic signed [23:0] rounded;
  assign rounded = (acc + 24'sd64) >>> 7;
  assign sat_hi = rounded > 24'sd32767;
  assign sat_lo = rounded < -24'sd32768;
  always_ff @(posedge clk) begin
    if (rst) y <= '0;
    else y <= sat_hi ? 16'sh7fff : sat_lo ? -16'sh8000 : rounded[15:0];
  end
  assign avg = sum[14:1];
endmodule
