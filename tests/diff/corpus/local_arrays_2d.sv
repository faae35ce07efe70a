// Local arrays of more than one unpacked dimension in functions: written and read element by
// element through constant and variable indices (inside and outside the ranges), ascending and
// descending ranges, one-bit and multi-bit elements.
module local_arrays_2d(input logic clk, input logic rst, input logic [7:0] d, output logic [7:0] y, output logic [7:0] z);
  function automatic logic [7:0] f(input logic [7:0] x);
    logic [7:0] t [0:1][0:2];
    for (int i = 0; i < 2; i++) for (int j = 0; j < 3; j++) t[i][j] = x + 8'(i*3+j);
    return t[x[0]][x[2:1] % 3] ^ t[1][2];
  endfunction
  function automatic logic [7:0] h(input logic [7:0] x);
    logic [3:0] u [0:2][0:1];
    logic b [0:1][0:1];
    logic [7:0] s [2:0][3:1];
    u[0][0] = x[3:0]; u[0][1] = x[7:4]; u[1][0] = 4'h1; u[1][1] = 4'h2; u[2][0] = ~x[3:0]; u[2][1] = 4'h3;
    b[0][0] = x[0]; b[0][1] = x[1]; b[1][0] = x[2]; b[1][1] = b[0][0] ^ b[0][1];
    s[2][3] = x; s[2][2] = ~x; s[2][1] = 8'h11; s[1][3] = x + 8'd1; s[1][2] = 8'h22; s[1][1] = x ^ 8'h33;
    s[0][3] = 8'h44; s[0][2] = x - 8'd1; s[0][1] = 8'h55;
    return {u[x[5:4]][x[6]], 3'd0, b[x[4]][x[5]]} ^ s[x[1:0]][x[3:2]];
  endfunction
  always_comb begin
    y = f(d);
    z = h(d);
  end
endmodule
