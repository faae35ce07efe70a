// A producer and a consumer connected through an interface instance, each
// seeing it through its own modport; an array of incrementers on the result.
interface bus_if;
  logic [7:0] data;
  logic valid;
  modport src(output data, output valid);
  modport dst(input data, input valid);
endinterface

module producer(input logic clk, input logic rst, bus_if.src b);
  always_ff @(posedge clk) begin
    if (rst) begin
      b.data <= 8'd0;
      b.valid <= 1'b0;
    end else begin
      b.data <= b.data + 8'd1;
      b.valid <= 1'b1;
    end
  end
endmodule

module consumer(input logic clk, input logic rst, bus_if.dst b, output logic [7:0] last);
  always_ff @(posedge clk) begin
    if (rst) last <= 8'd0;
    else if (b.valid) last <= b.data;
  end
endmodule

module inc(input logic [7:0] a, output logic [7:0] s);
  assign s = a + 8'd1;
endmodule

module bus_top(input logic clk, input logic rst, output logic [7:0] last, output logic [15:0] incs);
  bus_if bus();
  producer p(.clk(clk), .rst(rst), .b(bus));
  consumer c(.clk(clk), .rst(rst), .b(bus), .last(last));
  // Each element takes its byte of the 16-bit actuals (IEEE 1800 23.3.3.5).
  inc u_inc[1:0](.a({last, last}), .s(incs));
endmodule
