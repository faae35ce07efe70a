// Instruction decoder: enum opcodes, casez with wildcards, unique case, a
// packed struct result returned by a function, and a small scoreboard.
package dec_pkg;
  typedef enum logic [2:0] {OP_NOP = 3'd0, OP_ALU = 3'd1, OP_LD = 3'd2, OP_ST = 3'd3, OP_BR = 3'd4, OP_ILL = 3'd7} op_t;
  typedef struct packed {
    op_t op;
    logic [4:0] rd;
    logic [4:0] rs;
    logic uses_imm;
  } uop_t;
endpackage
module h_dec import dec_pkg::*; (
  input logic clk,
  input logic rst,
  input logic [15:0] insn,
  output logic [13:0] uop_bits,
  output logic [2:0] op_code,
  output logic [31:0] busy,
  output logic stall
);
  function automatic uop_t decode(input logic [15:0] i);
    uop_t u;
    u.rd = i[9:5];
    u.rs = i[4:0];
    u.uses_imm = 1'b0;
    casez (i[15:10])
      6'b000000: u.op = OP_NOP;
      6'b01????: begin u.op = OP_ALU; u.uses_imm = i[10]; end
      6'b100???: u.op = OP_LD;
      6'b101???: u.op = OP_ST;
      6'b11?0??: u.op = OP_BR;
      default:   u.op = OP_ILL;
    endcase
    return u;
  endfunction
  uop_t u;
  assign u = decode(insn);
  assign uop_bits = u;
  assign op_code = u.op;
  always_comb begin
    unique case (u.op)
      OP_LD, OP_ALU: stall = busy[u.rs];
      OP_ST:         stall = busy[u.rs] | busy[u.rd];
      default:       stall = 1'b0;
    endcase
  end
  always_ff @(posedge clk) begin
    if (rst) busy <= '0;
    else begin
      busy <= {busy[30:0], busy[31]};
      if (!stall && (u.op == OP_LD || u.op == OP_ALU)) busy[u.rd] <= 1'b1;
    end
  end
endmodule
