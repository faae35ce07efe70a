// A small RV32I-style core: fetch from a program ROM filled at reset by a
// generator function, decode, register file with x0 fixed at zero, ALU,
// branches and jumps, word loads and stores to a data memory. The program's
// operands come from the inputs, so every cycle exercises different paths.
package h_rv_pkg;
  typedef enum logic [6:0] {
    OP_LUI = 7'b0110111, OP_JAL = 7'b1101111, OP_BR = 7'b1100011,
    OP_LD = 7'b0000011, OP_ST = 7'b0100011, OP_IMM = 7'b0010011, OP_REG = 7'b0110011
  } opcode_t;
  typedef struct packed {
    logic [6:0] funct7;
    logic [4:0] rs2;
    logic [4:0] rs1;
    logic [2:0] funct3;
    logic [4:0] rd;
    logic [6:0] opcode;
  } rtype_t;

  function automatic logic [31:0] enc_i(input logic [11:0] imm, input logic [4:0] rs1,
                                        input logic [2:0] f3, input logic [4:0] rd);
    return {imm, rs1, f3, rd, OP_IMM};
  endfunction
  function automatic logic [31:0] enc_r(input logic [6:0] f7, input logic [4:0] rs2,
                                        input logic [4:0] rs1, input logic [2:0] f3,
                                        input logic [4:0] rd);
    return {f7, rs2, rs1, f3, rd, OP_REG};
  endfunction
endpackage

module h_rv
  import h_rv_pkg::*;
(
  input logic clk,
  input logic rst,
  input logic [31:0] operand,
  input logic [7:0] sel,
  output logic [31:0] pc,
  output logic [31:0] wb_value,
  output logic [4:0] wb_reg,
  output logic [31:0] x5,
  output logic [31:0] mem0
);
  logic [31:0] rom [32];
  logic [31:0] dmem [16];
  logic [31:0] regs [32];
  logic [31:0] insn, rs1v, rs2v, imm_i, imm_s, imm_b, imm_j, alu_b, result;
  logic take, we;
  rtype_t r;

  always_comb begin
    insn = rom[pc[6:2]];
    r = insn;
    imm_i = {{20{insn[31]}}, insn[31:20]};
    imm_s = {{20{insn[31]}}, insn[31:25], insn[11:7]};
    imm_b = {{19{insn[31]}}, insn[31], insn[7], insn[30:25], insn[11:8], 1'b0};
    imm_j = {{11{insn[31]}}, insn[31], insn[19:12], insn[20], insn[30:21], 1'b0};
    rs1v = (r.rs1 == 5'd0) ? 32'd0 : regs[r.rs1];
    rs2v = (r.rs2 == 5'd0) ? 32'd0 : regs[r.rs2];
    alu_b = (r.opcode == OP_REG) ? rs2v : imm_i;
    unique case (r.funct3)
      3'b000: result = (r.opcode == OP_REG && r.funct7[5]) ? rs1v - alu_b : rs1v + alu_b;
      3'b001: result = rs1v << alu_b[4:0];
      3'b010: result = {31'd0, $signed(rs1v) < $signed(alu_b)};
      3'b011: result = {31'd0, rs1v < alu_b};
      3'b100: result = rs1v ^ alu_b;
      3'b101: result = r.funct7[5] ? $unsigned($signed(rs1v) >>> alu_b[4:0]) : rs1v >> alu_b[4:0];
      3'b110: result = rs1v | alu_b;
      default: result = rs1v & alu_b;
    endcase
    case (r.funct3)
      3'b000: take = rs1v == rs2v;
      3'b001: take = rs1v != rs2v;
      3'b100: take = $signed(rs1v) < $signed(rs2v);
      3'b101: take = $signed(rs1v) >= $signed(rs2v);
      3'b110: take = rs1v < rs2v;
      default: take = rs1v >= rs2v;
    endcase
    we = 1'b0;
    wb_value = 32'd0;
    case (r.opcode)
      OP_LUI: begin we = 1'b1; wb_value = {insn[31:12], 12'd0}; end
      OP_JAL: begin we = 1'b1; wb_value = pc + 32'd4; end
      OP_LD: begin we = 1'b1; wb_value = dmem[rs1v[5:2] + imm_i[5:2]]; end
      OP_IMM, OP_REG: begin we = 1'b1; wb_value = result; end
      default: ;
    endcase
    wb_reg = we ? r.rd : 5'd0;
  end

  always_ff @(posedge clk) begin
    if (rst) begin
      pc <= 32'd0;
      for (int i = 0; i < 32; i++) regs[i] <= 32'd0;
      for (int i = 0; i < 16; i++) dmem[i] <= 32'd0;
      for (int i = 0; i < 32; i++) rom[i] <= 32'h13;
      rom[0] <= enc_i(12'h7ff, 5'd0, 3'b000, 5'd1);
      rom[1] <= {20'h12345, 5'd2, OP_LUI};
      rom[2] <= enc_r(7'd0, 5'd1, 5'd2, 3'b000, 5'd3);
      rom[3] <= enc_r(7'b0100000, 5'd1, 5'd3, 3'b000, 5'd4);
      rom[4] <= enc_i(12'd3, 5'd4, 3'b101, 5'd5);
      rom[5] <= {7'd0, 5'd5, 5'd0, 3'b010, 5'd8, OP_ST};
      rom[6] <= {12'd8, 5'd0, 3'b010, 5'd6, OP_LD};
      rom[7] <= enc_r(7'd0, 5'd6, 5'd5, 3'b100, 5'd5);
      rom[8] <= enc_r(7'b0100000, 5'd1, 5'd5, 3'b101, 5'd7);
      rom[9] <= enc_r(7'd0, 5'd7, 5'd5, 3'b010, 5'd9);
      rom[10] <= {7'd0, 5'd9, 5'd0, 3'b001, 5'd4, OP_BR};
      rom[11] <= enc_i(12'hfff, 5'd5, 3'b110, 5'd5);
      rom[12] <= {1'b0, 10'd4, 1'b0, 8'd0, 5'd10, OP_JAL};
      rom[13] <= enc_i(12'h001, 5'd5, 3'b001, 5'd5);
      rom[14] <= enc_r(7'd0, 5'd4, 5'd5, 3'b011, 5'd11);
      rom[15] <= {1'b1, 10'h3f1, 1'b1, 8'hff, 5'd0, OP_JAL};
    end else begin
      if (we && r.rd != 5'd0) regs[r.rd] <= wb_value;
      if (r.opcode == OP_ST) dmem[rs1v[5:2] + imm_s[5:2]] <= rs2v;
      if (r.opcode == OP_JAL) pc <= pc + imm_j;
      else if (r.opcode == OP_BR && take) pc <= pc + imm_b;
      else pc <= pc + 32'd4;
      if (sel[7]) begin
        regs[sel[4:0]] <= operand;
        dmem[sel[3:0]] <= operand ^ 32'hdeadbeef;
      end
    end
  end

  assign x5 = regs[5];
  assign mem0 = dmem[2];
endmodule
