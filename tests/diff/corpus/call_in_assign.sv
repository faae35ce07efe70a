// Calls of module functions inside continuous assignments: the operands around the call
// (an indexed select as an exponent, a comparison result, a reduction) must lower like
// anywhere else.
module call_in_assign(
  input logic clk,
  input logic rst,
  input logic [2:0] a,
  input logic [7:0] b,
  output logic [10:0] y0,
  output logic [31:0] y1,
  output logic [1:0] y2
);
function automatic logic [2:0] f(input logic [7:0] x);
  return x[2:0] ^ x[7:5];
endfunction
assign y0 = f(b) ** a[2 -: 2];
assign y1 = (f(b) != (a == 3'd5)) / (b[3:0] ? b : 8'd7);
assign y2 = {2{(|f(b)) ? (!b[a]) >>> a[1:0] : 1'b1}};
endmodule
