// Golden from Verilator (Icarus does not run case inside). A case inside with values,
// ranges and several items per branch, in combinational and clocked processes, also
// inside a loop.
module case_inside(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [3:0] kind,
  output logic [7:0] bucket,
  output logic [7:0] q
);
  always_comb begin
    case (a) inside
      8'd0, 8'd255: kind = 4'd1;
      [8'd1:8'd15], 8'd100: kind = 4'd2;
      [8'd16:b]: kind = 4'd3;
      8'b1?1?_0000: kind = 4'd4;
      default: kind = 4'd5;
    endcase
    bucket = 0;
    for (int i = 0; i < 4; i++) begin
      case (b[2*i +: 2]) inside
        2'd0: bucket[2*i +: 2] = 2'd3;
        [2'd1:2'd2]: bucket[2*i +: 2] = 2'd1;
        default: bucket[2*i +: 2] = 2'd2;
      endcase
    end
  end
  always_ff @(posedge clk) begin
    if (rst) q <= 0;
    else
      case (a[3:0] ^ b[3:0]) inside
        [4'd0:4'd3]: q <= q + 1;
        4'd7, [4'd10:4'd12]: q <= q ^ a;
        default: q <= q - b;
      endcase
  end
endmodule
