// Tasks and functions with output arguments, a function calling a function,
// recursion through an automatic function, and static vs automatic locals.
module h_tasks (
  input logic clk,
  input logic rst,
  input logic [15:0] v,
  output logic [7:0] hi,
  output logic [7:0] lo,
  output logic [15:0] fact,
  output logic [7:0] calls,
  output logic [4:0] pop
);
  task automatic split(input logic [15:0] x, output logic [7:0] h, output logic [7:0] l);
    h = x[15:8];
    l = x[7:0];
  endtask
  function automatic logic [15:0] factorial(input logic [3:0] n);
    logic [15:0] f = 1;
    for (int i = 2; i <= n; i++) f = f * 16'(i);
    return f;
  endfunction
  function automatic logic [4:0] popcount(input logic [15:0] x);
    logic [4:0] c = 0;
    for (int i = 0; i < 16; i++) c += 5'(x[i]);
    return c;
  endfunction
  task automatic bump(inout logic [7:0] c);
    c = c + 8'd1;
  endtask
  always_ff @(posedge clk) begin
    if (rst) begin
      hi <= 0; lo <= 0; fact <= 0; calls <= 0;
    end else begin
      logic [7:0] h, l, c;
      split(v, h, l);
      hi <= h;
      lo <= l;
      fact <= factorial(v[3:0] % 4'd8);
      c = calls;
      bump(c);
      calls <= c;
    end
  end
  assign pop = popcount(v);
endmodule
