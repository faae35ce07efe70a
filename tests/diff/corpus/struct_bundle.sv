// A register file of unpacked structs: whole-array and member-named patterns, a
// struct chosen by ?: and compared whole, a task with a struct output, and a
// struct whose array member is set by a pattern and indexed by a variable. Icarus
// 11 has no unpacked structs and Verilator 5 cannot build this module: the golden
// is Icarus's trace of the same module with each member declared as a variable
// (or array) of its own, which computes the same values.
module struct_bundle(input logic clk, input logic rst, input logic [7:0] d, output logic [7:0] o1, output logic [7:0] o2, output logic [7:0] o3, output logic o4, output logic [7:0] o5);
  typedef struct { logic [7:0] data; logic [3:0] tag; logic valid; } e_t;
  typedef struct { logic [7:0] pre; logic [7:0] arr [3]; } a_t;
  e_t regs [4];
  a_t av;
  e_t cur, nxt;
  task automatic fill(input logic [7:0] v, output e_t e);
    e.data = v;
    e.tag = v[3:0];
    e.valid = v[0];
  endtask
  always_ff @(posedge clk) begin
    if (rst) begin
      regs <= '{default: '{data: 8'h00, tag: 4'h0, valid: 1'b0}};
      cur <= '{8'h5, 4'h3, 1'b1};
      av <= '{pre: 8'h12, arr: '{8'h1, 8'h2, 8'h3}};
    end else begin
      regs[d[1:0]] <= '{data: d, tag: d[7:4], valid: 1'b1};
      cur <= (d[0] ? regs[d[2:1]] : cur);
      av.arr[d[1:0]] <= av.arr[d[3:2] == 2'd3 ? 2'd0 : d[3:2]] + d;
    end
  end
  always_comb begin
    fill(d, nxt);
  end
  assign o1 = regs[d[3:2]].data ^ {regs[d[5:4]].tag, 3'b0, regs[d[7:6]].valid};
  assign o2 = cur.data + {cur.tag, 3'b0, cur.valid};
  assign o3 = nxt.data ^ {nxt.tag, nxt.tag};
  assign o4 = (cur == regs[0]);
  assign o5 = av.arr[0] ^ av.arr[1] ^ av.arr[2] ^ av.pre;
endmodule
