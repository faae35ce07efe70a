module sens_part(
  input logic clk,
  input logic rst,
  input logic [7:0] a0,
  input logic [2:0] a1,
  input logic [15:0] a2,
  output logic [15:0] y0,
  output logic [7:0] y1,
  output logic [7:0] y2,
  output logic [7:0] y3,
  output logic [15:0] y4,
  output logic [7:0] y5,
  output logic [15:0] y6,
  output logic [15:0] y7
);
  typedef struct packed { logic [3:0] hi; logic [3:0] lo; } pair_t;
  logic [15:0] cnt = 0;
  logic [15:0] cnt_bit = 0;
  logic [7:0] mem [0:3];
  pair_t pr;
  // Counts changes of the low nibble only: a change of a0[7:4] alone wakes nothing.
  always @(a0[3:0]) if (rst) cnt = 0; else cnt = cnt + 16'd1;
  // a0 is taken whole, but only when its low nibble or a1 changes.
  always @(a0[3:0] or a1) y1 = a0;
  // Bit-select.
  always @(a0[6]) y2 = a0;
  // Indexed part-selects, constant and variable start (a change of the start
  // that changes the selected value wakes the process as well).
  always @(a2[4 +: 3]) y3 = a0;
  always @(a2[a1 +: 4] or a1) y4 = a2;
  // An element of an unpacked array.
  assign mem[0] = a0;
  assign mem[1] = a2[7:0];
  assign mem[2] = a2[15:8];
  assign mem[3] = {a1, a1, 2'b01};
  always @(mem[1]) y5 = a2[15:8];
  // A member of a packed struct.
  assign pr = a0;
  always @(pr.lo) y6 = {a2[15:8], a0};
  // A bit-select edge.
  always @(posedge a2[3]) cnt_bit = cnt_bit + 16'd1;
  assign y0 = cnt;
  assign y7 = cnt_bit;
endmodule
