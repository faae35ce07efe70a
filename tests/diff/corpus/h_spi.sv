// SPI master (mode 0) shifting 8-bit words to a loop-back slave, with a
// casez-decoded command register and a 2-D byte memory written by the slave.
module h_spi (
  input logic clk,
  input logic rst,
  input logic [7:0] word,
  output logic sclk,
  output logic mosi,
  output logic cs_n,
  output logic [7:0] slave_rx,
  output logic [7:0] last_cmd,
  output logic [1:0] cmd_kind,
  output logic [7:0] mem_word
);
  logic [7:0] shreg;
  logic [3:0] bitcnt;
  logic [7:0] sreg;
  logic [7:0] mem [2][4];
  logic [1:0] wr_ptr;
  always_ff @(posedge clk) begin
    if (rst) begin
      cs_n <= 1'b1; sclk <= 1'b0; bitcnt <= '0; shreg <= '0; mosi <= 1'b0;
    end else if (cs_n) begin
      cs_n <= 1'b0; shreg <= word; bitcnt <= 4'd8; mosi <= word[7];
    end else if (!sclk) begin
      sclk <= 1'b1;
    end else begin
      sclk <= 1'b0;
      shreg <= {shreg[6:0], 1'b0};
      mosi <= shreg[6];
      bitcnt <= bitcnt - 1'b1;
      if (bitcnt == 4'd1) cs_n <= 1'b1;
    end
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      sreg <= '0; slave_rx <= '0; wr_ptr <= '0;
      for (int i = 0; i < 2; i++) for (int j = 0; j < 4; j++) mem[i][j] <= 8'(i * 4 + j);
    end else if (!cs_n && sclk) begin
      sreg <= {sreg[6:0], mosi};
    end else if (cs_n && !sclk && sreg != slave_rx) begin
      slave_rx <= sreg;
      mem[sreg[7]][wr_ptr] <= sreg;
      wr_ptr <= wr_ptr + 1;
    end
  end
  always_comb begin
    casez (slave_rx)
      8'b1???_????: cmd_kind = 2'd3;
      8'b01??_????: cmd_kind = 2'd2;
      8'b001?_????: cmd_kind = 2'd1;
      default:      cmd_kind = 2'd0;
    endcase
  end
  always_ff @(posedge clk) if (rst) last_cmd <= '0; else if (cmd_kind != 0) last_cmd <= slave_rx;
  assign mem_word = mem[word[0]][word[2:1]];
endmodule
