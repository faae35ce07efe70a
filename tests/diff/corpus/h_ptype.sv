// Golden from Verilator: Icarus 11 cannot parse type parameters.
// Type parameters, constant lookup tables, generate if/else and nested
// generate loops, functions returning packed structs, $bits of types.
module h_ptype_unit #(
  parameter type T = logic [7:0],
  parameter int K = 1
) (
  input logic clk,
  input logic rst,
  input T din,
  output T dout
);
  T r;
  generate
    if (K > 1) begin : g_mul
      always_ff @(posedge clk) r <= rst ? T'(0) : T'(din * K + r);
    end else begin : g_pass
      always_ff @(posedge clk) r <= rst ? T'(0) : din ^ r;
    end
  endgenerate
  assign dout = r;
endmodule

module h_ptype (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  output logic [7:0] o8,
  output logic [15:0] o16,
  output logic [7:0] lut_out,
  output logic [11:0] pk,
  output logic [31:0] grid
);
  typedef struct packed {
    logic [3:0] hi;
    logic [7:0] lo;
  } pair_t;

  localparam logic [7:0] LUT [8] = '{8'h3, 8'h1f, 8'h80, 8'h7e, 8'h00, 8'hff, 8'h5a, 8'ha5};
  localparam int W = $bits(pair_t);

  function automatic pair_t make_pair(input logic [7:0] x, input logic [15:0] y);
    pair_t p;
    p.hi = x[7:4] ^ y[3:0];
    p.lo = y[15:8] + x;
    return p;
  endfunction

  h_ptype_unit #(.T(logic [7:0]), .K(1)) u8 (.clk, .rst, .din(a), .dout(o8));
  h_ptype_unit #(.T(logic [15:0]), .K(3)) u16 (.clk, .rst, .din(b), .dout(o16));

  assign lut_out = LUT[a[2:0]] + 8'(W);
  assign pk = make_pair(a, b);

  generate
    for (genvar i = 0; i < 4; i++) begin : g_row
      for (genvar j = 0; j < 2; j++) begin : g_col
        assign grid[(i * 2 + j) * 4 +: 4] = a[i +: 4] + 4'(j * 3 + i);
      end
    end
  endgenerate
endmodule
