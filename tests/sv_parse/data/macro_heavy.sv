// Macros and directives in awkward places: port lists, expressions, whole members.
`define DECLARE_REG(name, width) logic [width-1:0] name; \
    always_ff @(posedge clk) name <= '0;
`define FLAG(x) x``_flag
`define IF_ELSE(c, a, b) if (c) a; else b;
`define MSG(text) $display(`"text: %0d`", `__LINE__)
module macro_user (
`include "ports.svh"
`ifdef WITH_DEBUG
    output logic debug,
`endif
    output logic `FLAG(done)
);
`include "body.svh"
    `DECLARE_REG(counter, 8)
    `DECLARE_REG(shadow, 4)
    logic [7:0] value = `ifdef FAST 8'd1 `else 8'd2 `endif ;
    initial begin
        `IF_ELSE(rst_n, counter = 1, counter = 2)
        `MSG(hello world);
    end
    assign `FLAG(done) = &counter;
endmodule
