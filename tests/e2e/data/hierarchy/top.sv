// A small hierarchy: an 8-bit adder (W overridden to 8) feeding a register,
// and a 4-bit adder with the default width on the low nibbles. OFFSET is
// overridden from the command line and added after the register.
module top #(parameter int OFFSET = 0) (
    input  logic       clk,
    input  logic       rst,
    input  logic [7:0] a,
    input  logic [7:0] b,
    output logic [7:0] sum,
    output logic [7:0] sum_q,
    output logic [7:0] sum_off,
    output logic [3:0] nibble
);
    adder #(.W(8)) u_add (.x(a), .y(b), .s(sum));
    pipe_reg #(.W(8)) u_reg (.clk(clk), .rst(rst), .d(sum), .q(sum_q));
    adder u_nib (.x(a[3:0]), .y(b[3:0]), .s(nibble));
    assign sum_off = sum_q + OFFSET;
endmodule
