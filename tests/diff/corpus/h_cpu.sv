// A small multi-cycle RISC-V-like CPU (a subset of RV32I: LUI, ADDI and the
// other OP-IMM forms, OP, BEQ/BNE/BLT, LW/SW, JAL) with a register file, a
// decoder, an ALU and a word memory holding a fixed program; the stimulus word
// is stored at a data address each cycle and read by the program.
module h_cpu(
  input logic clk,
  input logic rst,
  input logic [31:0] io_in,
  output logic [31:0] pc_out,
  output logic [31:0] x5,
  output logic [31:0] x6,
  output logic [31:0] x7,
  output logic [2:0] phase,
  output logic [31:0] stored
);
  typedef enum logic [2:0] {FETCH, DECODE, EXECUTE, MEMORY, WRITEBACK} phase_t;
  phase_t state;

  logic [31:0] pc, ir, alu_a, alu_b, alu_y, mem_rdata, wb_value;
  logic [31:0] mem [0:31];
  logic [4:0] rs1, rs2, rd;
  logic [6:0] opcode;
  logic [2:0] funct3;
  logic [31:0] imm_i, imm_s, imm_b, imm_j, imm_u;
  logic [31:0] rdata1, rdata2;
  logic reg_we;
  logic take_branch;

  h_cpu_regfile regs(.clk(clk), .rst(rst), .ra(rs1), .rb(rs2), .qa(rdata1), .qb(rdata2),
                     .we(reg_we), .wa(rd), .wd(wb_value), .x5(x5), .x6(x6), .x7(x7));
  h_cpu_decoder dec(.ir(ir), .opcode(opcode), .rd(rd), .rs1(rs1), .rs2(rs2), .funct3(funct3),
                    .imm_i(imm_i), .imm_s(imm_s), .imm_b(imm_b), .imm_j(imm_j), .imm_u(imm_u));
  h_cpu_alu alu(.op(opcode == 7'b0110011 ? {ir[30], funct3} : (opcode == 7'b0010011 ? {funct3 == 3'b101 && ir[30], funct3} : 4'b0000)),
                .a(alu_a), .b(alu_b), .y(alu_y));

  assign alu_a = opcode == 7'b0110111 ? 32'd0 : rdata1;
  assign alu_b = (opcode == 7'b0110011 || opcode == 7'b1100011) ? rdata2 :
                 (opcode == 7'b0100011 ? imm_s : (opcode == 7'b0110111 ? imm_u : imm_i));

  always_comb begin
    case (funct3)
      3'b000: take_branch = rdata1 == rdata2;
      3'b001: take_branch = rdata1 != rdata2;
      3'b100: take_branch = $signed(rdata1) < $signed(rdata2);
      default: take_branch = 1'b0;
    endcase
  end


  always_ff @(posedge clk) begin
    if (rst) begin
      state <= FETCH;
      pc <= '0;
      ir <= 32'h00000013;
      mem[0] <= 32'h00000293;   // addi x5, x0, 0
      mem[1] <= 32'h00500313;   // addi x6, x0, 5
      mem[2] <= 32'h07c02383;   // lw   x7, 124(x0)
      mem[3] <= 32'h007282b3;   // add  x5, x5, x7
      mem[4] <= 32'hfff30313;   // addi x6, x6, -1
      mem[5] <= 32'h0072c2b3;   // xor  x5, x5, x7
      mem[6] <= 32'h00131393;   // slli x7, x6, 1
      mem[7] <= 32'hfe0318e3;   // bne  x6, x0, -16
      mem[8] <= 32'h06502c23;   // sw   x5, 120(x0)
      mem[9] <= 32'h123452b7;   // lui  x5, 0x12345
      mem[10] <= 32'h4062d293;  // srai x5, x5, 6
      mem[11] <= 32'hfd5ff06f;  // jal  x0, -44
      for (int i = 12; i < 32; i++) mem[i] <= 32'h00000013;
    end else begin
      mem[31] <= io_in;
      case (state)
        FETCH: begin
          ir <= mem[pc[6:2]];
          state <= DECODE;
        end
        DECODE: state <= EXECUTE;
        EXECUTE: begin
          case (opcode)
            7'b1100011: begin
              pc <= take_branch ? pc + imm_b : pc + 32'd4;
              state <= FETCH;
            end
            7'b1101111: begin
              pc <= pc + imm_j;
              state <= FETCH;
            end
            7'b0000011, 7'b0100011: state <= MEMORY;
            default: state <= WRITEBACK;
          endcase
        end
        MEMORY: begin
          if (opcode == 7'b0100011) begin
            mem[alu_y[6:2]] <= rdata2;
            pc <= pc + 32'd4;
            state <= FETCH;
          end else begin
            mem_rdata <= mem[alu_y[6:2]];
            state <= WRITEBACK;
          end
        end
        WRITEBACK: begin
          pc <= pc + 32'd4;
          state <= FETCH;
        end
        default: state <= FETCH;
      endcase
    end
  end

  assign reg_we = state == WRITEBACK;
  assign wb_value = opcode == 7'b0000011 ? mem_rdata : alu_y;
  assign pc_out = pc;
  assign phase = state;
  assign stored = mem[30];
endmodule

module h_cpu_regfile(
  input logic clk,
  input logic rst,
  input logic [4:0] ra,
  input logic [4:0] rb,
  output logic [31:0] qa,
  output logic [31:0] qb,
  input logic we,
  input logic [4:0] wa,
  input logic [31:0] wd,
  output logic [31:0] x5,
  output logic [31:0] x6,
  output logic [31:0] x7
);
  logic [31:0] r [1:31];
  assign qa = ra == 5'd0 ? 32'd0 : r[ra];
  assign qb = rb == 5'd0 ? 32'd0 : r[rb];
  assign x5 = r[5];
  assign x6 = r[6];
  assign x7 = r[7];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 1; i < 32; i++) r[i] <= '0;
    end else if (we && wa != 5'd0) begin
      r[wa] <= wd;
    end
  end
endmodule

module h_cpu_decoder(
  input logic [31:0] ir,
  output logic [6:0] opcode,
  output logic [4:0] rd,
  output logic [4:0] rs1,
  output logic [4:0] rs2,
  output logic [2:0] funct3,
  output logic [31:0] imm_i,
  output logic [31:0] imm_s,
  output logic [31:0] imm_b,
  output logic [31:0] imm_j,
  output logic [31:0] imm_u
);
  assign opcode = ir[6:0];
  assign rd = ir[11:7];
  assign funct3 = ir[14:12];
  assign rs1 = ir[19:15];
  assign rs2 = ir[24:20];
  assign imm_i = {{20{ir[31]}}, ir[31:20]};
  assign imm_s = {{20{ir[31]}}, ir[31:25], ir[11:7]};
  assign imm_b = {{19{ir[31]}}, ir[31], ir[7], ir[30:25], ir[11:8], 1'b0};
  assign imm_j = {{11{ir[31]}}, ir[31], ir[19:12], ir[20], ir[30:21], 1'b0};
  assign imm_u = {ir[31:12], 12'h000};
endmodule

module h_cpu_alu(
  input logic [3:0] op,
  input logic [31:0] a,
  input logic [31:0] b,
  output logic [31:0] y
);
  always_comb begin
    case (op)
      4'b0000: y = a + b;
      4'b1000: y = a - b;
      4'b0001: y = a << b[4:0];
      4'b0010: y = {31'd0, $signed(a) < $signed(b)};
      4'b0011: y = {31'd0, a < b};
      4'b0100: y = a ^ b;
      4'b0101: y = a >> b[4:0];
      4'b1101: y = $signed(a) >>> b[4:0];
      4'b0110: y = a | b;
      4'b0111: y = a & b;
      default: y = 32'hxxxxxxxx;
    endcase
  end
endmodule
