// The clear-text top of the protected-design tests: it only wires the
// scrambler, whose source is compiled once in clear text and once from an
// IEEE 1735 envelope made for the run.
module top (
    input  logic       clk,
    input  logic       rst,
    input  logic [7:0] a,
    input  logic [7:0] b,
    output logic [7:0] mix,
    output logic [7:0] acc
);
    scrambler u_scrambler (.clk(clk), .rst(rst), .a(a), .b(b), .mix(mix), .acc(acc));
endmodule
