// Array members of unpacked structs indexed by a variable, read and written with
// blocking and non-blocking assignments: an index past the member's range writes
// nothing, so the neighbouring members keep their values (IEEE 1800 7.4.6). Icarus 11
// has no unpacked structs and Verilator 5 cannot build variable-index writes into
// them: the golden is Icarus's trace of the same module with every member declared
// as a variable of its own (s.arr as s_arr, ...), which computes the same values.
module struct_members(
  input logic clk,
  input logic rst,
  input logic [2:0] i,
  input logic [7:0] d,
  output logic [7:0] r,
  output logic [7:0] q,
  output logic [7:0] edges,
  output logic [15:0] sum
);
  typedef struct {
    logic [7:0] pre;
    logic [7:0] arr [4];
    logic [7:0] post;
  } row_t;
  typedef struct {
    logic [3:0] tag;
    logic [7:0] up [1:3];
    row_t row;
  } nest_t;
  row_t s, t;
  nest_t n;
  always @(posedge clk) begin
    if (rst) begin
      s.pre = 8'h11;
      s.post = 8'h22;
      for (int k = 0; k < 4; k++) s.arr[k] = 8'h30 + 8'(k);
    end else begin
      s.arr[i] = d;
      s.pre = s.pre + s.arr[i[1:0]];
    end
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      t.pre <= 8'h33;
      t.post <= 8'h44;
      t.arr[0] <= 8'h40; t.arr[1] <= 8'h41; t.arr[2] <= 8'h42; t.arr[3] <= 8'h43;
    end else begin
      t.arr[i] <= d ^ 8'hff;
      t.arr[3 - i[1:0]] <= t.arr[i[1:0]] + d;
    end
  end
  always_ff @(posedge clk) begin
    if (rst) begin
      n.tag <= 4'h9;
      n.row.pre <= 8'h66;
      n.row.post <= 8'h77;
      n.row.arr[0] <= 8'h50; n.row.arr[1] <= 8'h51; n.row.arr[2] <= 8'h52; n.row.arr[3] <= 8'h53;
      n.up[1] <= 8'h61; n.up[2] <= 8'h62; n.up[3] <= 8'h63;
    end else begin
      n.up[i] <= n.up[i[1:0]] + 8'd1;
      n.row.arr[i] <= d;
    end
  end
  assign r = s.arr[i[1:0]];
  assign q = t.arr[i[1:0]] ^ n.row.arr[i[1:0]];
  assign edges = s.pre ^ s.post ^ t.pre ^ t.post ^ n.row.pre ^ n.row.post ^ {n.tag, n.tag};
  assign sum = n.up[1] + n.up[2] + n.up[3] + s.arr[3] + t.arr[0];
endmodule
