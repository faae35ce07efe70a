// Generate constructs as parameterised libraries use them: a generate-if
// choosing an implementation, a generate-case on a mode parameter, nested
// generate loops with named blocks, an array of instances, and parameters
// overridden per instance by name and by position.
module rw_gen (
  input logic clk,
  input logic rst,
  input logic [15:0] a,
  input logic [15:0] b,
  output logic [15:0] y_add,
  output logic [15:0] y_xor,
  output logic [15:0] y_reg,
  output logic [7:0] parity_rows,
  output logic [31:0] packed_out,
  output logic [3:0] counts_msb
);
  rw_gen_unit #(.W(16), .MODE(0)) u_add (.clk, .rst, .a, .b, .y(y_add));
  rw_gen_unit #(16, 1) u_xor (.clk, .rst, .a, .b, .y(y_xor));
  rw_gen_unit #(.W(16), .MODE(2), .REGISTERED(1)) u_reg (.clk, .rst, .a, .b, .y(y_reg));

  // Rows of a 4x4 bit matrix, each row's parity and column parity.
  generate
    genvar r, c;
    for (r = 0; r < 4; r = r + 1) begin : row
      wire [3:0] bits = a[4*r +: 4] ^ b[4*(3-r) +: 4];
      assign parity_rows[r] = ^bits;
      for (c = 0; c < 4; c = c + 1) begin : col
        if ((r + c) % 2 == 0) begin : even
          assign packed_out[8*r + 2*c +: 2] = {bits[c], a[r*4 + c]};
        end else begin : odd
          assign packed_out[8*r + 2*c +: 2] = {b[r*4 + c], ~bits[c]};
        end
      end
    end
  endgenerate

  assign parity_rows[7:4] = {row[3].bits[3], row[0].bits[2], ^row[2].bits, row[1].bits[0]};

  logic [3:0][7:0] counts;
  rw_gen_counter #(.W(8)) cnt [3:0] (.clk(clk), .rst(rst), .step(a[3:0]), .en(b[3:0]), .value(counts));
  for (genvar i = 0; i < 4; i++) begin : g_msb
    assign counts_msb[i] = counts[i][7];
  end
endmodule

module rw_gen_unit #(parameter int W = 8, parameter int MODE = 0, parameter bit REGISTERED = 0) (
  input logic clk, input logic rst,
  input logic [W-1:0] a, input logic [W-1:0] b, output logic [W-1:0] y
);
  logic [W-1:0] f;
  generate
    case (MODE)
      0: begin : g_add
        assign f = a + b;
      end
      1: begin : g_xor
        assign f = a ^ b;
      end
      default: begin : g_mix
        logic [W-1:0] t;
        always_comb begin
          t = a - b;
          f = {t[W/2-1:0], t[W-1:W/2]} | (a & b);
        end
      end
    endcase
    if (REGISTERED) begin : g_reg
      always_ff @(posedge clk)
        if (rst) y <= '0;
        else y <= f;
    end else begin : g_comb
      assign y = f;
    end
  endgenerate
endmodule

module rw_gen_counter #(parameter int W = 4) (
  input logic clk, input logic rst, input logic [3:0] step, input logic en,
  output logic [W-1:0] value
);
  always_ff @(posedge clk)
    if (rst) value <= '0;
    else if (en) value <= value + W'(step);
endmodule
