// Icarus Verilog bench that applies the stimulus of nets.script to the nets module and prints
// the samples in the client's trace form, from which nets.golden was recorded:
//   iverilog -g2012 -o nets_tb nets.sv nets_icarus_tb.sv && vvp -n nets_tb | grep '^t=' > nets.golden
module nets_icarus_tb;
    reg en0, en1;
    reg [7:0] d0, d1;
    reg [3:0] g;
    nets dut (.en0(en0), .en1(en1), .d0(d0), .d1(d1), .g(g));

    task automatic apply(input reg e0, input reg e1, input reg [7:0] v0, input reg [7:0] v1, input reg [3:0] gv);
        begin
            en0 = e0; en1 = e1; d0 = v0; d1 = v1; g = gv;
            #0 $strobe("t=%0t bus=%b held=%b parts=%b lone=%b halves=%b w1=%b wa=%b wo=%b t0=%b t1=%b t1p=%b t1s=%b tand=%b tor=%b narrow=%b wide=%b n1=%b n2=%b b1=%b b2=%b bz_in=%b a4=%b o4=%b x4=%b na4=%b no4=%b xn4=%b az=%b bi0=%b bi1=%b ni0=%b ni1=%b bx=%b ga=%b gn=%b mux=%b",
                $time, dut.bus, dut.held, dut.parts, dut.lone, dut.halves, dut.w1, dut.wa, dut.wo, dut.t0, dut.t1, dut.t1p,
                dut.t1s, dut.tand, dut.tor, dut.narrow, dut.wide, dut.n1, dut.n2, dut.b1, dut.b2, dut.bz_in, dut.a4, dut.o4, dut.x4, dut.na4, dut.no4, dut.xn4,
                dut.az, dut.bi0, dut.bi1, dut.ni0, dut.ni1, dut.bx, dut.ga, dut.gn, dut.mux);
        end
    endtask

    initial begin
        #10 apply(0, 0, 8'h00, 8'h00, 4'h0);
        #10 apply(1, 0, 8'ha5, 8'h3c, 4'hf);
        #10 apply(0, 1, 8'ha5, 8'h3c, 4'h1);
        #10 apply(1, 1, 8'hf0, 8'hf0, 4'h6);
        #10 apply(1, 1, 8'h0f, 8'h33, 4'h8);
        #10 apply(0, 1, 8'h81, 8'h7e, 4'ha);
        #10 apply(1, 0, 8'h5a, 8'hc3, 4'h7);
        #10 apply(0, 0, 8'hff, 8'hff, 4'h3);
    end
endmodule
