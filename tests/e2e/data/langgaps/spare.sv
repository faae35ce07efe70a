// Not part of the simulated design: with --top top, its error is reported and
// the compile goes on.
module spare(output logic q);
    assign q = undeclared_signal;
endmodule
