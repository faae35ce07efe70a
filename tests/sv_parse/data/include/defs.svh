// Included by preprocessor.sv.
`ifndef DEFS_SVH
`define DEFS_SVH
`define WIDTH 16
typedef logic [`WIDTH-1:0] word_t;
`endif
