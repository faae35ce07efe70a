// Golden from Verilator: Icarus 11 cannot parse streams in always_comb, break,
// continue or priority if.
// Less common operators and system functions: wildcard equality, bit counting,
// streaming, signed shifts and powers, loops with break and continue, packed
// multi-dimensional selects.
module h_ops2 (
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [15:0] b,
  input logic [31:0] c,
  output logic [7:0] flags,
  output logic [31:0] swapped,
  output logic [15:0] arith,
  output logic [7:0] first_set,
  output logic [7:0] lane,
  output logic [31:0] acc
);
  logic [3:0][7:0] lanes;
  int unsigned count;
  byte signed sb;
  shortint ss;

  always_comb begin
    flags[0] = (a ==? 8'b1??0_??01);
    flags[1] = (a !=? 8'b0000_11??);
    flags[2] = (a >= 8'd10 && a <= 8'd40) || a == 8'd77;
    flags[3] = $onehot(a);
    flags[4] = $onehot0(b[3:0]);
    flags[5] = $countones(c) > 16;
    flags[6] = ^c;
    flags[7] = |(a & b[7:0]) && !(&b[15:12]);
  end

  always_comb swapped = {<<8{c}};

  always_comb begin
    sb = $signed(a);
    ss = $signed(b);
    arith = (ss >>> 3) + sb * 16'sd3 - (ss % 16'sd7) + (16'd2 ** a[2:0]);
  end

  always_comb begin
    first_set = 8'hff;
    for (int i = 0; i < 16; i++) begin
      if (!b[i]) continue;
      first_set = i[7:0];
      break;
    end
  end

  always_comb begin
    lanes = c;
    lane = lanes[a[1:0]] ^ lanes[3 - a[1:0]][7:0];
  end

  always_ff @(posedge clk) begin
    if (rst) begin
      acc <= 32'h1;
      count <= 0;
    end else begin
      count <= count + $countones(a);
      priority if (a[7]) acc <= acc ^ {acc[30:0], acc[31]};
      else if (a[6]) acc <= acc + count;
      else acc <= acc - {16'd0, b};
    end
  end
endmodule
