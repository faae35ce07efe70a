// Start values of routine variables (IEEE 1800 6.8, table 6-7): two-state locals
// (int, bit, byte, shortint, longint) start at 0 and four-state ones at x,
// static locals once, before the first call; a function whose result variable
// is never assigned returns its start value (0 for int, x for logic). Golden
// from Icarus, which runs static routines only (its automatic routines start
// int locals at x).
module start_values(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [31:0] i_out,
  output logic [7:0] b_out,
  output logic [7:0] l_out,
  output logic [15:0] s_out,
  output logic [63:0] q_out,
  output logic [31:0] two_out,
  output logic [7:0] four_out,
  output logic [31:0] count_out,
  output logic [3:0] bits_out
);
  function int add_int(input logic [7:0] x);
    int acc;
    if (x[0]) acc = acc + x;
    return acc;
  endfunction
  function logic [7:0] add_byte(input logic [7:0] x);
    byte b;
    logic [7:0] l;
    if (x[1]) b = b + x;
    if (x[2]) l = x;
    return b ^ l;
  endfunction
  function logic [7:0] add_logic(input logic [7:0] x);
    logic [7:0] l;
    if (x[3]) l = x + 8'd1;
    return l;
  endfunction
  function logic [15:0] add_short(input logic [7:0] x);
    shortint s;
    bit [3:0] nib;
    s = s + x;
    nib = nib | x[3:0];
    return s + nib;
  endfunction
  function logic [63:0] add_long(input logic [7:0] x);
    longint q;
    q = q - x;
    return q;
  endfunction
  function int two_state(input logic [7:0] x);
    if (x[4]) two_state = x + 5;
  endfunction
  function logic [7:0] four_state(input logic [7:0] x);
    if (x[5]) four_state = x ^ 8'h5a;
  endfunction
  function int counter(input logic [7:0] x);
    int seen;
    seen = seen + 1;
    return seen;
  endfunction
  task nibble(input logic [7:0] x, output logic [3:0] y);
    bit [3:0] t;
    logic [3:0] u;
    t = t + x[7:4];
    if (x[6]) u = x[3:0];
    y = t ^ u;
  endtask
  always_ff @(posedge clk) begin
    if (rst) begin
      i_out <= 0;
      b_out <= 0;
      l_out <= 0;
      s_out <= 0;
      q_out <= 0;
      two_out <= 0;
      four_out <= 0;
      count_out <= 0;
      bits_out <= 0;
    end else begin
      i_out <= add_int(a);
      b_out <= add_byte(a);
      l_out <= add_logic(a);
      s_out <= add_short(a);
      q_out <= add_long(a);
      two_out <= two_state(a);
      four_out <= four_state(a);
      count_out <= counter(a);
      nibble(a, bits_out);
    end
  end
endmodule
