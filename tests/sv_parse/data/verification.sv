// Verification constructs parsed as token sequences or statements.
module verification (input logic clk, rst, a, b);
    logic [3:0] cnt;
    sequence s_ab;
        a ##1 b;
    endsequence
    property p_ab;
        @(posedge clk) disable iff (rst) a |-> s_ab;
    endproperty
    default clocking main_cb @(posedge clk);
    endclocking
    default disable iff (rst);
    a_prop: assert property (p_ab) else $error("p_ab failed");
    assume property (@(posedge clk) a |=> b);
    cover property (@(posedge clk) a ##[1:3] b);
    cover sequence (@(posedge clk) a ##1 b);
    restrict property (@(posedge clk) !rst);
    covergroup cg @(posedge clk);
        coverpoint cnt { bins low = {[0:7]}; bins high = {[8:15]}; }
        option.per_instance = 1;
    endgroup
    cg cg_inst = new;
    let max(x, y) = (x > y) ? x : y;
    checker my_check(logic sig);
        assert property (@(posedge clk) sig);
    endchecker
    specify
        specparam t_rise = 1, t_fall = 2;
        (a => b) = (t_rise, t_fall);
    endspecify
    specparam tp = 5;
    initial begin
        expect (@(posedge clk) a ##1 b) else $error("expect failed");
        randsequence (main)
            main : first second;
            first : { cnt = 1; };
            second : { cnt = 2; };
        endsequence
        assert property (@(posedge clk) a);
    end
    always @(posedge clk) begin
        cnt <= cnt + 1;
    end
endmodule

program test_prog (input logic clk);
    initial begin
        @(posedge clk);
        $finish;
    end
endprogram
