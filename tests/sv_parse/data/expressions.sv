// Operators, precedence and expression forms.
module expressions;
    logic [31:0] a, b, c, r;
    logic signed [15:0] s;
    logic [7:0] q [$];
    logic [7:0] bytes [4];
    real x;
    string str;
    initial begin
        r = a + b - c * a / b % c ** 2;
        r = -a + ~b & |c ^ ~^a | ~&b ^~ ~|c;
        r = !a && b || c;
        r = a << 2 >> 1 <<< 3 >>> 4;
        r = a < b <= c > a >= b;
        r = a == b != c === a !== b ==? c !=? a;
        r = a ? b : c ? a : b;
        r = a inside {[0:3], 5, c};
        r = a inside {1, [2:$]};
        r = {a, b[3:0], 4'hF};
        r = {4{a[0]}};
        r = {2{a, b}};
        r = {<<{a}};
        r = {>>8{a, b}};
        r = {<<byte{a with [0+:2]}};
        r = {<<4{bytes with [1:2]}};
        r = 'h1F + 'o17 + 'b101 + 'd9 + 32'sd5 + 8'hx_Z + 16'b0000_1111 + 4'sb1?0z;
        r = '1 + '0 + 'x + 'z;
        x = 1.0 + 2.5e-3 + 1E9 + 0.5;
        str = "tab\there\"quote\x41\101";
        r = a.b.c[1].d;
        r = $clog2(32) + $signed(s) + $unsigned(s) + $bits(r);
        r = f(a, , .named(b));
        r = f();
        r = $root.expressions.a;
        r = (a + b) * (c - a);
        r = (1:2:3);
        r = a++ + --b;
        r = (a = b);
        r = (a += 2);
        r = q[$];
        r = q[1:$];
        q = {q, 8'h1};
        q = {};
        r = q.size();
        r = bytes.sum() with (item * 2);
        r = bytes.find_first_index(x) with (x > 2);
        r = a -> b;
        r = a <-> b;
        r = std::randomize(a);
        r = - - a;
        r = a[b[c[0]]];
        r = 8'(a) + type(a)'(b);
        r = 2 ** 3 ** 2;
    end
    function int f(int x = 0, int y = 1, int named = 2);
        return x + y + named;
    endfunction
endmodule
