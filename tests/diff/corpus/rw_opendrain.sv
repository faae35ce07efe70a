// An open-drain two-wire bus: three devices pull the shared lines low through
// `? 1'b0 : 1'bz` drivers, pull-ups give the idle high, a tri-state data bus
// is driven by one of several sources chosen by an enable decoder, and a
// wired-AND net combines the devices' ready flags.
module rw_opendrain (
  input logic clk,
  input logic rst,
  input logic [7:0] drive,
  input logic [15:0] data,
  output logic scl_seen,
  output logic sda_seen,
  output logic [7:0] bus_seen,
  output logic all_ready,
  output logic [7:0] low_count
);
  tri1 scl;
  wire sda;
  pullup (sda);
  wire [7:0] bus;
  wand ready;

  for (genvar i = 0; i < 3; i++) begin : g_dev
    assign scl = drive[i] ? 1'b0 : 1'bz;
    assign sda = drive[i+3] ? 1'b0 : 1'bz;
    assign ready = ~(drive[i] & drive[i+3]);
  end

  logic [1:0] owner;
  assign owner = data[15:14];
  assign bus = owner == 2'd1 ? data[7:0] : 8'bz;
  assign bus = owner == 2'd2 ? data[13:6] : 8'bz;
  assign bus = owner == 2'd3 ? ~data[7:0] : 8'bz;

  assign scl_seen = scl;
  assign sda_seen = sda;
  assign bus_seen = bus;
  assign all_ready = ready;

  always_ff @(posedge clk)
    if (rst) low_count <= '0;
    else if (!scl || !sda) low_count <= low_count + 1'b1;
endmodule
