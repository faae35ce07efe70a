// Enumeration methods on an enumeration declared out of value order: next(), next(2) and
// prev() follow the declaration order and wrap around; first() and last() are the first and
// last members declared. Icarus 11 cannot elaborate it: the golden comes from Verilator
// (run_diff.py --update-golden --oracle verilator).
module enum_methods(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [1:0] n1,
  output logic [1:0] n2,
  output logic [1:0] p1,
  output logic [1:0] f,
  output logic [1:0] l,
  output logic [1:0] st
);
  typedef enum logic [1:0] {A = 2'd2, B = 2'd0, C = 2'd3, D = 2'd1} e_t;
  e_t s, cur;
  always_comb begin
    cur = a[1] ? (a[0] ? C : A) : (a[0] ? D : B);
    n1 = cur.next();
    n2 = cur.next(2);
    p1 = cur.prev();
    f = cur.first();
    l = cur.last();
  end
  always_ff @(posedge clk) begin
    if (rst) s <= A;
    else s <= s.next();
  end
  assign st = s;
endmodule
