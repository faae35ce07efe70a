// Nets: an undriven net, several drivers of one wire, drivers that are
// concatenation targets, wand/wor, tri0/tri1 pulls and part-select drivers.
module h_nets(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] floating,
  output logic [7:0] two_drivers,
  output logic [15:0] joined,
  output logic [7:0] anded,
  output logic [7:0] ored,
  output logic [7:0] pulled_low,
  output logic [7:0] pulled_high,
  output logic [15:0] halves,
  output logic [7:0] reg_of_float
);
  wire [7:0] nobody;           // no driver at all: reads z
  wire [7:0] shared;           // two tri-state drivers
  wire [15:0] cat_net;         // driven by concatenation targets and a select
  wire [7:0] lo_part, hi_part;
  wand [7:0] wa;
  wor [7:0] wo;
  tri0 [7:0] t0;
  tri1 [7:0] t1;
  wire [15:0] split;

  assign shared = a[0] ? a : 8'bz;
  assign shared = b[0] ? b[15:8] : 8'bz;

  assign {hi_part, lo_part} = b;
  assign {cat_net[15:12], cat_net[3:0]} = a[7] ? {a[3:0], a[7:4]} : 8'bz;
  assign cat_net[11:4] = b[1] ? b[7:0] : 8'bz;
  assign {cat_net[15:12], cat_net[3:0]} = b[2] ? b[15:8] : 8'bz;

  assign wa = a;
  assign wa = b[7:0];
  assign wo = a;
  assign wo = b[15:8];

  assign t0 = b[3] ? a : 8'bz;
  assign t1[3:0] = b[4] ? a[3:0] : 4'bz;

  assign split[7:0] = a;
  assign split[15:8] = b[5] ? b[15:8] : 8'bz;

  always_ff @(posedge clk) begin
    if (rst) reg_of_float <= 8'h5a;
    else reg_of_float <= nobody;
  end

  assign floating = nobody;
  assign two_drivers = shared;
  assign joined = {cat_net[15:8] ^ hi_part, cat_net[7:0] ^ lo_part};
  assign anded = wa;
  assign ored = wo;
  assign pulled_low = t0;
  assign pulled_high = t1;
  assign halves = split;
endmodule
