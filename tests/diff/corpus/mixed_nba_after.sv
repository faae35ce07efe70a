// Bits written non-blocking and then the whole variable written blocking in the
// same time step: the commit updates only the bits the non-blocking writes chose,
// the others keep the blocking write's value. Elements of unpacked arrays alike,
// in both orders, and a task's blocking write of the variable.
module mixed_nba_after (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [12:0] b,
  input logic [2:0] sel,
  output logic [7:0] w,
  output logic [12:0] v,
  output logic [7:0] m0,
  output logic [7:0] m1,
  output logic [7:0] m2,
  output logic [65:0] wide,
  output logic [15:0] t,
  output logic [7:0] u,
  output logic [15:0] s
);
  typedef struct packed { logic [7:0] hi; logic [7:0] lo; } pair_t;
  pair_t p;
  assign s = p;
  logic [7:0] mem [0:2];
  task automatic put(output logic [15:0] target, input logic [7:0] x);
    target = {x, ~x};
  endtask
  always @(posedge clk) begin
    if (rst) begin
      w = 8'd0;
      v = 13'd0;
      wide = 66'd0;
    end
    w[3:0] <= a[7:4];
    w = {a[3:0], ~a[3:0]};
    v[sel[1:0]*4 +: 4] <= b[3:0];
    v[12] <= a[0];
    if (a[1]) v = b;
    else v[7:0] = a;
    mem[sel[0]][7:5] <= b[2:0];
    mem[sel[0]] = a;
    mem[~sel[0]] = b[7:0];
    mem[2] = b[12:5];
    mem[2][sel] <= a[2];
    mem[2][3 -: 2] <= a[7:6];
    wide[65:64] <= sel[1:0];
    wide = {b, a, b, a, b, a[3:0]};
    wide[1] <= a[3];
    t[15:12] <= b[3:0];
    put(t, a);
    for (int i = 0; i < 4; i++) u[2*i] <= a[i];
    {u[7:6], p.hi} <= {b[1:0], a};
    u = b[12:5];
    p = {b[7:0], a};
    p.lo[3] <= b[12];
  end
  assign m0 = mem[0];
  assign m1 = mem[1];
  assign m2 = mem[2];
endmodule
