// Arrays of packed structs holding packed unions, in a module and in the entries of
// a generate loop: members of unions and nested structs of elements selected by a
// variable index, read (also through the generate block's name) and written with
// non-blocking assignments; an index past the end writes nothing. The golden comes
// from Verilator: Icarus 11 cannot write a member of an array element.
module struct_unions(input logic clk, input logic rst, input logic [7:0] d, output logic [7:0] o1, output logic [7:0] o2, output logic [7:0] o3);
  typedef union packed { logic [7:0] b; struct packed { logic [3:0] hi, lo; } n; } u_t;
  typedef struct packed { u_t u; logic [7:0] w; } s_t;
  s_t grid [2][3];
  genvar g;
  generate for (g = 0; g < 2; g++) begin : gb
    s_t local_s [3];
    always_ff @(posedge clk) begin
      if (rst) begin
        for (int k = 0; k < 3; k++) begin
          local_s[k] <= '0;
          grid[g][k] <= '0;
        end
      end else begin
        local_s[d[1:0]].u.n.hi <= d[7:4] + 4'(g);
        local_s[d[3:2]].w <= d;
        grid[g][d[1:0]] <= local_s[d[5:4] == 2'd3 ? 2'd1 : d[5:4]];
      end
    end
  end endgenerate
  assign o1 = grid[d[0]][d[2:1] == 2'd3 ? 2'd0 : d[2:1]].u.b;
  assign o2 = gb[0].local_s[d[1:0] == 2'd3 ? 2'd2 : d[1:0]].w ^ gb[1].local_s[2].u.n.lo;
  assign o3 = grid[1][2].w;
endmodule
