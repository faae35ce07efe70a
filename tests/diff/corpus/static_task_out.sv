// An output of a static task that the task leaves unwritten copies out the
// value its formal kept from the previous call (static routines keep their
// formals between calls); an automatic task's unwritten output copies out x.
module static_task_out(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3
);
  task keep_if_odd(input logic [7:0] x, output logic [7:0] y);
    if (x[0]) y = x;
  endtask
  task automatic fresh_if_odd(input logic [7:0] x, output logic [7:0] y);
    if (x[0]) y = x;
  endtask
  logic [7:0] r, s, t;
  always @(posedge clk) begin
    keep_if_odd(a, r);
    fresh_if_odd(a, s);
    keep_if_odd(a ^ 8'h01, t);
    o1 <= r;
    o2 <= s;
    o3 <= t;
  end
endmodule
