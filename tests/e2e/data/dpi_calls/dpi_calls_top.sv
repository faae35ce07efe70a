// Calls into C through DPI: string arguments and results under the C
// function's own name, arguments built from casts and nested calls, packed
// vectors in the svBitVecVal and svLogicVecVal layouts, output and inout
// arguments of every C type, and C code calling an exported function and an
// exported task back. The C side is dpi_calls.c beside this file. An import
// that the C code does not define is called only when `probe_missing` rises.
// One import is declared in a package and reaches the module through `import`.
package dpi_calls_pkg;
    import "DPI-C" function int add_scaled(input int a, input int b);
endpackage

module dpi_calls_top (
    input  logic       probe_missing,
    output int         name_len,
    output int         greet_len,
    output int         cast_sum,
    output int         vec_sum,
    output int         o_int,
    output bit         o_bit,
    output logic       o_logic,
    output byte        o_byte,
    output shortint    o_short,
    output longint     o_long,
    output bit   [7:0] o_b8,
    output logic [7:0] o_l8,
    output int         io_int,
    output bit   [7:0] io_b8,
    output logic [7:0] io_l8,
    output int         out_str_len,
    output int         export_code,
    output int         bumps,
    output int         real_x4,
    output int         edit_len,
    output int         missing_code
);
    import "DPI-C" function int name_length(input string s);
    import "DPI-C" function string greeting(input int n);
    import dpi_calls_pkg::*;
    import "DPI-C" function int vec_code(input bit [7:0] a, input logic [7:0] b);
    import "DPI-C" function void fill_outputs(
        output int oi, output bit ob, output logic ol, output byte oy, output shortint os,
        output longint ol64, output bit [7:0] ob8, output logic [7:0] ol8,
        inout int ioi, inout bit [7:0] iob8, inout logic [7:0] iol8, output string ostr);
    import "DPI-C" function void more_outputs(output real r, inout string s);
    import "DPI-C" context function int call_exports(input int x);
    import "DPI-C" function int not_in_c(input int x);

    export "DPI-C" function twice;
    export "DPI-C" c_bump = task bump;
    export "DPI-C" function mirror;

    function int twice(input int v);
        return 2 * v;
    endfunction

    function int mirror(input logic [7:0] v, output bit [7:0] flipped);
        flipped = ~v;
        return int'(v) + 1;
    endfunction

    task bump(input int by);
        bumps = bumps + by;
    endtask

    bit [7:0] narrow;
    shortint  neg;
    string    text;
    string    edited;
    real      rv;

    initial begin
        bumps = 0;
        narrow = 8'd200;
        neg = -16'sd7;
        name_len = name_length("korvel");
        greet_len = name_length(greeting(2));
        cast_sum = add_scaled(int'(narrow) + 1, int'(neg >>> 1));
        vec_sum = vec_code(narrow, 8'b1010xz01);
        io_int = 5;
        io_b8 = 8'h0F;
        io_l8 = 8'b01xz01xz;
        fill_outputs(o_int, o_bit, o_logic, o_byte, o_short, o_long, o_b8, o_l8, io_int, io_b8, io_l8, text);
        out_str_len = name_length(text);
        edited = "abc";
        more_outputs(rv, edited);
        real_x4 = int'(rv * 4.0);
        edit_len = name_length(edited);
        export_code = call_exports(21);
    end

    always @(posedge probe_missing) missing_code = not_in_c(1);
endmodule
