// Start values: four-state variables without an initial value read x until
// written: module scalars and vectors, every memory word, packed structs,
// generate-block variables, interface variables, automatic function locals on
// every call. Two-state variables read 0; initial values and static locals
// keep theirs.
module initial_x(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] plain,
  output logic flag,
  output logic [7:0] two,
  output logic [7:0] given,
  output logic [7:0] word,
  output logic [7:0] packed_out,
  output logic [3:0] lane_out,
  output logic [7:0] local_out,
  output logic [7:0] calls,
  output logic [3:0] ifc_out,
  output logic [7:0] reg_out
);
  typedef struct packed { logic [3:0] hi; logic [3:0] lo; } pair_t;
  logic [7:0] never;
  logic bit_never;
  bit [7:0] two_never;
  logic [7:0] with_init = 8'h5a;
  logic [7:0] mem [0:7];
  pair_t pair;
  logic [7:0] r;
  initial_x_if bus();

  generate
    for (genvar g = 0; g < 2; g++) begin : lane
      logic [3:0] acc;
      if (g == 1) begin : late
        always_ff @(posedge clk) if (!rst && a[0]) acc <= a[3:0];
      end
    end
  endgenerate

  // The low half is written, the high half of the automatic local stays x.
  function automatic logic [7:0] half(input logic [7:0] x);
    logic [7:0] t;
    t[3:0] = x[3:0];
    return t;
  endfunction

  // A static local keeps its value from call to call.
  function logic [7:0] count_calls();
    static int n;
    n = n + 1;
    return n[7:0];
  endfunction

  always_ff @(posedge clk) begin
    if (a[7]) mem[a[2:0]] <= a;
    pair.lo <= a[3:0];
    if (rst) calls <= count_calls();
    if (a[6]) r <= a;
    bus.kept <= a[5:2];
  end

  assign plain = never;
  assign flag = bit_never;
  assign two = two_never;
  assign given = with_init;
  assign word = mem[a[1:0]];
  assign packed_out = pair;
  assign lane_out = a[1] ? lane[1].acc : lane[0].acc;
  assign local_out = half(a);
  assign ifc_out = a[2] ? bus.data : bus.kept;
  assign reg_out = r;
endmodule

interface initial_x_if;
  logic [3:0] data;
  logic [3:0] kept;
endinterface
