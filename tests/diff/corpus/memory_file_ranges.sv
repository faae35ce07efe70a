// $readmemh and $readmemb with start and end addresses (loading up and down), into memories
// whose lowest index is not 0 and into a sub-array of a two-dimensional memory; the files are
// written by $writememh and $writememb of a ramp first, with and without addresses. Icarus 11
// cannot load a sub-array: the golden is its trace of the same module with grid[0] and grid[1]
// declared as arrays of their own, which by IEEE 1800 21.4 loads the same values.
module memory_file_ranges(
  input logic clk,
  input logic rst,
  input logic [2:0] a,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic [7:0] u,
  output logic [7:0] v,
  output logic [3:0] w
);
  logic [7:0] ramp [0:7];
  logic [7:0] up [4:11];
  logic [7:0] down [7:0];
  logic [7:0] grid [0:2][0:7];
  logic [7:0] part [0:7];
  logic [3:0] bits [0:7];
  initial begin
    for (int i = 0; i < 8; i++) ramp[i] = 8'h10 + 8'(i * 3);
    for (int i = 0; i < 8; i++) part[i] = 8'hee;
    for (int i = 0; i < 8; i++) bits[i] = 4'h0;
    $writememh("memory_file_ranges_h.txt", ramp);
    $writememb("memory_file_ranges_b.txt", ramp, 2, 5);
    $readmemh("memory_file_ranges_h.txt", up);
    $readmemh("memory_file_ranges_h.txt", down);
    $readmemh("memory_file_ranges_h.txt", grid[1]);
    $readmemh("memory_file_ranges_h.txt", part, 6, 3);
    $readmemb("memory_file_ranges_b.txt", bits, 1);
  end
  assign y = up[4 + a] ^ down[a];
  assign z = grid[1][a];
  assign u = part[a];
  assign v = grid[0][a];
  assign w = bits[a];
endmodule
