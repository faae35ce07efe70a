// Declaration initialisers of unpacked arrays too large for one store per element: a default
// pattern over 70,001 elements and defaults of defaults over two-dimensional memories of
// both directions, then written by clocked logic and read at
// indices up to the last element. The golden comes from Verilator, as Icarus 11 rejects array
// initialisers.
module big_initializers(
  input logic clk,
  input logic rst,
  input logic [31:0] a,
  input logic [7:0] d,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic [7:0] w
);
  logic [7:0] mem [0:70000] = '{default: 8'h5a};
  logic [7:0] grid [0:299][0:299] = '{default: '{default: 8'h33}};
  logic [7:0] rows [399:0][0:199] = '{default: '{default: 8'h21}};
  logic [16:0] at;
  logic [8:0] r;
  logic [7:0] c;
  assign at = {1'b0, a[15:0]} + {13'd0, a[19:16]} * 17'd296;
  assign r = a[8:0] % 9'd300;
  assign c = a[23:16] % 8'd200;
  always_ff @(posedge clk) begin
    if (a[31]) mem[at] <= mem[at] + d;
    if (a[30]) grid[r][c] <= d;
    if (a[29]) rows[r][c] <= ~d;
  end
  assign y = mem[at];
  assign z = grid[r][c];
  assign w = rows[r][c] ^ mem[70000];
endmodule
