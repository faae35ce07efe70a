// A protected envelope without a key: skipped with a warning, kept as text.
module visible; endmodule
`pragma protect begin_protected
`pragma protect encrypt_agent = "x"
`pragma protect data_block
ABCDEF0123456789+/== garbage ( [ {
`pragma protect end_protected
module after; endmodule
