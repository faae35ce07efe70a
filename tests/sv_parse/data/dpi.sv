// DPI imports and exports.
package dpi_pkg;
    import "DPI-C" function int c_add(input int a, input int b);
    import "DPI-C" pure function real c_sqrt(real x);
    import "DPI-C" context task c_wait(int cycles);
    import "DPI-C" c_name_fn = function void sv_name_fn(output bit [7:0] o, input bit [] open_bits, input int arr []);
    import "DPI-C" function chandle c_alloc();
    export "DPI-C" function sv_callback;
    export "DPI-C" c_task_name = task sv_task;
    function void sv_callback(int x);
    endfunction
    task sv_task();
    endtask
endpackage

module dpi_user;
    import dpi_pkg::*;
    export "DPI-C" function module_fn;
    function int module_fn();
        return c_add(1, 2);
    endfunction
endmodule
