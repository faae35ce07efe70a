// Modules writing members of an interface through ports without a modport:
// non-blocking and blocking writes in processes and a continuous assignment,
// also through a port handed down one more level. Every other port and the
// interface itself see the values written. Icarus cannot run interface ports:
// the golden comes from Verilator (run_diff.py --update-golden --oracle verilator).
interface pw_bus;
  logic [7:0] x;
  logic [7:0] y;
  logic [7:0] z;
  logic [7:0] unused;
endinterface

module pw_writer (pw_bus bus, input logic clk, input logic rst, input logic [7:0] a);
  always @(posedge clk) begin
    if (rst) bus.x <= 8'd0;
    else bus.x <= bus.x + a;
  end
  always_comb bus.y = a ^ 8'h5a;
endmodule

module pw_leaf (pw_bus bus, input logic [7:0] a);
  assign bus.z = a + bus.y;
endmodule

module pw_middle (pw_bus bus, input logic [7:0] a);
  pw_leaf leaf(.bus(bus), .a(a));
endmodule

module pw_reader (pw_bus bus, input logic clk, input logic rst, output logic [7:0] seen);
  always @(posedge clk) seen <= rst ? 8'd0 : bus.x + bus.y + bus.z;
endmodule

module iface_port_writes (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] c,
  output logic [7:0] x,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic [7:0] seen
);
  pw_bus b();
  pw_writer w(.bus(b), .clk(clk), .rst(rst), .a(a));
  pw_middle m(.bus(b), .a(c));
  pw_reader r(.bus(b), .clk(clk), .rst(rst), .seen(seen));
  assign x = b.x;
  assign y = b.y;
  assign z = b.z;
endmodule
