// Tasks and void functions of an interface that write the interface's own
// variables, called through the interface instance from a clocked and a
// combinational process: blocking writes are seen at once by the caller,
// non-blocking ones at the end of the time step.
interface writes_bus;
  logic [7:0] data;
  logic valid;
  logic [7:0] late;
  logic [7:0] count;
  logic [7:0] mirror;
  task automatic send(input logic [7:0] d);
    data = d;
    valid = d[0];
  endtask
  task automatic post(input logic [7:0] d);
    late <= d;
  endtask
  function automatic void clear();
    valid = 1'b0;
    data = data + 8'd1;
  endfunction
  task automatic bump(input logic [7:0] step);
    count <= count + step;
  endtask
  task automatic reset_all();
    data = 8'd0;
    valid = 1'b0;
    late <= 8'd0;
    count <= 8'd0;
  endtask
  function automatic void reflect(input logic [7:0] v);
    mirror = ~v;
  endfunction
endinterface

module interface_writes(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6,
  output logic [7:0] o7
);
  writes_bus bus();
  always @(posedge clk) begin
    if (rst) begin
      bus.reset_all();
    end else begin
      bus.send(a);
      o1 <= bus.data;
      o2 <= bus.valid;
      if (a[1]) bus.clear();
      o3 <= bus.data;
      bus.post(a ^ 8'h0f);
      o4 <= bus.late;
      bus.bump(a);
      o5 <= bus.count;
    end
  end
  always @(*) begin
    bus.reflect(a);
    o6 = bus.mirror + 8'd1;
  end
  assign o7 = bus.late + bus.count;
endmodule
