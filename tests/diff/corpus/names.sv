// Names that are C++ keywords, C++ type names or names of the runtime's
// namespaces: ports, signals, a module, an instance, a function, its arguments
// and locals, loop variables and block names.
module names(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] core,
  output logic [7:0] std,
  output logic [7:0] auto,
  output logic [7:0] template,
  output logic [7:0] inst_out,
  output logic [7:0] fn_out,
  output logic [7:0] proc_out,
  output logic [7:0] types_out
);
  logic [7:0] double, float, char;
  assign double = a + 8'd7;
  always_comb begin
    float = double ^ 8'h3c;
    char = float - a;
  end
  assign types_out = char;
  logic [7:0] delete, namespace, operator;
  assign delete = a + 1;
  assign namespace = delete ^ 8'h55;
  assign operator = namespace - a;
  assign core = delete;
  assign std = namespace;
  assign auto = operator;
  assign template = ~a;
  core switch(.d(a), .q(inst_out));
  function automatic logic [7:0] register(input logic [7:0] friend, input logic [7:0] virtual_);
    logic [7:0] extern_;
    logic [7:0] mutable;
    mutable = friend ^ virtual_;
    extern_ = mutable + 8'd3;
    for (int goto = 0; goto < 2; goto++) extern_ = extern_ + friend[goto];
    return extern_;
  endfunction
  function automatic logic [7:0] inline(input logic [7:0] x);
    inline = x + 8'd9;
    inline = inline ^ 8'h3;
  endfunction
  assign fn_out = register(a, delete) ^ inline(a);
  always_comb begin : explicit
    logic [7:0] volatile;
    volatile = a;
    for (int typename = 0; typename < 3; typename++) volatile = volatile ^ (a >> typename);
    proc_out = volatile;
  end
endmodule
module core(
  input logic [7:0] d,
  output logic [7:0] q
);
  assign q = d + 8'd1;
endmodule
