// Tasks and void functions of an interface that write the interface's
// variables, called through interface ports: with a modport that imports them
// (one variable an input of the modport, one an output, two not listed), through
// a port passed down one more level, and through a port without a modport
// (from a clocked and from a combinational process), one routine writing a
// variable through another. The
// caller sees a blocking write at once and a non-blocking one after the time
// step; the interface and the modules on its other ports see both. The golden
// comes from Verilator: Icarus 11 rejects interface ports.
interface port_calls_bus;
  logic [7:0] data;
  logic [7:0] late;
  logic [7:0] total;
  logic [7:0] mirror;
  logic ready;
  task automatic mark(input logic r);
    ready = r;
  endtask
  task automatic put(input logic [7:0] d);
    data = d;
    mark(d[0]);
  endtask
  task automatic post(input logic [7:0] d);
    late <= d;
  endtask
  function automatic void add(input logic [7:0] d);
    total = total + d;
  endfunction
  task automatic reset_all();
    data = 8'd0;
    ready = 1'b0;
    late <= 8'd0;
    total = 8'd0;
  endtask
  function automatic void reflect(input logic [7:0] v);
    mirror = ~v;
  endfunction
  function automatic logic [7:0] peek();
    return data ^ late;
  endfunction
  modport producer(input data, output late, import put, import post, import add, import reset_all);
  modport consumer(input data, input late, input ready, input total, import peek);
endinterface

module port_calls_producer(port_calls_bus.producer bus, input logic clk, input logic rst, input logic [7:0] a,
                           output logic [7:0] seen, output logic [7:0] seen_late);
  always @(posedge clk) begin
    if (rst) begin
      bus.reset_all();
      seen <= 8'd0;
      seen_late <= 8'd0;
    end else begin
      bus.put(a);
      seen <= bus.data;
      bus.post(a + 8'd1);
      seen_late <= bus.late;
      if (a[2]) bus.add(a);
    end
  end
endmodule

module port_calls_wrap(port_calls_bus.producer bus, input logic clk, input logic rst, input logic [7:0] a,
                       output logic [7:0] seen, output logic [7:0] seen_late);
  port_calls_producer p(.bus(bus), .clk(clk), .rst(rst), .a(a), .seen(seen), .seen_late(seen_late));
endmodule

module port_calls_consumer(port_calls_bus.consumer bus, output logic [7:0] y, output logic [7:0] z);
  assign y = bus.peek() + bus.total;
  assign z = bus.data ^ {7'd0, bus.ready};
endmodule

module port_calls_tally(port_calls_bus bus, input logic clk, input logic rst, input logic [7:0] a);
  always @(posedge clk) begin
    if (rst) bus.reset_all();
    else begin
      bus.add(a ^ 8'h33);
      if (a[0]) bus.post(bus.total);
    end
  end
  always_comb bus.reflect(a + 8'd5);
endmodule

module interface_port_calls(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6,
  output logic [7:0] o7,
  output logic o8,
  output logic [7:0] o9
);
  port_calls_bus bus1();
  port_calls_bus bus2();
  port_calls_wrap w(.bus(bus1), .clk(clk), .rst(rst), .a(a), .seen(o1), .seen_late(o2));
  port_calls_consumer c(.bus(bus1), .y(o3), .z(o4));
  port_calls_tally t(.bus(bus2), .clk(clk), .rst(rst), .a(a));
  assign o5 = bus1.late + bus1.total;
  assign o6 = bus2.total;
  assign o7 = bus2.late;
  assign o8 = bus1.ready;
  assign o9 = bus2.mirror;
endmodule
