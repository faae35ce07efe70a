// A generate-built adder tree: eight lanes summed level by level, with
// generate if/case choosing the lane function and named generate blocks.
module h_gen_tree(
  input logic clk,
  input logic rst,
  input logic [63:0] a,
  input logic [31:0] b,
  output logic [10:0] total,
  output logic [10:0] total_q,
  output logic [7:0] lane3,
  output logic [63:0] lanes,
  output logic [7:0] parity_bits
);
  localparam int N = 8;
  localparam int LEVELS = $clog2(N);

  logic [10:0] node [0:LEVELS][0:N-1];

  genvar i, l;
  generate
    for (i = 0; i < N; i = i + 1) begin : lane
      logic [7:0] value;
      if (i % 3 == 0) begin : pass_through
        assign value = a[i*8 +: 8];
      end else if (i % 3 == 1) begin : mixed
        assign value = a[i*8 +: 8] ^ b[(i % 4)*8 +: 8];
      end else begin : swapped
        assign value = {a[i*8 +: 4], a[i*8+4 +: 4]};
      end
      assign node[0][i] = {3'b000, value};
      assign lanes[i*8 +: 8] = value;
      h_gen_tree_parity #(.W(8)) par(.x(value), .p(parity_bits[i]));
    end
    for (l = 0; l < LEVELS; l = l + 1) begin : level
      for (i = 0; i < (N >> (l + 1)); i = i + 1) begin : adder
        assign node[l+1][i] = node[l][2*i] + node[l][2*i+1];
      end
    end
  endgenerate

  assign total = node[LEVELS][0];
  assign lane3 = lane[3].value;

  always_ff @(posedge clk) begin
    if (rst) total_q <= '0;
    else total_q <= total;
  end
endmodule

module h_gen_tree_parity #(parameter int W = 4) (
  input logic [W-1:0] x,
  output logic p
);
  generate
    case (W)
      1: assign p = x[0];
      default: assign p = ^x;
    endcase
  endgenerate
endmodule
