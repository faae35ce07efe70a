// Routines called through a child instance and an interface instance, calls
// without arguments (with and without parentheses), void functions called as
// statements and return in functions and void functions.
interface counter_bus;
  task automatic mix(input logic [7:0] v, inout logic [7:0] acc);
    acc = acc ^ v;
  endtask
  function logic [7:0] magic();
    return 8'h42;
  endfunction
endinterface
module helper(input logic [7:0] seed);
  logic [7:0] state;
  task automatic load(input logic [7:0] v, output logic [7:0] prev);
    prev = state;
    state = v ^ seed;
  endtask
  function logic [7:0] peek();
    return state;
  endfunction
endmodule
module instance_tasks(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6
);
  counter_bus bus();
  helper u(.seed(8'h3c));
  logic [7:0] count;
  logic [7:0] last;
  logic [7:0] total;
  function logic [7:0] seven();
    return 8'd7;
  endfunction
  function automatic logic [7:0] first_set(input logic [7:0] v);
    for (int i = 0; i < 8; i++)
      if (v[i]) return i[7:0];
    return 8'hff;
  endfunction
  function void note(input logic [7:0] v);
    last = v;
    if (v == 8'd0) return;
    last = v + seven();
  endfunction
  task tick;
    count = count + 1;
  endtask
  always @(posedge clk) begin
    logic [7:0] p;
    if (rst) begin
      count = 8'd0;
      total = bus.magic();
      u.load(8'd0, p);
    end else begin
      tick;
      tick();
      bus.mix(a, total);
      if (a[0]) total = bus.magic();
      u.load(a, p);
      note(a);
    end
    o1 <= count;
    o2 <= total;
    o3 <= p;
    o4 <= u.peek() + seven();
    o5 <= first_set(a);
    o6 <= last;
  end
endmodule
