// System functions evaluated at run time ($clog2 of wide and narrow operands, $countones,
// $onehot, $onehot0, $isunknown, the real conversions, $time), and user functions as
// operands of wider expressions, in continuous assignments, processes and returns.
package rc_pkg;
  function automatic logic [9:0] scale;
    input [7:0] x;
    input signed [3:0] k;
    scale = x * k;
  endfunction
endpackage

module runtime_calls(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [31:0] lg,
  output logic [31:0] lgw,
  output logic [7:0] ones,
  output logic [3:0] flags,
  output logic [15:0] conv,
  output logic [15:0] fsum,
  output logic [9:0] pk,
  output logic [7:0] tcount,
  output logic signed [15:0] rt
);
  logic [69:0] wide;
  logic [3:0] xv;
  real r;
  function automatic logic [3:0] low_nibble(logic [7:0] v);
    return v[3:0];
  endfunction
  function automatic integer tally(logic [7:0] v);
    return $countones(v) + $clog2(v);
  endfunction
  assign wide = {a, 62'd0} | {62'd0, b};
  assign lg = $clog2(a) + $clog2(b[3:0]);
  assign lgw = $clog2(wide);
  assign ones = $countones({a, b}) + tally(b);
  assign xv = a[0] ? 4'b1x0z : b[3:0];
  assign flags = {$onehot(a), $onehot0(b), $isunknown(xv), $onehot(xv)};
  // A function's 4-bit result widened and summed with a 1-bit select.
  assign fsum = low_nibble(a) + low_nibble(b) * 16'd300 + a[7];
  assign pk = rc_pkg::scale(a, b[3:0]);
  always_comb begin
    r = $itor(a) / 4.0 - $itor($signed(b));
    conv = {$rtoi(r), 8'd0} ^ $realtobits(r);
    rt = $rtoi($bitstoreal($realtobits(r * 3.0)));
  end
  always_ff @(posedge clk) begin
    if (rst) tcount <= 0;
    else if ($time > 30) tcount <= tcount + 1;
  end
endmodule
