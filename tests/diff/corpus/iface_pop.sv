// A function of an interface that writes its members (a queue's pop), called
// inside expressions through a port without a modport, next to a direct write of
// the same member through the port. Icarus cannot run interface ports: the golden
// comes from Verilator (run_diff.py --update-golden --oracle verilator).
interface pp_bus;
  logic [7:0] q [0:3];
  logic [1:0] head;
  function automatic logic [7:0] pop();
    head = head + 2'd1;
    return q[head - 2'd1];
  endfunction
  function automatic logic [7:0] peek();
    return q[head];
  endfunction
endinterface

module pp_user (pp_bus bus, input logic clk, input logic rst, output logic [7:0] got, output logic [7:0] look, output logic [7:0] two, output logic [7:0] nb);
  always @(posedge clk) begin
    if (rst) begin bus.head = 2'd0; got = 8'd0; end
    else got = bus.pop();
    look = bus.peek() + 8'd1;
    if (!rst) begin
      two = bus.pop() ^ 8'h0f;
      nb <= bus.pop() + 8'd7;
    end else begin
      two = 8'd0;
      nb <= 8'd0;
    end
  end
endmodule

module iface_pop (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] got,
  output logic [7:0] look,
  output logic [7:0] two,
  output logic [7:0] nb
);
  pp_bus b();
  always_comb begin
    b.q[0] = a;
    b.q[1] = ~a;
    b.q[2] = a + 8'd3;
    b.q[3] = 8'h42;
  end
  pp_user u(.bus(b), .clk(clk), .rst(rst), .got(got), .look(look), .two(two), .nb(nb));
endmodule
