// Streaming concatenations on both sides of assignments: >> and << with slice sizes
// that do and do not divide the stream, several operands, read and written, blocking
// and non-blocking. The golden comes from Verilator, as Icarus cannot run streaming
// operators; a stream into a wider target and a wider source of an unpacking target are
// left out because that oracle pads and truncates them unlike IEEE 1800 11.4.14.
module streaming(
  input logic clk,
  input logic rst,
  input logic [15:0] d,
  input logic [7:0] e8,
  output logic [15:0] rev_bits,
  output logic [15:0] rev_bytes,
  output logic [21:0] two,
  output logic [5:0] odd,
  output logic [15:0] fwd,
  output logic [7:0] ua,
  output logic [7:0] ub,
  output logic [15:0] q
);
  logic [5:0] e;
  assign e = e8[5:0];
  assign rev_bits = {<<{d}};
  assign rev_bytes = {<<8{d}};
  assign two = {<<4{d, e}};
  assign odd = {<<4{e}};
  assign fwd = {>>{d[7:0], d[15:8]}};
  always_comb begin
    {<<4{ua, ub}} = d;
  end
  always_ff @(posedge clk) begin
    if (rst) q <= '0;
    else {<<2{q}} <= q ^ d;
  end
endmodule
