// Every procedural statement form.
module statements;
    logic clk, a, b, c;
    logic [7:0] v, arr [4][4];
    int i, j, count;
    event e, e2;
    initial begin : outer
        int local_var = 1;
        automatic int auto_var;
        static int static_var;
        localparam int LP = 2;
        typedef logic [3:0] nib_t;
        nib_t nib;
        v = 8'h00;
        v <= 8'hFF;
        v += 1; v -= 1; v *= 2; v /= 2; v %= 3;
        v &= 1; v |= 2; v ^= 3; v <<= 1; v >>= 1; v <<<= 1; v >>>= 1;
        i++; i--; ++i; --i;
        {a, b} = 2'b10;
        v[3:0] = 4'h5;
        v[i+:2] = 2'b11;
        v[7-:2] = 2'b00;
        arr[1][2] = v;
        unique if (a) b = 1; else if (b) c = 1; else c = 0;
        unique0 if (a) b = 0;
        priority if (a) b = 1;
        if (a) begin end else begin end
        case (v)
            8'h00, 8'h01: a = 1;
            8'h02: begin a = 0; end
            default: ;
        endcase
        casez (v) 8'b1???_????: a = 1; default a = 0; endcase
        casex (v) 8'bxx00_0000: a = 1; endcase
        unique case (v) inside
            [0:3], 5: a = 1;
            [8'h10:8'h1F]: a = 0;
        endcase
        priority casez (v) default: ; endcase
        for (int k = 0, m = 1; k < 4; k++, m += 2) count += k;
        for (i = 0; i < 4; i = i + 1) ;
        for (;;) break;
        foreach (arr[x, y]) arr[x][y] = 0;
        foreach (arr[, y]) continue;
        while (i > 0) i--;
        do i++; while (i < 10);
        repeat (4) @(posedge clk);
        forever begin
            #5 clk = ~clk;
            if (clk) break;
        end
        named_stmt: v = 0;
        #1;
        #1.5 a = 1;
        #(2) a = 0;
        #1ns a = 1;
        ##1;
        @e;
        @(e or e2) a = 1;
        @(posedge clk iff a, negedge clk) a = 0;
        wait (a == 1);
        wait fork;
        wait_order (e, e2) a = 1; else a = 0;
        -> e;
        ->> #1 e2;
        disable outer;
        disable fork;
        fork
            a = 1;
            begin b = 1; end
        join
        fork : named_fork a = 0; join_any
        fork join_none
        assign a = b;
        deassign a;
        force b = 1'b1;
        release b;
        assert (a) else $error("a is low");
        assert (a) $display("ok"); else $fatal(1, "bad");
        assume (b);
        cover (c);
        assert #0 (a);
        assert final (b) else $warning("w");
        a = b ? c : a;
        $display("count=%0d", count);
        void'($random);
        return;
    end : outer
    function int f(int x);
        if (x > 0) return x;
        return -x;
    endfunction
    task t;
        randcase
            3: a = 1;
            1: a = 0;
        endcase
    endtask
endmodule
