// Packages with typedef'd enums, structs and functions, imported whole and
// referenced by scope: a command decoder turns a word into a struct, an
// execution unit updates a packed status struct, and a configuration struct
// given as a localparam selects widths. The golden comes from Verilator:
// Icarus 11 cannot make a parameter of a struct type.
package rw_pkg_types;
  typedef enum logic [1:0] {CMD_NOP, CMD_ADD, CMD_MUL, CMD_CLR} cmd_e;
  typedef enum logic [2:0] {ST_IDLE = 3'b001, ST_RUN = 3'b010, ST_DONE = 3'b100} state_e;

  typedef struct packed {
    cmd_e cmd;
    logic [5:0] arg;
    logic [7:0] data;
  } command_t;

  typedef struct packed {
    logic overflow;
    logic zero;
    logic [1:0] last_cmd;
    logic [3:0] count;
  } status_t;

  typedef struct packed {
    logic [7:0] width;
    logic [7:0] depth;
  } config_t;

  localparam config_t DEFAULT_CFG = {8'd16, 8'd4};
endpackage

package rw_pkg_funcs;
  import rw_pkg_types::*;

  function automatic command_t decode(input logic [15:0] word);
    command_t c;
    c = command_t'(word);
    if (c.cmd == CMD_MUL && c.arg == 0) c.cmd = CMD_NOP;
    return c;
  endfunction

  function automatic status_t bump(input status_t s, input cmd_e cmd, input logic [15:0] acc);
    status_t n = s;
    n.count = s.count + 4'd1;
    n.last_cmd = cmd;
    n.zero = acc == 0;
    return n;
  endfunction
endpackage

module rw_pkg
  import rw_pkg_types::*;
(
  input logic clk,
  input logic rst,
  input logic [15:0] word,
  output logic [15:0] acc,
  output logic [7:0] status,
  output logic [2:0] state,
  output logic [15:0] width_sum
);
  localparam config_t CFG = DEFAULT_CFG;
  localparam int W = CFG.width;

  command_t cmd;
  status_t st;
  state_e fsm;
  logic [W:0] wide;

  assign cmd = rw_pkg_funcs::decode(word);

  always_comb begin
    unique case (cmd.cmd)
      CMD_ADD: wide = acc + {cmd.arg, cmd.data};
      CMD_MUL: wide = (W+1)'(acc * cmd.arg);
      CMD_CLR: wide = '0;
      default: wide = {1'b0, acc};
    endcase
  end

  always_ff @(posedge clk) begin
    if (rst) begin
      acc <= '0;
      st <= '0;
      fsm <= ST_IDLE;
    end else begin
      acc <= wide[W-1:0];
      st <= rw_pkg_funcs::bump(st, cmd.cmd, wide[W-1:0]);
      st.overflow <= wide[W];
      case (fsm)
        ST_IDLE: if (cmd.cmd != CMD_NOP) fsm <= ST_RUN;
        ST_RUN: if (cmd.cmd == CMD_CLR) fsm <= ST_DONE;
        ST_DONE: fsm <= ST_IDLE;
        default: fsm <= ST_IDLE;
      endcase
    end
  end

  assign status = st;
  assign state = fsm;
  assign width_sum = 16'(CFG.width + CFG.depth + $bits(command_t) + $bits(status_t));
endmodule
