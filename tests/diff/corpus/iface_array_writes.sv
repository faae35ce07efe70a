// Modules writing the variables of elements of an array of interfaces through
// ports bound to single elements: non-blocking and blocking writes and a task
// of the interface, writers instantiated directly and in a generate loop, a
// reader bound to an element. Each element is one interface: its other ports
// and the module holding it see the values written. Icarus cannot run interface
// ports: the golden comes from Verilator.
interface iaw_bus;
  logic [7:0] x;
  logic [7:0] y;
  task automatic put(input logic [7:0] v);
    y = v;
  endtask
endinterface

module iaw_writer (iaw_bus bus, input logic clk, input logic rst, input logic [7:0] a);
  always @(posedge clk) begin
    if (rst) bus.x <= 8'd0;
    else bus.x <= bus.x + a;
  end
  always_comb bus.put(a ^ 8'h5a);
endmodule

module iaw_reader (iaw_bus bus, input logic clk, input logic rst, output logic [7:0] seen);
  always @(posedge clk) seen <= rst ? 8'd0 : bus.x - bus.y;
endmodule

module iface_array_writes (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] c,
  output logic [7:0] x0,
  output logic [7:0] x1,
  output logic [7:0] y0,
  output logic [7:0] y1,
  output logic [15:0] xg,
  output logic [7:0] seen
);
  iaw_bus b [2] ();
  iaw_bus g [0:1] ();
  iaw_writer w0(.bus(b[0]), .clk(clk), .rst(rst), .a(a));
  iaw_writer w1(.bus(b[1]), .clk(clk), .rst(rst), .a(c ^ 8'h33));
  for (genvar k = 0; k < 2; k++) begin : gen
    iaw_writer w(.bus(g[k]), .clk(clk), .rst(rst), .a(a + 8'(k)));
  end
  iaw_reader r(.bus(b[1]), .clk(clk), .rst(rst), .seen(seen));
  assign x0 = b[0].x;
  assign x1 = b[1].x;
  assign y0 = b[0].y;
  assign y1 = b[1].y;
  assign xg = {g[0].x, g[1].y};
endmodule
