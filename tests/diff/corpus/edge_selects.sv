// Edge events on selects: a bit of a packed struct member, a bit of an unpacked
// array element, and an indexed part (whose lowest bit gives the edges).
module edge_selects(input logic clk, input logic rst, input logic [7:0] a, input logic [12:0] b,
                    output logic [15:0] y0, output logic [15:0] y1, output logic [15:0] y2);
  typedef struct packed { logic [3:0] hi; logic [3:0] lo; } pair_t;
  pair_t p;
  logic [2:0] ticks [0:1];
  logic [15:0] c0 = 0;
  logic [15:0] c1 = 0;
  logic [15:0] c2 = 0;
  assign p = a;
  assign ticks[0] = b[2:0];
  assign ticks[1] = b[5:3];
  always @(posedge p.lo[1]) c0 <= c0 + 16'd1;
  always @(negedge ticks[1][0] or posedge rst)
    if (rst) c1 <= 16'd0;
    else c1 <= c1 + 16'd3;
  always @(posedge b[7 +: 3]) c2 <= c2 + 16'd1;
  assign y0 = c0;
  assign y1 = c1;
  assign y2 = c2;
endmodule
