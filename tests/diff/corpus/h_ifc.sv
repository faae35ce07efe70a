// Interfaces with modports: a valid/ready stream passed from a producer
// through a register stage to a consumer, a parameterised interface, and a
// function of the interface called through its instance. Icarus 11 cannot
// take interface ports: the golden comes from Verilator (--oracle verilator).
module h_ifc(
  input logic clk,
  input logic rst,
  input logic [15:0] data,
  input logic [7:0] stall,
  output logic [15:0] out_data,
  output logic out_valid,
  output logic [31:0] accumulated,
  output logic [7:0] checksum,
  output logic [7:0] beats
);
  h_ifc_stream #(.W(16)) first(.clk(clk));
  h_ifc_stream #(.W(16)) second(.clk(clk));

  h_ifc_source src(.rst(rst), .data(data), .m(first.source));
  h_ifc_stage stage(.rst(rst), .s(first.sink), .m(second.source));
  h_ifc_sink snk(.rst(rst), .stall(stall[0]), .s(second.sink), .total(accumulated), .beats(beats));

  assign out_data = second.data;
  assign out_valid = second.valid;
  assign checksum = second.sum8();
endmodule

interface h_ifc_stream #(parameter int W = 8) (input logic clk);
  logic [W-1:0] data;
  logic valid;
  logic ready;

  function automatic logic [7:0] sum8();
    logic [7:0] s;
    s = '0;
    for (int i = 0; i < W; i += 8) s = s + data[i +: 8];
    return s;
  endfunction

  modport source(input clk, output data, output valid, input ready);
  modport sink(input clk, input data, input valid, output ready, import sum8);
endinterface

module h_ifc_source(
  input logic rst,
  input logic [15:0] data,
  h_ifc_stream.source m
);
  always_ff @(posedge m.clk) begin
    if (rst) begin
      m.valid <= 1'b0;
      m.data <= '0;
    end else if (!m.valid || m.ready) begin
      m.valid <= data[0] | data[1];
      m.data <= data;
    end
  end
endmodule

module h_ifc_stage(
  input logic rst,
  h_ifc_stream.sink s,
  h_ifc_stream.source m
);
  assign s.ready = !m.valid || m.ready;
  always_ff @(posedge s.clk) begin
    if (rst) begin
      m.valid <= 1'b0;
      m.data <= '0;
    end else if (s.ready) begin
      m.valid <= s.valid;
      m.data <= s.data + 16'd1;
    end
  end
endmodule

module h_ifc_sink(
  input logic rst,
  input logic stall,
  h_ifc_stream.sink s,
  output logic [31:0] total,
  output logic [7:0] beats
);
  assign s.ready = !stall;
  always_ff @(posedge s.clk) begin
    if (rst) begin
      total <= '0;
      beats <= '0;
    end else if (s.valid && s.ready) begin
      total <= total + s.data;
      beats <= beats + 8'd1;
    end
  end
endmodule
