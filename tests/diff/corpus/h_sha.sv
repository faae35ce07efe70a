// SHA-256 compression rounds: the round function in its own module, a
// generate-built pipeline of four rounds and an iterative engine that runs a
// round per clock over a message schedule window.
module h_sha(
  input logic clk,
  input logic rst,
  input logic [31:0] w_in,
  input logic [63:0] seed,
  output logic [31:0] pipe_a,
  output logic [31:0] pipe_e,
  output logic [31:0] iter_a,
  output logic [31:0] iter_h,
  output logic [31:0] sched,
  output logic [5:0] round
);
  function automatic logic [31:0] K(input logic [2:0] i);
    case (i)
      3'd0: return 32'h428a2f98;
      3'd1: return 32'h71374491;
      3'd2: return 32'hb5c0fbcf;
      3'd3: return 32'he9b5dba5;
      3'd4: return 32'h3956c25b;
      3'd5: return 32'h59f111f1;
      3'd6: return 32'h923f82a4;
      default: return 32'hab1c5ed5;
    endcase
  endfunction

  logic [255:0] stage [1:4];
  logic [255:0] stage0;
  assign stage0 = {seed, ~seed, seed ^ {w_in, w_in}, {seed[31:0], seed[63:32]}};

  genvar r;
  generate
    for (r = 0; r < 4; r++) begin : pipe
      logic [255:0] q;
      h_sha_round rnd(.state_in(r == 0 ? stage0 : stage[r]), .k(K(r)), .w(w_in + r), .state_out(q));
      always_ff @(posedge clk) begin
        if (rst) stage[r+1] <= '0;
        else stage[r+1] <= q;
      end
    end
  endgenerate

  assign pipe_a = stage[4][255:224];
  assign pipe_e = stage[4][127:96];

  // Iterative engine: 16-word schedule window, one round per clock.
  logic [31:0] window [0:15];
  logic [255:0] state;
  logic [255:0] next_state;
  logic [31:0] w_next;

  h_sha_round iter(.state_in(state), .k(K(round[2:0])), .w(window[0]), .state_out(next_state));
  h_sha_schedule sch(.w2(window[14]), .w7(window[9]), .w15(window[1]), .w16(window[0]), .w(w_next));

  always_ff @(posedge clk) begin
    if (rst) begin
      state <= {8{32'h6a09e667}};
      round <= '0;
      for (int i = 0; i < 16; i++) window[i] <= 32'(i) * 32'h01010101;
    end else begin
      state <= next_state;
      round <= round + 6'd1;
      for (int i = 0; i < 15; i++) window[i] <= window[i+1];
      window[15] <= w_next ^ w_in;
    end
  end

  assign iter_a = state[255:224];
  assign iter_h = state[31:0];
  assign sched = w_next;
endmodule

module h_sha_round(
  input logic [255:0] state_in,
  input logic [31:0] k,
  input logic [31:0] w,
  output logic [255:0] state_out
);
  logic [31:0] a, b, c, d, e, f, g, h;
  logic [31:0] s0, s1, ch, maj, t1, t2;
  assign {a, b, c, d, e, f, g, h} = state_in;

  function automatic logic [31:0] rotr(input logic [31:0] x, input int n);
    return (x >> n) | (x << (32 - n));
  endfunction

  assign s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
  assign ch = (e & f) ^ (~e & g);
  assign t1 = h + s1 + ch + k + w;
  assign s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
  assign maj = (a & b) ^ (a & c) ^ (b & c);
  assign t2 = s0 + maj;
  assign state_out = {t1 + t2, a, b, c, d + t1, e, f, g};
endmodule

module h_sha_schedule(
  input logic [31:0] w2,
  input logic [31:0] w7,
  input logic [31:0] w15,
  input logic [31:0] w16,
  output logic [31:0] w
);
  wire [31:0] sigma0 = {w15[6:0], w15[31:7]} ^ {w15[17:0], w15[31:18]} ^ (w15 >> 3);
  wire [31:0] sigma1 = {w2[16:0], w2[31:17]} ^ {w2[18:0], w2[31:19]} ^ (w2 >> 10);
  assign w = sigma1 + w7 + sigma0 + w16;
endmodule
