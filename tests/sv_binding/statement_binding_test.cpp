// Statement and timing-control binding.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// `mem` starts at 4 so that the foreach test can tell the declared left bound from a plain count
// starting at 0.
const char* kDecls = R"(
logic [7:0] a, b; logic [15:0] w; logic clk, rst; int mem [4:7]; event ev; int i;
)";

// Binds a statement that must give no diagnostics. The caller supplies the fixture, so it outlives
// the returned reference. The check is an EXPECT because googletest's ASSERT macros need a
// function returning void; the statement is therefore returned even after an error, and callers
// check its kind before casting.
const Statement& bound(BindFixture& f, const std::string& text) {
    const Statement& s = f.bind_stmt(kDecls, text);
    EXPECT_TRUE(f.error_codes().empty()) << text << "\n" << f.all_messages();
    return s;
}

TEST(StatementBinding, BlockDeclarationsHeadTheBodyList) {
    BindFixture f;
    const Statement& s = bound(f, "begin : blk int k = 1; a = k; b = a; end");
    ASSERT_EQ(s.kind, StatementKind::Block);
    auto& block = s.as<BlockStatement>();
    EXPECT_EQ(block.name(), "blk");
    EXPECT_EQ(block.block_kind(), StatementBlockKind::Sequential);
    ASSERT_EQ(block.body().kind, StatementKind::List);
    auto list = block.body().as<StatementList>().list();
    // One entry for the declaration of `k` and one for each assignment. The size is asserted
    // because the lines below index into the list.
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[0]->kind, StatementKind::VariableDeclaration);
    const LocalVariable& k = list[0]->as<VariableDeclStatement>().variable();
    EXPECT_EQ(k.name, "k");
    ASSERT_NE(k.initializer, nullptr);
    EXPECT_EQ(tree(*k.initializer), "1");
    // `a = k` narrows the int to 8 bits with one conversion.
    EXPECT_EQ(tree(list[1]->as<ExpressionStatement>().expr()), "a = conv8ui(k)");
    // A single statement is the body itself.
    BindFixture g;
    const Statement& single = bound(g, "begin a = b; end");
    EXPECT_EQ(single.as<BlockStatement>().body().kind, StatementKind::ExpressionStatement);
}

TEST(StatementBinding, ConditionalAndCase) {
    BindFixture f;
    const Statement& s = bound(f, "if (a == 1) b = 1; else b = 2;");
    ASSERT_EQ(s.kind, StatementKind::Conditional);
    auto& c = s.as<ConditionalStatement>();
    // `a` is 8 bits unsigned and the literal `1` is a 32-bit signed int. The comparison takes the
    // wider size, and one unsigned operand makes it unsigned, so both sides are converted to 32
    // bits unsigned.
    EXPECT_EQ(tree(*c.conditions()[0].expr), "(conv32ui(a) == conv32ui(1))");
    EXPECT_NE(c.if_false(), nullptr);

    BindFixture g;
    // The items are 8, 16 and 16 bits wide and `a` has 8, so 16 is the common width that the
    // checks below expect.
    const Statement& cs = bound(g, "unique casez (a) 8'b1???_????: b = 1; 16'd2, 16'd3: b = 2; default: b = 0; endcase");
    ASSERT_EQ(cs.kind, StatementKind::Case);
    auto& cst = cs.as<CaseStatement>();
    EXPECT_EQ(cst.condition(), CaseStatementCondition::WildcardJustZ);
    EXPECT_EQ(cst.check(), UniquePriorityCheck::Unique);
    // Selector and items are sized to the widest (IEEE 12.5.1).
    EXPECT_EQ(tree(cst.expr()), "conv16ui(a)");
    // Two items for three branches: the default is kept apart, and `16'd2, 16'd3` is a single item
    // with two expressions.
    ASSERT_EQ(cst.items().size(), 2u);
    EXPECT_EQ(cst.items()[1].expressions.size(), 2u);
    // In a literal `?` is another spelling of z, so the first item stays four-state after it is
    // widened: 16 bits, unsigned, 4 states.
    EXPECT_EQ(shape(cst.items()[0].expressions[0]->type()), "16u4");
    EXPECT_NE(cst.default_case(), nullptr);
}

TEST(StatementBinding, Loops) {
    BindFixture f;
    // `m` has no type of its own in the header and takes `int` from `k`, which the shape `32s2`
    // confirms: 32 bits, signed, two states.
    const Statement& s = bound(f, "for (int k = 0, m = 2; k < 4; k++) a = a + k;");
    ASSERT_EQ(s.kind, StatementKind::ForLoop);
    auto& loop = s.as<ForLoopStatement>();
    ASSERT_EQ(loop.loop_vars().size(), 2u);
    EXPECT_EQ(loop.loop_vars()[1]->name, "m");
    EXPECT_EQ(shape(*loop.loop_vars()[1]->type), "32s2");
    EXPECT_EQ(loop.steps().size(), 1u);
    EXPECT_EQ(loop.body().kind, StatementKind::ExpressionStatement);

    BindFixture g;
    const Statement& fe = bound(g, "foreach (mem[j]) mem[j] = j;");
    ASSERT_EQ(fe.kind, StatementKind::ForeachLoop);
    auto dims = fe.as<ForeachLoopStatement>().loop_dims();
    ASSERT_EQ(dims.size(), 1u);
    ASSERT_TRUE(dims[0].range.has_value());
    // The range is the declared one, `[4:7]`, so its left bound is 4.
    EXPECT_EQ(dims[0].range->left, 4);
    EXPECT_EQ(dims[0].loop_var->name, "j");

    // A later header variable has the first one's type while the condition is bound.
    BindFixture k;
    const Statement& two = bound(k, "for (int p = 0, q = 7; p < q; p++) a = a + p;");
    // With no conversion printed around either operand, `p` and `q` must have the same type here.
    // Had `q` been given another size or sign, a conversion would show up in this text.
    EXPECT_EQ(tree(*two.as<ForLoopStatement>().stop_expr()), "(p < q)");

    // The other loop forms only have to bind without a diagnostic and without a bad node; their
    // structure is not looked at.
    for (const char* text : {"while (i < 3) i++;", "do i--; while (i);", "repeat (3) i = i + 1;", "forever #1 clk = ~clk;"}) {
        BindFixture h;
        const Statement& l = bound(h, text);
        EXPECT_FALSE(l.bad()) << text;
    }
}

TEST(StatementBinding, TimingControls) {
    BindFixture f;
    const Statement& s = bound(f, "@(posedge clk or negedge rst) a <= b;");
    ASSERT_EQ(s.kind, StatementKind::Timed);
    auto& timed = s.as<TimedStatement>();
    // Two events joined by `or` make a list, kept in source order. The single event `@(clk)`
    // further down gives a plain signal event, not a list of one.
    ASSERT_EQ(timed.timing().kind, TimingControlKind::EventList);
    auto events = timed.timing().as<EventListControl>().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->as<SignalEventControl>().edge(), EdgeKind::PosEdge);
    EXPECT_EQ(events[1]->as<SignalEventControl>().edge(), EdgeKind::NegEdge);
    // At the start of a statement `b` is assigned with `<=`; the same token inside an expression
    // would mean less-or-equal.
    EXPECT_TRUE(timed.stmt().as<ExpressionStatement>().expr().as<AssignmentExpression>().is_non_blocking());

    BindFixture g;
    const Statement& d = bound(g, "#5 a = 1;");
    ASSERT_EQ(d.as<TimedStatement>().timing().kind, TimingControlKind::Delay);

    BindFixture h;
    const Statement& imp = bound(h, "@* a = b;");
    EXPECT_EQ(imp.as<TimedStatement>().timing().kind, TimingControlKind::ImplicitEvent);

    BindFixture k;
    const Statement& single = bound(k, "@(clk) a = b;");
    auto& sig = single.as<TimedStatement>().timing();
    ASSERT_EQ(sig.kind, TimingControlKind::SignalEvent);
    EXPECT_EQ(sig.as<SignalEventControl>().edge(), EdgeKind::None);

    BindFixture m;
    // A delay after the assignment operator belongs to the assignment, so it is read from the
    // expression's `timing()`. The delay in `#5 a = 1;` stands before the statement and wraps it
    // in a timed statement instead.
    const Statement& intra = bound(m, "a <= #2 b;");
    const TimingControl* t = intra.as<ExpressionStatement>().expr().as<AssignmentExpression>().timing();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, TimingControlKind::Delay);
}

TEST(StatementBinding, ForkWaitAndEvents) {
    BindFixture f;
    const Statement& s = bound(f, "fork a = 1; b = 2; join_none");
    ASSERT_EQ(s.kind, StatementKind::Block);
    EXPECT_EQ(s.as<BlockStatement>().block_kind(), StatementBlockKind::JoinNone);
    BindFixture g;
    EXPECT_EQ(bound(g, "wait (a) b = 1;").kind, StatementKind::Wait);
    BindFixture h;
    // `->>` is the nonblocking trigger, so the flag has to be set; the plain `->` is a blocking
    // one.
    const Statement& trig = bound(h, "->> ev;");
    ASSERT_EQ(trig.kind, StatementKind::EventTrigger);
    EXPECT_TRUE(trig.as<EventTriggerStatement>().is_non_blocking());
    BindFixture k;
    EXPECT_EQ(bound(k, "assert (a == b) else $error(\"bad\");").kind, StatementKind::ImmediateAssertion);
    BindFixture m;
    // `wait fork` has a statement kind of its own, apart from the `wait (a)` above, since it has
    // neither a condition nor a body.
    EXPECT_EQ(bound(m, "wait fork;").kind, StatementKind::WaitFork);
}

// The function has no return statement: inside the body its own name is a variable, and the value
// left there is the result. `add1(2)` therefore folds to 3.
TEST(StatementBinding, SubroutineBodyKnowsItsReturnVariable) {
    BindFixture f;
    std::string decls = "function automatic int add1(int x); add1 = x + 1; endfunction\n";
    const Expression& e = f.bind(decls, "add1(2)", BindFlags::Constant);
    EXPECT_EQ(constant(e), "3");
    const SubroutineInfo& info = *e.as<CallExpression>().subroutine();
    const Statement* body = f.env().get_body(info);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->kind, StatementKind::List);
    // `x`, `1` and the return variable are all int, so the assignment prints without any
    // conversion.
    EXPECT_EQ(tree(body->as<StatementList>().list()[0]->as<ExpressionStatement>().expr()), "add1 = (x + 1)");
}

// IEEE 1800 6.21: block variables of a procedural block are static unless declared
// automatic; those of an automatic function are automatic unless declared static.
TEST(StatementBinding, BlockVariableLifetimes) {
    // Lists the variables of a statement in source order, each as its name, `:a` or `:s`, and a
    // space. The space also follows the last one, so the expected text ends with it.
    auto lifetimes = [](BindFixture& f, const Statement& s) {
        std::string out;
        // The walk calls itself, so it needs a named std::function that it can capture by
        // reference; a lambda declared with auto could not be named in its own initializer.
        std::function<void(const Statement&)> walk = [&](const Statement& st) {
            if (st.kind == StatementKind::VariableDeclaration) {
                const LocalVariable& v = st.as<VariableDeclStatement>().variable();
                out += std::string(v.name) + (v.is_automatic ? ":a " : ":s ");
            } else if (st.kind == StatementKind::Block) {
                walk(st.as<BlockStatement>().body());
            } else if (st.kind == StatementKind::List) {
                // Only blocks and lists are entered. A variable declared inside a loop or a
                // conditional would not be listed.
                for (const Statement* c : st.as<StatementList>().list()) walk(*c);
            }
        };
        walk(s);
        (void)f;
        return out;
    };
    BindFixture f;
    const Statement& s = bound(f, "begin int x; automatic int y; static int z; x = 1; end");
    EXPECT_EQ(lifetimes(f, s), "x:s y:a z:s ");
}

}  // namespace
}  // namespace korvel::sv::test
