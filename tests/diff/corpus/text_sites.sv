// Expressions in every place that carries their text: replications with braced
// concatenations, $dimensions of a vector, gate terminals, port connections,
// sensitivity lists, loop steps and starts, foreach arrays, initialisers, task
// arguments and hierarchical references.
module text_sites_child(
  input logic [7:0] x,
  output logic [7:0] y
);
  logic [7:0] inner;
  assign inner = x ^ 8'h5a;
  assign y = {inner[3:0], inner[7:4]};
endmodule

module text_sites(
  input logic clk,
  input logic rst,
  input logic [2:0] a,
  input logic [7:0] b,
  input logic [12:0] c,
  output logic [11:0] rep,
  output logic [7:0] dims,
  output logic [2:0] gates,
  output logic [7:0] child_out,
  output logic [7:0] peek,
  output logic [15:0] stepped,
  output logic [15:0] summed,
  output logic [12:0] from_task,
  output logic [7:0] counted,
  output logic [7:0] last_row
);
  logic [7:0] table_a [0:3];
  logic [7:0] table_b [0:3];
  assign table_b[0] = b;
  assign table_b[1] = ~b;
  assign table_b[2] = {a, a, a[1:0]};
  assign table_b[3] = c[7:0];
  logic [7:0] init_v = 8'd17 + 8'd3;
  text_sites_child u_child(.x(b ^ {a, a[1:0], a}), .y(child_out));
  and g_and (gates[0], a[0], b[1]);
  or g_or (gates[1], a[2], c[12]);
  xor g_xor (gates[2], a[1], b[7]);
  assign rep = {2{{a, a}}};
  assign dims = $dimensions(b) + $dimensions(table_a);
  assign peek = u_child.inner;
  assign last_row = table_a[3];

  task automatic add_into(input logic [12:0] value, input logic [7:0] offset, output logic [12:0] result);
    result = value + {5'd0, offset};
  endtask

  always_comb begin
    stepped = 16'd0;
    for (int i = 0; i < 8; i += 2) stepped = stepped + {8'd0, b} + 16'(i);
    summed = 16'd0;
    for (int j = 1; j < 4; j++) summed = summed + {13'd0, a} * 16'(j) + 16'd3;
    add_into(c ^ {a, b, 2'b01}, b + init_v, from_task);
  end

  always @(posedge clk) begin
    for (int n = 0; n < 4; n++) table_a[n] <= rst ? 8'd0 : b + 8'(n);
  end

  always @(b[3:0] or a or b[7:4] or c[7:0]) begin
    counted = 8'd0;
    foreach (table_b[m]) counted = counted + table_b[m][3:0];
  end
endmodule
