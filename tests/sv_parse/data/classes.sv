// Classes (parsed; constraints kept as token sequences).
package class_pkg;
    virtual class base #(type T = int, int N = 4);
        protected T items [N];
        static int instances = 0;
        local bit secret;
        rand bit [3:0] r;
        randc bit [1:0] rc;
        const int id = 0;
        constraint c_range { r inside {[1:10]}; r != 5; }
        constraint c_soft { soft r == 3; if (secret) r < 4; }
        extern constraint c_extern;
        function new(int id = 0);
            instances++;
        endfunction
        pure virtual function void run();
        extern virtual task body(input int n);
        virtual function T get(int i);
            return items[i];
        endfunction
        static function int count();
            return instances;
        endfunction
    endclass

    class derived extends base #(byte, 2);
        typedef enum { X, Y } kind_t;
        kind_t kind;
        function new();
            super.new(1);
            this.kind = X;
        endfunction
        virtual function void run();
            derived other = new;
            derived copy;
            copy = new other;
            void'(this.randomize());
            void'(randomize(kind) with { kind == Y; });
            if (!std::randomize(kind)) $error("randomize failed");
        endfunction
        task body(input int n);
            #n;
        endtask
    endclass : derived

    interface class printable;
        pure virtual function void print();
    endclass

    class impl implements printable;
        virtual function void print(); endfunction
    endclass

    class param_user;
        base #(int, 2)::kind_t unused;
        derived d;
        function void make();
            d = new();
            d.run();
        endfunction
    endclass
endpackage

task derived_body_outside;
endtask
