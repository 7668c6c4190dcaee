// Variables and equations of a dimension system, solved by the kit's own Newton iteration.

#include "fake.h"

#include <gtest/gtest.h>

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
