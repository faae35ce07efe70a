// Coverage design, leaf: a file with the same base name as the top's, in
// another folder, holding a coverage point comment of its own.
module cov_leaf (
    input  logic       clk,
    input  logic       en,
    input  logic [3:0] count,
    output logic       hit
);
    always_ff @(posedge clk) begin
        if (en && count == 4'd15) begin
            // coverage point: leaf_wrap counter about to wrap
            hit <= 1'b1;
        end else begin
            hit <= 1'b0;
        end
    end
endmodule
