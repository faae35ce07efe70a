// 8-entry CAM with valid bits: foreach search with a lowest-match priority,
// write by index, a hit counter and an age matrix for LRU replacement.
module h_cam (
  input logic clk,
  input logic rst,
  input logic [12:0] key,
  input logic wr,
  input logic [2:0] widx,
  output logic hit,
  output logic [2:0] hidx,
  output logic [7:0] hits,
  output logic [2:0] lru
);
  logic [9:0] tags [8];
  logic [7:0] valid;
  logic [7:0] age [8];
  always_comb begin
    hit = 1'b0;
    hidx = '0;
    foreach (tags[i]) begin
      if (!hit && valid[i] && tags[i] == key[9:0]) begin
        hit = 1'b1;
        hidx = i[2:0];
      end
    end
  end
  always_comb begin
    lru = '0;
    for (int i = 7; i >= 0; i--)
      if (age[i] == 8'h00 || (age[i] & valid) == 8'h00) lru = i;
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      valid <= '0;
      hits <= '0;
      for (int i = 0; i < 8; i++) begin
        tags[i] <= '0;
        age[i] <= '0;
      end
    end else begin
      if (hit) hits <= hits + 1'b1;
      if (wr) begin
        tags[widx] <= key[9:0];
        valid[widx] <= 1'b1;
        for (int j = 0; j < 8; j++) begin
          age[widx][j] <= 1'b1;
          age[j][widx] <= 1'b0;
        end
      end
    end
  end
endmodule
