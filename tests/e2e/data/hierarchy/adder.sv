// A W-bit adder; the sum wraps at 2**W.
module adder #(parameter int W = 4) (
    input  logic [W-1:0] x,
    input  logic [W-1:0] y,
    output logic [W-1:0] s
);
    assign s = x + y;
endmodule
