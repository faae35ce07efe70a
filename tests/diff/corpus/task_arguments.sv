// Task arguments of every direction: outputs and inouts copied out on return in
// argument order (IEEE 1800 13.5), to variables, part-selects, array elements,
// bit ranges of array elements and packed struct members; inputs read when the
// call starts; a narrower formal copied out into a wider actual.
module task_arguments(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6,
  output logic [15:0] o7
);
  typedef struct packed { logic [3:0] hi; logic [3:0] lo; } pair_t;
  task automatic split(input logic [7:0] x, output logic [3:0] hi, output logic [3:0] lo, output logic [7:0] r);
    hi = x[7:4];
    lo = x[3:0];
    r = x + 1;
  endtask
  task automatic swap(inout logic [3:0] p, inout logic [3:0] q);
    logic [3:0] t;
    t = p;
    p = q;
    q = t;
  endtask
  task automatic add_to(input logic [7:0] x, inout logic [7:0] acc);
    acc = acc + x;
  endtask
  task automatic twice(input logic [7:0] x, output logic [7:0] y, output logic [7:0] z);
    y = x;
    z = y + x;
  endtask
  task automatic narrow(input logic [7:0] x, output logic signed [3:0] n);
    n = x[3:0];
  endtask
  logic [7:0] mem [0:3];
  pair_t pr;
  logic [7:0] acc;
  always_comb begin
    logic [7:0] r;
    logic [3:0] h, l;
    split(a, h, l, r);
    o1 = {h, l} ^ r;
    o2 = a;
    swap(o2[7:4], o2[3:0]);
    for (int k = 0; k < 4; k++) mem[k] = a + k;
    add_to(a, mem[1]);
    swap(mem[2][3:0], mem[3][7:4]);
    o3 = mem[1] ^ mem[2] ^ mem[3];
    twice(a, o4, o5);
    add_to(o4, o5);
    pr = a;
    swap(pr.hi, pr.lo);
    o6 = pr;
    narrow(a, o7[11:4]);
    o7[15:12] = 4'h0;
    o7[3:0] = a[7:4];
  end
  always_ff @(posedge clk) begin
    if (rst) acc <= 8'd0;
    else add_to(a, acc);
  end
endmodule
