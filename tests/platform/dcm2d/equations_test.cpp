// Variables and equations of a dimension system, solved by the kit's own Newton iteration
// block by block.

#include "dcm2d/newton.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace equations_test {

using namespace dcm2dtest;

TEST(Dcm2dEquations, LinearEquationsFollowTheHeldVariable) {
    // a held at 3 (a - 3 = 0); b = 2a (b - 2a = 0); c = b + a + 1.
    Fake f;
    Var* a = f.var(0.0);
    Var* b = f.var(0.0);
    Var* c = f.var(100.0);
    f.linear(-3.0, {{a, 1.0}});
    f.linear(0.0, {{b, 1.0}, {a, -2.0}});
    f.linear(-1.0, {{c, 1.0}, {b, -1.0}, {a, -1.0}});
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(a->value, 3.0, 1e-9);
    EXPECT_NEAR(b->value, 6.0, 1e-9);
    EXPECT_NEAR(c->value, 10.0, 1e-9);
    EXPECT_NEAR(DCM_value(f.ds, c->node), 10.0, 1e-9);
    EXPECT_EQ(a->newValues, 1);

    // A new held value moves the followers; the constant is read again through the callback.
    f.eqs[0]->constant = -5.0;
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(b->value, 10.0, 1e-9);
    EXPECT_NEAR(c->value, 16.0, 1e-9);

    // Solved values are not reported again.
    const int before = b->newValues;
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(b->newValues, before);
}

TEST(Dcm2dEquations, NonLinearEquationsUseTheKitsTrialValues) {
    Fake f;
    Var* a = f.var(3.0);
    Var* b = f.var(1.0);
    f.linear(-3.0, {{a, 1.0}});
    f.square(b, a);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(b->value, 9.0, 1e-7);
    EXPECT_NEAR(a->value, 3.0, 1e-9);
}

TEST(Dcm2dEquations, UnsolvableEquationsKeepTheValues) {
    struct Case {
        const char* name;
        bool failing;  // the residual cannot be evaluated
        bool conflict; // two held values for one variable
    };
    for (const Case& c : {Case{"failing residual", true, false}, Case{"conflict", false, true}}) {
        SCOPED_TRACE(c.name);
        Fake f;
        Var* a = f.var(2.0);
        Var* b = f.var(1.0);
        f.linear(-3.0, {{a, 1.0}});
        if (c.conflict) f.linear(-4.0, {{a, 1.0}});
        Eq* sq = f.square(b, a);
        sq->failing = c.failing;
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
        EXPECT_DOUBLE_EQ(a->value, 2.0);
        EXPECT_DOUBLE_EQ(b->value, 1.0);
        EXPECT_EQ(a->newValues + b->newValues, 0);
    }
}

TEST(Dcm2dEquations, ErasingAVariableTakesItOutOfItsEquations) {
    Fake f;
    Var* a = f.var(1.0);
    Var* b = f.var(0.0);
    Eq* e = f.linear(-4.0, {{a, 1.0}, {b, 1.0}});
    EXPECT_EQ(DCM_add_v_to_e_value(f.ds, e->node, a->node, 2.0), 1) << "already in it";
    DCM_erase_v(f.ds, a->node);
    ASSERT_EQ(f.erased.size(), 1u);
    EXPECT_EQ(f.erased[0], std::make_pair(int(DCM_V_NODE), static_cast<void*>(a)));
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(b->value, 4.0, 1e-9);
    EXPECT_EQ(DCM_add_v_to_e_value(f.ds, e->node, a->node, 1.0), 1) << "erased: foreign";
}

TEST(Dcm2dEquations, AnExactDerivativeIsUsedWhereTheApplicationGivesOne) {
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "numeric");
        Fake f;
        Var* a = f.var(1.0);
        Var* b = f.var(2.0);
        f.linear(-7.0, {{b, 1.0}}); // b = 7
        Eq* sq = f.square(b, a);    // b = a^2
        sq->derivative = exact;
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_NEAR(a->value, std::sqrt(7.0), 1e-9);
        EXPECT_NEAR(b->value, 7.0, 1e-12);
        if (exact)
            EXPECT_GT(sq->derivatives, 0);
        else
            EXPECT_EQ(sq->derivatives, 0);
    }
}

namespace {

// Equations given as functions of the values, each counting its evaluations.
class Equations final : public dcm2d::NewtonProblem {
public:
    using Fn = std::function<double(const std::vector<double>&)>;
    std::vector<double> x;
    std::vector<std::vector<int>> uses;
    std::vector<Fn> fns;
    long evaluations = 0;

    void add(std::vector<int> on, Fn fn) {
        uses.push_back(std::move(on));
        fns.push_back(std::move(fn));
    }
    size_t equations() const override { return fns.size(); }
    size_t unknowns() const override { return x.size(); }
    const int* unknownsOf(size_t e, size_t& count) const override {
        count = uses[e].size();
        return uses[e].data();
    }
    double value(int u) const override { return x[static_cast<size_t>(u)]; }
    void setValue(int u, double v) override { x[static_cast<size_t>(u)] = v; }
    bool residual(size_t e, double& r) override {
        ++evaluations;
        r = fns[e](x);
        return std::isfinite(r);
    }
    bool derivative(size_t, int, double&) override { return false; }
};

} // namespace

TEST(Dcm2dEquations, AChainIsSolvedOneEquationAtATime) {
    // x0 = 2, x(i) = sqrt(x(i-1) + 1) + x(i-1) / 2, written last to first: each equation is
    // its own block, solved after the one it reads, with a few evaluations of itself only.
    const int n = 2000;
    Equations q;
    q.x.assign(n, 1.0);
    for (int i = n - 1; i > 0; --i)
        q.add({i, i - 1}, [i](const std::vector<double>& x) {
            const double p = x[static_cast<size_t>(i - 1)];
            return x[static_cast<size_t>(i)] - std::sqrt(p + 1.0) - p / 2.0;
        });
    q.add({0}, [](const std::vector<double>& x) { return x[0] - 2.0; });
    const dcm2d::NewtonResult res = dcm2d::solveNewton(q, 1e-8);
    ASSERT_TRUE(res.converged);
    EXPECT_EQ(res.blocks, n);
    double want = 2.0;
    for (int i = 0; i < n; ++i) {
        ASSERT_NEAR(q.x[static_cast<size_t>(i)], want, 1e-9 * std::max(1.0, want)) << i;
        want = std::sqrt(want + 1.0) + want / 2.0;
    }
    EXPECT_LT(q.evaluations, 20L * n) << "each equation is evaluated a bounded number of times";
}

namespace {
// Systems of every part a split finds (a coupled block between chains, under- and
// over-determined, structurally square but singular), with their answers.
struct BlockCase {
    const char* name;
    std::vector<double> start;
    std::function<void(Equations&)> build;
    std::vector<double> want;
    // The system at its start.
    void setUp(Equations& q) const {
        q.x = start;
        build(q);
    }
};
std::vector<BlockCase> blockCases() {
    return {
        {"coupled circle and line fed by a chain and read by another",
         {0.0, 3.5, 2.5, 0.0},
         [](Equations& q) {
             q.add({3, 1, 2}, [](const auto& x) { return x[3] - x[1] * x[2]; }); // w = x y
             q.add({1, 2, 0}, [](const auto& x) { return x[1] * x[1] + x[2] * x[2] - x[0]; });
             q.add({1, 2}, [](const auto& x) { return x[1] - x[2] - 1.0; });
             q.add({0}, [](const auto& x) { return x[0] - 25.0; });
         },
         {25.0, 4.0, 3.0, 12.0}},
        {"under-determined: the smallest change",
         {0.0, 1.0, 0.0},
         [](Equations& q) {
             q.add({0}, [](const auto& x) { return x[0] - 3.0; });
             q.add({1, 2, 0}, [](const auto& x) { return x[1] + x[2] - x[0] - 1.0; });
         },
         {3.0, 2.5, 1.5}},
        {"over-determined and consistent",
         {0.0, 0.0},
         [](Equations& q) {
             q.add({0}, [](const auto& x) { return x[0] - 3.0; });
             q.add({0}, [](const auto& x) { return 2.0 * x[0] - 6.0; });
             q.add({1, 0}, [](const auto& x) { return x[1] - x[0] * x[0]; });
         },
         {3.0, 9.0}},
        {"structurally square, numerically singular",
         {0.0, 0.0},
         [](Equations& q) {
             q.add({0, 1}, [](const auto& x) { return x[0] + x[1] - 1.0; });
             q.add({0, 1}, [](const auto& x) { return 2.0 * x[0] + 2.0 * x[1] - 2.0; });
         },
         {0.5, 0.5}},
    };
}
} // namespace

TEST(Dcm2dEquations, BlocksGiveTheAnswersOfTheWholeSystem) {
    // Each system solved by blocks and as one block from the same start: the same answer.
    const std::vector<BlockCase> cases = blockCases();
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Equations byBlocks, whole;
        c.setUp(byBlocks);
        c.setUp(whole);
        ASSERT_TRUE(dcm2d::solveNewton(byBlocks, 1e-8).converged);
        ASSERT_TRUE(dcm2d::solveNewton(whole, 1e-8, 50, true).converged);
        for (size_t i = 0; i < c.start.size(); ++i) {
            EXPECT_NEAR(byBlocks.x[i], whole.x[i], 1e-7) << i;
            EXPECT_NEAR(byBlocks.x[i], c.want[i], 1e-7) << i;
        }
    }
}

// One plan handed from system to system is worked out anew in its own memory whenever the
// equations differ, and again when it is forgotten: each system gets exactly the answers a plan
// of its own gives, whatever the systems before it left in the plan.
TEST(Dcm2dEquations, APlanWorkedOutAnewInItsMemoryGivesTheAnswersOfAFreshOne) {
    const std::vector<BlockCase> cases = blockCases();
    dcm2d::NewtonPlanHolder kept;
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < cases.size(); ++k) {
            // Backwards the second time: the parts follow each other both ways.
            const BlockCase& c = cases[round == 0 ? k : cases.size() - 1 - k];
            SCOPED_TRACE(c.name);
            Equations fresh, again;
            c.setUp(fresh);
            c.setUp(again);
            ASSERT_TRUE(dcm2d::solveNewton(fresh, 1e-8).converged);
            ASSERT_TRUE(dcm2d::solveNewton(again, 1e-8, 50, false, false, &kept).converged);
            ASSERT_TRUE(kept);
            EXPECT_EQ(again.x, fresh.x);
            // Forgotten, the same system is worked out again.
            again.x = c.start;
            dcm2d::forgetPlan(kept);
            ASSERT_TRUE(dcm2d::solveNewton(again, 1e-8, 50, false, false, &kept).converged);
            EXPECT_EQ(again.x, fresh.x);
        }
}

TEST(Dcm2dEquations, AContradictionInOneBlockKeepsEveryStartValue) {
    Equations q;
    q.x = {0.0, 0.0, 5.0};
    q.add({0}, [](const auto& x) { return x[0] - 3.0; });
    q.add({1, 0}, [](const auto& x) { return x[1] - 2.0 * x[0]; });
    q.add({2}, [](const auto& x) { return x[2] * x[2] + 1.0; }); // no real root
    const dcm2d::NewtonResult res = dcm2d::solveNewton(q, 1e-8);
    EXPECT_FALSE(res.converged);
    EXPECT_EQ(q.x, (std::vector<double>{0.0, 0.0, 5.0}));
}

// DCM_value knows the system's live variables through a table of its own: every one of many
// variables, added and erased in turns (so that the table grows past erased ones), answers
// its value; a node of another kind, another system's variable and a foreign pointer answer
// 0.0.
TEST(Dcm2dEquations, DcmValueAnswersEveryLiveVariableAndNothingElse) {
    Fake f;
    std::vector<Var*> kept;
    for (int i = 0; i < 500; ++i) {
        Var* v = f.var(1.0 + i);
        if (i % 3 == 1)
            DCM_erase_v(f.ds, v->node);
        else
            kept.push_back(v);
    }
    for (Var* v : kept)
        EXPECT_EQ(DCM_value(f.ds, v->node), v->value);
    Var* other = f.var(7.0);
    DCM_g_node* g = DCM_add_g(f.ds, other);
    EXPECT_EQ(DCM_value(f.ds, reinterpret_cast<DCM_v_node*>(g)), 0.0) << "a geometry node";
    int foreign = 0;
    EXPECT_EQ(DCM_value(f.ds, reinterpret_cast<DCM_v_node*>(&foreign)), 0.0);
    EXPECT_EQ(DCM_value(f.ds, reinterpret_cast<DCM_v_node*>(uintptr_t{1})), 0.0);
    EXPECT_EQ(DCM_value(f.ds, nullptr), 0.0);
    DCM_dimension_system* second = DCM_create_dimension_system(1e-8, 1000.0);
    DCM_v_node* elsewhere = DCM_add_v(second, other);
    EXPECT_EQ(DCM_value(f.ds, elsewhere), 0.0) << "another system's variable";
    DCM_delete_dimension_system(second);
    EXPECT_EQ(DCM_value(f.ds, other->node), 7.0);
}

// A constant, a coefficient or a start value that is no number or infinite is no value to
// solve with: the evaluation is not reported solved and no variable moves. A variable in no
// equation does not matter.
TEST(Dcm2dEquations, AnEquationNumberThatIsNoNumberIsRefusedAndMovesNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    enum Where { kConstant, kCoefficient, kStart, kStray };
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
        for (Where where : {kConstant, kCoefficient, kStart, kStray}) {
            SCOPED_TRACE(testing::Message() << "value " << bad << " where " << where);
            Fake f;
            Var* a = f.var(where == kStart ? bad : 2.0);
            Var* b = f.var(1.0);
            Var* stray = f.var(where == kStray ? bad : 5.0);
            f.linear(where == kConstant ? bad : -3.0, {{a, 1.0}});
            f.linear(0.0, {{b, 1.0}, {a, where == kCoefficient ? bad : -2.0}});
            if (where == kStray) {
                EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
                EXPECT_NEAR(b->value, 6.0, 1e-9);
                EXPECT_EQ(stray->newValues, 0);
                continue;
            }
            EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
            EXPECT_EQ(a->newValues + b->newValues + stray->newValues, 0);
            EXPECT_DOUBLE_EQ(b->value, 1.0);
            if (where != kStart) EXPECT_DOUBLE_EQ(a->value, 2.0);
        }
}

TEST(Dcm2dEquations, TheApplicationTellsEachEquationsKind) {
    // The kit asks the kind of every equation and reads it the way the answer says, whatever
    // kind it was added as: an equation added with a constant that the application calls
    // non-linear is evaluated through its residual; one added as non-linear that the
    // application calls linear is read through its constant and coefficients.
    Fake f;
    Var* a = f.var(3.0);
    Var* b = f.var(1.0);
    Var* c = f.var(0.0);
    f.linear(-3.0, {{a, 1.0}});
    Eq* asLinear = f.linear(0.0, {});
    asLinear->linear = false; // b = a^2, through the residual
    asLinear->ds = f.ds;
    asLinear->target = b;
    asLinear->source = a;
    DCM_add_v_to_e(f.ds, asLinear->node, b->node);
    DCM_add_v_to_e(f.ds, asLinear->node, a->node);
    Eq* asSquare = f.square(c, a);
    asSquare->linear = true; // c - a - 1 = 0, through the constant and coefficients
    asSquare->constant = -1.0;
    asSquare->coefficients = {{c, 1.0}, {a, -1.0}};
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_GE(asLinear->types, 1);
    EXPECT_GE(asSquare->types, 1);
    EXPECT_GT(asLinear->residuals, 0);
    EXPECT_EQ(asSquare->residuals, 0);
    EXPECT_NEAR(b->value, 9.0, 1e-7);
    EXPECT_NEAR(c->value, 4.0, 1e-9);
}

// A residual callback may read through DCM_value a variable its equation does not name. The
// kit watches those reads: such an equation is checked again once every block is solved (here
// its block comes first, before the variable it reads is solved), and the system is then
// solved whole.
TEST(Dcm2dEquations, AnEquationReadingAVariableItDoesNotNameIsCheckedAtTheEnd) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "names what it reads" : "reads a variable it does not name");
        Fake f;
        Var* a = f.var(0.0);
        Var* b = f.var(1.0);
        // b = a^2, given first; a = 0.3.
        f.eqs.push_back(std::make_unique<Eq>());
        Eq* e = f.eqs.back().get();
        e->linear = false;
        e->ds = f.ds;
        e->target = b;
        e->source = a;
        e->node = DCM_add_e(f.ds, e);
        DCM_add_v_to_e(f.ds, e->node, b->node);
        if (named) DCM_add_v_to_e(f.ds, e->node, a->node);
        f.linear(-0.3, {{a, 1.0}});
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_NEAR(a->value, 0.3, 1e-9);
        EXPECT_NEAR(b->value, 0.09, 1e-7);
    }
}

// The blocks of one evaluation are used again by the next while every equation reads the same
// variables. Equations that change, with as many equations and variables as before, or
// variables given in another order, are solved by blocks worked out anew.
namespace {
// Three variables from 0, a = 3 and b = a + 1.
struct HeldAndFollower {
    Fake f;
    Var* a = f.var(0.0);
    Var* b = f.var(0.0);
    Var* c = f.var(0.0);
    Eq* held = f.linear(-3.0, {{a, 1.0}});
    Eq* ab = f.linear(-1.0, {{b, 1.0}, {a, -1.0}});
};
} // namespace

TEST(Dcm2dEquations, ChangedEquationsAreSolvedByBlocksWorkedOutAnew) {
    HeldAndFollower s;
    Fake& f = s.f;
    Var *a = s.a, *b = s.b, *c = s.c;
    Eq* ab = s.ab;
    Eq* bc = f.linear(-1.0, {{c, 1.0}, {b, -1.0}}); // c = b + 1
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(c->value, 5.0, 1e-9);
    ab->constant = -2.0; // the same equations with another number: b = a + 2
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(c->value, 6.0, 1e-9);

    // Two equations replaced by two reading other variables: c = a + 10, b = c + 1.
    DCM_erase_e(f.ds, ab->node);
    DCM_erase_e(f.ds, bc->node);
    f.linear(-10.0, {{c, 1.0}, {a, -1.0}});
    Eq* cb = f.linear(-1.0, {{b, 1.0}, {c, -1.0}});
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(a->value, 3.0, 1e-9);
    EXPECT_NEAR(c->value, 13.0, 1e-9);
    EXPECT_NEAR(b->value, 14.0, 1e-9);

    // A variable and its equation erased, another added with an equation: as many of each as
    // before, but c now comes second among the variables and d third.
    DCM_erase_e(f.ds, cb->node);
    DCM_erase_v(f.ds, b->node);
    Var* d = f.var(0.0);
    f.linear(-2.0, {{d, 1.0}, {c, -1.0}}); // d = c + 2
    s.held->constant = -4.0;               // a = 4
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(c->value, 14.0, 1e-9);
    EXPECT_NEAR(d->value, 16.0, 1e-9);
}

// The application may erase an equation or a variable from inside the kind callback: the
// evaluation goes on with the equations as they were when it began, and the next one solves
// what is left (an erased variable leaves its equation reading a = -1 against a = 3).
TEST(Dcm2dEquations, AnEquationErasedWhileItsKindIsAskedIsSolvedAsItWas) {
    for (const bool variable : {false, true}) {
        SCOPED_TRACE(variable ? "variable erased" : "equation erased");
        HeldAndFollower s;
        Fake& f = s.f;
        Var *a = s.a, *c = s.c;
        f.linear(-2.0, {{c, 1.0}, {a, -1.0}}); // c = a + 2
        if (variable)
            f.eraseVariableOnType = s.b;
        else
            f.eraseOnType = s.ab;
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_NEAR(a->value, 3.0, 1e-9);
        EXPECT_NEAR(c->value, 5.0, 1e-9);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1),
                  variable ? DCM_PARTLY_SOLVED : DCM_SOLVED);
        EXPECT_NEAR(a->value, 3.0, 1e-9);
        EXPECT_NEAR(c->value, 5.0, 1e-9);
    }
}

} // namespace equations_test
