// Basic RTL: modules, ports, parameters, nets, processes, generate, instances.
`timescale 1ns / 1ps
`default_nettype wire

module counter #(
    parameter int WIDTH = 8,
    parameter logic [WIDTH-1:0] RESET_VALUE = '0,
    localparam MAX = (1 << WIDTH) - 1,
    parameter type T = logic [3:0], U = bit
) (
    input  logic             clk,
    input  logic             rst_n,
    input  wire              en, load,
    input  var logic [WIDTH-1:0] d,
    output logic [WIDTH-1:0] q,
    output reg               wrap = 1'b0,
    inout  tri               bus,
    ref    int               counter_ref
);
    (* keep = "true", mark *) logic [WIDTH-1:0] next_q;
    wire [3:0] a, b = 4'hF;
    wire signed [7:0] #(1, 2) delayed;
    tri1 pulled;
    supply0 gnd;
    wand (strong0, weak1) wired_and;
    trireg (medium) charged;
    uwire single_driver;
    logic [7:0] mem [0:15];
    logic [3:0][7:0] packed_2d;
    int unsigned count_u;
    integer i;
    real r = 1.5e3;
    shortreal sr;
    realtime rt;
    time t0 = 10ns;
    string s = "hello\n";
    chandle handle;
    event ev;
    byte b8;
    shortint si;
    longint li;
    bit [0:0] bit1;
    const int CONST_VALUE = 42;
    static int static_value;
    var logic v_logic;
    genvar gv;

    assign next_q = (q == MAX[WIDTH-1:0]) ? RESET_VALUE : q + 1'b1;
    assign #5 a = b;
    assign (strong1, pull0) #(1:2:3) single_driver = en, pulled = 1'b1;

    always_ff @(posedge clk or negedge rst_n) begin : seq
        if (!rst_n) q <= RESET_VALUE;
        else if (load) q <= d;
        else if (en) q <= #1 next_q;
    end : seq

    always_comb begin
        wrap = 1'b0;
        if (q == MAX) wrap = 1'b1;
    end

    always_latch if (en) count_u <= d;

    always @(*) i = q;
    always @* i = q + 1;
    always @(a, b or posedge clk iff en) i = 0;
    always @(edge clk) ;

    initial begin
        i = 0;
        #10 i = 1;
        @(posedge clk);
        wait (en) i = 2;
        repeat (3) @(negedge clk);
        i = repeat (2) @(posedge clk) 5;
    end

    final $display("done");

    generate
        for (genvar k = 0; k < 4; k++) begin : g_loop
            wire w;
            assign w = d[k];
        end
        if (WIDTH > 4) begin : g_wide
            logic extra;
        end else begin : g_narrow
            logic little;
        end
        case (WIDTH)
            8: begin : g8 end
            16, 32: ;
            default: begin end
        endcase
    endgenerate

    for (gv = 0; gv < 2; gv = gv + 1) begin
        sub #(.W(4)) u_sub (.clk, .data(d[3:0]), .out());
    end

    if (1) begin : named_if
    end

    sub u_sub1 (clk, d[3:0], );
    sub #(4, 8) u_sub2 (.*);
    sub #(.W(logic [3:0])) u_arr [3:0] (.clk(clk), .data({4{1'b0}}), .out(a));

    defparam u_sub1.W = 4, u_sub2.W = 2;

    function automatic int add(input int x, y = 1);
        return x + y;
    endfunction : add

    function [7:0] legacy;
        input [7:0] in_v;
        integer n;
        begin
            legacy = in_v;
        end
    endfunction

    function void show();
    endfunction

    task automatic pulse(output logic o, input int cycles = 2);
        o = 1;
        repeat (cycles) @(posedge clk);
        o = 0;
    endtask

    task legacy_task;
        input x;
        begin
            #1;
        end
    endtask
endmodule : counter

module sub #(parameter W = 8) (input clk, input [W-1:0] data, output [W-1:0] out);
    assign out = data;
endmodule

module nonansi(a, b, c, .d(e), {f, g});
    input a;
    input [3:0] b;
    output reg c;
    output e;
    inout f, g;
    wire e;
endmodule

macromodule mm;
endmodule

module automatic with_imports import pkg_a::*, pkg_b::item; #(P = 1) (output logic o);
endmodule

module empty_ports();
endmodule

module wild(.*);
endmodule
