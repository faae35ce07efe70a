// Directives and macros: the tree keeps them as trivia and prints them back unchanged.
`include "defs.svh"
`include "defs.svh"
`define ADD(a, b = 1) ((a) + (b))
`define STR(x) `"x`"
`define CAT(a, b) a``b
`define MULTI(x) \
    x = x + 1; \
    x = x * 2
`define EMPTY
`ifdef WIDTH
  `define HAVE_WIDTH 1
`elsif OTHER
  this text is disabled and not parsed ((
`else
  `define HAVE_WIDTH 0
`endif
`ifndef NOT_DEFINED
`ifdef HAVE_WIDTH
`define NESTED
`endif
`endif
`timescale 1ns/10ps
`celldefine
`resetall
`begin_keywords "1800-2017"
module macros;
    word_t w;
    int `CAT(my, _var);
    int sum = `ADD(2, {3, 4} == 0 ? 1 : 2);
    int sum_default = `ADD(5);
    string s = `STR(hello);
    initial begin
        `MULTI(my_var);
        $display("%s %0d %s", `__FILE__, `__LINE__, s);
    end
    `EMPTY
endmodule
`end_keywords
`endcelldefine
`undef ADD
`undefineall
`line 100 "renamed.sv" 0
`pragma once_only_unknown
module after_line;
endmodule
