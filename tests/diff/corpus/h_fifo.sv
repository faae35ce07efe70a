// Synchronous FIFO with count, almost-full and a registered read port.
module h_fifo #(parameter int DEPTH = 8, parameter int W = 12) (
  input logic clk,
  input logic rst,
  input logic [15:0] din,
  output logic [11:0] dout,
  output logic full,
  output logic empty,
  output logic almost_full,
  output logic [3:0] count
);
  localparam int AW = $clog2(DEPTH);
  logic [W-1:0] mem [DEPTH];
  logic [AW-1:0] wptr, rptr;
  logic push, pop;
  assign push = din[0] && !full;
  assign pop  = din[1] && !empty;
  assign full = count == DEPTH;
  assign empty = count == 0;
  assign almost_full = count >= DEPTH - 2;
  always_ff @(posedge clk) begin
    if (rst) begin
      wptr <= '0; rptr <= '0; count <= '0; dout <= '0;
    end else begin
      if (push) begin
        mem[wptr] <= din[15:4];
        wptr <= wptr + 1'b1;
      end
      if (pop) begin
        dout <= mem[rptr];
        rptr <= rptr + 1'b1;
      end
      case ({push, pop})
        2'b10: count <= count + 1'b1;
        2'b01: count <= count - 1'b1;
        default: ;
      endcase
    end
  end
endmodule
