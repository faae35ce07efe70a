// A generate loop of accumulators with a nested block in its last entry. The
// macro's second line follows a `//` comment that ends in a backslash, so it
// still belongs to the macro: every step also counts in `steps`.
`define BUMP(q, amount) \
    q <= q + (amount); // the accumulator steps by its amount \
    steps <= steps + 8'd1;

module lanes #(parameter int N = 3) (
    input  logic       clk,
    input  logic       rst,
    output logic [7:0] tap,
    output logic [7:0] steps
);
    for (genvar i = 0; i < N; i++) begin : lane
        logic [7:0] acc;
        if (i == 0) begin : counted
            always_ff @(posedge clk) begin
                if (rst) begin
                    acc <= 8'd0;
                    steps <= 8'd0;
                end else begin
                    `BUMP(acc, 8'd1)
                end
            end
        end else begin : plain
            always_ff @(posedge clk) acc <= rst ? 8'(10 * i) : acc + 8'(i + 1);
        end
        if (i == N - 1) begin : last
            logic [7:0] twice;
            assign twice = acc << 1;
        end
    end
    assign tap = lane[N-1].last.twice;
endmodule
