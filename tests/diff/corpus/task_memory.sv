// A task that writes module memory elements, called from a clocked process:
// its blocking writes are element writes, seen at once by the read of the
// same process.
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
