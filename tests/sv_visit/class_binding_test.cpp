// Binding of class expressions (IEEE 1800 clause 8): class names as local types, `new`,
// `new h`, `null`, `this`, `super`, property access and method calls on handles, static members
// and covergroup `new`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv/binding/bind_context.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/visit/ast_visitor.hpp"
#include "visit_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Checks how SystemVerilog class code is bound by compiling small sources into a Design and
// looking at its diagnostics or its bound expressions. Legal snippets must give no diagnostics,
// and several are compiled again by name for tests of the tree's shape. Those tests gather the
// expressions with collect(), filter them by kind and compare types and symbols, often by address.
// Illegal statements are pasted into a common module and must each give one particular diagnostic.
// Lists are joined into one string before comparing, so that a failure prints all of their
// entries.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += s + "\n";
    return out;
}

// Every bound expression of the design (procedural and subroutine bodies included), the
// constructor calls under `new` and the sources of copies among them.
struct ExpressionCollector : AstVisitor<ExpressionCollector, true, true> {
    // Pointers into the tree owned by the Design, valid only while that Design lives. They stand
    // in visiting order, which the tests rely on when they index a result or compare a sequence.
    std::vector<const Expression*> seen;
    // An expression is recorded before its operands, so a parent precedes its children. The call
    // to visit_default is what descends: without it the constructor call under a `new` or the
    // receiver of a member access would not be found.
    void handle(const Expression& e) {
        seen.push_back(&e);
        this->visit_default(e);
    }

    // Keeps the visiting order, so with three `new` in a source, element 2 is the last one
    // visited.
    std::vector<const Expression*> of_kind(ExpressionKind k) const {
        std::vector<const Expression*> out;
        for (const Expression* e : seen)
            if (e->kind == k) out.push_back(e);
        return out;
    }
};

// The collector holds no expressions of its own, so the Design passed in must outlive the result.
ExpressionCollector collect(Design& d) {
    ExpressionCollector c;
    c.visit(d.root());
    return c;
}

// The name does two jobs: it becomes the suffix of the generated test, where GoogleTest accepts
// only unique names of letters, digits and underscores, and it is the key text_of() looks up.
struct LegalCase {
    const char* name;
    const char* text;
};

// Several snippets are also measured by the tests further down, which count their `new`, property
// accesses and specializations. Adding even one such expression to `copy_and_this` or
// `static_members`, for instance, changes numbers expected there.
const LegalCase kLegal[] = {
    {"handles_new_null", R"(
module top;
  class C;
    int x;
  endclass
  initial begin
    C h;
    C h2 = null;
    int y;
    h = new;
    if (h != null && h2 == null) y = h.x;
    if (h) h.x = 4;
    h = null;
  end
endmodule
)"},
    {"constructor_arguments", R"(
module top;
  class C;
    int x;
    logic [7:0] tag;
    function new(int a, logic [7:0] t = 8'h5);
      x = a;
      tag = t;
    endfunction
  endclass
  initial begin
    C a = new(1);
    C b;
    b = new(2, 8'hff);
    b = new(.t(3), .a(4));
  end
endmodule
)"},
    {"copy_and_this", R"(
module top;
  class C;
    int x;
    function void set(int x);
      this.x = x;
    endfunction
    function int get();
      return this.x + x;
    endfunction
    function C self();
      return this;
    endfunction
  endclass
  initial begin
    C a = new;
    C b;
    int v;
    b = new a;
    a.set(3);
    v = a.get();
    v = a.self().x;
  end
endmodule
)"},
    {"inheritance_and_super", R"(
module top;
  class Base;
    int x;
    function new(int v);
      x = v;
    endfunction
    virtual function int value();
      return x;
    endfunction
  endclass
  class Derived extends Base;
    int y;
    function new();
      super.new(7);
      y = x + 1;
    endfunction
    function int value();
      return super.value() + super.x + y;
    endfunction
  endclass
  initial begin
    Derived d = new;
    Base b;
    int v;
    b = d;
    v = b.value() + d.x + d.y;
  end
endmodule
)"},
    {"parameterized_local_types", R"(
module top;
  class P #(int W = 4, type T = int);
    bit [W-1:0] v;
    T t;
  endclass
  task automatic run();
    P#(8) p8 = new;
    P #(.W(16), .T(byte)) p16;
    P pd;
    p16 = new;
    pd = new;
    p8.v = 8'hff;
    p16.t = 8'sd3;
  endtask
  initial begin
    P#(2) p2;
    p2 = new;
    p2.v = 2'b11;
    run();
  end
endmodule
)"},
    {"static_members", R"(
module top;
  class Counter;
    static int count;
    static function int next();
      count++;
      return count;
    endfunction
  endclass
  class Limits #(int N = 1);
    static int hits;
    static function int max_value();
      return N;
    endfunction
  endclass
  initial begin
    int v;
    Limits#(4)::hits = Limits#(4)::max_value();
    v = Limits#(4)::hits;
    Counter::count = 1;
    v = Counter::next();
    v = Counter::count;
  end
endmodule
)"},
    {"handles_through_subroutines", R"(
module top;
  class Node;
    int value;
    Node next;
  endclass
  function automatic Node make(int v);
    Node n = new;
    n.value = v;
    return n;
  endfunction
  function automatic int sum(Node head);
    int s = 0;
    for (Node n = head; n != null; n = n.next) s += n.value;
    return s;
  endfunction
  initial begin
    Node a = make(1);
    a.next = make(2);
    a.next.next = null;
    $display("%0d", sum(a));
  end
endmodule
)"},
    {"out_of_block_methods_and_module_handles", R"(
module top;
  typedef class Item;
  class Queue;
    Item head;
    extern function new(int n);
    extern function void push(Item it);
    function int peek();
      return head == null ? -1 : head.id;
    endfunction
  endclass
  class Item;
    int id;
    function new(int i); id = i; endfunction
  endclass
  function Queue::new(int n);
    push(null);
  endfunction
  function void Queue::push(Item it);
    head = it;
  endfunction
  Queue q = new(3);
  initial begin
    Item it = new(5);
    q.push(it);
    if (q.peek() != 5) $display("bad");
  end
endmodule
)"},
    {"package_classes_and_returns", R"(
package pkg;
  class Base;
    typedef bit [3:0] nib_t;
    nib_t n;
  endclass
  class Ext extends Base;
  endclass
  class Box #(int W = 1);
    bit [W-1:0] data;
  endclass
  function automatic Base make();
    return new;
  endfunction
endpackage
module top;
  import pkg::*;
  function automatic int use_it(pkg::Base b);
    return b == null ? 0 : b.n;
  endfunction
  initial begin
    pkg::Base b = make();
    Ext e;
    Base::nib_t v;
    pkg::Box#(5) box = new;
    int r;
    box.data = 5'd17;
    r = use_it(new);
    e = new;
    r = use_it(e);
    if ($cast(e, b)) v = e.n;
  end
endmodule
)"},
    {"property_initializers_and_arrays", R"(
module top;
  class Leaf;
    const int K = 3;
    int count = K + 1;
  endclass
  class Tree;
    Leaf left = new;
    Leaf kids[2];
    Leaf more[$];
    function new();
      kids[0] = new;
      kids[1] = left;
      more.push_back(left);
    endfunction
  endclass
  initial begin
    Tree t = new;
    Leaf all[4];
    int n;
    all[0] = new;
    all[0].count++;
    n = t.kids[1].count + t.more[0].K + t.more.size();
    $display("%0d %p", n, t.left);
  end
endmodule
)"},
    {"covergroup_new", R"(
module top;
  logic clk;
  logic [3:0] a;
  covergroup cg_t @(posedge clk);
    coverpoint a;
  endgroup
  cg_t cg;
  initial cg = new;
endmodule
)"},
    {"builtin_methods", R"(
module top;
  logic clk;
  logic [3:0] a;
  covergroup cg_t @(posedge clk);
    coverpoint a;
  endgroup
  class Pkt;
    rand bit [7:0] len;
  endclass
  cg_t cg = new;
  initial begin
    Pkt p = new;
    real c;
    if (p.randomize() != 1) $display("failed");
    p.srandom(5);
    cg.sample();
    c = cg.get_coverage();
    cg.stop();
  end
endmodule
)"},
};

class LegalClassCode : public ::testing::TestWithParam<LegalCase> {};

TEST_P(LegalClassCode, BindsWithoutDiagnostics) {
    Design d(GetParam().text);
    EXPECT_EQ(joined(d.diagnostics()), "");
}

INSTANTIATE_TEST_SUITE_P(Snippets, LegalClassCode, ::testing::ValuesIn(kLegal),
                         [](const auto& info) { return std::string(info.param.name); });

// The name has to match a table entry exactly. A misspelt one is not reported here but gives an
// empty source, and shows up later as failed lookups or counts.
const char* text_of(const char* name) {
    for (const LegalCase& c : kLegal)
        if (std::string(c.name) == name) return c.text;
    return "";
}

// `new` does not name its class, so its type has to come from the variable it is assigned to, both
// in a declaration and in an assignment.
TEST(ClassBinding, NewIsTypedByItsTargetAndCallsTheConstructor) {
    Design d(text_of("constructor_arguments"));
    auto all = collect(d);
    auto news = all.of_kind(ExpressionKind::NewClass);
    // The three are new(1), new(2, 8'hff) and new(.t(3), .a(4)). The test must stop on another
    // count, since the last one is indexed below.
    ASSERT_EQ(news.size(), 3u);
    for (const Expression* e : news) {
        ASSERT_TRUE(e->type().is_class());
        const auto& n = e->as<NewClassExpression>();
        EXPECT_FALSE(n.is_super_new());
        // The constructor is an ordinary call expression hanging under the `new`; it is null only
        // if the class declares none, as the next test shows.
        ASSERT_NE(n.constructor(), nullptr);
        const auto& call = n.constructor()->as<CallExpression>();
        EXPECT_EQ(call.get_subroutine_name(), "new");
        ASSERT_EQ(call.arguments().size(), 2u);  // the default of `t` filled in
    }
    // `.t(3), .a(4)`: named arguments in formal order.
    const auto& named = news[2]->as<NewClassExpression>().constructor()->as<CallExpression>();
    // The source writes `.t(3)` first, yet argument 0 must be the 4 meant for `a`. It is a bare
    // literal, with no conversion around it, because 4 is already an int.
    ASSERT_EQ(named.arguments()[0]->kind, ExpressionKind::IntegerLiteral);
    EXPECT_EQ(named.arguments()[0]->as<IntegerLiteral>().value().to_string(LiteralBase::Decimal), "4");
}

// A class without a constructor still gives a NewClass expression, only with no call under it.
// `new a` is a different kind, CopyClass, and is therefore not counted among the `new`.
TEST(ClassBinding, NewWithoutConstructorAndCopy) {
    Design d(text_of("copy_and_this"));
    auto all = collect(d);
    auto news = all.of_kind(ExpressionKind::NewClass);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->as<NewClassExpression>().constructor(), nullptr);
    auto copies = all.of_kind(ExpressionKind::CopyClass);
    ASSERT_EQ(copies.size(), 1u);
    const auto& copy = copies[0]->as<CopyClassExpression>();
    EXPECT_EQ(copy.source().kind, ExpressionKind::NamedValue);
    // A copy has the type of the handle it copies from.
    EXPECT_TRUE(copy.type().is_matching(copy.source().type()));
}

// Property accesses and method calls must lead back to the class's own symbols and to the handle
// they were applied to.
TEST(ClassBinding, PropertiesAndMethodCallsOnHandles) {
    Design d(text_of("copy_and_this"));
    auto all = collect(d);
    const ClassTypeSymbol& cls = d.top("top").find("C")->as<ClassTypeSymbol>();
    const Symbol* x = cls.find("x");
    ASSERT_NE(x, nullptr);
    int property_accesses = 0;
    for (const Expression* e : all.of_kind(ExpressionKind::MemberAccess)) {
        const auto& m = e->as<MemberAccessExpression>();
        ASSERT_NE(m.member(), nullptr);
        EXPECT_EQ(m.member()->kind, SymbolKind::ClassProperty);
        // Compared by address with the class's declaration of `x`, so `this.x` and `a.self().x`
        // must resolve to one symbol. The bare `x` in get() binds as a plain named value and is
        // not seen by this loop.
        EXPECT_EQ(m.member(), x);
        // The two accessors are kept apart: a class property is reported through member(), and
        // field() stays null.
        EXPECT_EQ(m.field(), nullptr);
        ++property_accesses;
    }
    EXPECT_EQ(property_accesses, 3);  // this.x (twice) and a.self().x
    std::vector<std::string> calls;
    for (const Expression* e : all.of_kind(ExpressionKind::Call)) {
        const auto& c = e->as<CallExpression>();
        if (c.is_system_call()) continue;
        // A method declared in the source keeps its receiver in this_object(), apart from the
        // arguments. Built-in methods do it differently, as BuiltinMethodsTakeTheObjectFirst
        // checks.
        ASSERT_NE(c.this_object(), nullptr) << c.get_subroutine_name();
        EXPECT_TRUE(c.this_object()->type().is_class());
        calls.push_back(std::string(c.get_subroutine_name()));
    }
    // The calls follow the order of the statements. `self` is found although it is only the
    // receiver in `a.self().x`, because the collector descends into member accesses.
    EXPECT_EQ(joined(calls), "set\nget\nself\n");
}

// The snippet has two `new`, the super.new(7) in Derived's constructor and the one that creates
// `d`, and they must differ in type and target.
TEST(ClassBinding, ThisAndSuperInMethods) {
    Design d(text_of("inheritance_and_super"));
    auto all = collect(d);
    const auto& top = d.top("top");
    const auto& base = top.find("Base")->as<ClassTypeSymbol>();
    const auto& derived = top.find("Derived")->as<ClassTypeSymbol>();
    auto news = all.of_kind(ExpressionKind::NewClass);
    const NewClassExpression* super_new = nullptr;
    const NewClassExpression* plain_new = nullptr;
    // The conditional picks which of the two pointers is assigned, whatever order the expressions
    // come in. A pointer left null means that kind was not found, which the asserts below catch
    // before it is used.
    for (const Expression* e : news)
        (e->as<NewClassExpression>().is_super_new() ? super_new : plain_new) = &e->as<NewClassExpression>();
    ASSERT_NE(super_new, nullptr);
    ASSERT_NE(plain_new, nullptr);
    // super.new is typed by the base class even though it is written inside Derived, while the
    // plain `new` has its target's type. Comparing addresses requires a class to have one type
    // object.
    EXPECT_EQ(&super_new->type(), &base.get_type());
    EXPECT_EQ(&plain_new->type(), &derived.get_type());
    ASSERT_NE(super_new->constructor(), nullptr);
    // The call must lead to the constructor declared in Base, not to the one of Derived that
    // contains it.
    EXPECT_EQ(super_new->constructor()->as<CallExpression>().subroutine()->symbol, base.find("new"));
    // super.x resolves to the base property; the unqualified inherited `x` as well.
    bool saw_super_x = false;
    // `super` is bound as a named value called "super" whose type is the base class, so `super.x`
    // is a member access on it.
    for (const Expression* e : all.of_kind(ExpressionKind::MemberAccess)) {
        const auto& m = e->as<MemberAccessExpression>();
        if (m.value().kind == ExpressionKind::NamedValue && m.value().as<NamedValueExpression>().name() == "super") {
            EXPECT_EQ(m.member(), base.find("x"));
            EXPECT_EQ(&m.value().type(), &base.get_type());
            saw_super_x = true;
        }
    }
    // The checks inside the loop run only for a matching expression, so without this flag the test
    // would pass when `super.x` was not found at all.
    EXPECT_TRUE(saw_super_x);
    bool saw_inherited = false;
    for (const Expression* e : all.of_kind(ExpressionKind::NamedValue))
        if (e->as<NamedValueExpression>().symbol() == base.find("x")) saw_inherited = true;
    EXPECT_TRUE(saw_inherited);
    // `b = d`: a derived handle assigned to a base handle.
    bool saw_upcast = false;
    // The assignment must leave an explicit conversion in the tree, with the base type on the
    // outside and an operand of the derived type, rather than a bare reference to `d`.
    for (const Expression* e : all.of_kind(ExpressionKind::Conversion)) {
        const auto& c = e->as<ConversionExpression>();
        if (&c.type() == &base.get_type() && &c.operand().type() == &derived.get_type()) saw_upcast = true;
    }
    EXPECT_TRUE(saw_upcast);
}

// Each distinct set of parameter values makes its own specialization, with its own property types.
TEST(ClassBinding, ParameterizedLocalDeclarationsSelectSpecializations) {
    Design d(text_of("parameterized_local_types"));
    EXPECT_EQ(joined(d.diagnostics()), "");
    const auto& generic = d.top("top").find("P")->as<GenericClassDefSymbol>();
    // #(8), #(16, byte), the defaults, #(2).
    EXPECT_EQ(generic.specializations().size(), 4u);
    auto all = collect(d);
    // Only accesses to `v` are kept, which leaves out `p16.t`. The width follows W: p8.v has 8
    // bits and p2.v has 2, in that order because the task body is visited before the initial
    // block.
    std::vector<uint32_t> widths;
    for (const Expression* e : all.of_kind(ExpressionKind::MemberAccess)) {
        const auto& m = e->as<MemberAccessExpression>();
        if (m.member_name() == "v") widths.push_back(m.type().get_bit_width());
    }
    EXPECT_EQ(widths, (std::vector<uint32_t>{8, 2}));
}

// Members are written as name:width, so one string shows both that the lookup worked and which
// type it gave. `e.n` is found through Ext in its base class and gets 4 bits from the typedef
// there.
TEST(ClassBinding, PackageClassSpecializationAndClassTypedef) {
    Design d(text_of("package_classes_and_returns"));
    auto all = collect(d);
    std::vector<std::string> members;
    for (const Expression* e : all.of_kind(ExpressionKind::MemberAccess)) {
        const auto& m = e->as<MemberAccessExpression>();
        members.push_back(std::string(m.member_name()) + ":" + std::to_string(m.type().get_bit_width()));
    }
    // b.n in use_it, box.data of Box#(5), e.n (nib_t).
    EXPECT_EQ(joined(members), "n:4\ndata:5\nn:4\n");
}

// The initializer is read from the property symbol instead of being searched for in the tree,
// which ties this `new` to `left`. Its type must be the very type object of the property.
TEST(ClassBinding, PropertyInitializerNew) {
    Design d(text_of("property_initializers_and_arrays"));
    const auto& tree = d.top("top").find("Tree")->as<ClassTypeSymbol>();
    const auto& left = tree.find("left")->as<ClassPropertySymbol>();
    const Expression* init = left.get_initializer();
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->kind, ExpressionKind::NewClass);
    EXPECT_EQ(&init->type(), &left.get_type());
    EXPECT_EQ(joined(d.diagnostics()), "");
}

// A static member belongs to no object, so `Counter::count` binds as a named value and not as a
// member access. It must be the same symbol the method uses when it writes plain `count`.
TEST(ClassBinding, StaticMembersThroughClassScope) {
    Design d(text_of("static_members"));
    auto all = collect(d);
    const auto& cls = d.top("top").find("Counter")->as<ClassTypeSymbol>();
    int count_refs = 0;
    for (const Expression* e : all.of_kind(ExpressionKind::NamedValue))
        if (e->as<NamedValueExpression>().symbol() == cls.find("count")) ++count_refs;
    // A lower bound, not an exact count: the source names `count` four times, twice through the
    // class scope and twice inside next().
    EXPECT_GE(count_refs, 3);  // two in the initial block, `count` in the method
    bool saw_next = false;
    for (const Expression* e : all.of_kind(ExpressionKind::Call))
        if (!e->as<CallExpression>().is_system_call() && e->as<CallExpression>().get_subroutine_name() == "next")
            saw_next = true;
    EXPECT_TRUE(saw_next);
    // `Limits#(4)::hits`: the static property of the one specialization used.
    const auto& limits = d.top("top").find("Limits")->as<GenericClassDefSymbol>();
    // `Limits#(4)` is written three times but must give a single specialization. If each mention
    // made its own, the write and the read of `hits` would reach different variables.
    ASSERT_EQ(limits.specializations().size(), 1u);
    // Looked up in the specialization and not in the generic class, since each specialization has
    // its own static properties.
    const Symbol* hits = limits.specializations()[0]->find("hits");
    int hit_refs = 0;
    for (const Expression* e : all.of_kind(ExpressionKind::NamedValue))
        if (e->as<NamedValueExpression>().symbol() == hits) ++hit_refs;
    // One write and one read, both of the same symbol.
    EXPECT_EQ(hit_refs, 2);
}

// Built-in methods of class and covergroup handles have no declaration in the source, so their
// calls are laid out differently from those of user methods.
TEST(ClassBinding, BuiltinMethodsTakeTheObjectFirst) {
    Design d(text_of("builtin_methods"));
    auto all = collect(d);
    std::vector<std::string> names;
    for (const Expression* e : all.of_kind(ExpressionKind::Call)) {
        const auto& c = e->as<CallExpression>();
        // Leaves out calls that are not methods, such as the $display in the snippet.
        if (!c.is_method()) continue;
        names.push_back(std::string(c.get_subroutine_name()));
        // p.randomize() is written without arguments but must still have one, the handle itself.
        // The assert also guards the access to element 0 that follows.
        ASSERT_FALSE(c.arguments().empty());
        // Holds for covergroup handles too: the type of `cg` counts as a class here, just like
        // that of `p`.
        EXPECT_TRUE(c.arguments()[0]->type().is_class());
        EXPECT_EQ(c.this_object(), nullptr);
    }
    EXPECT_EQ(joined(names), "randomize\nsrandom\nsample\nget_coverage\nstop\n");
}

// `new` for a covergroup has its own expression kind, chosen by the type of the target, so code
// that handles only NewClass does not see it.
TEST(ClassBinding, CovergroupNew) {
    Design d(text_of("covergroup_new"));
    auto all = collect(d);
    auto news = all.of_kind(ExpressionKind::NewCovergroup);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_TRUE(news[0]->type().is_class());
}

struct IllegalCase {
    const char* name;
    const char* body;  // statements of the initial block, after `C h = new(1); int v;`
    // The word a diagnostic starts with, up to the first space; the rest of the message is not
    // compared.
    const char* code;
};

// Each body must cause exactly one diagnostic, so it may hold only a single mistake. Some need the
// helper classes of the module: E declares no constructor and therefore takes no arguments, and A
// is abstract.
const IllegalCase kIllegal[] = {
    {"unknown_member", "v = h.nope;", "UnknownMember"},
    {"unknown_method", "h.nope(1);", "UnknownMember"},
    {"too_many_ctor_args", "h = new(1, 2);", "WrongArgumentCount"},
    {"missing_ctor_arg", "h = new;", "WrongArgumentCount"},
    {"args_without_ctor", "E e; e = new(3);", "WrongArgumentCount"},
    {"new_for_int", "v = new;", "NewClassNoContext"},
    {"this_outside_class", "v = this.x;", "ThisOutsideClass"},
    {"abstract_class", "A a = new;", "NewAbstractClass"},
    {"copy_of_int", "h = new v;", "CopyClassNotHandle"},
    {"method_arg_count", "h.set();", "WrongArgumentCount"},
    {"randomize_args", "v = h.randomize(1, 2);", "WrongArgumentCount"},
    {"assign_to_method", "h.set = 1;", "NotAnLValue"},
};

class IllegalClassCode : public ::testing::TestWithParam<IllegalCase> {};

TEST_P(IllegalClassCode, ReportsItsCode) {
    // The body goes straight after the declarations of `h` and `v`. That puts both in scope, and
    // it lets a body start with declarations of its own, as `E e; e = new(3);` does, because no
    // statement comes before it.
    std::string text = R"(
module top;
  class C;
    int x;
    function new(int a); x = a; endfunction
    function void set(int a); x = a; endfunction
  endclass
  class E;
  endclass
  virtual class A;
  endclass
  initial begin
    C h = new(1);
    int v;
    )" + std::string(GetParam().body) + R"(
  end
endmodule
)";
    Design d(text);
    std::vector<std::string> diags = d.diagnostics();
    // Also checks that one mistake does not set off follow-up diagnostics, and makes sure element
    // 0 exists for the comparison below.
    ASSERT_EQ(diags.size(), 1u) << joined(diags);
    // Cuts the diagnostic at its first space to get the code. Without a space find() returns npos
    // and the whole text is compared.
    EXPECT_EQ(diags[0].substr(0, diags[0].find(' ')), GetParam().code) << diags[0];
}

INSTANTIATE_TEST_SUITE_P(Snippets, IllegalClassCode, ::testing::ValuesIn(kIllegal),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands apart from the table because `super` has to appear inside a class method here, while the
// table's bodies are placed in an initial block. The failed `super.x` must give one diagnostic and
// no second one about the member `x`.
TEST(ClassBinding, SuperWithoutBaseClass) {
    Design d(R"(
module top;
  class C;
    int x;
    function int f(); return super.x; endfunction
  endclass
endmodule
)");
    std::vector<std::string> diags = d.diagnostics();
    ASSERT_EQ(diags.size(), 1u) << joined(diags);
    EXPECT_EQ(diags[0].substr(0, diags[0].find(' ')), "SuperWithoutBase");
}

}  // namespace
}  // namespace korvel::sv::test
