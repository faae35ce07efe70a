// Increments and decrements used as values (IEEE 1800 11.4.2): prefix forms
// give the new value, postfix forms the old one; operands are read left to
// right; on variables and array elements, in indexes of array reads.
module increments_in_expressions(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6
);
  logic [7:0] mem [0:3];
  logic [7:0] cnt;
  always_comb begin
    logic [7:0] i, j, v;
    i = a;
    j = i++ + i;
    v = ++i;
    o1 = j ^ v ^ i;
    i = a;
    o2 = i-- ^ --i;
    for (int k = 0; k < 4; k++) mem[k] = a ^ k;
    i = 0;
    v = mem[i++] + mem[i++];
    o3 = v ^ i;
    v = a;
    o4 = v-- + v;
    i = a;
    o5 = i + i++;
  end
  always_ff @(posedge clk) begin
    logic [7:0] t;
    if (rst) cnt <= 8'd0;
    else begin
      t = cnt;
      cnt <= t++ + t;
    end
  end
  assign o6 = cnt;
endmodule
