// Hierarchy idioms: instance arrays, named and implicit (.name, .*) port
// connections, parameter overrides by name, generate case, a tri-state
// bus resolved through a wire, casex and net declaration assignments.
module hh_stage #(parameter int W = 8, parameter bit INV = 0) (
  input logic clk,
  input logic [W-1:0] d,
  output logic [W-1:0] q
);
  always_ff @(posedge clk) q <= INV ? ~d : d + 1'b1;
endmodule
module hh_drv (input logic en, input logic [7:0] v, output wire [7:0] bus);
  assign bus = en ? v : 8'bz;
endmodule
module h_hier (
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  input logic [2:0] sel,
  output logic [7:0] q0,
  output logic [7:0] q3,
  output wire [7:0] bus,
  output logic [3:0] cls,
  output logic [7:0] mix,
  output logic [7:0] sum_o
);
  logic [7:0] chain [5];
  assign chain[0] = d;
  genvar g;
  generate
    for (g = 0; g < 4; g = g + 1) begin : st
      case (g % 2)
        0: hh_stage #(.W(8), .INV(0)) u (.clk, .d(chain[g]), .q(chain[g+1]));
        default: hh_stage #(.INV(1)) u (.clk(clk), .d(chain[g]), .q(chain[g+1]));
      endcase
    end
  endgenerate
  assign q0 = chain[1];
  assign q3 = chain[4];
  logic [7:0] v;
  logic en;
  assign v = d ^ 8'h5a;
  assign en = sel[0];
  hh_drv drv (.*);
  wire [7:0] sum = d + q3;
  always_comb begin
    casex (sel)
      3'b1x1: cls = 4'd1;
      3'b0x1: cls = 4'd2;
      3'bx10: cls = 4'd3;
      default: cls = 4'd0;
    endcase
  end
  always_ff @(posedge clk) mix <= rst ? 8'h00 : mix ^ d;
  assign sum_o = sum;
endmodule
