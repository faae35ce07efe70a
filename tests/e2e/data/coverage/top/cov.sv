// Coverage design, top: a counter, a three-state machine with a non-sequential
// encoding, a divided clock output and a region excluded by pragmas.
module cov_top (
    input  logic       clk,
    input  logic       rst,
    input  logic       en,
    input  logic       go,
    output logic [3:0] count,
    output logic       busy,
    output logic       div_clk,
    output logic       hit
);
    localparam logic [1:0] IDLE = 2'b00;
    localparam logic [1:0] RUN  = 2'b11;
    localparam logic [1:0] DONE = 2'b10;

    logic [1:0] state;
    logic [1:0] next_state;
    logic [7:0] spare;

    always_ff @(posedge clk) begin
        if (rst)
            count <= 4'd0;
        else if (en) begin
            // coverage point: count_step counter advanced
            count <= count + 4'd1;
        end
    end

    always_comb begin
        next_state = state;
        case (state)
            IDLE: if (go) next_state = RUN;
            RUN: next_state = DONE;
            DONE: next_state = IDLE;
            default: next_state = IDLE;
        endcase
    end

    always_ff @(posedge clk) begin
        if (rst)
            state <= IDLE;
        else
            state <= next_state;
    end

    always_ff @(posedge clk) begin
        div_clk <= ~div_clk;
    end

    always_comb begin
        busy = (state == RUN);
    end

    // coverage off
    always_ff @(posedge clk) begin
        spare <= spare + 8'd1;
    end
    // coverage on

    cov_leaf leaf (.clk(clk), .en(en), .count(count), .hit(hit));
endmodule
