// Unpacked arrays handed to C through DPI open arrays: two-state and
// four-state elements, one to three dimensions, elements wider than 32 bits,
// input, output and inout. The C side is open_arrays.c beside this file; each
// function returns a code shown on an output (-1 when one of its checks
// failed). The elements written back are seen in the arrays themselves, and for
// the three-dimensional array, which VPI does not reach, on outputs.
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
    output logic [39:0] cube111
);
    import "DPI-C" function int bytes_probe(input bit [7:0] a[]);
    import "DPI-C" function int logic_swap(inout logic [3:0] a[]);
    import "DPI-C" function int matrix_fill(output bit [15:0] m[][]);
    import "DPI-C" function int cube_probe(inout logic [39:0] c[][][]);
    import "DPI-C" function int wide_probe(inout bit [69:0] w[]);
    import "DPI-C" function int scope_probe();

    bit   [7:0]  bytes_a [4];
    logic [3:0]  nibbles [3];
    bit   [15:0] matrix  [2][3];
    logic [39:0] cube    [2][2][2];
    bit   [69:0] wide    [2];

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
    end
endmodule
