// Variables whose names are another variable's name with a _next or _prev suffix: a state
// register with its next-state logic, a registered enable-gated copy, and a sampled copy of a
// signal that also clocks a process.
module nba_suffix_names (
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  input logic en,
  output logic [7:0] count,
  output logic [7:0] count_after,
  output logic [2:0] state,
  output logic [7:0] tick_prev,
  output logic [7:0] seen
);
  logic [7:0] count_next;
  assign count_after = count_next;
  always_comb begin
    count_next = count + d;
    if (d[7]) count_next = count ^ d;
  end
  always_ff @(posedge clk)
    if (rst) count <= 8'd1;
    else if (en) count <= count_next;

  logic [2:0] state_next;
  always_comb begin
    state_next = state;
    case (state)
      3'd0: if (d[0]) state_next = 3'd1;
      3'd1: state_next = d[1] ? 3'd2 : 3'd0;
      3'd2: if (en) state_next = 3'd3;
      default: state_next = 3'd0;
    endcase
  end
  always_ff @(posedge clk)
    if (rst) state <= 3'd0;
    else state <= state_next;

  logic tick;
  assign tick = d[2];
  always_ff @(posedge clk)
    if (rst) tick_prev <= '0;
    else tick_prev <= {tick_prev[6:0], tick};
  always_ff @(posedge tick)
    if (rst) seen <= '0;
    else seen <= seen + 8'd1;
endmodule
