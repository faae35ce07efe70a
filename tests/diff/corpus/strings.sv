// String variables: assignment, concatenation, comparison, length, substrings, characters,
// $sformatf, and a string literal into a packed vector.
module strings(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [31:0] len,
  output logic [7:0] ch,
  output logic [2:0] cmp,
  output logic [31:0] num,
  output logic [63:0] packed_s,
  output logic [7:0] up
);
  string s, t, u;
  always_comb begin
    s = "abc";
    t = {s, "-", "xyz"};
    if (d[0]) t = {t, "!"};
    u = t.substr(1, 3);
    len = t.len();
    ch = t[d[2:0]];
    cmp = {s == "abc", t < s, u != "bc-"};
    u = $sformatf("%0d", d);
    num = u.len() + 1;
    packed_s = "hi";
    t = {s, s};
    up = t[4];
  end
endmodule
