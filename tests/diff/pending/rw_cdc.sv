// Clock-domain style logic on derived clocks: a divided clock produced by a
// register drives a second domain; gray-code pointers cross between the
// domains through two-flop synchronisers, with bin-to-gray and gray-to-bin
// functions; asynchronous resets on both domains.
module rw_cdc (
  input logic clk,
  input logic rst,
  input logic [7:0] wdata,
  input logic [2:0] ctl,
  output logic [7:0] rdata,
  output logic [3:0] wr_gray,
  output logic [3:0] rd_bin_seen,
  output logic slow_clk,
  output logic empty,
  output logic full
);
  localparam int AW = 3;

  function automatic logic [AW:0] bin2gray(input logic [AW:0] b);
    return b ^ (b >> 1);
  endfunction

  function automatic logic [AW:0] gray2bin(input logic [AW:0] g);
    logic [AW:0] b;
    b[AW] = g[AW];
    for (int i = AW - 1; i >= 0; i--) b[i] = b[i+1] ^ g[i];
    return b;
  endfunction

  logic [1:0] div;
  always_ff @(posedge clk or posedge rst)
    if (rst) div <= '0;
    else div <= div + 1'b1;
  assign slow_clk = div[1];

  logic [7:0] mem [1 << AW];
  logic [AW:0] wbin, rbin, wgray_q, rgray_q;
  logic [AW:0] rgray_w1, rgray_w2, wgray_r1, wgray_r2;

  // Write side on the fast clock.
  assign full = wgray_q == {~rgray_w2[AW:AW-1], rgray_w2[AW-2:0]};
  always_ff @(posedge clk or posedge rst) begin
    if (rst) begin
      wbin <= '0;
      wgray_q <= '0;
      {rgray_w2, rgray_w1} <= '0;
    end else begin
      {rgray_w2, rgray_w1} <= {rgray_w1, rgray_q};
      if (ctl[0] && !full) begin
        mem[wbin[AW-1:0]] <= wdata;
        wbin <= wbin + 1'b1;
        wgray_q <= bin2gray(wbin + 1'b1);
      end
    end
  end

  // Read side on the divided clock, reset with an active-low copy registered on the fast clock
  // (its first edge comes after time zero, so no process misses it).
  logic rst_n;
  always_ff @(posedge clk) rst_n <= ~rst;
  assign empty = rgray_q == wgray_r2;
  always_ff @(posedge slow_clk or negedge rst_n) begin
    if (!rst_n) begin
      rbin <= '0;
      rgray_q <= '0;
      wgray_r1 <= '0;
      wgray_r2 <= '0;
      rdata <= '0;
    end else begin
      wgray_r1 <= wgray_q;
      wgray_r2 <= wgray_r1;
      if (ctl[1] && !empty) begin
        rdata <= mem[rbin[AW-1:0]];
        rbin <= rbin + 1'b1;
        rgray_q <= bin2gray(rbin + 1'b1);
      end
    end
  end

  assign wr_gray = wgray_q;
  assign rd_bin_seen = gray2bin(rgray_w2);
endmodule
