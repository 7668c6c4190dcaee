// Circular and elliptical arcs on a work plane: the stored form, the arc resolved from its end
// points, filing, and the solver's reads and writes of circles and ellipses.
#include "objects_support.h"
#include "support/filing.h"
#include "support/generated.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace objects_arcs_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

ZkDbObjectId addPoint(TestDrawing& d, const ZkGePoint2d& at) {
    auto* p = new TevbDbColPoint2d;
    p->setPoint(at);
    return d.appendToModelSpace(p);
}

void movePoint(const ZkDbObjectId& id, const ZkGePoint2d& at) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForWrite);
    ASSERT_TRUE(p);
    p->setPoint(at);
}

::testing::AssertionResult near(const ZkGePoint2d& a, const ZkGePoint2d& b, double tol = 1e-9) {
    if (a.distanceTo(b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// The stored form every arc is kept in.
void expectNormalised(const ZkGeCircArc2d& arc) {
    EXPECT_FALSE(arc.isClockWise());
    EXPECT_EQ(arc.startAng(), 0.0);
    EXPECT_NEAR(arc.refVec().length(), 1.0, 1e-12);
    EXPECT_TRUE(near(arc.startPoint(), arc.center() + arc.refVec() * arc.radius()));
}

// An arc between two point objects through a middle point.
struct EndedArc {
    ZkDbObjectId arc, start, end;
};

EndedArc addArc(TestDrawing& d, const ZkGePoint2d& s, const ZkGePoint2d& m, const ZkGePoint2d& e) {
    EndedArc a;
    a.start = addPoint(d, s);
    a.end = addPoint(d, e);
    a.arc = d.appendToModelSpace(new TevbDbColCircArc2d);
    ZkDbObjectPointer<TevbDbColCircArc2d> w(a.arc, ZkDb::kForWrite);
    EXPECT_EQ(w->setArcThroughPoints(a.start, m, a.end), Zkad::eOk);
    return a;
}

struct Arcs : ::testing::Test, ParametricDrawing {};

} // namespace

TEST(ArcNormalisation, KeepsCounterClockwiseArcsAndTurnsClockwiseOnesRound) {
    struct Case {
        ZkGePoint2d s, m, e;
        bool clockwise;
    };
    const Case cases[] = {
        {{1, 0}, {0, 1}, {-1, 0}, false}, {{-1, 0}, {0, 1}, {1, 0}, true},
        {{5, 2}, {3, 4}, {1, 2}, false},  {{0, -3}, {3, 0}, {0, 3}, false},
        {{0, 3}, {3, 0}, {0, -3}, true},
    };
    for (const Case& c : cases) {
        ZkGeCircArc2d arc;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc.set(c.s, c.m, c.e, error);
        ASSERT_EQ(error, ZkGe::kOk);
        bool clockwise = !c.clockwise;
        tevbNormalizeArc(arc, &clockwise);
        EXPECT_EQ(clockwise, c.clockwise);
        expectNormalised(arc);
        // The same points, run counter-clockwise.
        EXPECT_TRUE(near(arc.startPoint(), c.clockwise ? c.e : c.s));
        EXPECT_TRUE(near(arc.endPoint(), c.clockwise ? c.s : c.e));
        EXPECT_TRUE(arc.isOn(c.m));
    }
    // A whole circle is left as it is, and says nothing.
    ZkGeCircArc2d circle(ZkGePoint2d(1, 1), 2.0, 0.5, 0.5 + 2 * kPi, ZkGeVector2d(0, 1), true);
    bool untouched = true;
    tevbNormalizeArc(circle, &untouched);
    EXPECT_TRUE(untouched);
    EXPECT_TRUE(circle.isClockWise());
}

TEST_F(Arcs, ANewArcIsAWholeCircleWithoutEnds) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    ZkDbObjectPointer<TevbDbColCircArc2d> a(id, ZkDb::kForRead);
    EXPECT_TRUE(a->isFullCircle());
    EXPECT_EQ(a->geometryType(), 2);
    const ZkGeCircArc2d arc = a->arc();
    EXPECT_TRUE(arc.isClosed());
    EXPECT_EQ(arc.radius(), a->radius());
    EXPECT_TRUE(a->startPointId().isNull());
    ZkGePoint2d lo, hi;
    EXPECT_EQ(a->getEndPoints(lo, hi), Zkad::eOk);
    EXPECT_TRUE(near(lo, ZkGePoint2d(-1, -1)));
    EXPECT_TRUE(near(hi, ZkGePoint2d(1, 1)));
}

// Through three clockwise points the arc is reversed: the stored arc starts at the end point,
// and the arc still runs from the start point object, clockwise, to the end point object.
TEST_F(Arcs, AnArcThroughClockwisePointsIsReversedAndStillRunsFromItsStart) {
    const ZkGePoint2d s(-2, 0), m(0, 2), e(2, 0);
    EndedArc a = addArc(drawing, s, m, e);
    ZkDbObjectPointer<TevbDbColCircArc2d> r(a.arc, ZkDb::kForRead);
    EXPECT_FALSE(r->isFullCircle());
    EXPECT_EQ(r->startPointId(), a.start);
    EXPECT_EQ(r->endPointId(), a.end);
    const ZkGeCircArc2d stored = r->rawArc();
    expectNormalised(stored);
    EXPECT_TRUE(near(stored.startPoint(), e));
    const ZkGeCircArc2d arc = r->arc();
    EXPECT_FALSE(arc.isClockWise());
    EXPECT_TRUE(near(arc.startPoint(), e));
    EXPECT_TRUE(near(arc.endPoint(), s));
    EXPECT_TRUE(arc.isOn(m)) << "the arc keeps its side";
    EXPECT_FALSE(arc.isOn(ZkGePoint2d(0, -2)));
    EXPECT_NEAR(r->radius(), 2.0, 1e-12);
    EXPECT_TRUE(near(r->center(), ZkGePoint2d(0, 0)));
}

// The current arc follows its points on the circle, counter-clockwise from the first (after
// the reversal swap) to the second.
TEST_F(Arcs, TheCurrentArcRunsCounterClockwiseBetweenItsPoints) {
    EndedArc a = addArc(drawing, ZkGePoint2d(2, 0), ZkGePoint2d(0, 2), ZkGePoint2d(-2, 0));
    struct Case {
        ZkGePoint2d s, e;
        ZkGePoint2d on, off;
    };
    const double h = std::sqrt(2.0);
    const Case cases[] = {
        // Opposite ends: the half on the counter-clockwise side from the start.
        {{2, 0}, {-2, 0}, {0, 2}, {0, -2}},
        {{-2, 0}, {2, 0}, {0, -2}, {0, 2}},
        // A short arc and its long complement.
        {{h, h}, {-h, h}, {0, 2}, {0, -2}},
        {{-h, h}, {h, h}, {0, -2}, {0, 2}},
    };
    for (const Case& c : cases) {
        movePoint(a.start, c.s);
        movePoint(a.end, c.e);
        ZkDbObjectPointer<TevbDbColCircArc2d> r(a.arc, ZkDb::kForRead);
        const ZkGeCircArc2d arc = r->arc();
        EXPECT_TRUE(near(arc.startPoint(), c.s, 1e-9));
        EXPECT_TRUE(near(arc.endPoint(), c.e, 1e-9));
        EXPECT_TRUE(arc.isOn(c.on));
        EXPECT_FALSE(arc.isOn(c.off));
        expectNormalised(arc);
    }
    // Both points at one place: never a zero-length arc.
    movePoint(a.start, ZkGePoint2d(0, 2));
    movePoint(a.end, ZkGePoint2d(0, 2));
    ZkDbObjectPointer<TevbDbColCircArc2d> r(a.arc, ZkDb::kForRead);
    const ZkGeCircArc2d same = r->arc();
    EXPECT_GT(same.length(), 1.0);
    // A point gone: the whole circle.
    ZkDbObjectPointer<TevbDbColPoint2d>(a.end, ZkDb::kForWrite)->erase();
    EXPECT_TRUE(r->arc().isClosed());
}

TEST_F(Arcs, TheBoxOfAnArcSpansItsEndsOnly) {
    EndedArc a = addArc(drawing, ZkGePoint2d(1, 0), ZkGePoint2d(0, 1), ZkGePoint2d(-1, 0));
    ZkDbObjectPointer<TevbDbColCircArc2d> r(a.arc, ZkDb::kForRead);
    ZkGePoint2d lo, hi;
    ASSERT_EQ(r->getEndPoints(lo, hi), Zkad::eOk);
    EXPECT_TRUE(near(lo, ZkGePoint2d(-1, 0)));
    EXPECT_TRUE(near(hi, ZkGePoint2d(1, 0)));
    std::vector<ZkDbObjectId> deps;
    r->registerDependencies(deps);
    EXPECT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0], a.start);
    EXPECT_EQ(deps[1], a.end);
}

// Moving an end point object onto the arc through its id re-sets the stored arc through it.
TEST_F(Arcs, ANewEndPointReshapesTheStoredArc) {
    EndedArc a = addArc(drawing, ZkGePoint2d(1, 0), ZkGePoint2d(0, 1), ZkGePoint2d(-1, 0));
    ZkDbObjectId other = addPoint(drawing, ZkGePoint2d(0, -1));
    ZkDbObjectPointer<TevbDbColCircArc2d> w(a.arc, ZkDb::kForWrite);
    ASSERT_EQ(w->setEndPointId(other), Zkad::eOk);
    const ZkGeCircArc2d stored = w->rawArc();
    EXPECT_TRUE(near(stored.startPoint(), ZkGePoint2d(1, 0)));
    EXPECT_TRUE(near(stored.endPoint(), ZkGePoint2d(0, -1)));
    EXPECT_TRUE(stored.isOn(ZkGePoint2d(-1, 0)));
}

namespace {

// An arc turning right is held reversed: its start point object stands at the stored arc's
// end. Its ends given or replaced by id keep the arc as it runs, whichever way it turns.
struct TurningArc {
    ZkGeCircArc2d arc; // as drawn, either sense
    ZkGePoint2d start() const { return arc.startPoint(); }
    ZkGePoint2d end() const { return arc.endPoint(); }
    ZkGePoint2d middle() const { return midPointOf(arc); }
    static ZkGePoint2d midPointOf(const ZkGeCircArc2d& a) {
        const ZkGeInterval range = a.interval();
        return a.evalPoint(0.5 * (range.lowerBound() + range.upperBound()));
    }
};

enum class EndsBy { ThreePoints, ArcThenIds, ArcThenIdsEndFirst, StartReplacedInPlace };

// The arc made with its ends one way; its current arc.
ZkGeCircArc2d currentArc(TestDrawing& d, const TurningArc& t, EndsBy by) {
    const ZkDbObjectId start = addPoint(d, t.start()), end = addPoint(d, t.end());
    const ZkDbObjectId arc = d.appendToModelSpace(new TevbDbColCircArc2d);
    {
        ZkDbObjectPointer<TevbDbColCircArc2d> w(arc, ZkDb::kForWrite);
        if (by == EndsBy::ArcThenIds || by == EndsBy::ArcThenIdsEndFirst) {
            EXPECT_EQ(w->setArc(t.arc), Zkad::eOk);
            if (by == EndsBy::ArcThenIdsEndFirst) EXPECT_EQ(w->setEndPointId(end), Zkad::eOk);
            EXPECT_EQ(w->setStartPointId(start), Zkad::eOk);
            EXPECT_EQ(w->setEndPointId(end), Zkad::eOk);
        } else {
            EXPECT_EQ(w->setArcThroughPoints(start, t.middle(), end), Zkad::eOk);
        }
        if (by == EndsBy::StartReplacedInPlace)
            EXPECT_EQ(w->setStartPointId(addPoint(d, t.start())), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbColCircArc2d> r(arc, ZkDb::kForRead);
    return r->arc();
}

// Whether the current arc covers the drawn one: its ends and its middle, and no more.
::testing::AssertionResult covers(const ZkGeCircArc2d& current, const TurningArc& t, double tol) {
    const bool left = !t.arc.isClockWise();
    const ZkGePoint2d from = left ? t.start() : t.end(), to = left ? t.end() : t.start();
    if (current.startPoint().distanceTo(from) <= tol && current.endPoint().distanceTo(to) <= tol &&
        current.isOn(t.middle(), ZkGeTol(tol, 1e-9)) &&
        std::fabs(current.length() - t.arc.length()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "current arc (" << current.startPoint().x << ", " << current.startPoint().y << ") - ("
           << current.endPoint().x << ", " << current.endPoint().y << "), length "
           << current.length() << "; drawn length " << t.arc.length();
}

} // namespace

TEST_F(Arcs, AnArcTurningEitherWayKeepsItsSideWhenItsEndsAreGivenById) {
    const ZkGeVector2d x(1, 0);
    const TurningArc arcs[] = {
        {ZkGeCircArc2d(ZkGePoint2d(0, 0), 2.0, 0.0, 1.5, x, true)},
        {ZkGeCircArc2d(ZkGePoint2d(0, 0), 2.0, 0.0, 1.5, x, false)},
        {ZkGeCircArc2d(ZkGePoint2d(5000, 3000), 7.0, 0.0, 4.0, ZkGeVector2d(0, -1), true)},
        {ZkGeCircArc2d(ZkGePoint2d(-2, 0), 2.0, 0.0, kPi, x, true)},
    };
    for (const TurningArc& t : arcs)
        for (EndsBy by : {EndsBy::ThreePoints, EndsBy::ArcThenIds, EndsBy::ArcThenIdsEndFirst,
                          EndsBy::StartReplacedInPlace})
            EXPECT_TRUE(covers(currentArc(drawing, t, by), t, 1e-9))
                << "clockwise " << t.arc.isClockWise() << ", ends by " << static_cast<int>(by);
}

// A reversed arc's start point moved elsewhere on the circle through a new id: the arc runs
// from the new point to its end point, still clockwise.
TEST_F(Arcs, AReversedArcsNewStartPointMovesItsStart) {
    EndedArc a = addArc(drawing, ZkGePoint2d(-2, 0), ZkGePoint2d(0, 2), ZkGePoint2d(2, 0));
    const ZkDbObjectId other = addPoint(drawing, ZkGePoint2d(0, 2));
    ZkDbObjectPointer<TevbDbColCircArc2d> w(a.arc, ZkDb::kForWrite);
    ASSERT_EQ(w->setStartPointId(other), Zkad::eOk);
    const ZkGeCircArc2d current = w->arc();
    EXPECT_TRUE(near(current.startPoint(), ZkGePoint2d(2, 0)));
    EXPECT_TRUE(near(current.endPoint(), ZkGePoint2d(0, 2)));
    EXPECT_TRUE(current.isOn(ZkGePoint2d(std::sqrt(2.0), std::sqrt(2.0))));
    EXPECT_NEAR(current.length(), kPi, 1e-9);
    expectNormalised(w->rawArc());
}

RC_GTEST_PROP(ArcEndsProperty, AnArcKeepsItsSideHoweverItsEndsAreGiven, ()) {
    const ZkGePoint2d centre(*coordinate(), *coordinate());
    const double radius = *roundOr({1.0, 2.5}, between(0.1, 1000, true));
    const double startAngle = *roundOr({0.0, kPi / 2, kPi}, between(-kPi, kPi));
    const double sweep = *roundOr({kPi / 2, kPi, 1.5 * kPi}, between(0.05, 2 * kPi - 0.05));
    const bool clockwise = *rc::gen::arbitrary<bool>();
    const int by = *anyIn(0, 4);
    const TurningArc t{ZkGeCircArc2d(centre, radius, startAngle, startAngle + sweep,
                                     ZkGeVector2d(1, 0), clockwise)};
    RC_LOG() << "centre (" << centre.x << ", " << centre.y << "), radius " << radius << ", from "
             << startAngle << " by " << sweep << (clockwise ? " clockwise" : "") << ", ends by "
             << by << "\n";
    ParametricDrawing d;
    const ZkGeCircArc2d current = currentArc(d.drawing, t, static_cast<EndsBy>(by));
    const double magnitude = std::max({1.0, std::fabs(centre.x), std::fabs(centre.y)});
    const auto result = covers(current, t, 1e-9 * radius + 1e-12 * magnitude * (1 + 1 / radius));
    RC_LOG() << result.message() << "\n";
    RC_ASSERT(static_cast<bool>(result));
}

// A saved arc with its ends reads back the same, orientation included; a whole circle files
// its radius and centre.
TEST_F(Arcs, ArcsFileAndReadBackTheSame) {
    EndedArc a = addArc(drawing, ZkGePoint2d(-2, 1), ZkGePoint2d(0, 3), ZkGePoint2d(2, 1));
    ZkDbObjectId circle = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    {
        ZkDbObjectPointer<TevbDbColCircArc2d> w(circle, ZkDb::kForWrite);
        w->setArc(ZkGeCircArc2d(ZkGePoint2d(4, 5), 3.0, 0.0, 2 * kPi));
    }
    ZkDbObjectId ellipse = drawing.appendToModelSpace(new TevbDbColEllipArc2d);
    {
        ZkDbObjectPointer<TevbDbColEllipArc2d> w(ellipse, ZkDb::kForWrite);
        w->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(1, 2), ZkGeVector2d(0, 1), ZkGeVector2d(-1, 0),
                                     5.0, 2.0, 0.25, 3.0));
    }
    for (const ZkDbObjectId& id : {a.arc, circle, ellipse}) {
        const std::vector<uint8_t> bytes = dwgBytesOf(id);
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));
    }
    ZkDbObjectPointer<TevbDbColCircArc2d> r(a.arc, ZkDb::kForRead);
    EXPECT_TRUE(dwgItemTexts(dwgBytesOf(a.arc)).size() > 0);
    const RoundTrip trip = dwgRoundTrip(*r.object(), ZkDb::kFileFiler);
    ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
}

// An ellipse's axes are normalised when it is made from what was read, which need not give back
// the bits that were read: the values read are what it writes again, for as long as they still
// make the ellipse it holds; a change writes the new ellipse.
TEST_F(Arcs, AnEllipseWritesTheValuesItReadUntilItChanges) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColEllipArc2d);
    {
        ZkDbObjectPointer<TevbDbColEllipArc2d> w(id, ZkDb::kForWrite);
        w->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(1, 2), ZkGeVector2d(0, 1), ZkGeVector2d(-1, 0),
                                     5.0, 2.0, 0.25, 3.0));
    }
    const std::vector<uint8_t> plain = dwgBytesOf(id);
    // The major axis (0, 1) filed one bit longer than a unit: its payload, an item tag, and the
    // minor axis (-1, 0) after it.
    auto bytesOf = [](double x, double y) {
        std::vector<uint8_t> b(16);
        std::memcpy(b.data(), &x, 8);
        std::memcpy(b.data() + 8, &y, 8);
        return b;
    };
    const std::vector<uint8_t> major = bytesOf(0.0, 1.0), minor = bytesOf(-1.0, 0.0);
    size_t at = plain.size();
    for (size_t i = 0; i + 33 <= plain.size(); ++i)
        if (std::equal(major.begin(), major.end(), plain.begin() + i) &&
            std::equal(minor.begin(), minor.end(), plain.begin() + i + 17))
            at = i;
    ASSERT_LT(at, plain.size()) << "the axes are filed one after the other";
    std::vector<uint8_t> longer = plain;
    const double y = std::nextafter(1.0, 2.0);
    std::memcpy(longer.data() + at + 8, &y, 8);

    TevbDbColEllipArc2d read;
    ASSERT_EQ(readDwgBytes(read, longer, ZkDb::kCopyFiler, &drawing.db()), Zkad::eOk);
    EXPECT_EQ(read.ellipse().majorAxis().y, 1.0) << "the ellipse holds a unit axis";
    EXPECT_TRUE(sameDwgBytes(dwgBytes(read), longer)) << "and writes what it read";
    TevbDbColEllipArc2d again;
    ASSERT_EQ(readDwgBytes(again, dwgBytes(read), ZkDb::kCopyFiler, &drawing.db()), Zkad::eOk);
    EXPECT_TRUE(sameDwgBytes(dwgBytes(again), longer)) << "written again, the same bytes";

    // A change writes the ellipse held, with its unit axis.
    ASSERT_EQ(read.setMajorRadius(6.0), Zkad::eOk);
    const std::vector<uint8_t> changed = dwgBytes(read);
    ASSERT_GE(changed.size(), at + 33);
    EXPECT_TRUE(std::equal(major.begin(), major.end(), changed.begin() + at));
    EXPECT_EQ(read.majorRadius(), 6.0);
}

TEST_F(Arcs, AnEllipseAnswersItsAxesAndBox) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColEllipArc2d);
    ZkDbObjectPointer<TevbDbColEllipArc2d> w(id, ZkDb::kForWrite);
    EXPECT_EQ(w->geometryType(), 3);
    w->setEllipse(
        ZkGeEllipArc2d(ZkGePoint2d(1, 2), ZkGeVector2d(0, 1), ZkGeVector2d(-1, 0), 5.0, 2.0));
    EXPECT_EQ(w->setMajorRadius(6.0), Zkad::eOk);
    EXPECT_EQ(w->setMinorRadius(3.0), Zkad::eOk);
    EXPECT_EQ(w->majorRadius(), 6.0);
    EXPECT_EQ(w->minorRadius(), 3.0);
    EXPECT_TRUE(near(ZkGePoint2d(w->ellipse().majorAxis().x, w->ellipse().majorAxis().y),
                     ZkGePoint2d(0, 1)));
    ZkGePoint2d lo, hi;
    ASSERT_EQ(w->getEndPoints(lo, hi), Zkad::eOk);
    // Along the plane's axes, whatever the ellipse's direction.
    EXPECT_TRUE(near(lo, ZkGePoint2d(-5, -1)));
    EXPECT_TRUE(near(hi, ZkGePoint2d(7, 5)));
    // An elliptical arc copies only from its own kind.
    ZkDbObjectId arcId = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    ZkDbObjectPointer<TevbDbColCircArc2d> arc(arcId, ZkDb::kForRead);
    EXPECT_EQ(w->getImpForWrite()->copyFrom(arc->getImpForRead()), Zkad::eInvalidInput);
}

// The solver reads a circle's centre and radius and writes back both: a circle held concentric
// to a fixed one moves onto its centre and keeps its radius.
TEST_F(Arcs, TheSolverMovesACircleOntoAFixedCentre) {
    ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    ZkDbObjectId fixedCircle = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    ZkDbObjectId circle = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    {
        ZkDbObjectPointer<TevbDbColCircArc2d> f(fixedCircle, ZkDb::kForWrite);
        f->setArc(ZkGeCircArc2d(ZkGePoint2d(3, 4), 1.0, 0.0, 2 * kPi));
        f->setFixed(true);
        ZkDbObjectPointer<TevbDbColCircArc2d> w(circle, ZkDb::kForWrite);
        w->setArc(ZkGeCircArc2d(ZkGePoint2d(0, 0), 2.5, 0.0, 2 * kPi));
    }
    auto* on = new TevbDbColConConcentric;
    on->setGeometry1(fixedCircle);
    on->setGeometry2(circle);
    ZkDbObjectId limit = drawing.appendToModelSpace(on);
    ASSERT_EQ(tevbAssignToWorkPlane({fixedCircle, circle, limit}, plane), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
        p->solve(true);
    }
    ZkDbObjectPointer<TevbDbColCircArc2d> r(circle, ZkDb::kForRead);
    EXPECT_TRUE(near(r->center(), ZkGePoint2d(3, 4), 1e-6));
    EXPECT_NEAR(r->radius(), 2.5, 1e-6);
    EXPECT_TRUE(r->isFullCircle());
}

// A projection without a source, or from a plane that does not open, changes nothing.
TEST_F(Arcs, AFailedProjectionLeavesTheArcAsItWas) {
    EndedArc a = addArc(drawing, ZkGePoint2d(1, 0), ZkGePoint2d(0, 1), ZkGePoint2d(-1, 0));
    ZkDbObjectPointer<TevbDbColCircArc2d> w(a.arc, ZkDb::kForWrite);
    const std::vector<uint8_t> before = dwgBytes(*w.object());
    EXPECT_EQ(w->setSource(ZkDbObjectId(), 0), Zkad::eOk) << "the source it has already";
    EXPECT_EQ(w->setSource(a.start, 0), Zkad::eNullObjectId) << "no plane to project onto";
    EXPECT_FALSE(w->isProjected());
    EXPECT_TRUE(sameDwgBytes(before, dwgBytes(*w.object())));
}

} // namespace objects_arcs_test
