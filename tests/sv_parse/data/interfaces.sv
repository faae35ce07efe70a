// Interfaces, modports, interface ports and virtual interfaces.
interface bus_if #(parameter int W = 8) (input logic clk);
    logic [W-1:0] data;
    logic valid, ready;
    modport master (output data, valid, input ready, import send, export task recv(), input .clk_alias(clk));
    modport slave (input data, valid, output ready, clocking cb);
    clocking cb @(posedge clk);
        default input #1step output #2;
        input data, valid;
        output ready;
    endclocking
    task send(input logic [W-1:0] d);
        data <= d;
        valid <= 1'b1;
    endtask
    function automatic logic is_idle();
        return !valid;
    endfunction
endinterface : bus_if

interface simple_if;
    logic a;
endinterface

module producer (bus_if.master bus, interface generic, simple_if plain, simple_if arr [4]);
    always_ff @(posedge bus.clk) bus.data <= bus.data + 1;
    assign arr[2].a = generic.a;
endmodule

module consumer (interface.slave bus);
    virtual bus_if #(8) vif;
    virtual interface bus_if.slave vif_s;
    virtual simple_if vifs [2];
    initial begin
        vif = null;
        vif.valid = 0;
        @(vif.cb);
    end
endmodule

module top;
    logic clk;
    bus_if #(.W(8)) bus (.clk(clk));
    bus_if bus_array [2] (clk);
    simple_if s ();
    simple_if sa [4] ();
    producer p (.bus(bus.master), .generic(s), .plain(s), .arr(sa));
    consumer c (bus);
endmodule
