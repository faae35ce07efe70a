// Multiply driven nets and gate primitives. The client drives the inputs and samples every
// net; the expected trace was recorded from Icarus Verilog running nets_icarus_tb.sv.

// A child whose output drives one part of a parent net.
module nibble_inv (
    input  wire [3:0] i,
    output wire [3:0] o
);
    assign o = ~i;
endmodule

module nets (
    input wire       en0,
    input wire       en1,
    input wire [7:0] d0,
    input wire [7:0] d1,
    input wire [3:0] g
);
    // Two tri-state drivers of one bus: z when both are off, x where they disagree.
    wire [7:0] bus;
    assign bus = en0 ? d0 : 'z;
    assign bus = en1 ? d1 : 'z;

    // An unsized constant driver beside a tri-state driver.
    wire [7:0] held;
    assign held = 0;
    assign held = en0 ? d0 : 'z;

    // Part-select and bit-select drivers of one net; bit 6 has no driver.
    wire [7:0] parts;
    assign parts[3:0] = d0[3:0];
    assign parts[5:4] = en1 ? d1[5:4] : 2'bz;
    assign parts[7] = en0;
    assign parts[7] = en1 ? 1'b1 : 1'bz;

    // A lone bit-select driver: the other bits stay undriven.
    wire [7:0] lone;
    assign lone[2] = en1;

    // A child output driving the low half, a continuous assignment the high half.
    wire [7:0] halves;
    nibble_inv inv (.i(d1[3:0]), .o(halves[3:0]));
    assign halves[7:4] = en0 ? d0[7:4] : 4'bz;

    // One-bit net with an unsized constant driver.
    wire w1;
    assign w1 = 1;
    assign w1 = en1 ? d1[0] : 'z;

    // Wired logic and pulled nets.
    wand [3:0] wa;
    assign wa = d0[3:0];
    assign wa = en0 ? d1[3:0] : 'z;
    wor [3:0] wo;
    assign wo = d0[3:0];
    assign wo = en0 ? d1[3:0] : 'z;
    tri0 [3:0] t0;
    assign t0 = en0 ? d0[3:0] : 'z;
    assign t0 = en1 ? d1[3:0] : 'z;
    tri1 [3:0] t1;
    assign t1 = en0 ? d0[3:0] : 'z;
    assign t1 = en1 ? d1[3:0] : 'z;
    tri1 [3:0] t1p;
    assign t1p[1:0] = en1 ? d1[1:0] : 2'bz;
    tri1 t1s;
    assign t1s = en0 ? d0[0] : 1'bz;
    triand [3:0] tand;
    assign tand = d0[3:0];
    assign tand = d1[3:0];
    trior [3:0] tor;
    assign tor = d0[3:0];
    assign tor = d1[3:0];

    // Drivers narrower and wider than their net: zero-extended and truncated before resolution.
    wire [7:0] narrow;
    assign narrow = d0[3:0];
    assign narrow = en0 ? 8'hff : 'z;
    wire [3:0] wide;
    assign wide = d0;
    assign wide = en1 ? 4'h0 : 4'bz;

    // Buffers and inverters with several outputs.
    wire n1, n2, b1, b2;
    not (n1, n2, g[0]);
    buf (b1, b2, g[1]);
    wire bz_in;
    buf (bz_in, bus[7]);

    // Logic gates with many inputs; an undriven input gives x.
    wire a4, o4, x4, na4, no4, xn4, az;
    and (a4, g[0], g[1], g[2], g[3]);
    or (o4, g[0], g[1], g[2], g[3]);
    xor (x4, g[0], g[1], g[2], g[3]);
    nand (na4, g[0], g[1], g[2], g[3]);
    nor (no4, g[0], g[1], g[2], g[3]);
    xnor (xn4, g[0], g[1], g[2], g[3]);
    and (az, bus[0], g[0]);

    // Tri-state buffers and inverters; a control that is z gives x.
    wire bi0, bi1, ni0, ni1, bx;
    bufif0 (bi0, g[0], en0);
    bufif1 (bi1, g[0], en0);
    notif0 (ni0, g[0], en1);
    notif1 (ni1, g[0], en1);
    bufif1 (bx, g[0], bus[1]);

    // Arrays of gates: vector terminals give each gate one bit, a one-bit terminal is shared;
    // two arrays of tri-state buffers form a multiplexer on one net.
    wire [3:0] ga, gn, mux;
    and ga_arr[3:0] (ga, d0[3:0], d1[3:0]);
    not gn_arr[3:0] (gn, d0[7:4]);
    bufif1 m0[3:0] (mux, d0[3:0], en0);
    bufif0 m1[3:0] (mux, d1[3:0], en0);
endmodule
