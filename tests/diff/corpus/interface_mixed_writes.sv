// Members of an interface written both blocking and non-blocking: by one
// routine, by two routines called in different cycles, and by a routine
// (blocking) and a clocked process (non-blocking). A blocking write stays
// until a later non-blocking write commits; a part-select written
// non-blocking in a later cycle keeps the other bits of the blocking write.
interface mixed_bus;
  logic [7:0] count;
  logic [7:0] level;
  logic [15:0] word;
  logic flag;
  task automatic clear();
    count = 8'd0;
  endtask
  task automatic bump(input logic [7:0] step);
    count <= count + step;
  endtask
  task automatic set_level(input logic [7:0] v);
    level = v;
  endtask
  task automatic load(input logic [7:0] v);
    word = {v, ~v};
    word <= word + 16'd1;
    flag = v[0];
    flag <= v[1];
  endtask
  function automatic void patch(input logic [7:0] v);
    word = {word[7:0], v};
  endfunction
endinterface

module interface_mixed_writes(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [15:0] o3,
  output logic o4,
  output logic [7:0] o5
);
  mixed_bus bus();
  always @(posedge clk) begin
    if (rst | a[0]) bus.clear();
    else bus.bump(a);
    if (a[1]) bus.set_level(a);
    if (a[3]) bus.load(a);
    else if (a[4]) bus.patch(a);
    o5 <= bus.count;
  end
  always @(posedge clk) if (a[2]) bus.level <= ~a;
  always @(posedge clk) if (a[5] & a[6] & ~a[3] & ~a[4]) bus.word[15:8] <= a;
  assign o1 = bus.count;
  assign o2 = bus.level;
  assign o3 = bus.word;
  assign o4 = bus.flag;
endmodule
