// Unpacked structs holding an array of structs and a two-dimensional array:
// elements selected by variable indices at two levels, read and written with
// non-blocking assignments; indices past an array's end read x and write
// nothing. Icarus 11 has no unpacked structs and Verilator 5 cannot build writes
// into them: the golden is Icarus's trace of the same module with each member
// declared as a variable (or array) of its own.
module struct_nested_arrays(input logic clk, input logic rst, input logic [7:0] d, output logic [7:0] o1, output logic [7:0] o2);
  typedef struct { logic [7:0] v; logic [3:0] t; } e_t;
  typedef struct { logic [3:0] id; e_t e [3]; logic [7:0] m [2][2]; } bank_t;
  bank_t b;
  always_ff @(posedge clk) begin
    if (rst) begin
      b.id <= 4'h1;
      for (int k = 0; k < 3; k++) begin b.e[k].v <= k[7:0]; b.e[k].t <= k[3:0]; end
    end else begin
      b.e[d[1:0]].v <= d;
      b.m[d[0]][d[1]] <= d + 1;
    end
  end
  assign o1 = b.e[d[3:2]].v ^ {b.id, b.e[0].t};
  assign o2 = b.m[d[2]][d[3]];
endmodule
