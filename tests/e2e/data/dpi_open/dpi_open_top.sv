// Unpacked arrays handed to C through DPI open arrays: two-state and
// four-state elements, one to three dimensions, elements wider than 32 bits,
// input, output and inout. The C side is open_arrays.c beside this file; each
// function returns a code shown on an output (-1 when one of its checks
// failed). The elements written back are seen in the arrays themselves, and for
// the three-dimensional array, which VPI does not reach, on outputs. Arrays of
// reals and shortreals are arrays of C doubles and floats. Arrays of
// other bounds than [0:n-1] show their own bounds to C, and chandles made by C
// are kept in variables, compared and handed back, tested as conditions (null
// is false), chosen by ?:, passed to the model's own routines and through ports.
module handle_holder (input chandle h_in, input logic pick, output chandle h_out);
    assign h_out = pick ? h_in : null;
endmodule

module dpi_open_top (
    input  logic        clk,
    output int          bytes_sum,
    output int          logic_code,
    output int          matrix_sum,
    output int          cube_code,
    output int          wide_code,
    output int          scope_code,
    output logic [39:0] cube000,
    output logic [39:0] cube110,
    output logic [39:0] cube111,
    output int          bounds_code,
    output int          c_types_code,
    output logic [3:0]  flags_back,
    output int          handle_flags,
    output int          handle_next,
    output int          handle_logic,
    output int          handle_port,
    output int          packed_code,
    output int          reals_code,
    output int          reals_back
);
    import "DPI-C" function int bytes_probe(input bit [7:0] a[]);
    import "DPI-C" function int logic_swap(inout logic [3:0] a[]);
    import "DPI-C" function int matrix_fill(output bit [15:0] m[][]);
    import "DPI-C" function int cube_probe(inout logic [39:0] c[][][]);
    import "DPI-C" function int wide_probe(inout bit [69:0] w[]);
    import "DPI-C" function int scope_probe();
    import "DPI-C" function void ramp_fill(output int r[], input int base);
    import "DPI-C" function int grid_probe(input bit [7:0] g[][]);
    import "DPI-C" function int c_types_probe(input byte b[], inout logic l[], input shortint s[]);
    import "DPI-C" function int packed_bounds_probe(input bit [0:7] up[], input logic [12:5] down[]);
    import "DPI-C" function int reals_probe(input real r[], inout shortreal s[], output real o[][]);
    import "DPI-C" function chandle counter_new(input int start);
    import "DPI-C" function int counter_next(input chandle c);
    import "DPI-C" function void counter_renew(inout chandle c, output chandle old);

    bit   [7:0]  bytes_a [4];
    logic [3:0]  nibbles [3];
    bit   [15:0] matrix  [2][3];
    logic [39:0] cube    [2][2][2];
    bit   [69:0] wide    [2];
    int          ramp    [4:1];
    bit   [7:0]  grid    [1:2][3:0];
    byte         signed_bytes [3];
    logic        flags   [4];
    shortint     shorts  [2];
    bit   [0:7]  up      [2];
    logic [12:5] down    [3];
    real         rvals   [3];
    shortreal    svals   [2];
    real         ovals   [2][2];
    chandle      counter;
    chandle      spare;
    chandle      old;
    chandle      nothing;
    chandle      chosen;
    chandle      through;
    chandle      dropped;
    logic        unknown;

    function automatic int next_or(input chandle c, input int fallback);
        return c ? counter_next(c) : fallback;
    endfunction
    function automatic chandle first_of(input chandle a, input chandle b);
        if (a) return a;
        return b;
    endfunction
    task automatic pick_handle(input chandle a, input chandle b, input bit first, output chandle picked);
        picked = first ? a : b;
    endtask

    handle_holder keep(.h_in(counter), .pick(1'b1), .h_out(through));
    handle_holder drop(.h_in(counter), .pick(1'b0), .h_out(dropped));
    assign handle_port = (through == counter && counter != null ? 1 : 0) + (dropped == null ? 2 : 0);

    initial begin
        bytes_a[0] = 8'd1;
        bytes_a[1] = 8'd2;
        bytes_a[2] = 8'd3;
        bytes_a[3] = 8'd200;
        bytes_sum = bytes_probe(bytes_a);

        nibbles[0] = 4'b01xz;
        nibbles[1] = 4'bzzzz;
        nibbles[2] = 4'b1010;
        logic_code = logic_swap(nibbles);

        matrix_sum = matrix_fill(matrix);

        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++)
                for (int k = 0; k < 2; k++)
                    cube[i][j][k] = {8'(4 * i + 2 * j + k), 32'hA5A50000 + 32'(4 * i + 2 * j + k)};
        cube[1][1][1] = {8'hxx, 32'h1};
        cube_code = cube_probe(cube);
        cube000 = cube[0][0][0];
        cube110 = cube[1][1][0];
        cube111 = cube[1][1][1];

        wide[0] = {6'h2A, 32'h1, 32'h3};
        wide_code = wide_probe(wide);

        scope_code = scope_probe();

        // ramp[i] = 100 + i, written by C through the indices of [4:1].
        ramp_fill(ramp, 100);
        for (int i = 1; i <= 2; i++)
            for (int j = 0; j <= 3; j++)
                grid[i][j] = 8'(16 * i + j);
        bounds_code = grid_probe(grid);

        // Elements of C types are laid out as those types: char, svLogic, short.
        signed_bytes[0] = 8'sd5;
        signed_bytes[1] = -8'sd2;
        signed_bytes[2] = 8'sd100;
        flags[0] = 1'b0;
        flags[1] = 1'b1;
        flags[2] = 1'bz;
        flags[3] = 1'bx;
        shorts[0] = -16'sd300;
        shorts[1] = 16'sd7;
        c_types_code = c_types_probe(signed_bytes, flags, shorts);
        flags_back = {flags[0], flags[1], flags[2], flags[3]};

        // Elements declared with packed bounds of their own show those bounds to C.
        up[0] = 8'd3;
        down[2] = 8'd4;
        packed_code = packed_bounds_probe(up, down);

        // Reals and shortreals are C doubles and floats; C writes back svals and ovals.
        rvals[0] = 1.5;
        rvals[1] = -0.25;
        rvals[2] = 2.75;
        svals[0] = 0.5;
        svals[1] = 3.0;
        reals_code = reals_probe(rvals, svals, ovals);
        reals_back = $rtoi(svals[0] * 10.0 + svals[1] * 100.0 + ovals[1][1] * 8.0 + ovals[0][1] * 1000.0);

        // spare starts null; counter and spare then share one C object until
        // counter_renew gives spare a new one and hands the shared one back.
        handle_flags = 0;
        if (spare == null) handle_flags = handle_flags + 1;
        counter = counter_new(40);
        if (counter != null) handle_flags = handle_flags + 2;
        handle_next = counter_next(counter);
        spare = counter;
        if (spare == counter) handle_flags = handle_flags + 4;
        counter_renew(spare, old);
        if (old == counter) handle_flags = handle_flags + 8;
        if (spare != counter && spare != null) handle_flags = handle_flags + 16;
        handle_next = counter_next(counter) + 1000 * counter_next(spare);

        // nothing stays null: false as a condition; an unknown ?: condition gives null.
        handle_logic = 0;
        unknown = 1'bx;
        if (counter) handle_logic = handle_logic + 1;
        if (!nothing) handle_logic = handle_logic + 2;
        if (counter && spare) handle_logic = handle_logic + 4;
        if (nothing || counter) handle_logic = handle_logic + 8;
        if (!(nothing && counter)) handle_logic = handle_logic + 16;
        pick_handle(nothing, spare, handle_logic[0], chosen);
        if (chosen == null) handle_logic = handle_logic + 32;
        chosen = unknown ? counter : spare;
        if (chosen == null) handle_logic = handle_logic + 64;
        if (first_of(nothing, counter) == counter && first_of(spare, counter) == spare) handle_logic = handle_logic + 128;
        handle_logic = handle_logic + 1000 * next_or(nothing ? counter : spare, -5) + 100000 * next_or(nothing, 7);
    end
endmodule
