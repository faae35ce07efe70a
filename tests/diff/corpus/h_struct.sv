// Packed structs and unions: a packet header parsed from a word, a function
// returning a struct, nested struct members written in a process, and an enum
// state machine using .next().
typedef struct packed {
  logic [3:0] kind;
  logic [11:0] len;
} h_struct_hdr_t;
typedef union packed {
  h_struct_hdr_t h;
  logic [15:0] raw;
} h_struct_hdr_u;
typedef struct packed {
  h_struct_hdr_t hdr;
  logic [7:0] crc;
  logic valid;
} h_struct_pkt_t;
module h_struct (
  input logic clk,
  input logic rst,
  input logic [31:0] w,
  output logic [15:0] raw,
  output logic [3:0] kind,
  output logic [11:0] len2,
  output logic [24:0] pkt_bits,
  output logic [1:0] st
);
  typedef enum logic [1:0] {S0, S1, S2, S3} st_e;
  st_e state;
  h_struct_hdr_u u;
  h_struct_pkt_t pkt;
  function automatic h_struct_hdr_t make_hdr(input logic [15:0] bits);
    h_struct_hdr_t h;
    h.kind = bits[15:12];
    h.len = bits[11:0] + 12'd3;
    return h;
  endfunction
  assign u.raw = w[15:0];
  assign raw = u.raw;
  assign kind = u.h.kind;
  h_struct_hdr_t h2;
  assign h2 = make_hdr(w[31:16]);
  assign len2 = h2.len;
  always_ff @(posedge clk) begin
    if (rst) begin
      pkt <= '0;
      state <= S0;
    end else begin
      pkt.hdr <= make_hdr(w[15:0]);
      pkt.crc <= w[23:16] ^ pkt.crc;
      pkt.valid <= ^w;
      if (w[0]) state <= state.next();
    end
  end
  assign pkt_bits = pkt;
  assign st = state;
endmodule
