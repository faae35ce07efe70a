// Class-based testbench code: parameterized classes, constraints, mailboxes, out-of-class methods.
package my_pkg;
  typedef class my_item;
  class my_item;
    rand bit [7:0] addr;
    rand bit [31:0] data;
    bit [3:0] q[$];
    int aa[string];
    constraint c_addr { addr inside {[0:15]}; data dist { 0 := 1, [1:100] :/ 5 }; }
    function new(string name = "my_item");
    endfunction
    function string convert2string();
      return $sformatf("addr=%0h data=%0h", addr, data);
    endfunction
    virtual function void do_copy(my_item rhs);
      my_item rhs_;
      if (!$cast(rhs_, rhs)) $fatal(1, "cast failed");
      this.addr = rhs_.addr;
    endfunction
  endclass
  class my_driver #(type REQ = my_item) extends base_driver #(REQ);
    local REQ req;
    protected int unsigned count;
    static my_driver #(REQ) inst;
    virtual task run_phase(uvm_phase phase);
      forever begin
        seq_item_port.get_next_item(req);
        @(posedge vif.clk);
        vif.cb.addr <= req.addr;
        count++;
        seq_item_port.item_done();
      end
    endtask
    function automatic int sum(int a[]);
      int s = 0;
      foreach (a[i]) s += a[i];
      return s;
    endfunction
    extern function void report();
  endclass
  function void my_driver::report();
    $display("%0d", count);
  endfunction
endpackage
module tb;
  import my_pkg::*;
  my_item item;
  int mailbox_count;
  mailbox #(my_item) mb = new();
  semaphore sem = new(1);
  initial begin
    item = new("x");
    assert (item.randomize() with { addr < 4; }) else $error("rand");
    mb.put(item);
    sem.get(1);
    fork
      begin : t1 #10; end
      begin : t2 #20; end
    join_any
    disable fork;
    item.q.push_back(4'h1);
    item.aa["key"] = 1;
    if (item.aa.exists("key")) $display("yes");
    foreach (item.aa[k]) $display(k);
    $finish;
  end
endmodule
