// A UART transmitter and receiver joined by a serial line (8N1, one clock
// per bit so that several bytes pass in a short run), with a byte taken from
// the stimulus whenever the transmitter is idle.
module h_uart(
  input logic clk,
  input logic rst,
  input logic [7:0] byte_in,
  output logic line,
  output logic tx_busy,
  output logic [7:0] rx_byte,
  output logic rx_valid,
  output logic [7:0] received,
  output logic [3:0] tx_state
);
  logic start;
  assign start = !tx_busy;

  h_uart_tx #(.CLKS_PER_BIT(1)) tx(.clk(clk), .rst(rst), .start(start), .data(byte_in),
                                   .txd(line), .busy(tx_busy), .bit_index(tx_state));
  h_uart_rx #(.CLKS_PER_BIT(1)) rx(.clk(clk), .rst(rst), .rxd(line), .data(rx_byte), .valid(rx_valid));

  always_ff @(posedge clk) begin
    if (rst) received <= '0;
    else if (rx_valid) received <= received + 8'd1;
  end
endmodule

module h_uart_tx #(parameter int CLKS_PER_BIT = 4) (
  input logic clk,
  input logic rst,
  input logic start,
  input logic [7:0] data,
  output logic txd,
  output logic busy,
  output logic [3:0] bit_index
);
  localparam int CW = CLKS_PER_BIT > 1 ? $clog2(CLKS_PER_BIT) : 1;
  logic [9:0] shifter;
  logic [CW-1:0] ticks;

  assign txd = busy ? shifter[0] : 1'b1;

  always_ff @(posedge clk) begin
    if (rst) begin
      busy <= 1'b0;
      shifter <= '1;
      ticks <= '0;
      bit_index <= '0;
    end else if (!busy) begin
      if (start) begin
        shifter <= {1'b1, data, 1'b0};
        busy <= 1'b1;
        ticks <= '0;
        bit_index <= '0;
      end
    end else if (ticks == CW'(CLKS_PER_BIT - 1)) begin
      ticks <= '0;
      shifter <= {1'b1, shifter[9:1]};
      if (bit_index == 4'd9) busy <= 1'b0;
      else bit_index <= bit_index + 4'd1;
    end else begin
      ticks <= ticks + 1'b1;
    end
  end
endmodule

module h_uart_rx #(parameter int CLKS_PER_BIT = 4) (
  input logic clk,
  input logic rst,
  input logic rxd,
  output logic [7:0] data,
  output logic valid
);
  typedef enum logic [1:0] {IDLE, DATA, STOP} state_t;
  state_t state;
  logic [7:0] shifter;
  logic [2:0] count;

  always_ff @(posedge clk) begin
    valid <= 1'b0;
    if (rst) begin
      state <= IDLE;
      shifter <= '0;
      count <= '0;
      data <= '0;
    end else begin
      case (state)
        IDLE: if (!rxd) begin
          state <= DATA;
          count <= '0;
        end
        DATA: begin
          shifter <= {rxd, shifter[7:1]};
          count <= count + 3'd1;
          if (count == 3'd7) state <= STOP;
        end
        STOP: begin
          state <= IDLE;
          if (rxd) begin
            data <= shifter;
            valid <= 1'b1;
          end
        end
        default: state <= IDLE;
      endcase
    end
  end
endmodule
