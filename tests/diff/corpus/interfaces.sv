// Interface signals read and written through interface ports with modports, in
// continuous assignments and processes, and directly through the interface instance;
// members of an unpacked struct read and written. The golden comes from Verilator, as
// Icarus cannot parse interface ports or unpacked structs.
module interfaces(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] y,
  output logic [7:0] h,
  output logic v
);
  typedef struct { logic [3:0] lo; logic [7:0] hi; logic f; } rec_t;
  rec_t s;
  if_bus bus();
  if_producer pr(.b(bus), .d(d));
  if_consumer co(.b(bus), .clk(clk), .rst(rst), .y(y));
  assign v = bus.valid;
  always_comb begin
    s.lo = d[3:0];
    s.hi = bus.data;
    s.f = ^d;
    h = s.hi ^ {s.lo, s.lo} ^ {7'd0, s.f};
  end
endmodule
interface if_bus;
  logic [7:0] data;
  logic valid;
  modport src(output data, output valid);
  modport dst(input data, input valid);
endinterface
module if_producer(if_bus.src b, input logic [7:0] d);
  assign b.data = d ^ 8'h5a;
  always_comb b.valid = d[0] | d[7];
endmodule
module if_consumer(if_bus.dst b, input logic clk, input logic rst, output logic [7:0] y);
  always_ff @(posedge clk) begin
    if (rst) y <= '0;
    else if (b.valid) y <= b.data + {4'd0, b.data[7:4]};
  end
endmodule
