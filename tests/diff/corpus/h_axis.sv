// An AXI-stream pipeline: a skid buffer in front of a parameterised FIFO,
// the consumer throttled by a stall pattern.
module h_axis(
  input logic clk,
  input logic rst,
  input logic [31:0] tdata_in,
  input logic [7:0] ctl,
  output logic [31:0] tdata_out,
  output logic tvalid_out,
  output logic tlast_out,
  output logic tready_in,
  output logic [3:0] fill,
  output logic [31:0] xor_sum
);
  logic s_valid, s_ready, s_last;
  logic [31:0] s_data;
  logic m_ready;

  assign m_ready = ~ctl[2];

  h_axis_skid #(.W(33)) skid(
    .clk(clk), .rst(rst),
    .in_data({ctl[1], tdata_in}), .in_valid(ctl[0]), .in_ready(tready_in),
    .out_data({s_last, s_data}), .out_valid(s_valid), .out_ready(s_ready));

  h_axis_fifo #(.W(33), .DEPTH(8)) fifo(
    .clk(clk), .rst(rst),
    .in_data({s_last, s_data}), .in_valid(s_valid), .in_ready(s_ready),
    .out_data({tlast_out, tdata_out}), .out_valid(tvalid_out), .out_ready(m_ready),
    .count(fill));

  always_ff @(posedge clk) begin
    if (rst) xor_sum <= '0;
    else if (tvalid_out && m_ready) xor_sum <= tlast_out ? 32'd0 : (xor_sum ^ tdata_out);
  end
endmodule

module h_axis_skid #(parameter int W = 8) (
  input logic clk,
  input logic rst,
  input logic [W-1:0] in_data,
  input logic in_valid,
  output logic in_ready,
  output logic [W-1:0] out_data,
  output logic out_valid,
  input logic out_ready
);
  logic [W-1:0] skid_data;
  logic skid_valid;

  assign in_ready = !skid_valid;

  always_ff @(posedge clk) begin
    if (rst) begin
      out_valid <= 1'b0;
      skid_valid <= 1'b0;
      out_data <= '0;
      skid_data <= '0;
    end else begin
      if (out_ready || !out_valid) begin
        if (skid_valid) begin
          out_data <= skid_data;
          out_valid <= 1'b1;
          skid_valid <= 1'b0;
        end else begin
          out_data <= in_data;
          out_valid <= in_valid;
        end
      end else if (in_valid && in_ready) begin
        skid_data <= in_data;
        skid_valid <= 1'b1;
      end
    end
  end
endmodule

module h_axis_fifo #(parameter int W = 8, parameter int DEPTH = 4, localparam int AW = $clog2(DEPTH)) (
  input logic clk,
  input logic rst,
  input logic [W-1:0] in_data,
  input logic in_valid,
  output logic in_ready,
  output logic [W-1:0] out_data,
  output logic out_valid,
  input logic out_ready,
  output logic [AW:0] count
);
  logic [W-1:0] mem [DEPTH];
  logic [AW:0] wr_ptr, rd_ptr;
  wire push = in_valid && in_ready;
  wire pop = out_valid && out_ready;

  assign count = wr_ptr - rd_ptr;
  assign in_ready = count != DEPTH[AW:0];
  assign out_valid = count != 0;
  assign out_data = mem[rd_ptr[AW-1:0]];

  always_ff @(posedge clk) begin
    if (rst) begin
      wr_ptr <= '0;
      rd_ptr <= '0;
    end else begin
      if (push) begin
        mem[wr_ptr[AW-1:0]] <= in_data;
        wr_ptr <= wr_ptr + 1'b1;
      end
      if (pop) rd_ptr <= rd_ptr + 1'b1;
    end
  end
endmodule
