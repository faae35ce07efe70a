// A combinational 8-bit ALU with carry and zero flags.
module alu (
    input  logic [7:0] a,
    input  logic [7:0] b,
    input  logic [2:0] op,
    output logic [7:0] y,
    output logic       carry,
    output logic       zero
);
    logic [8:0] wide;

    always_comb begin
        case (op)
            3'd0: wide = {1'b0, a} + {1'b0, b};
            3'd1: wide = {1'b0, a} - {1'b0, b};
            3'd2: wide = {1'b0, a & b};
            3'd3: wide = {1'b0, a | b};
            3'd4: wide = {1'b0, a ^ b};
            3'd5: wide = {a, 1'b0};
            3'd6: wide = {1'b0, ~a};
            default: wide = {8'd0, a < b};
        endcase
    end

    assign y = wide[7:0];
    assign carry = wide[8];
    assign zero = (y == 8'd0);
endmodule
