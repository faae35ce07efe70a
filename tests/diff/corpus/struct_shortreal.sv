// Shortreal and real members of an unpacked struct: written whole by a pattern
// and member by member with blocking and non-blocking assignments, read in
// arithmetic and compares, copied whole. Icarus 11 has no unpacked structs: the
// golden is Icarus's trace of the same module with every member declared as a
// variable of its own (c.gain as c_gain, ...), which computes the same values;
// the shortreal values stay exact in single precision, since that oracle keeps
// shortreal as real.
module struct_shortreal (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [12:0] b,
  output logic [31:0] q,
  output logic [7:0] t,
  output logic [1:0] cmp
);
  typedef struct {
    shortreal gain;
    logic [7:0] tag;
    real offset;
  } chan_t;
  chan_t c;
  chan_t d;
  always_ff @(posedge clk) begin
    if (rst) c <= '{gain: 0.5, tag: 8'd0, offset: 1.0};
    else begin
      c.gain <= $itor(a[5:0]) * 0.25 + 0.5;
      c.tag <= a;
      c.offset <= $itor($signed(b)) / 8.0;
    end
  end
  always_comb begin
    d = c;
    d.gain = d.gain + 1.25;
    d.tag = d.tag + 8'd1;
  end
  assign q = $rtoi((c.gain + d.offset) * 8.0 - d.gain);
  assign t = d.tag;
  assign cmp = {c.gain > d.offset, d.gain == c.gain + 1.25};
endmodule
