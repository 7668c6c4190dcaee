// Profiles: geometry collected with what it depends on, the outline shape built from the
// geometries' current curves, the centre, and the standard shapes recognised.
#include "objects_support.h"
#include "tevbase/profile.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/lineseg2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_profile_test {

namespace {

// Tests profiles from the caller's side: what a profile collects, which standard shape it reports,
// where its centre lies and which outline it builds. Sketcher draws points, lines, arcs and
// circles into the fixture's drawing and hands back ids, and its profile step gathers such ids
// into a new profile. The tests then open that profile by id and compare its answers with
// hand-worked numbers. Curve chaining is tested on bare curves without a drawing, and the last
// test asks which dimensions belong to a profile.
constexpr double kPi = 3.14159265358979323846;

// Sketch pieces: points, lines and arcs between points, made straight into model space.
struct Sketcher {
    // Held by reference, so the drawing must outlive the sketcher.
    TestDrawing& d;

    ZkDbObjectId point(const ZkGePoint2d& at) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(at);
        return d.appendToModelSpace(p);
    }
    ZkDbObjectId line(const ZkDbObjectId& a, const ZkDbObjectId& b) {
        ZkDbObjectId id = d.appendToModelSpace(new TevbDbColLine2d);
        // The line is already in the drawing when it is opened for write, and its ends are given
        // as ids of points, not as coordinates. Two lines given the same id therefore share one
        // corner object.
        ZkDbObjectPointer<TevbDbColLine2d> l(id, ZkDb::kForWrite);
        l->setPointIds(a, b);
        return id;
    }
    ZkDbObjectId arc(const ZkDbObjectId& a, const ZkGePoint2d& middle, const ZkDbObjectId& b) {
        ZkDbObjectId id = d.appendToModelSpace(new TevbDbColCircArc2d);
        ZkDbObjectPointer<TevbDbColCircArc2d> w(id, ZkDb::kForWrite);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function
        // that returns void. A failure is recorded and the id is still returned.
        EXPECT_EQ(w->setArcThroughPoints(a, middle, b), Zkad::eOk);
        return id;
    }
    ZkDbObjectId circle(const ZkGePoint2d& centre, double radius) {
        auto* c = new TevbDbColCircArc2d;
        // The sweep from 0 to 2 pi makes the arc a full circle. The recognition test relies on
        // this, since an arc that stays open must not count as round.
        c->setArc(ZkGeCircArc2d(centre, radius, 0.0, 2 * kPi));
        return d.appendToModelSpace(c);
    }
    // A closed polygon of lines through the corners; the lines are returned.
    std::vector<ZkDbObjectId> polygon(const std::vector<ZkGePoint2d>& corners) {
        std::vector<ZkDbObjectId> points, lines;
        for (const ZkGePoint2d& c : corners)
            points.push_back(point(c));
        // Each corner is created once and used by two neighbouring lines. The remainder closes the
        // ring: with four corners, i = 3 joins points[3] to points[4 % 4], which is points[0]. An
        // empty list never enters the loop, so there is no division by zero.
        for (size_t i = 0; i < points.size(); ++i)
            lines.push_back(line(points[i], points[(i + 1) % points.size()]));
        return lines;
    }
    // An obround: two lines and two half circles, radius 1, the straight sides 4 long.
    std::vector<ZkDbObjectId> obround() {
        const ZkDbObjectId p0 = point({0, 0}), p1 = point({4, 0}), p2 = point({4, 2}),
                           p3 = point({0, 2});
        // The middle points choose the side each arc bulges to. (5, 1) lies outside the right end
        // and (-1, 1) outside the left, so the box runs from (-1, 0) to (5, 2) and its middle is
        // (2, 1), the centre expected further down.
        return {line(p0, p1), arc(p1, {5, 1}, p2), line(p2, p3), arc(p3, {-1, 1}, p0)};
    }
    ZkDbObjectId profile(const std::vector<ZkDbObjectId>& geometries) {
        ZkDbObjectId id = d.appendToModelSpace(new TevbDbColProfile);
        // An empty list must give eOk too, as the centre test builds an empty profile through
        // here.
        EXPECT_EQ(tevbAddToProfile(geometries, id), Zkad::eOk);
        return id;
    }
};

struct Profiles : ::testing::Test, ParametricDrawing {
    // The drawing comes from a base class, and bases are constructed before members, so the
    // reference bound here is already valid.
    Sketcher sketch{drawing};
};

int kindOf(const ZkDbObjectId& profile) {
    ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForRead);
    // -99 stands for a profile that could not be opened. It differs from -1, the answer for an
    // unrecognised shape, so a failed open cannot pass as "none".
    return p ? p->shapeKind() : -99;
}

} // namespace

TEST_F(Profiles, AddingALineBringsItsPointsEachOnce) {
    std::vector<ZkDbObjectId> lines = sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    ZkDbObjectId profile = sketch.profile(lines);
    ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForWrite);
    EXPECT_EQ(p->geometryCount(), 8) << "four lines and their four corners";
    EXPECT_EQ(p->geometryAt(0), lines[0]);
    // Valid indexes run from 0 to 7 here. One past the end and a negative index both give a null
    // id.
    EXPECT_TRUE(p->geometryAt(8).isNull());
    EXPECT_TRUE(p->geometryAt(-1).isNull());
    // Again, or something that is no geometry: nothing added, and still 0.
    EXPECT_EQ(p->addGeometry(lines[2]), Zkad::eOk);
    EXPECT_EQ(p->addGeometry(profile), Zkad::eOk);
    EXPECT_EQ(p->geometryCount(), 8);
    // Removing a line leaves its points.
    EXPECT_EQ(p->removeGeometry(lines[0]), Zkad::eOk);
    // Three lines and four points remain. The two ends of the removed line are still used by its
    // neighbours.
    EXPECT_EQ(p->geometryCount(), 7);
}

// A lookup answers on a read open: a profile held for read by a display still finds its
// geometry.
TEST_F(Profiles, FindingAGeometryNeedsOnlyReadAccess) {
    std::vector<ZkDbObjectId> lines = sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    ZkDbObjectId profile = sketch.profile(lines);
    ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForRead);
    int index = -1;
    EXPECT_TRUE(p->findGeometry(lines[1], index));
    // The index is checked by a round trip through geometryAt, so the test does not fix the
    // position itself.
    EXPECT_EQ(p->geometryAt(index), lines[1]);
    EXPECT_FALSE(p->findGeometry(profile, index));
    std::vector<ZkDbObjectId> deps;
    p->registerDependencies(deps);
    EXPECT_EQ(deps.size(), 8u) << "no plane yet: the geometries only";
}

TEST_F(Profiles, RecognisesRectangleRoundOvalAndNone) {
    struct Case {
        const char* what;
        std::vector<ZkDbObjectId> geometries;
        int kind;
    };
    // Both half circles use these same two points, so they join at shared objects: two arcs and
    // two points make the four geometries.
    const ZkDbObjectId a = sketch.point({2, 0}), b = sketch.point({-2, 0});
    // The turned case has sides (3, 4) and (-4, 3), whose dot product is -12 + 12 = 0, so a right
    // angle must be found away from the axes. In the last case the sides (4, 0) and (1, 3) give 4,
    // so four lines with opposite sides parallel are not enough for a rectangle.
    const Case cases[] = {
        {"rectangle", sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), 0},
        {"turned rectangle", sketch.polygon({{0, 0}, {3, 4}, {-1, 7}, {-4, 3}}), 0},
        {"circle", {sketch.circle({1, 1}, 2.0)}, 1},
        {"obround", sketch.obround(), 2},
        {"two halves of a circle: four geometries",
         {sketch.arc(a, {0, 2}, b), sketch.arc(b, {0, -2}, a)},
         -1},
        {"L", sketch.polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}), -1},
        {"rhombus", sketch.polygon({{0, 0}, {4, 0}, {5, 3}, {1, 3}}), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOf(sketch.profile(c.geometries)), c.kind) << c.what;
    // An open arc alone is no round shape.
    EXPECT_EQ(
        kindOf(sketch.profile({sketch.arc(sketch.point({1, 0}), {0, 1}, sketch.point({-1, 0}))})),
        -1);
}

TEST_F(Profiles, TheCentreIsTheMiddleOfTheBoxOrTheReferencePointOfTheArea) {
    struct Case {
        std::vector<ZkDbObjectId> geometries;
        ZkGePoint2d centre;
    };
    // The L of 4 x 1 and 1 x 3 (area 6): its area's centre.
    const double lx = (4.0 * 2.0 + 2.0 * 0.5) / 6.0, ly = (4.0 * 0.5 + 2.0 * 2.0) / 6.0;
    // The L splits into a 4 x 1 strip of area 4 centred at (2, 0.5) and a rest of area 2 centred
    // at (0.5, 2), which gives (1.5, 1). The middle of its box would be (2, 1.5), so this row
    // tells the two rules apart.
    const Case cases[] = {
        {sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), {2, 1.5}},
        {{sketch.circle({1, 1}, 2.0)}, {1, 1}},
        {sketch.obround(), {2, 1}},
        {sketch.polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}), {lx, ly}},
    };
    for (const Case& c : cases) {
        ZkDbObjectPointer<TevbDbColProfile> p(sketch.profile(c.geometries), ZkDb::kForRead);
        const ZkGePoint2d centre = p->centerPoint();
        // The tolerance of 0.01 is far below the 0.5 by which the two candidate centres of the L
        // differ.
        EXPECT_NEAR(centre.x, c.centre.x, 0.01);
        EXPECT_NEAR(centre.y, c.centre.y, 0.01);
    }
    // Nothing in it: the origin.
    ZkDbObjectPointer<TevbDbColProfile> empty(sketch.profile({}), ZkDb::kForRead);
    EXPECT_TRUE(empty->centerPoint().isEqualTo(ZkGePoint2d::kOrigin));
    EXPECT_EQ(empty->profileShape(false, ZkGeMatrix2d::kIdentity), nullptr);
}

TEST_F(Profiles, TheShapeIsTheOutlineCentredAndMoved) {
    ZkDbObjectId rect = sketch.profile(sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    ZkDbObjectPointer<TevbDbColProfile> p(rect, ZkDb::kForRead);
    std::unique_ptr<TevProfile> shape = p->profileShape(false, ZkGeMatrix2d::kIdentity);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->numLoops(), 1u);
    EXPECT_EQ(shape->getLoop()->numCurves(), 4u);
    EXPECT_GT(shape->getLoop()->signedArea(), 0.0) << "the outer ring runs counter-clockwise";
    EXPECT_NEAR(shape->width(), 4.0, 1e-9);
    ZkGeMatrix2d turn;
    turn.setToRotation(kPi / 2);
    // Centring must come before the turn. The 4 x 3 rectangle first spans -2 to 2 by -1.5 to 1.5,
    // and a quarter turn swaps the two ranges. Turned about the origin without centring, it would
    // span x from -3 to 0 and y from 0 to 4.
    shape = p->profileShape(true, turn);
    ASSERT_NE(shape, nullptr);
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(shape->getExtents(lo, hi));
    EXPECT_NEAR(lo.x, -1.5, 1e-9);
    EXPECT_NEAR(hi.x, 1.5, 1e-9);
    EXPECT_NEAR(lo.y, -2.0, 1e-9);
    EXPECT_NEAR(hi.y, 2.0, 1e-9);

    ZkDbObjectPointer<TevbDbColProfile> round(sketch.profile({sketch.circle({1, 1}, 2.0)}),
                                              ZkDb::kForRead);
    shape = round->profileShape(true, ZkGeMatrix2d::kIdentity);
    ASSERT_NE(shape, nullptr);
    // A full circle closes on itself, so one curve makes the whole loop.
    EXPECT_EQ(shape->getLoop()->numCurves(), 1u);
    EXPECT_NEAR(shape->getLoop()->signedArea(), kPi * 4.0, 0.05);
}

// An elliptical arc gives no outline: the shape is built without it.
TEST_F(Profiles, AnEllipseIsLeftOutOfTheShape) {
    std::vector<ZkDbObjectId> geometries = sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    geometries.push_back(drawing.appendToModelSpace(new TevbDbColEllipArc2d));
    ZkDbObjectPointer<TevbDbColProfile> p(sketch.profile(geometries), ZkDb::kForRead);
    // The ellipse still counts as a member, eight from the rectangle plus one. It is missing only
    // from the curves of the shape.
    EXPECT_EQ(p->geometryCount(), 9);
    std::unique_ptr<TevProfile> shape = p->profileShape(false, ZkGeMatrix2d::kIdentity);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->numCurves(), 4u);
}

TEST(ProfileChaining, OrdersCurvesEndToEndInOneDirection) {
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 0), ZkGePoint2d(4, 0)));
    // This line runs against the others. Going round from (0, 0) through (4, 0) and (4, 3), it is
    // met at its end, so chaining has to reverse it as well as move it behind the next one.
    curves.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 3), ZkGePoint2d(4, 3)));
    curves.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(4, 0), ZkGePoint2d(4, 3)));
    curves.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 3), ZkGePoint2d(0, 0)));
    curves.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(9, 9), ZkGePoint2d(8, 8)));
    tevbChainCurves(curves);
    // Fatal on purpose, since the code below indexes into the chained curves.
    ASSERT_EQ(curves.size(), 4u) << "the stray line is dropped";
    for (size_t i = 0; i + 1 < curves.size(); ++i) {
        const ZkGeInterval r = curves[i]->interval();
        const ZkGeInterval n = curves[i + 1]->interval();
        const ZkGePoint2d s = curves[i]->evalPoint(r.lowerBound());
        const ZkGePoint2d e = curves[i]->evalPoint(r.upperBound());
        const ZkGePoint2d ns = curves[i + 1]->evalPoint(n.lowerBound());
        const ZkGePoint2d ne = curves[i + 1]->evalPoint(n.upperBound());
        // The chain may run either way round: the next curve starts where this one ends, or ends
        // where this one starts. The joint between the last curve and the first is not checked.
        EXPECT_TRUE(ne.isEqualTo(s) || ns.isEqualTo(e)) << i;
    }
    std::vector<std::unique_ptr<ZkGeCurve2d>> none;
    tevbChainCurves(none);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(tevbIsShapeJoin(nullptr, curves[0].get()));
}

TEST_F(Profiles, ItsDimensionsAreThoseOnWhatItIsMadeOf) {
    ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    std::vector<ZkDbObjectId> lines = sketch.polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    ZkDbObjectId elsewhere = sketch.point({10, 10});
    ZkDbObjectId profile = sketch.profile(lines);
    {
        // The inner block ends the write access before the profile is opened again for reading.
        ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForWrite);
        p->setWorkPlaneId(plane);
    }
    std::vector<ZkDbObjectId> members;
    {
        ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForRead);
        p->getGeometryIds(members);
    }
    auto distance = [&](const ZkDbObjectId& a, const ZkDbObjectId& b) {
        auto* dim = new TevbDbColDimDistance;
        dim->setGeometry1(a);
        dim->setGeometry2(b);
        dim->setValue(4.0);
        return drawing.appendToModelSpace(dim);
    };
    // Both ends are members of the profile, yet the dimension must be listed only once.
    ZkDbObjectId onProfile = distance(members[4], members[5]);
    // This one measures a point outside the profile but is put on the same work plane below, so
    // sharing the plane alone must not get a dimension listed.
    ZkDbObjectId away = distance(elsewhere, elsewhere);
    std::vector<ZkDbObjectId> all = members;
    all.push_back(elsewhere);
    all.push_back(onProfile);
    all.push_back(away);
    ASSERT_EQ(tevbAssignToWorkPlane(all, plane), Zkad::eOk);
    openComplete();
    std::vector<ZkDbObjectId> dims;
    EXPECT_EQ(tevbProfileDimensions(profile, dims), Zkad::eOk);
    EXPECT_EQ(dims, std::vector<ZkDbObjectId>{onProfile});
    EXPECT_EQ(tevbProfileDimensions(ZkDbObjectId(), dims), Zkad::eNullObjectId);
}

} // namespace objects_profile_test
