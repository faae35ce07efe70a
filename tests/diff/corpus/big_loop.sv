// A 4096-entry initialisation loop: compiled as a loop, not unrolled.
module big_loop(
  input logic clk,
  input logic rst,
  input logic [12:0] a,
  output logic [15:0] q
);
  logic [15:0] mem [0:4095];
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int i = 0; i < 4096; i++) mem[i] <= 16'(i * 3);
    end else mem[a[11:0]] <= mem[a[11:0]] + 1;
  end
  assign q = mem[a[11:0]];
endmodule
