// Included into a module body.
logic from_include;
assign from_include = clk;
