// A two-stage RV32I-style core: the instruction word is built from the inputs
// (an opcode chosen from a table, register fields and immediates from the
// stimulus), decoded through a packed union of the instruction formats, and
// executed against a register file held as an unpacked array. The golden comes
// from Verilator: Icarus 11 cannot take assignment patterns of packed structs.
package rw_rv32_pkg;
  typedef enum logic [6:0] {
    OPC_LUI = 7'b0110111, OPC_AUIPC = 7'b0010111, OPC_JAL = 7'b1101111,
    OPC_BRANCH = 7'b1100011, OPC_LOAD = 7'b0000011, OPC_STORE = 7'b0100011,
    OPC_IMM = 7'b0010011, OPC_OP = 7'b0110011
  } opcode_e;

  typedef enum logic [3:0] {
    ALU_ADD, ALU_SUB, ALU_SLL, ALU_SLT, ALU_SLTU, ALU_XOR, ALU_SRL, ALU_SRA, ALU_OR, ALU_AND,
    ALU_PASS_B
  } alu_op_e;

  typedef struct packed {
    logic [6:0] funct7;
    logic [4:0] rs2;
    logic [4:0] rs1;
    logic [2:0] funct3;
    logic [4:0] rd;
    logic [6:0] opcode;
  } r_type_t;

  typedef struct packed {
    logic [11:0] imm;
    logic [4:0] rs1;
    logic [2:0] funct3;
    logic [4:0] rd;
    logic [6:0] opcode;
  } i_type_t;

  typedef union packed {
    r_type_t r;
    i_type_t i;
    logic [31:0] raw;
  } instr_t;

  typedef struct packed {
    alu_op_e alu_op;
    logic use_imm;
    logic writes_rd;
    logic is_branch;
    logic is_store;
    logic [31:0] imm;
  } ctrl_t;

  function automatic logic [31:0] imm_of(instr_t ins);
    logic [31:0] imm;
    imm = '0;
    unique case (ins.r.opcode)
      OPC_LUI, OPC_AUIPC: imm = {ins.raw[31:12], 12'b0};
      OPC_JAL: imm = {{12{ins.raw[31]}}, ins.raw[19:12], ins.raw[20], ins.raw[30:21], 1'b0};
      OPC_BRANCH: imm = {{20{ins.raw[31]}}, ins.raw[7], ins.raw[30:25], ins.raw[11:8], 1'b0};
      OPC_STORE: imm = {{20{ins.raw[31]}}, ins.raw[31:25], ins.raw[11:7]};
      default: imm = {{20{ins.i.imm[11]}}, ins.i.imm};
    endcase
    return imm;
  endfunction
endpackage

module rw_rv32
  import rw_rv32_pkg::*;
(
  input logic clk,
  input logic rst,
  input logic [31:0] word,
  input logic [7:0] sel,
  output logic [31:0] pc,
  output logic [31:0] result,
  output logic [31:0] x5,
  output logic taken,
  output logic [7:0] checksum
);
  function automatic opcode_e opcode_of(input logic [2:0] k);
    case (k)
      3'd0: return OPC_LUI;
      3'd1: return OPC_AUIPC;
      3'd2: return OPC_JAL;
      3'd3: return OPC_BRANCH;
      3'd4: return OPC_LOAD;
      3'd5: return OPC_STORE;
      3'd6: return OPC_IMM;
      default: return OPC_OP;
    endcase
  endfunction
  instr_t fetched, ex_ins;
  ctrl_t ctrl;
  logic [31:0] regs [32];
  logic [31:0] mem [16];
  logic [31:0] op_a, op_b, alu_y;
  logic branch_taken;

  // Fetch: the low opcode bits come from a table so that every format appears.
  always_comb begin
    fetched.raw = word;
    fetched.r.opcode = opcode_of(sel[2:0]);
    if (sel[3]) fetched.r.funct7 = {1'b0, word[30], 5'b0};
  end

  always_ff @(posedge clk) begin
    if (rst) ex_ins <= '0;
    else ex_ins <= fetched;
  end

  // Decode.
  always_comb begin
    ctrl = '{alu_op: ALU_ADD, use_imm: 1'b1, writes_rd: 1'b1, is_branch: 1'b0,
             is_store: 1'b0, imm: imm_of(ex_ins)};
    case (ex_ins.r.opcode)
      OPC_LUI: ctrl.alu_op = ALU_PASS_B;
      OPC_BRANCH: begin
        ctrl.use_imm = 1'b0;
        ctrl.writes_rd = 1'b0;
        ctrl.is_branch = 1'b1;
        ctrl.alu_op = ALU_SUB;
      end
      OPC_STORE: begin
        ctrl.writes_rd = 1'b0;
        ctrl.is_store = 1'b1;
      end
      OPC_IMM, OPC_OP: begin
        ctrl.use_imm = ex_ins.r.opcode == OPC_IMM;
        unique case (ex_ins.r.funct3)
          3'b000: ctrl.alu_op = (ex_ins.r.opcode == OPC_OP && ex_ins.r.funct7[5]) ? ALU_SUB : ALU_ADD;
          3'b001: ctrl.alu_op = ALU_SLL;
          3'b010: ctrl.alu_op = ALU_SLT;
          3'b011: ctrl.alu_op = ALU_SLTU;
          3'b100: ctrl.alu_op = ALU_XOR;
          3'b101: ctrl.alu_op = ex_ins.r.funct7[5] ? ALU_SRA : ALU_SRL;
          3'b110: ctrl.alu_op = ALU_OR;
          3'b111: ctrl.alu_op = ALU_AND;
        endcase
      end
      default: ;
    endcase
  end

  assign op_a = (ex_ins.r.opcode == OPC_AUIPC || ex_ins.r.opcode == OPC_JAL) ? pc : regs[ex_ins.r.rs1];
  assign op_b = ctrl.use_imm ? ctrl.imm : regs[ex_ins.r.rs2];

  always_comb begin
    unique case (ctrl.alu_op)
      ALU_ADD: alu_y = op_a + op_b;
      ALU_SUB: alu_y = op_a - op_b;
      ALU_SLL: alu_y = op_a << op_b[4:0];
      ALU_SLT: alu_y = {31'b0, $signed(op_a) < $signed(op_b)};
      ALU_SLTU: alu_y = {31'b0, op_a < op_b};
      ALU_XOR: alu_y = op_a ^ op_b;
      ALU_SRL: alu_y = op_a >> op_b[4:0];
      ALU_SRA: alu_y = $signed(op_a) >>> op_b[4:0];
      ALU_OR: alu_y = op_a | op_b;
      ALU_AND: alu_y = op_a & op_b;
      ALU_PASS_B: alu_y = op_b;
      default: alu_y = 'x;
    endcase
  end

  always_comb begin
    branch_taken = 1'b0;
    if (ctrl.is_branch)
      case (ex_ins.r.funct3)
        3'b000: branch_taken = alu_y == 0;
        3'b001: branch_taken = alu_y != 0;
        3'b100: branch_taken = $signed(op_a) < $signed(op_b);
        3'b101: branch_taken = $signed(op_a) >= $signed(op_b);
        3'b110: branch_taken = op_a < op_b;
        3'b111: branch_taken = op_a >= op_b;
        default: branch_taken = 1'b0;
      endcase
  end

  always_ff @(posedge clk) begin
    if (rst) begin
      pc <= 32'h100;
      for (int i = 0; i < 32; i++) regs[i] <= 32'(i * 7);
      for (int i = 0; i < 16; i++) mem[i] <= '0;
    end else begin
      pc <= branch_taken ? pc + ctrl.imm : pc + 4;
      if (ctrl.writes_rd && ex_ins.r.rd != 0)
        regs[ex_ins.r.rd] <= (ex_ins.r.opcode == OPC_LOAD) ? mem[alu_y[5:2]] : alu_y;
      if (ctrl.is_store) mem[alu_y[5:2]] <= regs[ex_ins.r.rs2];
    end
  end

  assign result = alu_y;
  assign x5 = regs[5];
  assign taken = branch_taken;

  always_comb begin
    checksum = '0;
    foreach (mem[i]) checksum ^= mem[i][7:0] ^ mem[i][31:24];
  end
endmodule
