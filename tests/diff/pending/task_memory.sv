// A task that writes a module memory, called from a clocked process: the
// writes are generated as bit writes of the memory ("no member named 'set_bit'
// in SvArray").
module task_memory(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  output logic [7:0] q
);
  logic [7:0] mem [0:3];

  task automatic fill();
    mem[0] = 8'h11;
    mem[1] = 8'h22;
  endtask

  always_ff @(posedge clk) begin
    if (rst) fill();
    else mem[a[1:0]] <= a;
    q <= mem[a[1:0]];
  end
endmodule
