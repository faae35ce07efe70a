// Unpacked structs with unpacked-union members: a union member written through one of its
// members and read through the others (every member starts at the union's lowest bit), unions
// in arrays of structs written by clocked logic, and the start value of a union (its first
// member's, x for four-state bits). Icarus 11 has no unpacked structs or unions: the golden is
// its trace of the same module with each struct member declared as a variable of its own and
// each union as one vector as wide as its widest member, which by IEEE 1800 7.3 and 7.4 reads
// the same values.
module struct_union_members(
  input logic clk,
  input logic rst,
  input logic [7:0] d,
  input logic [15:0] e,
  output logic [31:0] y,
  output logic [7:0] z,
  output logic [15:0] w,
  output logic [31:0] q
);
  typedef union { logic [31:0] word; int count; logic [7:0] low; } u_t;
  typedef struct { logic [7:0] tag; u_t u; logic [15:0] tail; } s_t;
  s_t st;
  s_t arr [0:1];
  always_comb begin
    st.tag = d;
    st.u.word = {e, d, 8'h5a};
    st.tail = e ^ 16'h00ff;
    y = st.u.count + 1;
    z = st.u.low ^ st.tag;
    w = st.tail;
  end
  always_ff @(posedge clk) begin
    arr[d[0]].u.low <= d;
    arr[d[1]].tag <= d ^ 8'h0f;
    if (d[2]) arr[0].u.count <= 32'(e) - 1;
  end
  assign q = arr[0].u.word ^ {24'd0, arr[1].u.low} ^ {24'd0, arr[1].tag};
endmodule
