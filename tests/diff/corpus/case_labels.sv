// Case items holding reduction operators and concatenations of them, in a
// process, inside an unrolled loop and in a function; several labels per item.
module case_labels(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] y,
  output logic [7:0] loop_y,
  output logic [7:0] fn_y
);
  always_comb begin
    case (a[2:0])
      {2'd0, (^b[3:1])}: y = 8'd1;
      {1'b1, (&b[1:0]), (|b[7:6])}, {2'b01, ~^b[15:8]}: y = 8'd2;
      default: y = 8'd3;
    endcase
  end
  always_comb begin
    loop_y = 0;
    for (int i = 0; i < 4; i++) begin
      case (a[i +: 2])
        {1'b0, ^b[i +: 3]}: loop_y = loop_y + 8'd1;
        {|b[i * 2 +: 2], 1'b1}: loop_y = loop_y ^ 8'h10;
        default: loop_y = loop_y + 8'd4;
      endcase
    end
  end
  function automatic logic [7:0] pick(input logic [7:0] x, input logic [15:0] m);
    casez (x[3:0])
      {2'b10, &m[3:2], ^m[1:0]}: return 8'hA0;
      {^m[15:12], 3'b011}: return 8'hB0;
      4'b11??: return 8'hC0;
      default: return x;
    endcase
  endfunction
  assign fn_y = pick(a, b);
endmodule
