// Declaration initialisers of unpacked arrays (positional, default, nested),
// initialisers calling user functions (as a constant function and at run
// time, declared later and reading a module variable): every initialiser has
// run before any process starts.
// The golden comes from Verilator: Icarus 11 rejects array initialisers.
module array_initializers(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [7:0] o6
);
  function automatic logic [7:0] square(input logic [7:0] v);
    return v * v;
  endfunction
  localparam logic [7:0] SQ = square(8'd5);
  logic [7:0] table1 [0:3] = '{8'd1, 8'd2, 8'd4, 8'd8};
  logic [7:0] table2 [4] = '{default: 8'h5a};
  logic [7:0] down [3:0] = '{8'd10, 8'd20, 8'd30, 8'd40};
  logic [7:0] grid [0:1][0:1] = '{'{8'd1, 8'd2}, '{8'd3, 8'd4}};
  logic [7:0] from_fn = square(8'd3);
  logic [7:0] from_param = SQ + 8'd1;
  // A function declared after the initialisers that call it, reading a
  // module variable.
  logic [7:0] base = 8'd100;
  logic [7:0] shifted = offset_by_base(8'd7);
  logic [7:0] early = offset_by_base(from_fn);
  function logic [7:0] offset_by_base(input logic [7:0] v);
    return v + base;
  endfunction
  always_ff @(posedge clk) begin
    o1 <= table1[a[1:0]];
    o2 <= table2[a[1:0]] + from_fn;
    o3 <= grid[a[1]][a[0]] + down[a[1:0]];
    o4 <= from_param;
    o5 <= shifted ^ early;
    if (rst) table1[0] <= 8'd0;
  end
  assign o6 = table1[0];
endmodule
