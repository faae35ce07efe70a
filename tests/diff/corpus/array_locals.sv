// Whole unpacked arrays and slices copied between module arrays and the local arrays of
// functions and procedural blocks (stored differently), compared, and filled by patterns
// of int and one-bit elements. The golden comes from Verilator, as Icarus cannot assign
// whole unpacked arrays.
module array_locals(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic e,
  output logic ne
);
  logic [7:0] mem [0:3];
  int iv [0:1];
  logic bits [0:2];
  function automatic logic [7:0] pick(input logic [1:0] i);
    logic [7:0] tmp [0:3];
    tmp = mem;
    tmp[0:1] = mem[2:3];
    return tmp[i];
  endfunction
  always_comb begin
    logic [7:0] t2 [0:3];
    mem = '{d, d + 8'd1, d + 8'd2, d + 8'd3};
    t2 = mem;
    e = (t2 == mem);
    t2[d[1:0]] = ~t2[d[1:0]];
    ne = (mem != t2);
    iv = '{32'sd5, -32'sd7};
    bits = '{1'b1, d[0], 1'b0};
    y = pick(d[1:0]) ^ t2[d[3:2]];
    z = iv[1][7:0] ^ {7'd0, bits[1]};
  end
endmodule
