// A RISC-V-style ALU with decoded operations, a 4-entry register file, signed
// comparisons and arithmetic shifts.
package h_alu_pkg;
  typedef enum logic [3:0] {ADD, SUB, SLL, SLT, SLTU, XOR_, SRL, SRA, OR_, AND_} op_e;
  typedef struct packed { op_e op; logic [1:0] rd; logic [1:0] rs1; logic [1:0] rs2; logic [5:0] imm; } insn_t;
endpackage
module h_alu import h_alu_pkg::*; (
  input logic clk,
  input logic rst,
  input logic [31:0] insn_bits,
  output logic [31:0] result,
  output logic [31:0] r1,
  output logic [31:0] r3,
  output logic zero
);
  insn_t insn;
  logic [31:0] regs [4];
  logic [31:0] a, b;
  assign insn = insn_bits[17:0];
  assign a = regs[insn.rs1];
  assign b = insn.rs2 == 2'd0 ? {{26{insn.imm[5]}}, insn.imm} : regs[insn.rs2];
  always_comb begin
    unique case (insn.op)
      ADD:  result = a + b;
      SUB:  result = a - b;
      SLL:  result = a << b[4:0];
      SLT:  result = {31'b0, $signed(a) < $signed(b)};
      SLTU: result = {31'b0, a < b};
      XOR_: result = a ^ b;
      SRL:  result = a >> b[4:0];
      SRA:  result = $signed(a) >>> b[4:0];
      OR_:  result = a | b;
      AND_: result = a & b;
      default: result = 32'hDEAD_BEEF;
    endcase
  end
  assign zero = result == '0;
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 4; i++) regs[i] <= 32'(i * 32'h1111_1111) ^ 32'h8000_0001;
    end else if (insn.rd != 0) begin
      regs[insn.rd] <= result;
    end
  end
  assign r1 = regs[1];
  assign r3 = regs[3];
endmodule
