// The built-in methods of strings, characters written in place and formatted strings. The
// golden comes from the other oracle (Verilator), as Icarus has only len and substr.
module string_methods(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [31:0] num,
  output logic [31:0] hex,
  output logic [31:0] cmp,
  output logic [7:0] ch,
  output logic [63:0] word,
  output logic [63:0] fmt1,
  output logic [63:0] fmt2,
  output logic [31:0] lens
);
  string s, t, u, v, w;
  int n;
  always_comb begin
    s = "Hello";
    t = s.toupper();
    u = t.tolower();
    cmp = {8'(s.compare("Help")), 8'(s.icompare("HELLO")), 8'(t.compare(u)), 8'(u.compare(s))};
    v = "";
    v.itoa(d);
    num = v.atoi() + 32'd1000;
    w.hextoa(d);
    n = w.atohex();
    hex = {n[15:0], 16'(w.len())};
    w.bintoa(d);
    lens[7:0] = 8'(w.len());
    w.octtoa(d);
    lens[15:8] = 8'(w.atooct());
    u = {3{s.substr(1, 2)}};
    lens[23:16] = 8'(u.len());
    lens[31:24] = 8'(d[0] ? s.len() : t.len() + 1);
    s.putc(0, "J");
    s[4] = d | 8'h40;
    ch = s.getc(d[2:0]);
    word = {s[0], s[1], s[2], s[3], s[4], 8'h00, t[0], u[5]};
    v = $sformatf("%0d|%h", d, d);
    fmt1 = {v.getc(0), v.getc(1), v.getc(2), v.getc(3), v.getc(4), v.getc(5), v.getc(6), 8'(v.len())};
    v = $sformatf("%3d%c%b", d[3:0], 8'h41 + d[2:0], d[1:0]);
    fmt2 = {v.getc(0), v.getc(1), v.getc(2), v.getc(3), v.getc(4), v.getc(5), v.getc(6), 8'(v.len())};
  end
endmodule
