// What a Python testbench discovers through VPI: variables and nets, packed
// ranges in both directions, bit selects, real variables, parameters, an
// interface instance whose parameters size types outside it, and variables
// never written, which read x.
interface cfg_if #(parameter int DEPTH = 4, parameter int W = 8);
  localparam int TOTAL = DEPTH * W;
  logic [W-1:0] data;
  logic [DEPTH-1:0] flags;
endinterface

module model_top(output logic [7:0] desc);
  parameter int P = 5;
  localparam logic [7:0] L = 8'hA5;
  cfg_if #(.DEPTH(6)) bus();
  localparam int D = bus.DEPTH;
  logic [bus.DEPTH-1:0] sized;
  logic [0:7] asc;
  wire [3:0] w;
  real r;
  logic [3:0] unset;
  logic unset_bit;
  wire [3:0] seen = unset | {3'b0, unset_bit};
  assign w = 4'b1001;
  initial begin
    bus.data = 8'h3C;
    bus.flags = {bus.DEPTH{1'b1}};
    asc = 8'b1100_0000;
    desc = 8'b0000_0011;
    sized = D[5:0] - 6'd1;
    r = 1.5;
  end
endmodule
