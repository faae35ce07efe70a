// Nets shared through inout ports connected to selects and a concatenation of
// the parent's nets: a child that drives only part of its port, one that
// drives all of it in its turn, and a reader; the parent reads every net back.
module inout_selects(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [12:0] b,
  output logic [15:0] wide_value,
  output logic [7:0] pair_value,
  output logic [7:0] seen,
  output logic [1:0] slot
);
  wire [15:0] wide;
  wire [3:0] hi, lo;
  logic [1:0] turn;

  always_ff @(posedge clk) begin
    if (rst) turn <= 2'd0;
    else turn <= turn + 2'd1;
  end

  inout_selects_low lw(.turn(turn), .data(a[3:0]), .p(wide[11:4]));
  inout_selects_dev dv(.turn(turn), .data(b[7:0]), .p(wide[11:4]));
  inout_selects_dev dc(.turn(turn), .data(a), .p({hi, lo}));
  inout_selects_mon mn(.clk(clk), .rst(rst), .p({hi, lo}), .q(seen));

  assign wide[15:12] = b[12:9];
  assign wide_value = wide;
  assign pair_value = {hi, lo};
  assign slot = turn;
endmodule

// Drives the low half of its port in turns 0 and 2, leaves the high half alone.
module inout_selects_low(
  input logic [1:0] turn,
  input logic [3:0] data,
  inout wire [7:0] p
);
  assign p[3:0] = turn[0] ? 4'bz : data;
endmodule

// Drives its whole port in turn 1.
module inout_selects_dev(
  input logic [1:0] turn,
  input logic [7:0] data,
  inout wire [7:0] p
);
  assign p = (turn == 2'd1) ? data : 8'bz;
endmodule

// Latches what it reads on its port.
module inout_selects_mon(
  input logic clk,
  input logic rst,
  inout wire [7:0] p,
  output logic [7:0] q
);
  always_ff @(posedge clk) begin
    if (rst) q <= 8'h00;
    else q <= p;
  end
endmodule
