// Common RTL idioms: typed parameters, struct members, casts, hierarchical connections.
module tricky #(parameter type data_t = logic [7:0], parameter data_t INIT = '0)
  (input wire logic clk, input data_t din [2], output data_t dout, bus_if.master m, interface.slave s);
  localparam int unsigned N = $clog2(8);
  logic [N-1:0] idx;
  data_t regs [4];
  wire logic w_logic;
  typedef struct packed { logic [3:0] a; logic b; } st_t;
  st_t st;
  assign st = '{a: 4'h1, b: 1'b0};
  assign st.a[1] = 1'b1;
  always_ff @(posedge clk) begin
    regs[idx] <= din[0];
    {regs[0], regs[1]} <= {2{INIT}};
    if (st.b) idx <= idx + 1'b1;
    else idx <= '0;
    case (1'b1)
      st.a[0]: ;
      st.a[1], st.a[2]: idx <= 2;
    endcase
  end
  assign dout = regs[idx[1:0]];
  generate
    genvar gi;
    for (gi = 0; gi < 2; gi = gi + 1) begin : gen_a
      if (gi == 0) begin : first
        assign m.data[gi] = 1'b0;
      end
    end
  endgenerate
  initial begin
    automatic int x = 0;
    string s;
    s = $sformatf("%0d", x);
    if (s.len() > 0 && s[0] == "0") x++;
    foreach (regs[i]) regs[i] = INIT;
    $display("%m: %p", regs);
    x = $countones(idx) + $bits(data_t);
    x = int'(idx) << 2;
    x = idx ? 1 : 0;
    {>>{x}} = 32'h0;
    x = $urandom_range(0, 3);
    x = (x == 1) ? -1 : +1;
    x = ~x & 32'hFFFF_0000;
    x = x % 3 ** 2;
  end
  sub_mod #(.W(8)) u_sub (.*, .extra(1'b0));
  sub_mod u_sub2 (.a(), .b(st.a), .c({st.b, st.a}));
endmodule

module sub_mod #(W = 4) (input [W-1:0] a, b, c, extra);
endmodule
