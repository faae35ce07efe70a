// A counter with a derived output and two internal signals that nothing uses.
module dead_signals (
    input  logic       clk,
    input  logic       rst,
    input  logic       en,
    output logic [7:0] count,
    output logic       odd
);
    logic [7:0] next_count;
    logic [7:0] unused_reg;
    wire  [3:0] unused_net;

    assign next_count = count + 8'd3;
    assign odd = count[0];

    always_ff @(posedge clk) begin
        if (rst) count <= 8'd0;
        else if (en) count <= next_count;
    end
endmodule
