// An array of reals handed to a child through a port.
module real_array_child (input real vin [2], output logic [15:0] o);
  assign o = $rtoi(vin[0] * 2.0 + vin[1]);
endmodule
module real_array_ports (input logic clk, input logic rst, input logic [7:0] a, input logic [12:0] b, output logic [15:0] o);
  real v [2];
  always_comb begin
    v[0] = $itor(a) * 0.75;
    v[1] = $itor($signed(b)) / 16.0;
  end
  real_array_child c (.vin(v), .o(o));
endmodule
