// Literals with x and z digits in concatenations, equality and case equality;
// string literals assigned to packed vectors.
module xz_literals(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [11:0] cat,
  output logic eq,
  output logic ceq,
  output logic cne,
  output logic [31:0] text,
  output logic [1:0] cz
);
  assign cat = {4'bx01z, a};
  assign eq = a == 8'b1x00_0000;
  assign ceq = {a[0], 1'bx} === 2'b0x;
  assign cne = a !== 8'bzzzz_zzzz;
  assign text = "Hi!";
  always_comb begin
    casez (a[3:0])
      4'b1??0: cz = 2'd1;
      4'b0z?1: cz = 2'd2;
      default: cz = 2'd0;
    endcase
  end
endmodule
