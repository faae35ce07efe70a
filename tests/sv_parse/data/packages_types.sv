// Packages, imports, typedefs, enums, structs, unions and type operators.
package pkg_a;
    typedef enum logic [1:0] { IDLE, RUN = 2'd2, DONE } state_t;
    typedef enum { A[3], B[2:4] = 10, C } ranged_t;
    typedef struct packed signed {
        logic [3:0] hi;
        logic [3:0] lo;
    } byte_t;
    typedef union packed { byte_t b; logic [7:0] raw; } view_t;
    typedef union tagged { int i; real r; void nothing; } tagged_t;
    typedef struct { int a; rand bit [2:0] b [4]; string name; } record_t;
    typedef byte_t byte_array_t [4];
    typedef int queue_t [$];
    typedef int bounded_q_t [$:15];
    typedef int dyn_t [];
    typedef int assoc_t [string];
    typedef int wild_assoc_t [*];
    typedef forward_t;
    typedef enum fwd_enum_t;
    typedef struct fwd_struct_t;
    typedef class fwd_class_t;
    typedef interface class fwd_if_class_t;
    parameter int P = 3;
    localparam byte_t ZERO = '0;
    function automatic int twice(int x);
        return 2 * x;
    endfunction
    export pkg_b::*;
    export *::*;
endpackage : pkg_a

package automatic pkg_b;
    import pkg_a::*;
    import pkg_a::state_t, pkg_a::IDLE;
    int item;
    var type(item) copy;
    type(pkg_a::P) p_copy;
endpackage

import pkg_a::*;
int unit_counter;
function void unit_function(); endfunction
typedef logic [7:0] unit_byte_t;
timeunit 1ns;
timeprecision 1ps;

module types_user;
    timeunit 1ns / 1ps;
    pkg_a::state_t st = pkg_a::IDLE;
    $unit::unit_byte_t ub;
    state_t s2;
    byte_t bt;
    view_t vw;
    record_t rec = '{a: 1, b: '{default: 0}, name: "x"};
    byte_array_t arr = '{4{8'h00}};
    queue_t q = {};
    dyn_t d;
    assoc_t aa;
    enum bit { OFF, ON } sw;
    struct packed { logic x; logic [2:0] y; } anon;
    logic [7:0] cast_target;
    initial begin
        cast_target = byte_t'(8'hA5);
        cast_target = 8'(bt);
        cast_target = signed'(cast_target);
        cast_target = unsigned'(cast_target);
        cast_target = const'(cast_target);
        cast_target = type(cast_target)'(1);
        void'(pkg_a::twice(2));
        rec = record_t'{1, '{1, 2, 3, 4}, "y"};
        rec = '{int: 0, string: "", default: '0};
        d = new[4];
        d = new[8](d);
        q.push_back(1);
        st = st.next();
        $display("%0d", $bits(byte_t), $size(arr), $bits(logic [3:0]));
        vw = tagged b 8'h0;
    end
endmodule
