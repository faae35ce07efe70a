// A register file of unpacked structs and an AXI-like channel bundle: elements of
// arrays of structs read and written by member and as whole elements (blocking and
// non-blocking), structs passed to and returned from functions, packed structs as
// array elements. The golden comes from Verilator: Icarus 11 has no unpacked structs.
typedef struct packed {
  logic [3:0] id;
  logic [11:0] addr;
} struct_arrays_aw_t;
typedef struct {
  logic [7:0] data;
  logic [3:0] tag;
  logic valid;
  int hits;
} struct_arrays_entry_t;
module struct_arrays(
  input logic clk,
  input logic rst,
  input logic [2:0] wi3,
  input logic [7:0] d,
  input logic [15:0] aw,
  output logic [7:0] rdata,
  output logic [31:0] rhits,
  output logic [3:0] rtag,
  output logic rvalid,
  output logic [15:0] aw_out,
  output logic [11:0] addr_sum
);
  wire [1:0] wi = wi3[1:0];
  wire [1:0] ri = d[6:5];
  struct_arrays_entry_t regs [4];
  struct_arrays_entry_t last, moved;
  struct_arrays_aw_t aws [0:3];
  function automatic struct_arrays_entry_t touch(struct_arrays_entry_t e, logic [7:0] v);
    struct_arrays_entry_t r;
    r = e;
    r.data = e.data ^ v;
    r.hits = e.hits + 1;
    r.valid = 1'b1;
    return r;
  endfunction
  function automatic logic [7:0] weight(struct_arrays_entry_t e);
    return e.valid ? e.data + 8'(e.tag) : 8'h00;
  endfunction
  function automatic struct_arrays_aw_t shift_aw(struct_arrays_aw_t a);
    shift_aw.id = a.id + 4'd1;
    shift_aw.addr = a.addr << 1;
  endfunction
  always_ff @(posedge clk) begin
    if (rst) begin
      for (int k = 0; k < 4; k++) begin
        regs[k].data <= 8'(k * 17);
        regs[k].tag <= 4'(k);
        regs[k].valid <= 1'b0;
        regs[k].hits <= 0;
        aws[k] <= '0;
      end
    end else begin
      regs[wi] <= touch(regs[wi], d);
      if (ri != wi) regs[ri].tag <= regs[ri].tag + 4'd3;
      aws[wi] <= aw;
      if (ri != wi) aws[ri] <= shift_aw(aws[ri]);
    end
  end
  always @(posedge clk) begin
    if (rst) begin
      last.data = 8'h00;
      last.tag = 4'h0;
      last.valid = 1'b0;
      last.hits = 0;
      moved = last;
    end else begin
      last = regs[ri];
      moved = last;
      moved.data = weight(regs[wi]);
    end
  end
  assign rdata = moved.data ^ regs[ri].data;
  assign rhits = regs[ri].hits + last.hits;
  assign rtag = regs[wi].tag;
  assign rvalid = regs[ri].valid;
  assign aw_out = aws[ri];
  assign addr_sum = aws[0].addr + aws[1].addr + aws[2].addr + aws[3].addr;
endmodule
