// The visitor with statements and expressions on: procedural bodies, subroutine bodies,
// statement trees, timing controls and expression operands, in walk order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv/visit/ast_visitor.hpp"
#include "visit_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Records what the visitor reaches as a flat list of strings and compares it with the expected
// walk. One recorder handles the broad base types and tags each node, with the template flags
// choosing how deep the walk goes; the other handles specific statements and notes the source
// line. In both, a node is recorded before visit_default goes on to its children, so the list is
// in pre-order. A handler that leaves out that call ends the walk at its node.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    // One item per line lets gtest print a line diff when two long walks differ.
    for (const std::string& s : items) out += s + "\n";
    return out;
}

// The handlers take base types such as Statement and Expression, so every kind below them falls
// into one overload and the kind is read at run time. The first letter of an entry names the
// group: P, F, S, T or E.
template <bool Statements, bool Expressions>
struct TreeRecorder : AstVisitor<TreeRecorder<Statements, Expressions>, Statements, Expressions> {
    std::vector<std::string> seen;
    void handle(const ProceduralBlockSymbol& p) {
        seen.push_back("P " + std::string(to_string(p.procedure_kind())));
        // The `this->` is required: the base class depends on the template parameters, so an
        // unqualified name would not be looked up in it.
        this->visit_default(p);
    }
    void handle(const SubroutineSymbol& s) {
        seen.push_back("F " + std::string(s.name));
        this->visit_default(s);
    }
    void handle(const Statement& s) {
        seen.push_back("S " + std::string(to_string(s.kind)));
        this->visit_default(s);
    }
    void handle(const TimingControl& t) {
        seen.push_back("T " + std::string(to_string(t.kind)));
        this->visit_default(t);
    }
    void handle(const Expression& e) {
        seen.push_back("E " + std::string(to_string(e.kind)));
        this->visit_default(e);
    }
};

const char* const kProcedural = R"(
module top(input logic clk);
  logic a, b;
  event ev;
  initial begin
    #5 a = b;
    fork
      @(posedge clk) b = 1'b1;
      -> ev;
    join_none
  end
  always @(a) b = ~a;
  function automatic int f(int x); return x + 1; endfunction
endmodule
)";

TEST(AstVisitorStatements, WalksBodiesStatementsTimingAndExpressionsInOrder) {
    Design d(kProcedural);
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    TreeRecorder<true, true> r;
    r.visit(d.top("top"));
    // The walk follows source order, with the timing of a statement before the statement it
    // delays. `#5 a = b;` gives Timed, Delay, its literal 5, then the expression statement with
    // the assignment and its two operands. The fork is a Block like begin/end, and its join kind
    // is not recorded. The body of f starts with a List and no Block. Declarations such as a and
    // ev leave no entries, as the recorder has no handler for them.
    EXPECT_EQ(joined(r.seen), joined({
                                  "P initial",
                                  "S Block",
                                  "S List",
                                  "S Timed",
                                  "T Delay",
                                  "E IntegerLiteral",
                                  "S ExpressionStatement",
                                  "E Assignment",
                                  "E NamedValue",
                                  "E NamedValue",
                                  "S Block",
                                  "S List",
                                  "S Timed",
                                  "T SignalEvent",
                                  "E NamedValue",
                                  "S ExpressionStatement",
                                  "E Assignment",
                                  "E NamedValue",
                                  "E Conversion",
                                  "E IntegerLiteral",
                                  "S EventTrigger",
                                  "E NamedValue",
                                  "P always",
                                  "S Timed",
                                  "T SignalEvent",
                                  "E NamedValue",
                                  "S ExpressionStatement",
                                  "E Assignment",
                                  "E NamedValue",
                                  "E UnaryOp",
                                  "E NamedValue",
                                  "F f",
                                  "S List",
                                  "S Return",
                                  "E BinaryOp",
                                  "E NamedValue",
                                  "E IntegerLiteral",
                              }));
}

TEST(AstVisitorStatements, StatementsWithoutExpressionsSkipExpressionsAndTiming) {
    Design d(kProcedural);
    TreeRecorder<true, false> r;
    r.visit(d.top("top"));
    // The first character is the group tag, so this proves that turning expressions off also turns
    // timing controls off.
    for (const std::string& s : r.seen) {
        EXPECT_NE(s[0], 'E') << s;
        EXPECT_NE(s[0], 'T') << s;
    }
    // The loop above would pass on an empty list, so this shows that statements were still walked.
    // The three are `#5`, `@(posedge clk)` and `always @(a)`; they are recorded even though their
    // timing is skipped.
    EXPECT_EQ(std::count(r.seen.begin(), r.seen.end(), "S Timed"), 3);

    TreeRecorder<false, false> symbols_only;
    symbols_only.visit(d.top("top"));
    // With both flags off, blocks and subroutines are still reported as symbols, but their bodies
    // are not entered.
    EXPECT_EQ(joined(symbols_only.seen), joined({"P initial", "P always", "F f"}));
}

// What a checker for constructs that RTL compilation drops needs of the walk: nested constructs are
// reached after the enclosing one, through blocks, forks, delays, subroutine bodies and
// variable initializers.
struct DroppedConstructs : AstVisitor<DroppedConstructs, true, true> {
    std::vector<std::string> found;
    explicit DroppedConstructs(const Design& d) : design(d) {}
    // Held by reference to turn locations into lines, so the Design must outlive the visitor.
    const Design& design;
    void note(std::string what, SourceLocation loc) { found.push_back(what + "@" + std::to_string(design.line(loc))); }

    void handle(const ProceduralBlockSymbol& p) {
        // Other procedures are not noted but are still walked, so a construct nested in an always
        // or final block would be found.
        if (p.procedure_kind() == ProceduralBlockKind::Initial) note("initial", p.location);
        visit_default(p);
    }
    void handle(const TimedStatement& t) {
        // Event controls such as `@(posedge clk)` are Timed statements too and are left out on
        // purpose by this test of the kind.
        if (t.timing().kind == TimingControlKind::Delay || t.timing().kind == TimingControlKind::CycleDelay)
            note("delay", t.source_range().start);
        visit_default(t);
    }
    void handle(const BlockStatement& b) {
        // Everything but begin/end counts as a fork, whichever join ends it.
        if (b.block_kind() != StatementBlockKind::Sequential) note("fork", b.source_range().start);
        visit_default(b);
    }
    void handle(const VariableSymbol& v) {
        if (v.get_type().kind() == TypeKind::QueueType) note("queue " + std::string(v.name), v.location);
        visit_default(v);
    }
    void handle(const EventTriggerStatement& e) {
        note(e.is_non_blocking() ? "->>" : "->", e.source_range().start);
        visit_default(e);
    }
    void handle(const WaitOrderStatement& w) {
        note("wait_order", w.source_range().start);
        visit_default(w);
    }
    // Nothing is nested in `wait fork`, so the walk can end here.
    void handle(const WaitForkStatement& w) { note("wait fork", w.source_range().start); }
    void handle(const WaitStatement& w) {
        note("wait", w.source_range().start);
        visit_default(w);
    }
};

TEST(AstVisitorStatements, NestedConstructsComeAfterTheirEnclosingOne) {
    Design d(R"(
module top;
  event e1, e2;
  logic go;
  int q[$];
  final $display("done");
  initial begin
    fork
      #10 -> e1;
      ->> e2;
    join
    wait (go) wait fork;
    wait_order (e1, e2) #1 go = 0;
  end
  function automatic void push(int arg_q[$]); endfunction
endmodule
)");
    ASSERT_EQ(d.diagnostics(), std::vector<std::string>{});
    DroppedConstructs c(d);
    c.visit(d.root());
    EXPECT_EQ(joined(c.found), joined({"queue q@5", "initial@7", "fork@8", "delay@9", "->@9", "->>@10", "wait@12",
                                        "wait fork@12", "wait_order@13", "delay@13", "queue arg_q@15"}));
}

}  // namespace
}  // namespace korvel::sv::test
