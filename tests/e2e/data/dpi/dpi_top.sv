// A design that calls a C function through DPI; the function is defined in
// scale.c beside this file, which korvel finds and builds into the simulator.
module dpi_top (
    input  logic [7:0] a,
    output logic [7:0] y
);
    import "DPI-C" function int scale(input int x);

    always_comb y = 8'(scale(int'(a)));
endmodule
