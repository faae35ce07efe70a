// Gate-level primitives and user-defined primitives (Verilog style).
primitive mux_udp (out, sel, a, b);
    output out;
    input sel, a, b;
    table
    // sel a b : out
        0 1 ? : 1;
        0 0 ? : 0;
        1 ? 1 : 1;
        1 ? 0 : 0;
        x 0 0 : 0;
    endtable
endprimitive

primitive dff_udp (output reg q, input d, clk);
    initial q = 1'b0;
    table
        ? (01) : ? : -;
        1 (01) : ? : 1;
        0 r    : ? : 0;
        * ?    : ? : -;
    endtable
endprimitive

module gates (input a, b, c, en, output y1, y2, y3, y4);
    wire w1, w2, w3;
    and g1 (w1, a, b);
    nand #(1, 2) g2 (w2, a, b, c);
    or (w3, a, b);
    nor (strong0, weak1) g4 (y1, a, b);
    xor #3 g5 (y2, a, b), g6 (y3, b, c);
    xnor g7 (y4, a, b);
    buf b1 (w1, w2, a);
    not #(1:2:3) n1 (w2, a);
    bufif0 bz0 (w3, a, en);
    bufif1 bz1 (w3, a, en);
    notif0 nz0 (w3, a, en);
    notif1 nz1 (w3, a, en);
    nmos m1 (w1, a, en);
    pmos m2 (w1, a, en);
    rnmos m3 (w1, a, en);
    rpmos m4 (w1, a, en);
    cmos m5 (w1, a, en, b);
    rcmos m6 (w1, a, en, b);
    tran t1 (w1, w2);
    rtran t2 (w1, w2);
    tranif0 t3 (w1, w2, en);
    tranif1 t4 (w1, w2, en);
    rtranif0 t5 (w1, w2, en);
    rtranif1 t6 (w1, w2, en);
    pullup (w3);
    pulldown (strong0) pd (w2);
    and garr [3:0] (w1, a, b);
    mux_udp u1 (y1, a, b, c);
    dff_udp u2 (y2, a, b);
endmodule

module old_style (clk, d, q);
    input clk;
    input [7:0] d;
    output [7:0] q;
    reg [7:0] q;
    integer k;
    parameter DEPTH = 4;
    always @(posedge clk)
    begin
        q = d;
        for (k = 0; k < DEPTH; k = k + 1)
            q = q + 1;
    end
endmodule
