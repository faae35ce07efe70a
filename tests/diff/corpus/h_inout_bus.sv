// A data bus shared through inout ports by several children: each child
// drives the bus only when it is selected (one of them a level further
// down), every child reads it back; two readers share a bus nobody drives.
module h_inout_bus(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] bus_value,
  output logic [7:0] seen0,
  output logic [7:0] seen1,
  output logic [7:0] seen2,
  output logic [7:0] latched,
  output logic [7:0] idle_bus,
  output logic [1:0] slot
);
  wire [7:0] bus;
  wire [7:0] quiet;            // shared by two children that never drive it
  logic [1:0] turn;

  always_ff @(posedge clk) begin
    if (rst) turn <= 2'd0;
    else turn <= turn + 2'd1;
  end

  h_inout_bus_dev #(.ID(0)) d0(.clk(clk), .rst(rst), .turn(turn), .data(a), .bus(bus), .seen(seen0));
  h_inout_bus_dev #(.ID(1)) d1(.clk(clk), .rst(rst), .turn(turn), .data(b[7:0]), .bus(bus), .seen(seen1));
  h_inout_bus_wrap w2(.clk(clk), .rst(rst), .turn(turn), .data(b[15:8]), .bus(bus), .seen(seen2));
  h_inout_bus_mon m0(.clk(clk), .rst(rst), .bus(bus), .q(latched));
  h_inout_bus_mon m1(.clk(clk), .rst(rst), .bus(quiet), .q());
  h_inout_bus_mon m2(.clk(clk), .rst(rst), .bus(quiet), .q());

  assign bus_value = bus;
  assign idle_bus = quiet;
  assign slot = turn;
endmodule

// Drives the bus with its data in its own turn (turn 3 leaves the bus floating).
module h_inout_bus_dev #(parameter int ID = 0) (
  input logic clk,
  input logic rst,
  input logic [1:0] turn,
  input logic [7:0] data,
  inout wire [7:0] bus,
  output logic [7:0] seen
);
  assign bus = (turn == ID) ? data : 8'bz;
  always_ff @(posedge clk) begin
    if (rst) seen <= 8'h00;
    else if (turn != ID) seen <= bus;
  end
endmodule

// Passes the bus through to a device of its own, one level down.
module h_inout_bus_wrap(
  input logic clk,
  input logic rst,
  input logic [1:0] turn,
  input logic [7:0] data,
  inout wire [7:0] bus,
  output logic [7:0] seen
);
  h_inout_bus_dev #(.ID(2)) dev(.clk(clk), .rst(rst), .turn(turn), .data(data), .bus(bus), .seen(seen));
endmodule

// Only reads the bus it shares.
module h_inout_bus_mon(
  input logic clk,
  input logic rst,
  inout wire [7:0] bus,
  output logic [7:0] q
);
  always_ff @(posedge clk) begin
    if (rst) q <= 8'h00;
    else q <= bus;
  end
endmodule
