// The solver kit driven through fake callbacks: what each evaluation reads, solves and reports.

#include "fake.h"

#include "dcm2d/system.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

namespace facade_test {

using namespace dcm2dtest;

namespace {

constexpr double kTol = 1e-6;

double pointLineDistance(const Geo& pt, const Geo& ln) {
    return std::fabs(ln.dir.x * (pt.p.y - ln.p.y) - ln.dir.y * (pt.p.x - ln.p.x));
}

// A rectangle of four points and four lines, each corner on its two lines, the lines at right
// angles, a width and a height, the first corner and the bottom line through it fixed.
struct Rectangle {
    Geo *p[4], *l[4];
    Dim *width, *height;
    explicit Rectangle(Fake& f, int perpendiculars = 3) {
        // Start from a skewed quadrilateral near the answer.
        p[0] = f.point(0, 0);
        p[1] = f.point(7, 0.5);
        p[2] = f.point(7.5, 3.5);
        p[3] = f.point(-0.5, 3);
        l[0] = f.line(0, 0, 1, 0);       // bottom: p0 p1
        l[1] = f.line(7, 0.5, 0.1, 1);   // right: p1 p2
        l[2] = f.line(-0.5, 3, 1, 0.05); // top: p3 p2
        l[3] = f.line(0, 0, -0.1, 1);    // left: p0 p3
        const int on[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};
        for (int i = 0; i < 4; ++i)
            for (int k : on[i])
                f.dim(DCM_COINCIDENT, p[i], l[k]);
        const int perp[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
        for (int i = 0; i < perpendiculars; ++i)
            f.dim(DCM_PERPENDICULAR, l[perp[i][0]], l[perp[i][1]]);
        width = f.dim(DCM_DISTANCE, p[0], p[1], 10.0);
        height = f.dim(DCM_DISTANCE, p[0], p[3], 4.0);
        f.fix(p[0]);
        f.fix(l[0]);
    }
    void expectShape(double w, double h) const {
        const P want[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(p[i]->p.x, want[i].x, kTol) << i;
            EXPECT_NEAR(p[i]->p.y, want[i].y, kTol) << i;
        }
        EXPECT_NEAR(dist(p[0]->p, p[1]->p), w, kTol);
        EXPECT_NEAR(dist(p[0]->p, p[3]->p), h, kTol);
        EXPECT_NEAR(dist(p[1]->p, p[2]->p), h, kTol);
        EXPECT_NEAR(dist(p[2]->p, p[3]->p), w, kTol);
        EXPECT_NEAR(dist(p[0]->p, p[2]->p), std::hypot(w, h), kTol);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(pointLineDistance(*p[i], *l[i == 0 ? 0 : i - 1]), 0.0, kTol);
            EXPECT_NEAR(pointLineDistance(*p[i], *l[i == 0 ? 3 : i]), 0.0, kTol);
        }
    }
};

} // namespace

TEST(Dcm2dFacade, RectangleSolvesToTheGivenSidesAndMovesWithANewValue) {
    Fake f;
    Rectangle r(f);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    r.expectShape(10.0, 4.0);
    for (const auto& d : f.dims)
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
    EXPECT_EQ(DCM_status_g(f.ds, r.p[0]->node), G_FIXED);
    EXPECT_EQ(r.p[0]->transforms, 0) << "a fixed geometry is never moved";

    // Sixteen freedoms; eight incidences, three right angles, two lengths; the corner's and the
    // bottom line's two each. The count does not see that the corner's incidence with the
    // bottom line repeats what fixing says, hence one too many.
    int freedoms = 0, dims = 0, fixed = 0;
    DCM_constraint_balance(f.ds, &freedoms, &dims, &fixed);
    EXPECT_EQ(freedoms, 16);
    EXPECT_EQ(dims, 13);
    EXPECT_EQ(fixed, 4);

    r.width->value = 12.5;
    const int movedBefore = r.p[3]->transforms + r.l[3]->transforms;
    EXPECT_EQ(DCM_re_evaluate(f.ds, 0, nullptr, 0, 1), DCM_SOLVED);
    r.expectShape(12.5, 4.0);
    EXPECT_EQ(r.p[3]->transforms + r.l[3]->transforms, movedBefore)
        << "the left side already stands where the new width leaves it";
}

TEST(Dcm2dFacade, RedundantButConsistentRightAnglesStillSolve) {
    // The fourth right angle of a rectangle follows from the other three; a solver that calls
    // redundancy inconsistent would refuse the sketch.
    Fake f;
    Rectangle r(f, 4);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    r.expectShape(10.0, 4.0);
    for (const auto& d : f.dims)
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
}

TEST(Dcm2dFacade, ClosedFiguresWithEveryLengthAndAngleSolveUnlessTheyContradict) {
    // A triangle of three corners and three sides with all three lengths and all three angles
    // says more than it needs: consistent, it solves; with an angle that cannot close, the
    // contradicting dimension is named and the rest still solves.
    struct Case {
        double thirdAngleDegrees;
        int result;
    };
    for (const Case& c : {Case{120.0, DCM_SOLVED}, Case{100.0, DCM_PARTLY_SOLVED}}) {
        SCOPED_TRACE(c.thirdAngleDegrees);
        Fake f;
        // An equilateral triangle of side 6, sides turning by 120 degrees.
        Geo* p[3] = {f.point(0, 0), f.point(6.2, 0.1), f.point(2.9, 5.1)};
        Geo* l[3] = {f.line(0, 0, 1, 0), f.line(6, 0, -0.5, 0.88), f.line(3, 5.2, -0.49, -0.86)};
        for (int i = 0; i < 3; ++i) {
            f.dim(DCM_COINCIDENT, p[i], l[i]);
            f.dim(DCM_COINCIDENT, p[(i + 1) % 3], l[i]);
            f.dim(DCM_DISTANCE, p[i], p[(i + 1) % 3], 6.0);
        }
        f.dim(DCM_ANGLE, l[0], l[1], 120.0 * kPi / 180);
        f.dim(DCM_ANGLE, l[1], l[2], 120.0 * kPi / 180);
        Dim* last = f.dim(DCM_ANGLE, l[2], l[0], c.thirdAngleDegrees * kPi / 180);
        f.fix(p[0]);
        f.fix(l[0]);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), c.result);
        for (const auto& d : f.dims) {
            if (d.get() != last) {
                EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
            }
        }
        EXPECT_EQ(DCM_status_d(f.ds, last->node),
                  c.result == DCM_SOLVED ? D_SOLVED : D_NOT_CONSISTENT_DIMENSIONS);
        EXPECT_NEAR(dist(p[1]->p, {6, 0}), 0.0, kTol);
        EXPECT_NEAR(dist(p[2]->p, {3, 3 * std::sqrt(3.0)}), 0.0, kTol);
    }
}

// A closed chain of points, each at a distance from the next, started far from its answer: 20
// points on a circle of radius 100 asked to close up with sides of 0.3. The sketch is
// consistent and solves (in stages, from where it starts). Held to one stage, the solver does
// not finish: that is no contradiction, so nothing moves and every distance is reported not
// solved rather than inconsistent.
TEST(Dcm2dFacade, AChainStartedFarFromItsAnswerSolvesOrIsReportedNotSolved) {
    struct Case {
        int stages;
        int result;
        int status;
    } cases[] = {{32, DCM_SOLVED, D_SOLVED}, {1, DCM_NOT_SOLVED, D_NOT_CHANGED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        Fake f;
        dcm2d::setSolveStages(f.ds, c.stages);
        const int n = 20;
        std::vector<Geo*> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(
                f.point(100.0 * std::cos(2 * kPi * i / n), 100.0 * std::sin(2 * kPi * i / n)));
        for (int i = 0; i < n; ++i)
            f.dim(DCM_DISTANCE, pts[i], pts[(i + 1) % n], 0.3);
        f.fix(pts[0]);
        std::vector<P> before;
        for (Geo* g : pts)
            before.push_back(g->p);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), c.result);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(DCM_status_d(f.ds, f.dims[static_cast<size_t>(i)]->node), c.status) << i;
            if (c.result == DCM_SOLVED)
                EXPECT_NEAR(dist(pts[i]->p, pts[(i + 1) % n]->p), 0.3, kTol) << i;
            else
                EXPECT_EQ(dist(pts[i]->p, before[static_cast<size_t>(i)]), 0.0) << i;
        }
    }
}

// A solver that never finishes the problem as asked, and solves any other (each stage on the
// way to the answer), leaving every parameter where it was: it counts the solves it is given.
class UnfinishedAtTheEnd : public dcm2d::Backend {
public:
    explicit UnfinishedAtTheEnd(double asked) : asked_(asked) {}
    const char* name() const override { return "unfinished at the end"; }
    dcm2d::Result solve(const dcm2d::Problem& problem) override {
        ++solves;
        dcm2d::Result res;
        for (const auto& p : problem.params)
            res.params.push_back(p.value);
        for (const auto& r : problem.relations)
            if (r.value == asked_) res.status = dcm2d::Result::Status::NotConverged;
        return res;
    }
    int solves = 0;

private:
    double asked_;
};

// An unfinished sketch is solved again in stages once; evaluated again unchanged, it is reported
// not solved after one solve. A drag step never stages; a changed dimension stages again.
TEST(Dcm2dFacade, AnUnfinishedSketchIsStagedOnceAndADragStepNeverStages) {
    Fake f;
    auto* counting = new UnfinishedAtTheEnd(0.3);
    f.ds->backend.reset(counting);
    dcm2d::setSolveStages(f.ds, 8);
    const int n = 6;
    std::vector<Geo*> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back(
            f.point(100.0 * std::cos(2 * kPi * i / n), 100.0 * std::sin(2 * kPi * i / n)));
    std::vector<Dim*> sides;
    for (int i = 0; i < n; ++i)
        sides.push_back(f.dim(DCM_DISTANCE, pts[i], pts[(i + 1) % n], 0.3));
    f.fix(pts[0]);
    struct Step {
        const char* what;
        std::function<int()> run;
        int solves;
    };
    double shift[3][3] = {{1, 0, 0.5}, {0, 1, 0}, {0, 0, 1}};
    DCM_g_node* dragged[1] = {pts[2]->node};
    const Step steps[] = {
        {"first evaluation: the solve and eight stages",
         [&] { return DCM_evaluate(f.ds, 0, nullptr, 1); }, 1 + 8},
        {"again, unchanged: one solve", [&] { return DCM_evaluate(f.ds, 0, nullptr, 1); }, 1},
        {"re-evaluated, unchanged: one solve",
         [&] { return DCM_re_evaluate(f.ds, 0, nullptr, 1, 0); }, 1},
        {"a drag step: one solve",
         [&] { return DCM_move_and_evaluate(f.ds, 1, dragged, &shift, nullptr, nullptr, 3); }, 1},
        {"a side changed: staged again",
         [&] {
             sides[1]->value = 0.4;
             return DCM_evaluate(f.ds, 0, nullptr, 1);
         },
         1 + 8},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        counting->solves = 0;
        EXPECT_EQ(s.run(), DCM_NOT_SOLVED);
        EXPECT_EQ(counting->solves, s.solves);
    }
}

TEST(Dcm2dFacade, DistancesOfEachKindHold) {
    struct Case {
        const char* name;
        int first, second; // DCM_g_type
        int directed;
        double value;
    };
    const Case cases[] = {
        {"point-point", DCM_POINT, DCM_POINT, DCM_NOT_DIRECTED, 5.0},
        {"point-line", DCM_POINT, DCM_LINE, DCM_NOT_DIRECTED, 2.5},
        {"line-point", DCM_LINE, DCM_POINT, DCM_NOT_DIRECTED, 2.5},
        {"line-line", DCM_LINE, DCM_LINE, DCM_NOT_DIRECTED, 3.0},
        {"point-point along x", DCM_POINT, DCM_POINT, DCM_FIXED_DIRECTION, 4.0},
        {"point-point along a line", DCM_POINT, DCM_POINT, DCM_PARALLEL_TO_LINE, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        const auto make = [&](int type, double y) {
            return type == DCM_POINT ? f.point(1.0, y) : f.line(0.0, y, 1.0, 0.02);
        };
        Geo* a = make(c.first, 0.0);
        Geo* b = make(c.second, 1.0);
        f.fix(a);
        Dim* d = f.dim(DCM_DISTANCE, a, b, c.value);
        d->directed = c.directed;
        d->dir = {1.0, 0.0};
        Geo* along = f.line(0.0, -3.0, 1.0, 0.0);
        f.fix(along);
        d->line = along->node;
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        const Geo& pa = *a;
        const Geo& pb = *b;
        if (c.directed != DCM_NOT_DIRECTED)
            EXPECT_NEAR(std::fabs(pb.p.x - pa.p.x), c.value, kTol);
        else if (pa.type == DCM_POINT && pb.type == DCM_POINT)
            EXPECT_NEAR(dist(pa.p, pb.p), c.value, kTol);
        else if (pb.type == DCM_LINE && pa.type == DCM_POINT)
            EXPECT_NEAR(pointLineDistance(pa, pb), c.value, kTol);
        else if (pa.type == DCM_LINE && pb.type == DCM_POINT)
            EXPECT_NEAR(pointLineDistance(pb, pa), c.value, kTol);
        else {
            EXPECT_NEAR(std::sin(angleBetween(pa.dir, pb.dir)), 0.0, kTol);
            EXPECT_NEAR(pointLineDistance(pb, pa), c.value, kTol);
        }
        EXPECT_EQ(a->transforms, 0);
        EXPECT_EQ(b->transforms, 1) << "one rigid transform per moved geometry";
    }
}

TEST(Dcm2dFacade, DistancesKeepTheSideAndOrderTheyStartWith) {
    // A distance from a line keeps the point on its side of the line; a distance along a
    // direction keeps the order of the two points along it (a solver with the opposite sign
    // convention would put each at its mirror image).
    struct Case {
        const char* name;
        int directed;
        P start;
        P want;
    };
    const Case cases[] = {
        {"left of the line", -1, {1, 1}, {1, 2.5}},
        {"right of the line", -1, {1, -1}, {1, -2.5}},
        {"ahead along x", DCM_FIXED_DIRECTION, {3, 1}, {2.5, 1}},
        {"behind along x", DCM_FIXED_DIRECTION, {-3, 1}, {-2.5, 1}},
        {"ahead along a line", DCM_PARALLEL_TO_LINE, {3, 1}, {2.5, 1}},
        {"behind along a line", DCM_PARALLEL_TO_LINE, {-3, 1}, {-2.5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        Geo* base = c.directed < 0 ? f.line(0, 0, 1, 0) : f.point(0, 0);
        Geo* along = f.line(0, -3, 1, 0);
        Geo* q = f.point(c.start.x, c.start.y);
        f.fix(base);
        f.fix(along);
        Dim* d = f.dim(DCM_DISTANCE, base, q, 2.5);
        if (c.directed >= 0) {
            d->directed = c.directed;
            d->dir = {1, 0};
            d->line = along->node;
            // The point's height is held, so that only its place along x answers the distance.
            Geo* level = f.line(0, c.start.y, 1, 0);
            f.fix(level);
            f.dim(DCM_COINCIDENT, q, level);
        }
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_NEAR(q->p.x, c.want.x, kTol);
        EXPECT_NEAR(q->p.y, c.want.y, kTol);
    }
}

// The angle from the first line's direction to the second's, counter-clockwise, as it stands.
double orientedAngle(const Geo& a, const Geo& b) {
    return angleBetween(a.dir, b.dir);
}

// Whether two angles are the same turn (modulo a whole turn).
::testing::AssertionResult sameTurn(double now, double want) {
    const double off = std::remainder(now - want, 2 * kPi);
    if (std::fabs(off) < 1e-7) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "angle " << now * 180 / kPi << " degrees, wanted " << want * 180 / kPi;
}

TEST(Dcm2dFacade, AnglesOfEveryRangeHoldWithTheirSign) {
    // An angle dimension is the counter-clockwise turn from the first line's direction to the
    // second's: right, flat and zero angles, negative angles and angles past a half turn each
    // solve to that very turn, never to its mirror image or its supplement.
    const double degrees[] = {30.0, 90.0, 0.0, 180.0, 135.0, -60.0, 179.9, -90.0, 250.0, -170.0};
    for (double deg : degrees) {
        SCOPED_TRACE(deg);
        Fake f;
        Geo* a = f.line(0, 0, 1, 0);
        Geo* b = f.line(0, 0, std::cos((deg + 7.0) * kPi / 180), std::sin((deg + 7.0) * kPi / 180));
        f.fix(a);
        Dim* d = f.dim(DCM_ANGLE, a, b, deg * kPi / 180.0);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        EXPECT_TRUE(sameTurn(orientedAngle(*a, *b), deg * kPi / 180.0));
    }
}

TEST(Dcm2dFacade, ASignedAngleTurnsTheLineToItsSideFromAnyStart) {
    // The start is the answer's mirror image, its supplement, or a half turn away: an angle
    // measured through its cosine alone already holds at the mirror image and moves nothing.
    struct Case {
        double startDegrees, wantDegrees;
    };
    const Case cases[] = {{30, -30},  {-30, 30}, {110, 250}, {30, 210},
                          {-150, 30}, {100, 80}, {60, -120}};
    for (const Case& c : cases) {
        for (bool firstFree : {false, true}) {
            SCOPED_TRACE(std::to_string(c.startDegrees) + " -> " + std::to_string(c.wantDegrees) +
                         (firstFree ? ", the first line free" : ""));
            Fake f;
            const double s = c.startDegrees * kPi / 180;
            Geo* a = f.line(1, 2, 1, 0);
            Geo* b = f.line(1, 2, std::cos(s), std::sin(s));
            f.fix(firstFree ? b : a);
            Dim* d = f.dim(DCM_ANGLE, a, b, c.wantDegrees * kPi / 180);
            EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
            EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
            EXPECT_TRUE(sameTurn(orientedAngle(*a, *b), c.wantDegrees * kPi / 180));
        }
    }
}

TEST(Dcm2dFacade, ChangingAnAngleToItsNegativeMovesTheLines) {
    // Two lines through their end points, the first fixed, the second turning about the shared
    // corner: +30 degrees solves, then -30 turns the second line to the other side.
    Fake f;
    Geo* o = f.point(0, 0);
    Geo* p = f.point(5, 0);
    Geo* q = f.point(4, 2.5);
    Geo* l = f.line(0, 0, 1, 0);
    Geo* m = f.line(0, 0, 4, 2.5);
    f.dim(DCM_COINCIDENT, o, l);
    f.dim(DCM_COINCIDENT, p, l);
    f.dim(DCM_COINCIDENT, o, m);
    f.dim(DCM_COINCIDENT, q, m);
    f.dim(DCM_DISTANCE, o, q, 5.0);
    f.fix(o);
    f.fix(p);
    f.fix(l);
    Dim* angle = f.dim(DCM_ANGLE, l, m, 30 * kPi / 180);
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_TRUE(sameTurn(orientedAngle(*l, *m), 30 * kPi / 180));
    EXPECT_GT(q->p.y, 0.0);
    for (double deg : {-30.0, 30.0, 250.0}) {
        SCOPED_TRACE(deg);
        angle->value = deg * kPi / 180;
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, angle->node), D_SOLVED);
        EXPECT_TRUE(sameTurn(orientedAngle(*l, *m), deg * kPi / 180));
        const double along = std::cos(deg * kPi / 180) * 5.0,
                     across = std::sin(deg * kPi / 180) * 5.0;
        EXPECT_NEAR(q->p.x, along, kTol);
        EXPECT_NEAR(q->p.y, across, kTol);
    }
}

TEST(Dcm2dFacade, CoincidencesOfEachKindHold) {
    struct Case {
        int first, second;
    };
    const Case cases[] = {{DCM_POINT, DCM_POINT},  {DCM_POINT, DCM_LINE}, {DCM_LINE, DCM_POINT},
                          {DCM_POINT, DCM_CIRCLE}, {DCM_LINE, DCM_LINE},  {DCM_CIRCLE, DCM_CIRCLE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
        Fake f;
        const auto make = [&](int type, double off) -> Geo* {
            switch (type) {
            case DCM_POINT:
                return f.point(2.0 + off, 1.0 + off);
            case DCM_LINE:
                return f.line(0.0, off, 1.0, 0.1 * off);
            default:
                return f.circle(off, off, 1.0 + off);
            }
        };
        Geo* a = make(c.first, 0.0);
        Geo* b = make(c.second, 0.7);
        f.fix(a);
        Dim* d = f.dim(DCM_COINCIDENT, a, b);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        const Geo* pt = a->type == DCM_POINT ? a : b;
        const Geo* other = pt == a ? b : a;
        if (pt->type == DCM_POINT && other->type == DCM_POINT) {
            EXPECT_NEAR(dist(pt->p, other->p), 0, kTol);
        } else if (pt->type == DCM_POINT && other->type == DCM_LINE) {
            EXPECT_NEAR(pointLineDistance(*pt, *other), 0, kTol);
        } else if (pt->type == DCM_POINT && other->type == DCM_CIRCLE) {
            EXPECT_NEAR(dist(pt->p, other->p), other->r, kTol);
        }
        if (pt->type == DCM_LINE) {
            EXPECT_NEAR(std::sin(angleBetween(a->dir, b->dir)), 0, kTol);
            Geo probe;
            probe.p = b->p;
            EXPECT_NEAR(pointLineDistance(probe, *a), 0, kTol);
        }
        if (pt->type == DCM_CIRCLE) {
            EXPECT_NEAR(dist(a->p, b->p), 0, kTol);
            EXPECT_NEAR(a->r, b->r, kTol);
        }
    }
}

TEST(Dcm2dFacade, TangentsTouch) {
    struct Case {
        int first, second;
    };
    for (const Case& c :
         {Case{DCM_LINE, DCM_CIRCLE}, Case{DCM_CIRCLE, DCM_LINE}, Case{DCM_CIRCLE, DCM_CIRCLE}}) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
        Fake f;
        Geo* a = c.first == DCM_LINE ? f.line(0, 0, 1, 0) : f.circle(0, 0, 2.0);
        Geo* b = c.second == DCM_LINE ? f.line(0, 0.5, 1, 0.1) : f.circle(1.0, 3.5, 1.0);
        f.fix(a);
        Geo* circle = b->type == DCM_CIRCLE ? b : a;
        Dim* r = nullptr;
        if (!(circle == a)) f.radius(r, DCM_RADIUS, circle, 1.0);
        Dim* d = f.dim(DCM_TANGENT, a, b);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
        if (a->type == DCM_CIRCLE && b->type == DCM_CIRCLE) {
            const double centres = dist(a->p, b->p);
            EXPECT_NEAR(std::min(std::fabs(centres - (a->r + b->r)),
                                 std::fabs(centres - std::fabs(a->r - b->r))),
                        0.0, kTol);
        } else {
            const Geo* ln = a->type == DCM_LINE ? a : b;
            const Geo* ci = ln == a ? b : a;
            EXPECT_NEAR(pointLineDistance(*ci, *ln), ci->r, kTol);
        }
    }
}

TEST(Dcm2dFacade, NormalEqualRadiusSymmetricMidpointAndEqualDistanceHold) {
    // Each kind between fixed geometry and one free geometry, which must end where the relation
    // puts it (and, where the relation leaves it a freedom, near where it started).
    struct Case {
        const char* name;
        std::function<Geo*(Fake&)> build; // answers the free geometry
        std::function<void(const Fake&, const Geo&)> check;
    };
    // A free line normal to a fixed circle, given first or second.
    const auto normal = [](bool lineFirst) {
        return [lineFirst](Fake& f) {
            Geo* c = f.circle(3, 2, 1.0);
            f.fix(c);
            Geo* l = f.line(0, 0, 1, 0.2);
            if (lineFirst)
                f.dim(DCM_NORMAL, l, c);
            else
                f.dim(DCM_NORMAL, c, l);
            return l;
        };
    };
    const auto onCentre = [](const Fake& f, const Geo& l) {
        EXPECT_NEAR(pointLineDistance(*f.geos[0], l), 0.0, kTol);
    };
    const Case cases[] = {
        {"normal: a line through a circle's centre", normal(false), onCentre},
        {"normal: the line given first", normal(true), onCentre},
        {"equal radius",
         [](Fake& f) {
             f.fix(f.circle(0, 0, 2.0));
             Geo* c = f.circle(5, 0, 1.0);
             f.dim(DCM_EQUAL_RADIUS, f.geos[0].get(), c);
             return c;
         },
         [](const Fake&, const Geo& c) {
             EXPECT_NEAR(c.r, 2.0, kTol);
             EXPECT_NEAR(dist(c.p, {5, 0}), 0.0, kTol) << "only the radius changes";
             EXPECT_EQ(c.transforms, 0);
         }},
        {"symmetric points about a line",
         [](Fake& f) {
             f.fix(f.point(0, 3));
             Geo* axis = f.line(1, 0, 0, 1);
             f.fix(axis);
             Geo* q = f.point(3, 2.5);
             f.dims3or4(DCM_SYMMETRIC, {f.geos[0].get(), q, axis});
             return q;
         },
         [](const Fake&, const Geo& q) {
             EXPECT_NEAR(dist(q.p, {2, 3}), 0.0, kTol);
         }},
        {"symmetric circles about a line",
         [](Fake& f) {
             f.fix(f.circle(0, 3, 1.0));
             Geo* axis = f.line(1, 0, 0, 1);
             f.fix(axis);
             Geo* c = f.circle(3, 2.5, 1.0);
             f.dims3or4(DCM_SYMMETRIC, {f.geos[0].get(), c, axis});
             return c;
         },
         [](const Fake&, const Geo& c) {
             EXPECT_NEAR(dist(c.p, {2, 3}), 0.0, kTol);
         }},
        {"midpoint: the third point between the first two",
         [](Fake& f) {
             f.fix(f.point(0, 0));
             f.fix(f.point(4, 2));
             Geo* m = f.point(1, 1);
             f.dims3or4(DCM_MIDPOINT, {f.geos[0].get(), f.geos[1].get(), m});
             return m;
         },
         [](const Fake&, const Geo& m) {
             EXPECT_NEAR(dist(m.p, {2, 1}), 0.0, kTol);
         }},
        {"equal distance: the last two as far apart as the first two",
         [](Fake& f) {
             Geo* p[3] = {f.point(0, 0), f.point(3, 4), f.point(10, 0)};
             for (Geo* g : p)
                 f.fix(g);
             Geo* q = f.point(12, 1);
             f.dims3or4(DCM_EQUAL_DISTANCE, {p[0], p[1], p[2], q});
             return q;
         },
         [](const Fake& f, const Geo& q) {
             EXPECT_NEAR(dist(f.geos[2]->p, q.p), 5.0, kTol);
             // The nearest such place: straight out from the third point.
             const double t = 5.0 / std::hypot(2.0, 1.0);
             EXPECT_NEAR(dist(q.p, {10 + 2 * t, t}), 0.0, 1e-3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake f;
        Geo* moving = c.build(f);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        for (const auto& d : f.dims) {
            if (d->node) {
                EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
            }
        }
        c.check(f, *moving);
        EXPECT_LE(moving->transforms, 1) << "one rigid transform at most";
    }
}

// How far an ellipse reaches across a line: its support in the line's normal.
double reachAcross(const Geo& e, const Geo& line) {
    const P n{-line.dir.y, line.dir.x};
    return std::hypot(e.r * (n.x * e.dir.x + n.y * e.dir.y),
                      e.r2 * (-n.x * e.dir.y + n.y * e.dir.x));
}

// The ellipse's implicit function at the point (0 on the curve).
double onEllipse(const Geo& e, P p) {
    const P d{p.x - e.p.x, p.y - e.p.y};
    const double x = d.x * e.dir.x + d.y * e.dir.y, y = -d.x * e.dir.y + d.y * e.dir.x;
    return x * x / (e.r * e.r) + y * y / (e.r2 * e.r2) - 1.0;
}

TEST(Dcm2dFacade, AnEllipseTangentToALineWithDimensionedRadiiSolves) {
    // The radii take their dimensions, the ellipse moves until it touches the line, and a point
    // held on it follows.
    Fake f;
    Geo* ground = f.line(0, 0, 1, 0);
    f.fix(ground);
    Geo* e = f.ellipse(5, 3, 4.0, 2.0);
    e->dir = {std::cos(0.2), std::sin(0.2)};
    Geo* q = f.point(9, 5);
    Dim *major = nullptr, *minor = nullptr;
    DCM_r_node* rMajor = f.radius(major, DCM_MAJOR_RADIUS, e, 6.0);
    DCM_r_node* rMinor = f.radius(minor, DCM_MINOR_RADIUS, e, 2.5);
    Dim* touch = f.dim(DCM_TANGENT, ground, e);
    Dim* on = f.dim(DCM_COINCIDENT, q, e);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_r(f.ds, rMajor), D_SOLVED);
    EXPECT_EQ(DCM_status_r(f.ds, rMinor), D_SOLVED);
    EXPECT_EQ(DCM_status_d(f.ds, touch->node), D_SOLVED);
    EXPECT_EQ(DCM_status_d(f.ds, on->node), D_SOLVED);
    EXPECT_NEAR(e->r, 6.0, kTol);
    EXPECT_NEAR(e->r2, 2.5, kTol);
    EXPECT_NEAR(pointLineDistance(*e, *ground), reachAcross(*e, *ground), kTol);
    EXPECT_NEAR(onEllipse(*e, q->p), 0.0, kTol);
    EXPECT_LE(e->transforms, 1) << "one rigid transform";

    // A new radius moves it again; the tangent still holds.
    minor->value = 1.5;
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(e->r2, 1.5, kTol);
    EXPECT_NEAR(pointLineDistance(*e, *ground), reachAcross(*e, *ground), kTol);
    EXPECT_NEAR(onEllipse(*e, q->p), 0.0, kTol);
}

TEST(Dcm2dFacade, AnEllipsesMajorAxisTurnsToTouch) {
    // The centre is held at the crossing of two fixed lines (normal to both), the radii by their
    // dimensions: only by turning can the ellipse reach a line 3 above its centre, which its
    // minor radius 2 does not and its major radius 4 passes.
    Fake f;
    Geo* across = f.line(0, 0, 1, 0);
    Geo* up = f.line(0, 0, 0, 1);
    Geo* top = f.line(0, 3, 1, 0);
    for (Geo* g : {across, up, top})
        f.fix(g);
    Geo* e = f.ellipse(0.5, -0.5, 4.0, 2.0);
    e->dir = {std::cos(0.3), std::sin(0.3)};
    Dim *major = nullptr, *minor = nullptr;
    f.radius(major, DCM_MAJOR_RADIUS, e, 4.0);
    f.radius(minor, DCM_MINOR_RADIUS, e, 2.0);
    f.dim(DCM_NORMAL, e, across);
    f.dim(DCM_NORMAL, up, e);
    f.dim(DCM_TANGENT, e, top);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(dist(e->p, {0, 0}), 0.0, kTol);
    EXPECT_NEAR(reachAcross(*e, *top), 3.0, kTol);
    // sin^2 t = (9 - 4) / (16 - 4): the axis turned from 0.3 to the nearer answer.
    const double turn = std::atan2(e->dir.y, e->dir.x);
    EXPECT_NEAR(std::sin(turn) * std::sin(turn), 5.0 / 12.0, kTol);
    EXPECT_GT(turn, 0.3);
    EXPECT_NEAR(std::hypot(e->dir.x, e->dir.y), 1.0, 1e-12) << "a rigid turn";
}

TEST(Dcm2dFacade, FixingSwitchesAndFixedGeometryOnlyChecksItsDimensions) {
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(3, 4);
    EXPECT_EQ(DCM_status_g(f.ds, a->node), G_UNKNOWN);
    f.fix(a);
    EXPECT_EQ(DCM_status_g(f.ds, a->node), G_FIXED);
    f.fix(a);
    EXPECT_NE(DCM_status_g(f.ds, a->node), G_FIXED) << "DCM_fix switches";
    f.fix(a);
    f.fix(b);
    Dim* d = f.dim(DCM_DISTANCE, a, b, 5.0);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_d(f.ds, d->node), D_SOLVED);
    d->value = 6.0;
    EXPECT_NE(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_d(f.ds, d->node), D_NOT_CONSISTENT_DIMENSIONS);
    EXPECT_EQ(a->transforms + b->transforms, 0);
}

TEST(Dcm2dFacade, StatusesTellWellUnderAndOverDefined) {
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(3, 1);
    f.fix(a);
    Dim* d1 = f.dim(DCM_DISTANCE, a, b, 5.0);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_g(f.ds, b->node), G_UNDER_DEFINED);

    Geo* l = f.line(0, 0, 1, 0);
    f.fix(l);
    Dim* d2 = f.dim(DCM_DISTANCE, b, l, 3.0);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_g(f.ds, b->node), G_WELL_DEFINED);
    EXPECT_NEAR(dist(a->p, b->p), 5.0, kTol);
    EXPECT_NEAR(std::fabs(b->p.y), 3.0, kTol);

    // Another point held by one length only: it is free to turn, b stays held.
    Geo* c = f.point(-2, 1);
    f.dim(DCM_DISTANCE, a, c, 2.0);
    Geo* m = f.line(5, 5, 1, 1);
    Geo* q = f.point(5, 4);
    f.dim(DCM_COINCIDENT, q, m);
    f.dim(DCM_DISTANCE, q, b, 4.0);
    Dim* turn = f.dim(DCM_ANGLE, l, m, 0.5);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_g(f.ds, b->node), G_WELL_DEFINED);
    EXPECT_EQ(DCM_status_g(f.ds, c->node), G_UNDER_DEFINED);
    EXPECT_EQ(DCM_status_g(f.ds, m->node), G_UNDER_DEFINED)
        << "q, which it passes through, is free";
    EXPECT_EQ(DCM_status_g(f.ds, q->node), G_UNDER_DEFINED);
    f.dim(DCM_DISTANCE, q, l, 6.0);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(DCM_status_g(f.ds, m->node), G_WELL_DEFINED);
    EXPECT_EQ(DCM_status_g(f.ds, q->node), G_WELL_DEFINED);
    EXPECT_EQ(DCM_status_g(f.ds, c->node), G_UNDER_DEFINED);
    EXPECT_EQ(DCM_status_d(f.ds, turn->node), D_SOLVED);
    DCM_erase_g(f.ds, c->node);
    DCM_erase_g(f.ds, m->node);
    DCM_erase_g(f.ds, q->node);

    // A second, different length between the same points cannot hold with the first.
    Dim* d3 = f.dim(DCM_DISTANCE, a, b, 7.0);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
    const int bad = (DCM_status_d(f.ds, d1->node) != D_SOLVED) +
                    (DCM_status_d(f.ds, d2->node) != D_SOLVED) +
                    (DCM_status_d(f.ds, d3->node) != D_SOLVED);
    EXPECT_GE(bad, 1);
    EXPECT_EQ(DCM_status_d(f.ds, d3->node), D_NOT_CONSISTENT_DIMENSIONS);
    int freedoms = 0, dims = 0, fixed = 0;
    DCM_constraint_balance(f.ds, &freedoms, &dims, &fixed);
    EXPECT_EQ(freedoms - dims - fixed, -1);
}

TEST(Dcm2dFacade, ADragDefersTransformsAndAppliesThemOnce) {
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(4, 0);
    Geo* c = f.point(4, 3);
    f.fix(a);
    f.dim(DCM_DISTANCE, a, b, 4.0);
    f.dim(DCM_DISTANCE, b, c, 3.0);
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    const int before = c->transforms;

    // Drag b twice around a; the application shows copies meanwhile.
    f.deferring = true;
    for (double turn : {0.2, 0.3}) {
        double m[3][3] = {
            {std::cos(turn), -std::sin(turn), 0}, {std::sin(turn), std::cos(turn), 0}, {0, 0, 1}};
        DCM_g_node* nodes[] = {b->node};
        double mats[1][3][3];
        std::copy(&m[0][0], &m[0][0] + 9, &mats[0][0][0]);
        EXPECT_EQ(DCM_move_and_evaluate(f.ds, 1, nodes, mats, nullptr, nullptr, 3), DCM_SOLVED);
    }
    EXPECT_EQ(c->transforms, before) << "nothing written while deferring";
    EXPECT_NEAR(b->p.x, 4.0, kTol);
    const P shownB = f.seen(b).p, shownC = f.seen(c).p;
    EXPECT_NEAR(dist(shownB, {4 * std::cos(0.5), 4 * std::sin(0.5)}), 0.0, kTol);
    EXPECT_NEAR(dist(shownB, shownC), 3.0, kTol);

    f.applyDeferred();
    EXPECT_EQ(b->transforms, 1) << "the accumulated transform, applied once";
    EXPECT_EQ(c->transforms, before + 1);
    EXPECT_NEAR(dist(b->p, shownB), 0.0, kTol);
    EXPECT_NEAR(dist(c->p, shownC), 0.0, kTol);
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(DCM_enquire_transform(f.ds, b->node, m, nullptr, nullptr), 0) << "taken once";
}

TEST(Dcm2dFacade, AMovedLineTakesItsTransformAndCarriesItsPoint) {
    // Turn a line a quarter about the origin: it reports exactly that turn, once; the point held
    // on it at its distance follows on the turned line; nothing slides along a line for nothing.
    Fake f;
    Geo* l = f.line(0, 0, 1, 0);
    Geo* p = f.point(3, 0);
    Geo* anchor = f.point(0, 0);
    f.fix(anchor);
    f.dim(DCM_COINCIDENT, p, l);
    f.dim(DCM_DISTANCE, anchor, p, 3.0);
    ASSERT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    ASSERT_EQ(l->transforms + p->transforms, 0);

    double turn[1][3][3] = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    DCM_g_node* nodes[] = {l->node};
    EXPECT_EQ(DCM_move_and_evaluate(f.ds, 1, nodes, turn, nullptr, nullptr, 3), DCM_SOLVED);
    EXPECT_EQ(l->transforms, 1);
    EXPECT_NEAR(dist(l->p, {0, 0}), 0.0, kTol);
    EXPECT_NEAR(dist(l->dir, {0, 1}), 0.0, kTol);
    EXPECT_EQ(p->transforms, 1);
    EXPECT_NEAR(std::fabs(p->p.y), 3.0, kTol);
    EXPECT_NEAR(p->p.x, 0.0, kTol);
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(DCM_enquire_transform(f.ds, l->node, m, nullptr, nullptr), 1);
    EXPECT_NEAR(m[0][1], -1.0, kTol);
    EXPECT_NEAR(m[1][0], 1.0, kTol);

    // Foreign and null nodes in the list are skipped.
    DCM_g_node* junk[] = {nullptr};
    EXPECT_EQ(DCM_move_and_evaluate(f.ds, 1, junk, turn, nullptr, nullptr, 3), DCM_SOLVED);
    EXPECT_EQ(l->transforms, 1);
}

TEST(Dcm2dFacade, ErasedNodesAreReportedDimensionsFirst) {
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(1, 0);
    Geo* c = f.circle(5, 5, 1);
    Dim* d = f.dim(DCM_DISTANCE, a, b, 2.0);
    Dim* r = nullptr;
    DCM_r_node* rn = f.radius(r, DCM_RADIUS, c, 2.0);
    ASSERT_NE(rn, nullptr);
    Var* v = f.var(1.0);
    Eq* e = f.linear(-1.0, {{v, 1.0}});

    DCM_erase_g(f.ds, a->node);
    ASSERT_EQ(f.erased.size(), 2u);
    EXPECT_EQ(f.erased[0], std::make_pair(int(DCM_D_NODE), static_cast<void*>(d)));
    EXPECT_EQ(f.erased[1], std::make_pair(int(DCM_G_NODE), static_cast<void*>(a)));
    EXPECT_EQ(DCM_status_d(f.ds, d->node), D_UNKNOWN) << "an erased node is foreign";

    DCM_erase_d(f.ds, reinterpret_cast<DCM_d_node*>(rn)); // a radius is not erased as a dimension
    DCM_erase_g(f.ds, a->node);                           // twice: ignored
    EXPECT_EQ(f.erased.size(), 2u);
    EXPECT_EQ(DCM_count_nodes(f.ds, DCM_R_NODE), 1);

    DCM_erase_e(f.ds, e->node);
    ASSERT_EQ(f.erased.size(), 3u);
    EXPECT_EQ(f.erased[2], std::make_pair(int(DCM_E_NODE), static_cast<void*>(e)));

    DCM_delete_dimension_system(f.ds);
    f.ds = DCM_create_dimension_system(1e-8, 1000.0);
    // b, the circle, the radius and the variable went with the system.
    EXPECT_EQ(f.erased.size(), 7u);
    int radii = 0, vars = 0;
    for (auto& x : f.erased) {
        radii += x.first == DCM_R_NODE && x.second == r;
        vars += x.first == DCM_V_NODE && x.second == v;
    }
    EXPECT_EQ(radii, 1);
    EXPECT_EQ(vars, 1);
    (void)b;
}

TEST(Dcm2dFacade, NodesErasedByACallbackDuringAnEvaluationAreLeftAlone) {
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(1, 0);
    Geo* c = f.point(0, 1);
    f.fix(a);
    f.dim(DCM_DISTANCE, a, b, 2.0);
    Dim* dc = f.dim(DCM_DISTANCE, a, c, 2.0);
    Var* u = f.var(0.0);
    Var* w = f.var(0.0);
    f.linear(-1.0, {{u, 1.0}});
    f.linear(-2.0, {{w, 1.0}});
    f.eraseOnTransform = c;
    f.eraseOnNewValue = w;
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(b->transforms, 1);
    EXPECT_EQ(c->transforms, 0) << "erased before its turn";
    EXPECT_DOUBLE_EQ(u->value, 1.0);
    EXPECT_EQ(w->newValues, 0);
    const std::vector<std::pair<int, void*>> want = {
        {DCM_V_NODE, w}, {DCM_D_NODE, dc}, {DCM_G_NODE, c}};
    EXPECT_EQ(f.erased, want);
    EXPECT_EQ(DCM_count_nodes(f.ds, DCM_G_NODE), 2);
    // w's equation lost its only variable and can no longer hold; the rest still solves.
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
    EXPECT_DOUBLE_EQ(u->value, 1.0);
    EXPECT_NEAR(dist(a->p, b->p), 2.0, kTol);
}

TEST(Dcm2dFacade, RadiiAndEllipseRadiiAreSetThroughTheirCallbacks) {
    Fake f;
    Geo* c = f.circle(0, 0, 1.0);
    Geo* e = f.ellipse(5, 0, 3.0, 1.0);
    Dim *r = nullptr, *maj = nullptr, *min = nullptr;
    DCM_r_node* rn = f.radius(r, DCM_RADIUS, c, 2.5);
    f.radius(maj, DCM_MAJOR_RADIUS, e, 4.0);
    f.radius(min, DCM_MINOR_RADIUS, e, 2.0);
    Geo* p = f.point(1, 1);
    f.fix(p);
    f.dim(DCM_CONCENTRIC, c, e);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_NEAR(c->r, 2.5, kTol);
    EXPECT_EQ(DCM_status_r(f.ds, rn), D_SOLVED);
    EXPECT_DOUBLE_EQ(e->r, 4.0);
    EXPECT_DOUBLE_EQ(e->r2, 2.0);
    EXPECT_NEAR(dist(c->p, e->p), 0.0, kTol);
}

TEST(Dcm2dFacade, HelpPointsFollowTheirGeometryAndAnEmptyAnswerCountsAsNone) {
    struct Case {
        bool writesNothing;
        int updates;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.writesNothing);
        Fake f;
        Geo* a = f.point(0, 0);
        Geo* circle = f.circle(3, 0, 1.0);
        f.fix(a);
        Dim* d = f.dim(DCM_COINCIDENT, a, circle);
        d->help = true;
        d->helpWritesNothing = c.writesNothing;
        d->hp2 = {2, 0};
        d->hp1 = {0, 0};
        Dim* r = nullptr;
        f.radius(r, DCM_RADIUS, circle, 1.0);
        EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
        EXPECT_EQ(d->helpUpdates, c.updates);
        if (c.updates) {
            // The help point moved with the circle's transform.
            EXPECT_NEAR(dist(d->hp2, {2 + circle->p.x - 3, circle->p.y}), 0.0, kTol);
        }
    }
}

TEST(Dcm2dFacade, HelpPointOfAForeignGeometryIsNotRead) {
    // The application answers "given" for a geometry that is not the dimension's own and writes
    // nothing; the kit must neither read garbage nor report an update for it.
    Fake f;
    Geo* a = f.point(0, 0);
    Geo* b = f.point(2, 0);
    Geo* l = f.line(0, 1, 1, 0);
    f.fix(l);
    Dim* d = f.dim(DCM_DISTANCE, a, b, 3.0);
    d->help = true;
    d->g1 = l; // the dimension believes its geometries are others
    d->g2 = l;
    f.fix(a);
    EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_SOLVED);
    EXPECT_EQ(d->helpUpdates, 0);
    EXPECT_NEAR(dist(a->p, b->p), 3.0, kTol);
}

TEST(Dcm2dFacade, NoCallbacksNoSolve) {
    DCM_dimension_system* ds = DCM_create_dimension_system(1e-8, 1000.0);
    DCM_install_callbacks(nullptr);
    DCM_add_g(ds, nullptr);
    EXPECT_EQ(DCM_evaluate(ds, 0, nullptr, 1), DCM_NO_CALLBACKS);
    DCM_delete_dimension_system(ds);
    EXPECT_EQ(DCM_evaluate(nullptr, 0, nullptr, 1), DCM_NOT_SOLVED);
    EXPECT_EQ(DCM_add_d(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Dcm2dFacade, DimensionsOnForeignGeometryAreRefused) {
    Fake f;
    Geo* a = f.point(0, 0);
    DCM_dimension_system* other = DCM_create_dimension_system(1e-8, 1000.0);
    DCM_g_node* foreign = DCM_add_g(other, nullptr);
    EXPECT_EQ(DCM_add_d(f.ds, nullptr, a->node, foreign), nullptr);
    EXPECT_EQ(DCM_add_d(f.ds, nullptr, a->node, nullptr), nullptr);
    EXPECT_EQ(DCM_status_g(f.ds, foreign), G_UNKNOWN);
    DCM_fix(f.ds, foreign);
    EXPECT_EQ(DCM_status_g(other, foreign), G_UNKNOWN);
    DCM_delete_dimension_system(other);
}

TEST(Dcm2dFacade, AutoconstrainFindsRelationsNotYetGiven) {
    Fake f;
    Geo* a = f.point(1, 1);
    Geo* b = f.point(1, 1);
    Geo* l = f.line(0, 1, 1, 0);
    Geo* m = f.line(0, 0, 0, 1);
    Geo* far = f.point(7, 9);
    (void)far;
    const int found =
        DCM_autoconstrain(f.ds, 1e-8, 1e-11, 511, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    // a=b, a on l, b on l, l perpendicular to m; a and b are on neither m nor each other's line.
    EXPECT_EQ(found, 4);
    ASSERT_EQ(f.autoConstraints.size(), 4u);
    EXPECT_EQ(f.autoConstraints[0].first, DCM_COINCIDENT);
    EXPECT_EQ(f.autoConstraints[0].second,
              std::make_pair(static_cast<void*>(a), static_cast<void*>(b)));
    EXPECT_EQ(f.autoConstraints[3].first, DCM_PERPENDICULAR);
    EXPECT_EQ(f.autoConstraints[3].second,
              std::make_pair(static_cast<void*>(l), static_cast<void*>(m)));
    // Related pairs are left alone.
    f.autoConstraints.clear();
    f.dim(DCM_COINCIDENT, a, b);
    EXPECT_EQ(
        DCM_autoconstrain(f.ds, 1e-8, 1e-11, 511, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
        3);
}

TEST(Dcm2dFacade, AutoconstrainReportsClassesTangentsNormalsAndSymmetries) {
    // Three points at one spot are one class; three parallel lines another; a line touching a
    // circle is a tangent with the touching point as its help points; a line through a circle's
    // centre is normal to it; two circles touching from outside are tangent too, and, of one
    // radius, equal; two points mirrored in a line are symmetric about it.
    for (bool classes : {true, false}) {
        SCOPED_TRACE(classes ? "with the class callbacks" : "without them");
        Fake::withClassCallbacks = classes;
        Fake f;
        Fake::withClassCallbacks = true;
        Geo* p[3] = {f.point(4, 4), f.point(4, 4), f.point(4, 4)};
        Geo* l[3] = {f.line(0, 10, 1, 0), f.line(0, 11, 1, 0), f.line(0, 13, 1, 0)};
        Geo* c = f.circle(20, 12, 2.0);  // touches l[0] at (20, 10)
        Geo* axis = f.line(30, 0, 1, 2); // q1 and q2 are each other's mirror image in it
        Geo* q1 = f.point(28, 1);
        Geo* q2 = f.point(32, -1);
        Geo* through = f.line(20, 12, 1, 1);                 // through c's centre
        Geo* d = f.circle(22, 12 + 2 * std::sqrt(3.0), 2.0); // touches c at (21, 12 + sqrt 3)
        const int found = DCM_autoconstrain(f.ds, 1e-8, 1e-11, 511, 0, nullptr, 0, nullptr, 0,
                                            nullptr, 0, nullptr);
        const auto count = [&](int type, Geo* a, Geo* b) {
            int n = 0;
            for (const auto& ac : f.autoConstraints)
                n += ac.first == type && ac.second.first == a && ac.second.second == b;
            return n;
        };
        if (classes) {
            ASSERT_EQ(f.autoClasses.size(), 2u);
            EXPECT_EQ(f.autoClasses[0].first, DCM_COINCIDENT);
            EXPECT_EQ(f.autoClasses[0].second, (std::vector<void*>{p[0], p[1], p[2]}));
            EXPECT_EQ(f.autoClasses[1].first, DCM_PARALLEL);
            EXPECT_EQ(f.autoClasses[1].second, (std::vector<void*>{l[0], l[1], l[2]}));
            ASSERT_EQ(f.autoSymmetries.size(), 1u);
            EXPECT_EQ(f.autoSymmetries[0], (std::vector<void*>{q1, q2, axis}));
            EXPECT_EQ(count(DCM_COINCIDENT, p[0], p[1]), 0);
        } else {
            // Pair by pair from the first; the pairs among the others follow and are left out.
            EXPECT_TRUE(f.autoClasses.empty());
            EXPECT_TRUE(f.autoSymmetries.empty());
            EXPECT_EQ(count(DCM_COINCIDENT, p[0], p[1]), 1);
            EXPECT_EQ(count(DCM_COINCIDENT, p[0], p[2]), 1);
            EXPECT_EQ(count(DCM_COINCIDENT, p[1], p[2]), 0);
            EXPECT_EQ(count(DCM_PARALLEL, l[0], l[2]), 1);
            EXPECT_EQ(count(DCM_PARALLEL, l[1], l[2]), 0);
        }
        EXPECT_EQ(count(DCM_TANGENT, l[0], c), 1);
        EXPECT_EQ(count(DCM_NORMAL, c, through), 1);
        EXPECT_EQ(count(DCM_TANGENT, c, d), 1);
        EXPECT_EQ(count(DCM_EQUAL_RADIUS, c, d), 1);
        for (size_t k = 0; k < f.autoConstraints.size(); ++k) {
            const auto& ac = f.autoConstraints[k];
            const auto& hp = f.autoHelpPoints[k];
            if (ac.first != DCM_TANGENT) {
                EXPECT_TRUE(std::isnan(hp.first.x)) << "no help point but for a tangent";
                continue;
            }
            const P want = ac.second.first == l[0] ? P{20, 10} : P{21, 12 + std::sqrt(3.0)};
            EXPECT_NEAR(dist(hp.first, want), 0.0, 1e-12);
            EXPECT_NEAR(dist(hp.second, want), 0.0, 1e-12);
        }
        // Two classes of two relations each, a symmetry, three pairs with circles (with the
        // class callbacks); pair by pair the same count without the symmetry.
        EXPECT_EQ(found, classes ? 2 + 2 + 1 + 4 : 2 + 2 + 4);
        EXPECT_EQ(static_cast<int>(f.autoConstraints.size()), classes ? 4 : 8);

        // The mask selects: without the distance bit, no symmetry; without the tangent bit,
        // no tangent.
        f.autoConstraints.clear();
        f.autoSymmetries.clear();
        f.autoClasses.clear();
        DCM_autoconstrain(f.ds, 1e-8, 1e-11, 511 & ~1 & ~(1 << DCM_TANGENT), 0, nullptr, 0, nullptr,
                          0, nullptr, 0, nullptr);
        EXPECT_TRUE(f.autoSymmetries.empty());
        EXPECT_EQ(count(DCM_TANGENT, l[0], c), 0);
        EXPECT_EQ(count(DCM_NORMAL, c, through), 1);
    }
}

TEST(Dcm2dFacade, JournalListsTheNodes) {
    Fake f;
    Geo* a = f.point(1.5, 2);
    Geo* b = f.line(0, 0, 1, 0);
    f.dim(DCM_DISTANCE, a, b, 2.0);
    f.var(4.0);
    const std::string path = "dcm2d_journal_" + std::to_string(getpid()) + ".txt";
    EXPECT_EQ(DCM_debug_xmit(f.ds, path.c_str(), 10), 0);
    const std::string s = fileContent(path);
    std::remove(path.c_str());
    EXPECT_NE(s.find("point at 1.5 2"), std::string::npos) << s;
    EXPECT_NE(s.find(" line at 0 0 dir 1 0"), std::string::npos) << s;
    EXPECT_NE(s.find("type 0 value 2 on g0 g1"), std::string::npos) << s;
    EXPECT_NE(s.find("v 0 "), std::string::npos) << s;
    EXPECT_EQ(DCM_debug_xmit(f.ds, "", 10), 1);
    EXPECT_EQ(DCM_debug_xmit(f.ds, "/nonexistent-dir/x/y", 10), 1);
}

TEST(Dcm2dFacade, ADimensionValueThatIsNoNumberIsRefusedAndMovesNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
        for (int type : {DCM_DISTANCE, DCM_ANGLE, DCM_RADIUS}) {
            SCOPED_TRACE(testing::Message() << "value " << value << " type " << type);
            Fake f;
            Dim* d = nullptr;
            DCM_r_node* r = nullptr;
            Geo* moving = nullptr;
            if (type == DCM_DISTANCE) {
                f.fix(f.point(0, 0));
                moving = f.point(3, 4);
                d = f.dim(DCM_DISTANCE, f.geos[0].get(), moving, value);
            } else if (type == DCM_ANGLE) {
                f.fix(f.line(0, 0, 1, 0));
                moving = f.line(0, 0, 1, 1);
                d = f.dim(DCM_ANGLE, f.geos[0].get(), moving, value);
            } else {
                moving = f.circle(1, 2, 3);
                r = f.radius(d, DCM_RADIUS, moving, value);
            }
            const Geo before = *moving;
            EXPECT_EQ(DCM_evaluate(f.ds, 0, nullptr, 1), DCM_PARTLY_SOLVED);
            EXPECT_EQ(r ? DCM_status_r(f.ds, r) : DCM_status_d(f.ds, d->node),
                      D_NOT_CONSISTENT_OTHER);
            EXPECT_EQ(moving->transforms, 0);
            EXPECT_EQ(moving->r, before.r);
        }
}

// Far from the origin a line's direction must survive the evaluation: a fixed line is never
// reported moved, and a free line nothing constrains keeps its direction.
TEST(Dcm2dFacade, LinesFarFromTheOriginKeepTheirDirection) {
    for (double x0 : {1e8, 1e20, -1e99}) {
        SCOPED_TRACE(x0);
        Fake f;
        Geo* fixedLine = f.line(x0, 0, 1, 1e-3);
        f.fix(fixedLine);
        Geo* freeLine = f.line(x0, 10, -1, 1e-3);
        const P freeDir = freeLine->dir;
        Geo* point = f.point(x0, 5);
        f.fix(point);
        DCM_evaluate(f.ds, 0, nullptr, 1);
        EXPECT_EQ(fixedLine->transforms, 0);
        EXPECT_EQ(point->transforms, 0);
        EXPECT_NEAR(angleBetween(freeDir, freeLine->dir), 0.0, 1e-9);
    }
}

} // namespace facade_test
