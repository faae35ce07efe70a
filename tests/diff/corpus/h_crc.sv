// CRC-32 (reflected, polynomial 0xEDB88320) over a byte stream, plus CRC-8 by a
// function with an inner loop, and a parity tree.
module h_crc (
  input logic clk,
  input logic rst,
  input logic [7:0] data,
  output logic [31:0] crc32,
  output logic [7:0] crc8,
  output logic par,
  output logic [3:0] ones
);
  function automatic logic [31:0] crc32_byte(input logic [31:0] c, input logic [7:0] d);
    logic [31:0] r;
    r = c ^ {24'h0, d};
    for (int k = 0; k < 8; k++)
      r = r[0] ? (r >> 1) ^ 32'hEDB88320 : r >> 1;
    return r;
  endfunction
  function automatic [7:0] crc8_byte(input [7:0] c, input [7:0] d);
    integer k;
    reg [7:0] r;
    begin
      r = c ^ d;
      for (k = 0; k < 8; k = k + 1)
        if (r[7]) r = (r << 1) ^ 8'h07;
        else r = r << 1;
      crc8_byte = r;
    end
  endfunction
  always_ff @(posedge clk) begin
    if (rst) begin
      crc32 <= 32'hFFFFFFFF;
      crc8 <= 8'h00;
    end else begin
      crc32 <= crc32_byte(crc32, data);
      crc8 <= crc8_byte(crc8, data);
    end
  end
  assign par = ^crc32;
  always_comb begin
    ones = 0;
    foreach (data[i]) ones += data[i];
  end
endmodule
