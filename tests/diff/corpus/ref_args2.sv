// ref arguments (IEEE 1800 13.5.2) that name their actual: of functions called as values
// (an element with a variable index, one out of range, two formals bound to one element,
// a write seen at once by a read of the variable's own name), of whole unpacked arrays
// (one and two dimensions, one-bit elements, an array formal passed on to another ref, a
// routine's local array) and of strings. Icarus 11 has no ref arguments: the golden is
// Icarus's trace of the same module with each call written out in place, which by 13.5.2
// computes the same values.
module ref_args2(
  input logic clk,
  input logic rst,
  input logic [7:0] a,
  input logic [2:0] k,
  output logic [7:0] o1,
  output logic [7:0] o2,
  output logic [7:0] o3,
  output logic [7:0] o4,
  output logic [7:0] o5,
  output logic [3:0] o6,
  output logic [15:0] o7,
  output logic [7:0] o8,
  output logic [7:0] o9
);
  logic [7:0] mem [4];
  logic fl [0:3];
  logic [3:0] grid [2][3];
  string s;

  // The element's value, counted up in place.
  function automatic logic [7:0] take(ref logic [7:0] m);
    take = m;
    m = m + 8'd1;
  endfunction
  // p is written, then q read: bound to one element, q sees the write.
  function automatic logic [7:0] pair(ref logic [7:0] p, const ref logic [7:0] q);
    p = p ^ 8'h5a;
    return q;
  endfunction
  // A write through the formal, then a read of mem[1] by its own name.
  function automatic logic [7:0] poke(ref logic [7:0] x, input logic [7:0] v);
    x = v;
    return mem[1];
  endfunction
  task automatic rotate(ref logic [7:0] arr [4]);
    logic [7:0] t;
    t = arr[0];
    for (int i = 0; i < 3; i++) arr[i] = arr[i + 1];
    arr[3] = t;
  endtask
  function automatic logic [7:0] total(const ref logic [7:0] arr [4]);
    total = 8'd0;
    for (int i = 0; i < 4; i++) total = total + arr[i];
  endfunction
  task automatic rotate_twice(ref logic [7:0] arr [4], output logic [7:0] sum);
    rotate(arr);
    rotate(arr);
    arr[2] = arr[2] + 8'd3;
    sum = total(arr);
  endtask
  function automatic logic [3:0] flip(ref logic b [0:3], input logic [1:0] at);
    b[at] = ~b[at];
    return {b[0], b[1], b[2], b[3]};
  endfunction
  task automatic fill(ref logic [3:0] g [2][3], input logic [3:0] v);
    for (int i = 0; i < 2; i++)
      for (int j = 0; j < 3; j++)
        g[i][j] = v + 4'(i * 3 + j);
  endtask
  task automatic append(ref string str, input logic [7:0] c);
    if (str.len() >= 6) str = "";
    if (c[0]) str = {str, "a"};
    else str = {str, "bc"};
  endtask
  function automatic int count(const ref string str);
    return str.len();
  endfunction
  function automatic void double_all(ref logic [7:0] arr [4]);
    for (int i = 0; i < 4; i++) arr[i] = arr[i] * 8'd2;
  endfunction
  // A routine's local array bound to ref formals.
  function automatic logic [7:0] local_sum(input logic [7:0] x);
    logic [7:0] loc [4];
    for (int i = 0; i < 4; i++) loc[i] = x + 8'(i);
    double_all(loc);
    return total(loc) ^ loc[1];
  endfunction

  always_ff @(posedge clk) begin
    logic [7:0] sum;
    if (rst) begin
      for (int i = 0; i < 4; i++) mem[i] = 8'(i * 16 + 1);
      for (int i = 0; i < 4; i++) fl[i] = 1'b0;
      s = "";
    end else begin
      o1 <= take(mem[k[1:0]]) + 8'd1;
      o2 <= pair(mem[0], mem[k[1:0]]);
      o3 <= poke(mem[k[1:0]], a);
      rotate_twice(mem, sum);
      o4 <= sum;
      o5 <= take(mem[k]);
      o6 <= flip(fl, a[1:0]);
      fill(grid, a[3:0]);
      append(s, a);
      o7 <= {grid[0][0], grid[1][2], grid[k[0]][1], 4'(count(s))};
      o8 <= (s.len() > 0) ? s[s.len() - 1] : 8'd0;
      o9 <= local_sum(a);
    end
  end
endmodule
