// Bit and byte manipulation in the style of protocol code: byte swaps and bit
// reversals with streaming operators, packing fields of a header struct with
// a stream, one-hot checks, population counts and a find-first-set.
// The golden comes from Verilator: Icarus 11 cannot run streaming operators.
module rw_bits (
  input logic clk,
  input logic rst,
  input logic [31:0] word,
  input logic [15:0] half,
  output logic [31:0] swapped,
  output logic [31:0] reversed,
  output logic [15:0] nibble_rev,
  output logic [31:0] header,
  output logic [5:0] ones,
  output logic [1:0] hot,
  output logic [4:0] first_set,
  output logic [31:0] acc
);
  typedef struct packed {
    logic [3:0] version;
    logic [3:0] kind;
    logic [7:0] flags;
    logic [15:0] length;
  } header_t;

  header_t h;

  assign swapped = {<<8{word}};
  assign reversed = {<<{word}};
  assign nibble_rev = {<<4{half}};

  always_comb begin
    h.version = word[3:0];
    h.kind = half[3:0];
    h.flags = word[15:8];
    h.length = half;
    header = {>>{h}};
  end

  assign ones = 6'($countones(word));
  assign hot = {$onehot(half), $onehot0(half)};

  always_comb begin
    first_set = '0;
    for (int i = 31; i >= 0; i--)
      if (word[i]) first_set = 5'(i);
  end

  always_ff @(posedge clk)
    if (rst) acc <= '0;
    else acc <= acc + {<<16{swapped}};
endmodule
