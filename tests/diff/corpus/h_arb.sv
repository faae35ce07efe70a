// Golden from Verilator: Icarus 11 does not support break statements.
// Round-robin arbiter over 8 requesters with a priority encoder written as a
// loop with break, a one-hot grant and its index, and a leading-zero count.
module h_arb (
  input logic clk,
  input logic rst,
  input logic [7:0] req,
  output logic [7:0] grant,
  output logic [2:0] grant_idx,
  output logic valid,
  output logic [3:0] lzc
);
  logic [2:0] last;
  logic [2:0] pick;
  logic found;
  always_comb begin
    found = 1'b0;
    pick = '0;
    for (int i = 1; i <= 8; i++) begin
      if (req[(last + i) % 8]) begin
        pick = 3'((last + i) % 8);
        found = 1'b1;
        break;
      end
    end
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      last <= 3'd7; grant <= '0; grant_idx <= '0; valid <= 1'b0;
    end else begin
      valid <= found;
      grant <= found ? 8'b1 << pick : 8'b0;
      grant_idx <= pick;
      if (found) last <= pick;
    end
  end
  always_comb begin
    lzc = 4'd8;
    for (int i = 7; i >= 0; i--) begin
      if (req[i]) begin
        lzc = 4'(7 - i);
        break;
      end
    end
  end
endmodule
