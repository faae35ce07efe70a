// A combinational process and continuous assignments after it that read only some
// of its inputs (module inputs, registers written on some cycles, one x until its
// first write), with one reading another value between them.
module eval_nested_gates(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [63:0] d,
  input logic [2:0] sel,
  output logic [63:0] y,
  output logic [7:0] p,
  output logic [2:0] st_o,
  output logic [7:0] q,
  output logic [63:0] r
);
  logic [2:0] st;
  logic [7:0] hold;  // x until its first write
  logic [12:0] cnt;
  always_comb begin
    y = d ^ {51'd0, cnt};
    case (st)
      3'd0: y[7:0] = a;
      3'd1: y[15:8] = hold;
      default: y[63:56] = a ^ hold;
    endcase
  end
  assign st_o = st;
  assign p = hold + a;
  assign q = {5'd0, sel} ^ a;
  assign r = d + {61'd0, st};
  always_ff @(posedge clk) begin
    if (rst) begin
      st <= 3'd0;
      cnt <= '0;
    end else begin
      st <= st + sel;
      if (sel[0]) hold <= a;
      if (a[1]) cnt <= cnt + 13'd1;
    end
  end
endmodule
