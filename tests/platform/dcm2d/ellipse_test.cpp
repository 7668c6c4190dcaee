// Ellipses related to circles, other ellipses, lines' directions and distances, and mirrored in
// lines, solved by the kit's own iteration; the statuses of relations it cannot hold; automatic
// constraining around ellipses.

#include "fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ellipse_test {

using namespace dcm2dtest;

namespace {

constexpr double kTol = 1e-6;

// The ellipse's point at the angle parameter t.
P ellipseAt(const Geo& e, double t) {
    const double x = e.r * std::cos(t), y = e.r2 * std::sin(t);
    return {e.p.x + x * e.dir.x - y * e.dir.y, e.p.y + x * e.dir.y + y * e.dir.x};
}

// The distance of the point from the ellipse's curve, by fine sampling and a local refinement.
double distanceTo(const Geo& e, P p) {
    double best = 0.0, d = HUGE_VAL;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        const double di = dist(ellipseAt(e, t), p);
        if (di < d) d = di, best = t;
    }
    for (double step = 2.0 * kPi / n; step > 1e-15; step *= 0.5)
        for (double t : {best - step, best + step})
            if (dist(ellipseAt(e, t), p) < d) d = dist(ellipseAt(e, t), p), best = t;
    return d;
}

// The distance between two ellipses' curves (the nearest of the second's points to the first).
double gapBetween(const Geo& e, const Geo& g) {
    double d = HUGE_VAL;
    for (int i = 0; i < 720; ++i)
        d = std::min(d, distanceTo(e, ellipseAt(g, 2.0 * kPi * i / 720)));
    return d;
}

// The least of the first ellipse's implicit function over the second's points: below zero
// when the second reaches inside the first.
double deepestInside(const Geo& e, const Geo& g) {
    double least = HUGE_VAL;
    for (int i = 0; i < 3600; ++i) {
        const P q = ellipseAt(g, 2.0 * kPi * i / 3600);
        const double x = (q.x - e.p.x) * e.dir.x + (q.y - e.p.y) * e.dir.y;
        const double y = -(q.x - e.p.x) * e.dir.y + (q.y - e.p.y) * e.dir.x;
        least = std::min(least, x * x / (e.r * e.r) + y * y / (e.r2 * e.r2) - 1.0);
    }
    return least;
}

// A fixed ellipse at the origin, major radius 4 along x, minor radius 2; a fixed vertical line
// through the origin on which the free geometry's centre or point is held.
struct Ground {
    Fake& f;
    Geo* e;
    Geo* up;
    explicit Ground(Fake& fake) : f(fake) {
        e = f.ellipse(0, 0, 4.0, 2.0);
        e->dir = {1, 0};
        up = f.line(0, 0, 0, 1);
        f.fix(e);
        f.fix(up);
    }
    // A circle of radius 1 (by its dimension), its centre held on the vertical line.
    Geo* circleOnUp(double x, double y, double r) {
        Geo* c = f.circle(x, y, r);
        Dim* radius = nullptr;
        f.radius(radius, DCM_RADIUS, c, 1.0);
        f.dim(DCM_NORMAL, c, up);
        return c;
    }
    // An ellipse with its radii dimensioned, its centre held on the vertical line.
    Geo* ellipseOnUp(double x, double y, double major, double minor) {
        Geo* e2 = f.ellipse(x, y, major + 0.2, minor + 0.1);
        e2->dir = {std::cos(0.2), std::sin(0.2)};
        Dim *r1 = nullptr, *r2 = nullptr;
        f.radius(r1, DCM_MAJOR_RADIUS, e2, major);
        f.radius(r2, DCM_MINOR_RADIUS, e2, minor);
        f.dim(DCM_NORMAL, e2, up);
        return e2;
    }
};

// Solves, and expects the sketch solved with the geometry's point or centre at (x, y).
void expectSolvedAt(Fake& f, const P& p, double x, double y) {
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

TEST(Dcm2dEllipse, RelationsWithCirclesEllipsesAndDistancesSolve) {
    struct Case {
        const char* name;
        std::function<void(Fake&, Ground&)> check; // builds, solves and checks
    };
    const std::vector<Case> cases = {
        {"a circle touching an ellipse",
         [](Fake& f, Ground& g) {
             Geo* c = g.circleOnUp(0.3, 3.4, 1.3);
             f.dim(DCM_TANGENT, c, g.e);
             expectSolvedAt(f, c->p, 0.0, 3.0); // on top of the minor vertex (0, 2)
             EXPECT_NEAR(c->r, 1.0, kTol);
         }},
        {"a point at a distance from an ellipse",
         [](Fake& f, Ground& g) {
             Geo* p = f.point(0.2, 3.0);
             f.dim(DCM_COINCIDENT, p, g.up);
             Dim* d = f.dim(DCM_DISTANCE, p, g.e, 1.5);
             expectSolvedAt(f, p->p, 0.0, 3.5);
             EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
             EXPECT_NEAR(distanceTo(*g.e, p->p), 1.5, kTol);
         }},
        {"a point off the axes at a distance from an ellipse",
         [](Fake& f, Ground& g) {
             Geo* p = f.point(3.0, 2.5);
             Geo* slope = f.line(0, 0, 1, 1);
             f.fix(slope);
             f.dim(DCM_COINCIDENT, p, slope);
             f.dim(DCM_DISTANCE, g.e, p, 1.0);
             ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
             EXPECT_NEAR(p->p.x, p->p.y, kTol);
             EXPECT_NEAR(distanceTo(*g.e, p->p), 1.0, kTol);
         }},
        {"a line at a distance from an ellipse",
         [](Fake& f, Ground& g) {
             Geo* floor = f.line(0, -5, 1, 0);
             f.fix(floor);
             Geo* l = f.line(1, 3.4, 1, 0.05);
             f.dim(DCM_PARALLEL, floor, l);
             f.dim(DCM_DISTANCE, l, g.e, 1.0);
             ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
             EXPECT_NEAR(l->dir.y, 0.0, kTol);
             EXPECT_NEAR(l->p.y, 3.0, kTol);
         }},
        {"a circle at a distance from an ellipse",
         [](Fake& f, Ground& g) {
             Geo* c = g.circleOnUp(0.2, 3.8, 1.0);
             f.dim(DCM_DISTANCE, c, g.e, 0.5);
             expectSolvedAt(f, c->p, 0.0, 3.5);
         }},
        {"two ellipses touching",
         [](Fake& f, Ground& g) {
             Geo* e2 = g.ellipseOnUp(0.3, 4.4, 3.0, 1.0);
             Dim* t = f.dim(DCM_TANGENT, g.e, e2);
             ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
             EXPECT_EQ(DCM_status_d(f.ds, t->node), D_SOLVED);
             EXPECT_NEAR(e2->p.x, 0.0, kTol);
             EXPECT_NEAR(e2->r, 3.0, kTol);
             EXPECT_NEAR(e2->r2, 1.0, kTol);
             EXPECT_NEAR(gapBetween(*g.e, *e2), 0.0, 1e-5);
             EXPECT_GT(deepestInside(*g.e, *e2), -1e-6) << "touching, not crossing";
             EXPECT_GT(e2->p.y, 2.0) << "outside, above";
         }},
        {"two ellipses at a distance",
         [](Fake& f, Ground& g) {
             Geo* e2 = g.ellipseOnUp(0.2, 4.6, 2.0, 1.0);
             f.dim(DCM_DISTANCE, g.e, e2, 0.75);
             ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
             EXPECT_NEAR(gapBetween(*g.e, *e2), 0.75, 1e-5);
         }},
        {"an ellipse identical with another",
         [](Fake& f, Ground& g) {
             Geo* e2 = f.ellipse(1.0, -0.5, 3.0, 2.5);
             e2->dir = {std::cos(0.3), std::sin(0.3)};
             f.dim(DCM_IDENTICAL, e2, g.e);
             expectSolvedAt(f, e2->p, 0.0, 0.0);
             EXPECT_NEAR(e2->r, 4.0, kTol);
             EXPECT_NEAR(e2->r2, 2.0, kTol);
             EXPECT_NEAR(e2->dir.y, 0.0, kTol);
         }},
        {"equal radii of two ellipses",
         [](Fake& f, Ground& g) {
             Geo* e2 = f.ellipse(10.0, 0.0, 3.0, 2.5);
             f.dim(DCM_EQUAL_RADIUS, g.e, e2);
             ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
             EXPECT_NEAR(e2->r, 4.0, kTol);
             EXPECT_NEAR(e2->r2, 2.0, kTol);
             EXPECT_NEAR(e2->p.x, 10.0, kTol) << "only the radii change";
         }},
        {"a circle concentric with an ellipse",
         [](Fake& f, Ground& g) {
             Geo* c = f.circle(0.5, 0.7, 1.0);
             f.dim(DCM_CONCENTRIC, c, g.e);
             expectSolvedAt(f, c->p, 0.0, 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        Ground g(f);
        c.check(f, g);
    }
}

TEST(Dcm2dEllipse, RelationsItCannotHoldAreReportedNotSolved) {
    {
        SCOPED_TRACE("kinds without a meaning for an ellipse");
        Fake f;
        Ground g(f);
        Geo* p = f.point(0, 2);
        Geo* c = f.circle(9, 0, 1.0);
        Dim* tangentPoint = f.dim(DCM_TANGENT, p, g.e);
        Dim* equalCircle = f.dim(DCM_EQUAL_RADIUS, c, g.e);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, tangentPoint->node), D_NOT_CONSISTENT_OTHER);
        EXPECT_EQ(DCM_status_d(f.ds, equalCircle->node), D_NOT_CONSISTENT_OTHER);
    }
    {
        SCOPED_TRACE("a circle held where it cannot touch");
        Fake f;
        Ground g(f);
        Geo* c = f.circle(0, 6, 1.0);
        f.fix(c);
        Dim* t = f.dim(DCM_TANGENT, c, g.e);
        EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_NE(DCM_status_d(f.ds, t->node), D_SOLVED);
        EXPECT_NEAR(c->p.y, 6.0, 0.0);
    }
    {
        SCOPED_TRACE("two distances from an ellipse that contradict each other");
        Fake f;
        Ground g(f);
        Geo* p = f.point(0.1, 3.2);
        f.dim(DCM_COINCIDENT, p, g.up);
        Dim* d1 = f.dim(DCM_DISTANCE, p, g.e, 1.0);
        Dim* d2 = f.dim(DCM_DISTANCE, g.e, p, 2.0);
        EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_FALSE(DCM_status_d(f.ds, d1->node) == D_SOLVED &&
                     DCM_status_d(f.ds, d2->node) == D_SOLVED);
    }
}

// The sine of the turn between two directions: zero when they are parallel either way round.
double offParallel(P u, P w) {
    return (u.x * w.y - u.y * w.x) / (std::hypot(u.x, u.y) * std::hypot(w.x, w.y));
}

P unitAt(double turn) {
    return {std::cos(turn), std::sin(turn)};
}

TEST(Dcm2dEllipse, AxesHeldParallelOrPerpendicularTurnTheEllipse) {
    // A free ellipse (major axis turned 0.2 from x unless a case says, centre (5, 1)) held against
    // a fixed line at 30 degrees or against the fixed ellipse of the ground (major axis along x):
    // only its axis turns, to the nearer answer; its centre and radii stay.
    const double slope = kPi / 6;
    struct Case {
        const char* name;
        int type;
        bool againstLine, ellipseFirst;
        P expected;         // the major axis, either way round
        double start = 0.2; // the free ellipse's turn
    };
    const Case cases[] = {
        {"parallel to a line", DCM_PARALLEL, true, true, unitAt(slope)},
        {"parallel to a line, the line given first", DCM_PARALLEL, true, false, unitAt(slope)},
        {"perpendicular to a line", DCM_PERPENDICULAR, true, true, unitAt(slope - kPi / 2)},
        {"perpendicular to a line, the line given first", DCM_PERPENDICULAR, true, false,
         unitAt(slope - kPi / 2)},
        {"parallel to another ellipse's axis", DCM_PARALLEL, false, true, unitAt(0.0)},
        {"perpendicular to another ellipse's axis", DCM_PERPENDICULAR, false, false,
         unitAt(kPi / 2)},
        // Where the relation's equation has no slope: the turn must still be found.
        {"perpendicular, starting parallel", DCM_PERPENDICULAR, true, true, unitAt(slope + kPi / 2),
         slope},
        {"parallel, starting perpendicular", DCM_PARALLEL, false, true, unitAt(0.0), kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        Ground g(f);
        Geo* slanted = f.line(0, -4, std::cos(slope), std::sin(slope));
        f.fix(slanted);
        Geo* e = f.ellipse(5, 1, 3.0, 1.5);
        e->dir = unitAt(c.start);
        Geo* other = c.againstLine ? slanted : g.e;
        Dim* d = c.ellipseFirst ? f.dim(c.type, e, other) : f.dim(c.type, other, e);
        ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        EXPECT_NEAR(offParallel(e->dir, c.expected), 0.0, kTol);
        EXPECT_NEAR(std::fabs(e->dir.x * c.expected.x + e->dir.y * c.expected.y), 1.0, kTol)
            << "turned by the least angle";
        EXPECT_NEAR(dist(e->p, {5, 1}), 0.0, kTol);
        EXPECT_NEAR(e->r, 3.0, kTol);
        EXPECT_NEAR(e->r2, 1.5, kTol);
        EXPECT_EQ(e->transforms, 1) << "one rigid turn";
        EXPECT_NEAR(std::hypot(e->dir.x, e->dir.y), 1.0, 1e-12);
    }
}

TEST(Dcm2dEllipse, AnAxisHeldAgainstALineDeterminesTheTurn) {
    // Centre held at the crossing of two fixed lines, radii dimensioned: the turn alone is free
    // until the axis is held parallel to a third line.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "free to turn");
        Fake f;
        Ground g(f);
        Geo* across = f.line(0, 0, 1, 0);
        Geo* slanted = f.line(0, -4, std::cos(0.5), std::sin(0.5));
        f.fix(across);
        f.fix(slanted);
        Geo* e = f.ellipse(0.3, 0.2, 3.0, 1.0);
        e->dir = unitAt(0.2);
        Dim *major = nullptr, *minor = nullptr;
        f.radius(major, DCM_MAJOR_RADIUS, e, 3.0);
        f.radius(minor, DCM_MINOR_RADIUS, e, 1.0);
        f.dim(DCM_NORMAL, e, across);
        f.dim(DCM_NORMAL, g.up, e);
        if (held) f.dim(DCM_PARALLEL, slanted, e);
        ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_g(f.ds, e->node), held ? G_WELL_DEFINED : G_UNDER_DEFINED);
        EXPECT_NEAR(offParallel(e->dir, unitAt(held ? 0.5 : 0.2)), 0.0, kTol);
    }
}

// The point mirrored in the line through `on` along the unit `u`.
P mirrored(P p, P on, P u) {
    const P d{p.x - on.x, p.y - on.y};
    const double along = d.x * u.x + d.y * u.y;
    return {on.x + 2.0 * along * u.x - d.x, on.y + 2.0 * along * u.y - d.y};
}

TEST(Dcm2dEllipse, SymmetricEllipsesAreMirrorImages) {
    // A fixed ellipse and a free one of other radii and another turn, symmetric about a fixed
    // line: the free one becomes the fixed one's mirror image, curve and all.
    struct Case {
        const char* name;
        P on, along; // the mirror line
    };
    const Case cases[] = {
        {"about a vertical line", {0, 0}, {0, 1}},
        {"about a slanted line", {1, -1}, {std::cos(0.4), std::sin(0.4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        Geo* e = f.ellipse(-3, 1, 4.0, 2.0);
        e->dir = unitAt(0.3);
        f.fix(e);
        Geo* axis = f.line(c.on.x, c.on.y, c.along.x, c.along.y);
        f.fix(axis);
        const P target = mirrored(e->p, c.on, c.along);
        Geo* m = f.ellipse(target.x + 0.4, target.y - 0.3, 3.0, 1.5);
        m->dir = unitAt(1.1);
        Dim* d = f.dims3or4(DCM_SYMMETRIC, {e, m, axis});
        ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        EXPECT_NEAR(dist(m->p, target), 0.0, kTol);
        EXPECT_NEAR(m->r, 4.0, kTol);
        EXPECT_NEAR(m->r2, 2.0, kTol);
        const P origin = mirrored({0, 0}, c.on, c.along);
        const P tip = mirrored(e->dir, c.on, c.along);
        EXPECT_NEAR(offParallel(m->dir, {tip.x - origin.x, tip.y - origin.y}), 0.0, kTol);
        // Every point of the fixed ellipse, mirrored, lies on the free one.
        double worst = 0.0;
        for (int i = 0; i < 16; ++i)
            worst = std::max(
                worst, distanceTo(*m, mirrored(ellipseAt(*e, 2.0 * kPi * i / 16), c.on, c.along)));
        EXPECT_LT(worst, 1e-5);
        EXPECT_EQ(m->transforms, 1) << "one rigid move";
        EXPECT_EQ(DCM_status_g(f.ds, m->node), G_WELL_DEFINED);
        int freedoms = 0, dims = 0, fixed = 0;
        DCM_constraint_balance(f.ds, &freedoms, &dims, &fixed);
        EXPECT_EQ(freedoms - dims - fixed, 0) << "the mirror image takes all five freedoms";
    }
}

TEST(Dcm2dEllipse, ContradictingAxesAreNotReportedSolved) {
    // Held parallel to a horizontal line and then against the ground's horizontal ellipse or
    // its vertical line.
    for (const bool againstEllipse : {true, false}) {
        SCOPED_TRACE(againstEllipse ? "parallel to a line, perpendicular to an ellipse along it"
                                    : "parallel to two lines that cross");
        Fake f;
        Ground g(f);
        Geo* floor = f.line(0, -5, 1, 0);
        f.fix(floor);
        Geo* e = f.ellipse(6, 0, 3.0, 1.0);
        e->dir = unitAt(0.2);
        Dim* first = f.dim(DCM_PARALLEL, e, floor);
        Dim* second = againstEllipse ? f.dim(DCM_PERPENDICULAR, g.e, e)
                                     : f.dim(DCM_PARALLEL, g.up, e);
        EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_FALSE(DCM_status_d(f.ds, first->node) == D_SOLVED &&
                     DCM_status_d(f.ds, second->node) == D_SOLVED);
    }
    {
        SCOPED_TRACE("symmetric fixed ellipses whose axes are not mirror images");
        Fake f;
        Ground g(f);
        Geo* m = f.ellipse(10, 0, 4.0, 2.0);
        m->dir = unitAt(0.5);
        f.fix(m);
        Geo* axis = f.line(5, 0, 0, 1);
        f.fix(axis);
        Dim* d = f.dims3or4(DCM_SYMMETRIC, {g.e, m, axis});
        EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_NOT_CONSISTENT_DIMENSIONS);
    }
    {
        SCOPED_TRACE("a symmetric ellipse whose radius is dimensioned otherwise");
        Fake f;
        Ground g(f);
        Geo* m = f.ellipse(10, 0, 3.0, 2.0);
        Geo* axis = f.line(5, 0, 0, 1);
        f.fix(axis);
        Dim* major = nullptr;
        DCM_r_node* r = f.radius(major, DCM_MAJOR_RADIUS, m, 3.0);
        Dim* d = f.dims3or4(DCM_SYMMETRIC, {g.e, m, axis});
        EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_FALSE(DCM_status_d(f.ds, d->node) == D_SOLVED && DCM_status_r(f.ds, r) == D_SOLVED);
    }
    {
        SCOPED_TRACE("a circle has no axis");
        Fake f;
        Ground g(f);
        Geo* c = f.circle(9, 0, 1.0);
        Dim* d = f.dim(DCM_PARALLEL, c, g.e);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_NOT_CONSISTENT_OTHER);
    }
}

TEST(Dcm2dEllipse, AutoconstrainFindsTheRelationsOfEllipses) {
    Fake f;
    Geo* e = f.ellipse(0, 0, 4.0, 2.0);
    e->dir = {1, 0};
    Geo* on = f.point(4, 0);                     // on e
    Geo* top = f.line(-1, 2, 1, 0);              // touches e at (0, 2)
    Geo* through = f.line(0, 0, 1, 1);           // through e's centre
    Geo* ring = f.circle(0, 0, 1.0);             // about e's centre
    Geo* twin = f.ellipse(0, 0, 4.0, 2.0);       // e itself
    Geo* touching = f.circle(7, 0, 3.0);         // touches e at (4, 0)
    Geo* far = f.ellipse(20, 0, 4.0, 2.0);       // e's radii, elsewhere
    Geo* leaning = f.ellipse(0, -3.0, 1.5, 1.0); // touches e at (0, -2)
    twin->dir = {-1, 0};
    far->dir = {0, 1};
    DCM_autoconstrain(f.ds, 1e-8, 1e-11, 511, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    const auto has = [&](int type, Geo* a, Geo* b) {
        for (const auto& ac : f.autoConstraints)
            if (ac.first == type && ((ac.second.first == a && ac.second.second == b) ||
                                     (ac.second.first == b && ac.second.second == a)))
                return true;
        return false;
    };
    EXPECT_TRUE(has(DCM_COINCIDENT, e, on));
    EXPECT_TRUE(has(DCM_TANGENT, e, top));
    EXPECT_TRUE(has(DCM_NORMAL, e, through));
    EXPECT_TRUE(has(DCM_CONCENTRIC, e, ring));
    EXPECT_TRUE(has(DCM_COINCIDENT, e, twin));
    EXPECT_TRUE(has(DCM_TANGENT, e, touching));
    EXPECT_TRUE(has(DCM_EQUAL_RADIUS, e, far));
    EXPECT_TRUE(has(DCM_TANGENT, e, leaning));
    EXPECT_FALSE(has(DCM_TANGENT, e, far));
    // The touching spots come as help points.
    for (size_t i = 0; i < f.autoConstraints.size(); ++i)
        if (f.autoConstraints[i].first == DCM_TANGENT && f.autoConstraints[i].second.second == top)
            EXPECT_NEAR(dist(f.autoHelpPoints[i].first, {0, 2}), 0.0, 1e-9);
}

} // namespace

} // namespace ellipse_test
