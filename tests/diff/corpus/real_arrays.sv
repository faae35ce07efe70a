// Unpacked arrays of real elements: module arrays written by clocked and
// combinational processes, element reads in arithmetic and compares, constant
// and variable indices (an index past the range reads 0.0), $realtobits and
// $bitstoreal of elements, a local array in a function.
module real_arrays (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] i,
  input logic [12:0] b,
  output logic [31:0] q,
  output logic [15:0] r,
  output logic [63:0] bits,
  output logic [2:0] cmp
);
  real hist [0:3];
  real row [5:0];
  real scaled [4];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int k = 0; k < 4; k++) hist[k] <= 0.0;
    end else begin
      hist[i[1:0]] <= hist[i[1:0]] * 0.5 + $itor(a);
      hist[3] <= $itor($signed(b)) / 8.0;
    end
  end
  always_comb begin
    for (int k = 0; k < 4; k++) scaled[k] = hist[k] * 1.25 - 2.0;
    for (int n = 0; n < 6; n++) row[n] = $itor(n) + scaled[n % 4];
  end
  function automatic real sum3(input real x, input real y, input real z);
    real parts [3];
    parts[0] = x; parts[1] = y; parts[2] = z;
    return parts[0] + parts[1] + parts[2];
  endfunction
  assign q = $rtoi(sum3(hist[0], hist[1], row[i]) * 4.0);
  assign r = $rtoi(scaled[i[1:0]]);
  assign bits = $realtobits(hist[i[1:0]]);
  always_comb begin
    cmp[2] = hist[0] > hist[1];
    cmp[1] = scaled[i[1:0]] == scaled[0];
    cmp[0] = $bitstoreal($realtobits(row[1])) < 3.5;
  end
endmodule
