// Inout ports connected to nets of other widths: the bits on one side without
// a partner on the other are left unconnected and float at z. A child reads a
// port wider than its net; another drives a port narrower than its net.
module inout_widths(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [12:0] b,
  output logic [7:0] seen_narrow,
  output logic [11:0] wide_value,
  output logic [3:0] narrow_value,
  output logic [7:0] seen_wide
);
  wire [3:0] narrow;
  wire [11:0] wide;
  assign narrow = a[0] ? b[3:0] : 4'bz;
  assign wide[11:8] = a[3] ? b[12:9] : 4'bz;
  inout_widths_mon mn(.p(narrow), .q(seen_narrow));
  inout_widths_dev dw(.en(a[2]), .data(a), .p(wide), .q(seen_wide));
  assign wide_value = wide;
  assign narrow_value = narrow;
endmodule

module inout_widths_mon(
  inout wire [7:0] p,
  output logic [7:0] q
);
  assign q = p;
endmodule

module inout_widths_dev(
  input logic en,
  input logic [7:0] data,
  inout wire [7:0] p,
  output logic [7:0] q
);
  assign p = en ? data : 8'bz;
  assign q = p;
endmodule
