// Assignment patterns into packed targets (positional, index keys with default,
// replicated, packed struct members by name) and default patterns of two-dimensional
// memories. The golden comes from Verilator: Icarus cannot elaborate these patterns.
module packed_patterns(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [7:0] b,
  output logic [15:0] pos,
  output logic [15:0] keyed,
  output logic [15:0] asc,
  output logic [12:0] st,
  output logic [7:0] m,
  output logic [11:0] rep,
  output logic [7:0] q
);
  typedef struct packed { logic [3:0] op; logic f; logic [7:0] v; } cmd_t;
  logic [3:0][3:0] p;
  logic [0:3][3:0] pa;
  logic [7:0] mem [0:2][1:0];
  cmd_t cmd;
  logic [2:0][3:0] rp;
  always_comb begin
    p = '{a[3:0], a[7:4], b[3:0], b[7:4]};
    pos = p;
    p = '{1: a[3:0], 3: b[7:4], default: 4'hc};
    keyed = p;
    pa = '{0: a[7:4], default: b[3:0]};
    asc = pa;
    cmd = '{v: b, op: a[3:0], f: ^a};
    st = cmd;
    rp = '{3{a[5:2]}};
    rep = rp;
    mem = '{default: '{default: a}};
    mem[1] = '{b, 8'h33};
    m = mem[a[1:0] % 3][a[2]] ^ mem[1][0];
  end
  logic [3:0] r [0:3];
  always_ff @(posedge clk) begin
    if (rst) r <= '{default: 4'h9};
    else r <= '{2: a[3:0], 0: r[3], default: r[1] + 4'd1};
  end
  assign q = {r[0], r[2]};
endmodule
