// A valid/ready pipeline stage with a skid buffer and a small credit counter.
module h_skid (
  input logic clk,
  input logic rst,
  input logic [2:0] ctl,
  input logic [31:0] in_data,
  output logic in_ready,
  output logic out_valid,
  output logic [31:0] out_data,
  output logic [7:0] credits,
  output logic [15:0] checksum
);
  logic in_valid, out_ready;
  logic skid_full;
  logic [31:0] skid;
  assign in_valid = ctl[0];
  assign out_ready = ctl[1] | ctl[2];

  assign in_ready = !skid_full;

  always_ff @(posedge clk) begin
    if (rst) begin
      out_valid <= 1'b0;
      out_data <= '0;
      skid_full <= 1'b0;
      skid <= '0;
      credits <= 8'd4;
      checksum <= '0;
    end else begin
      if (out_valid && out_ready) checksum <= checksum + out_data[15:0] ^ out_data[31:16];
      if (!out_valid || out_ready) begin
        if (skid_full) begin
          out_data <= skid;
          out_valid <= 1'b1;
          skid_full <= 1'b0;
        end else begin
          out_valid <= in_valid;
          if (in_valid) out_data <= in_data;
        end
      end else if (in_valid && in_ready) begin
        skid <= in_data;
        skid_full <= 1'b1;
      end
      case ({in_valid && in_ready, out_valid && out_ready})
        2'b10: credits <= (credits == 0) ? credits : credits - 1;
        2'b01: credits <= (credits == 8'd4) ? credits : credits + 1;
        default: ;
      endcase
    end
  end
endmodule
