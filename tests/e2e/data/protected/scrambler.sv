// QZX7-PROTECTED-MARKER: the clear text of the protected module. Its
// encrypted twin must leave no trace of this text in the output directory.
module scrambler (
    input  logic       clk,
    input  logic       rst,
    input  logic [7:0] a,
    input  logic [7:0] b,
    output logic [7:0] mix,
    output logic [7:0] acc
);
    logic [7:0] rotated;
    assign rotated = {a[4:0], a[7:5]};
    assign mix = rotated ^ (b + 8'd37);
    always_ff @(posedge clk) begin
        if (rst)
            acc <= 8'd0;
        else
            acc <= acc + mix;  // QZX7-PROTECTED-MARKER
    end
endmodule
