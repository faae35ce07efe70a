// Strings through functions (a string local, a string result), non-blocking writes of a
// string, a case on a string and a string variable with an initial value. The golden comes
// from the other oracle (Verilator): Icarus 11 aborts on this design.
module string_processes(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  output logic [7:0] y,
  output logic [7:0] z,
  output logic [31:0] n
);
  string r = "init";
  string q, s2;
  function automatic string tag(input logic [7:0] v);
    string t;
    t = $sformatf("v%0d", v % 8'd4);
    return {t, "!"};
  endfunction
  always_ff @(posedge clk) begin
    if (rst) q <= "reset";
    else q <= tag(d);
  end
  always_comb begin
    case (q)
      "reset": y = 8'd1;
      "v1!": y = 8'd2;
      "v2!": y = 8'd3;
      default: y = q.len();
    endcase
    z = r.len() + q.len();
    s2 = tag(d + 8'd1);
    n = s2.len();
  end
endmodule
