// Legal code that the language library used to reject, through to simulation:
// an enum whose base type is a typedef name, ?: of two constants of that enum
// and ?: of assignment patterns assigned to a struct, a comment formed by token
// pasting, and hierarchical references into generate blocks (of this module, of
// a child, and of a child inside a generate block) from continuous assignments
// and procedural code. The $display is left out of the model with a warning.
typedef logic [1:0] state_bits_t;

`define QUIET(v) v /``* pasted delimiters make this a comment *``/

module top (
    input  logic       clk,
    input  logic       rst,
    input  logic       sel,
    output logic [1:0] st,
    output logic [1:0] pick,
    output logic [7:0] pair,
    output logic [7:0] tap,
    output logic [7:0] steps,
    output logic [7:0] lane0,
    output logic [7:0] lane2,
    output logic [7:0] own,
    output logic [7:0] inner
);
    typedef enum state_bits_t {IDLE = 2'd0, RUN = 2'd1, DONE = 2'd2} state_t;
    typedef struct packed {
        logic [3:0] hi;
        logic [3:0] lo;
    } pair_t;

    state_t state, choice;
    pair_t  both;

    lanes #(.N(3)) u_lanes (.clk(clk), .rst(rst), .tap(tap), .steps(steps));

    for (genvar k = 0; k < 2; k++) begin : g
        logic [7:0] r;
        always_ff @(posedge clk) r <= rst ? 8'(100 + k) : r + 8'd2;
        lanes #(.N(2)) u (.clk(clk), .rst(rst), .tap(), .steps());
    end

    assign choice = sel ? RUN : DONE;
    assign both = sel ? '{hi: 4'd1, lo: 4'd2} : '{default: 4'hf};

    always_ff @(posedge clk) begin
        if (rst) state <= IDLE;
        else state <= (state == IDLE) ? RUN : ((state == RUN) ? DONE : IDLE);
        if (!rst && state == DONE) $display("state DONE");
    end

    assign st = state;
    assign pick = choice;
    assign pair = both;
    assign lane0 = u_lanes.lane[0].acc;
    always_comb lane2 = top.u_lanes.lane[2].acc;
    assign own = g[1].r + `QUIET(8'd0);
    always_comb inner = g[1].u.lane[1].acc;
endmodule
