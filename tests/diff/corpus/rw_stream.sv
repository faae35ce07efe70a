// A valid/ready pipeline: a chain of skid buffers built by a generate loop
// (each stage a named block), feeding a FIFO whose depth and width are
// parameters; the sink stalls by a pattern from the inputs. Per-stage
// occupancy is read through hierarchical names of the generate blocks.
module rw_stream (
  input logic clk,
  input logic rst,
  input logic [12:0] in_data,
  input logic [2:0] in_ctl,
  output logic [12:0] out_data,
  output logic out_valid,
  output logic in_ready,
  output logic [2:0] stage_full,
  output logic [3:0] level,
  output logic [31:0] sum
);
  localparam int STAGES = 3;
  localparam int W = 13;
  logic [W-1:0] data [STAGES+1];
  logic valid [STAGES+1];
  logic ready [STAGES+1];

  assign data[0] = in_data;
  assign valid[0] = in_ctl[0];
  assign in_ready = ready[0];

  for (genvar s = 0; s < STAGES; s++) begin : stage
    rw_stream_skid #(.W(W)) buffer (
      .clk, .rst,
      .s_data(data[s]), .s_valid(valid[s]), .s_ready(ready[s]),
      .m_data(data[s+1]), .m_valid(valid[s+1]), .m_ready(ready[s+1]));
  end

  assign stage_full = {stage[2].buffer.full, stage[1].buffer.full, stage[0].buffer.full};

  logic pop;
  rw_stream_fifo #(.W(W), .DEPTH(8)) fifo (
    .clk, .rst, .wr_data(data[STAGES]), .wr_valid(valid[STAGES]), .wr_ready(ready[STAGES]),
    .rd_data(out_data), .rd_valid(out_valid), .rd_ready(pop), .count(level));

  assign pop = in_ctl[2] | in_ctl[1];

  always_ff @(posedge clk)
    if (rst) sum <= '0;
    else if (out_valid && pop) sum <= sum + out_data;
endmodule

module rw_stream_skid #(parameter int W = 8) (
  input logic clk, input logic rst,
  input logic [W-1:0] s_data, input logic s_valid, output logic s_ready,
  output logic [W-1:0] m_data, output logic m_valid, input logic m_ready
);
  logic [W-1:0] spare;
  logic full;

  assign s_ready = !full;
  always_ff @(posedge clk) begin
    if (rst) begin
      m_valid <= 1'b0;
      full <= 1'b0;
      m_data <= '0;
      spare <= '0;
    end else begin
      if (m_ready || !m_valid) begin
        if (full) begin
          m_data <= spare;
          m_valid <= 1'b1;
          full <= 1'b0;
        end else begin
          m_data <= s_data;
          m_valid <= s_valid;
        end
      end else if (s_valid && !full) begin
        spare <= s_data;
        full <= 1'b1;
      end
    end
  end
endmodule

module rw_stream_fifo #(
  parameter int W = 8,
  parameter int DEPTH = 4,
  localparam int AW = $clog2(DEPTH)
) (
  input logic clk, input logic rst,
  input logic [W-1:0] wr_data, input logic wr_valid, output logic wr_ready,
  output logic [W-1:0] rd_data, output logic rd_valid, input logic rd_ready,
  output logic [AW:0] count
);
  logic [W-1:0] mem [DEPTH];
  logic [AW-1:0] wr_ptr, rd_ptr;
  wire do_write = wr_valid && wr_ready;
  wire do_read = rd_valid && rd_ready;

  assign wr_ready = count != DEPTH[AW:0];
  assign rd_valid = count != 0;
  assign rd_data = mem[rd_ptr];

  always_ff @(posedge clk) begin
    if (rst) begin
      wr_ptr <= '0;
      rd_ptr <= '0;
      count <= '0;
      for (int i = 0; i < DEPTH; i++) mem[i] <= '0;
    end else begin
      if (do_write) begin
        mem[wr_ptr] <= wr_data;
        wr_ptr <= wr_ptr + 1'b1;
      end
      if (do_read) rd_ptr <= rd_ptr + 1'b1;
      case ({do_write, do_read})
        2'b10: count <= count + 1'b1;
        2'b01: count <= count - 1'b1;
        default: ;
      endcase
    end
  end
endmodule
