// Names that are C++ keywords or names of the runtime's namespaces.
module names(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] core,
  output logic [7:0] std,
  output logic [7:0] auto,
  output logic [7:0] template
);
  logic [7:0] delete, namespace, operator;
  assign delete = a + 1;
  assign namespace = delete ^ 8'h55;
  assign operator = namespace - a;
  assign core = delete;
  assign std = namespace;
  assign auto = operator;
  assign template = ~a;
endmodule
