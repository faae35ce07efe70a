// Start values of structs mixing two-state and four-state members (IEEE 1800 6.8):
// each member starts at its own type's value (int and byte at 0, logic at x) in a
// module variable, in every element of an array of structs and in a static
// function's local. Icarus 11 has no unpacked structs: the golden is Icarus's
// trace of the same module with each member declared as a variable of its own.
module struct_start(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [31:0] n_out,
  output logic [3:0] l_out,
  output logic [7:0] b_out,
  output logic [31:0] fn_out,
  output logic [3:0] fl_out,
  output logic [3:0] al_out,
  output logic [31:0] an_out
);
  typedef struct { int n; logic [3:0] l; byte b; bit [2:0] t; } mix_t;
  mix_t m;
  mix_t ma [0:3];
  function mix_t bump(input logic [7:0] x);
    mix_t r;
    r.n = r.n + 32'(x);
    if (x[0]) r.l = x[3:0];
    r.b = r.b ^ x;
    return r;
  endfunction
  mix_t got;
  always_ff @(posedge clk) begin
    if (!rst) begin
      if (d[7]) m.n <= m.n + 1;
      if (d[6]) m.l <= d[3:0];
      if (d[5]) ma[d[1:0]].n <= ma[d[1:0]].n + 32'(d);
      if (d[4]) ma[d[3:2]].l <= d[7:4];
      got <= bump(d);
    end
  end
  assign n_out = m.n;
  assign l_out = m.l;
  assign b_out = m.b ^ {5'd0, m.t};
  assign fn_out = got.n;
  assign fl_out = got.l;
  assign al_out = ma[d[3:2]].l;
  assign an_out = ma[d[1:0]].n;
endmodule
