// Verilog-2001 style: non-ANSI ports, delays, named blocks, specify, defparam.
module m (a, b, c);
  input [3:0] a;
  output b;
  output [1:0] c;
  reg b;
  wire #(1,2,3) w;
  wire x = a[0] & a[1];
  assign #(2:3:4, 5) c = a[1:0];
  parameter [7:0] P = 8'h10;
  localparam integer X = 4;
  reg [7:0] mem [0:3];
  event e;
  real r;
  time t;
  integer i;
  always @ (a) b = ^a;
  always @ (a or b) begin : blk
    reg tmp;
    tmp = a[0];
  end
  initial begin: init_blk
    mem[0] = 0;
    -> e;
    @(posedge a[0]) #1;
    r = 1.0e-3;
    t = $time;
    for (i = 0; i < 10; i = i + 1) ;
    while (i) #1 i = i - 1;
    repeat (2) begin end
    case (a) 4'b00??: b = 1; 4'b1x0z: b = 0; default: b = 1'bx; endcase
    fork #1 b = 0; #2 b = 1; join
    forever @(posedge a[1]) b = ~b;
  end
  specify
    (a => b) = 1;
    $setup(a, posedge b, 1);
  endspecify
  function [3:0] f;
    input integer i;
    reg [3:0] t;
    begin
      t = i;
      f = t;
    end
  endfunction
  task t1;
    input [3:0] v;
    output o;
    begin : tb
      o = |v;
    end
  endtask
endmodule
module top;
  m u (.a(4'h0), .b(), .c());
  defparam top.u.P = 3;
  defparam u.X = 2;
endmodule
