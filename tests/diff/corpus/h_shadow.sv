// Function locals and arguments named like module variables: the names inside
// the routine are the routine's own.
module h_shadow (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [15:0] s,
  output logic [7:0] y,
  output logic [7:0] z
);
  logic [7:0] t [4];
  function automatic logic [7:0] f(input logic [7:0] v);
    logic [3:0] s;
    logic [7:0] t;
    s = v[3:0] + 4'd9;
    t = {s, v[7:4]};
    return t ^ {4'h0, s};
  endfunction
  function automatic logic [7:0] g(input logic [7:0] s);
    s = s + 8'd1;
    return s;
  endfunction
  always_ff @(posedge clk) begin
    if (rst) begin
      s <= '0;
      for (int i = 0; i < 4; i++) t[i] <= '0;
    end else begin
      s <= s + {8'd0, a};
      t[a[1:0]] <= f(a);
    end
  end
  assign y = f(a) ^ t[0];
  assign z = g(a);
endmodule
