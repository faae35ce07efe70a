// Functions of an interface called through an interface port (with a modport
// import) and through the instance, as operands of wider expressions, in a
// continuous assignment, a combinational and a clocked process. The golden
// comes from Verilator: Icarus 11 rejects modport imports.
module interface_calls(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3
);
  calls_bus bus();
  assign bus.data = a + 8'd3;
  calls_user u(.bus(bus), .a(a), .y(o1));
  always_comb o2 = bus.mix(a ^ 8'h55) >> 1;
  always_ff @(posedge clk) begin
    if (rst) o3 <= 8'd0;
    else o3 <= bus.mix(o3) + {7'd0, ^bus.mix(a)};
  end
endmodule

interface calls_bus;
  logic [7:0] data;
  function automatic logic [7:0] mix(input logic [7:0] x);
    return x ^ data;
  endfunction
  modport user(input data, import mix);
endinterface
module calls_user(calls_bus.user bus, input logic [7:0] a, output logic [7:0] y);
  assign y = bus.mix(a) + 8'd1;
endmodule
