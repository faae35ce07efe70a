// A 16 x 8 memory loaded from ram.hex at time 0, with a combinational read
// port (also read by a combinational process), a registered read port and a
// synchronous write port.
module ram (
    input  logic       clk,
    input  logic       we,
    input  logic [3:0] addr,
    input  logic [7:0] wdata,
    output logic [7:0] rdata,
    output logic [7:0] rdata_q,
    output logic [7:0] rdata_c
);
    logic [7:0] mem [0:15];

    initial $readmemh("ram.hex", mem);

    always_ff @(posedge clk) begin
        if (we)
            mem[addr] <= wdata;
        rdata_q <= mem[addr];
    end

    assign rdata = mem[addr];

    // The same read by a process, which runs again only when mem or addr changed.
    always_comb rdata_c = mem[addr];
endmodule
