// A parameterised round-robin arbiter with a rotating priority pointer,
// instantiated at two sizes, and a fixed-priority one built from a generate loop.
module h_arbiter(
  input logic clk,
  input logic rst,
  input logic [7:0] req8,
  input logic [2:0] req3,
  output logic [7:0] grant8,
  output logic [2:0] idx8,
  output logic valid8,
  output logic [2:0] grant3,
  output logic [7:0] fixed8
);
  h_arbiter_rr #(.N(8)) rr8(.clk(clk), .rst(rst), .req(req8), .grant(grant8), .index(idx8), .valid(valid8));
  h_arbiter_rr #(.N(3)) rr3(.clk(clk), .rst(rst), .req(req3), .grant(grant3), .index(), .valid());
  h_arbiter_fixed #(.N(8)) fx(.req(req8), .grant(fixed8));
endmodule

module h_arbiter_rr #(parameter int N = 4, localparam int IW = (N > 1) ? $clog2(N) : 1) (
  input logic clk,
  input logic rst,
  input logic [N-1:0] req,
  output logic [N-1:0] grant,
  output logic [IW-1:0] index,
  output logic valid
);
  logic [IW-1:0] pointer;
  logic [N-1:0] next_grant;
  logic [IW-1:0] next_index;
  logic found;

  always_comb begin
    next_grant = '0;
    next_index = '0;
    found = 1'b0;
    for (int k = 0; k < N; k++) begin
      int unsigned slot;
      slot = (pointer + k) % N;
      if (!found && req[slot]) begin
        found = 1'b1;
        next_grant[slot] = 1'b1;
        next_index = slot[IW-1:0];
      end
    end
  end

  always_ff @(posedge clk) begin
    if (rst) begin
      pointer <= '0;
      grant <= '0;
      index <= '0;
      valid <= 1'b0;
    end else begin
      grant <= next_grant;
      index <= next_index;
      valid <= found;
      if (found) pointer <= (next_index == IW'(N - 1)) ? '0 : next_index + 1'b1;
    end
  end
endmodule

module h_arbiter_fixed #(parameter int N = 4) (
  input logic [N-1:0] req,
  output logic [N-1:0] grant
);
  logic [N:0] blocked;
  assign blocked[0] = 1'b0;
  genvar g;
  generate
    for (g = 0; g < N; g++) begin : stage
      assign grant[g] = req[g] & ~blocked[g];
      assign blocked[g+1] = blocked[g] | req[g];
    end
  endgenerate
endmodule
