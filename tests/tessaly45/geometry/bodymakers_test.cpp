#include "tessaly45/geometry/bodymakers.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/spline3d.h"

#include "support/profileshapes.h"
#include "support/generated.h"
#include "support/rigidmotions.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace geometry_bodymakers_test {

namespace {

const double kPi = M_PI;

std::unique_ptr<TevProfile> oval(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(tevbMakeRoundOrOvalProfile(*p, 2, w, h), Zkad::eOk);
    return p;
}

// The area of an oval w wide and h high: a rectangle and a circle.
double ovalArea(double w, double h) {
    return (w - h) * h + kPi * h * h / 4;
}

TEST(TevbBodyMakers, ExtrusionsOfRectangleCircleAndOval) {
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 10});
    struct Case {
        const char* name;
        std::unique_ptr<TevProfile> profile;
        double volume;
    };
    Case cases[] = {
        {"rectangle", rectangleProfile(4, 2), 80},
        {"circle", circleProfile(1), kPi * 10},
        {"oval", oval(6, 2), ovalArea(6, 2) * 10},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        ASSERT_EQ(body.extrudeProfile(path, {0, 0, 0}, {0, 0, 10}, c.profile.get(), 0.0),
                  Zkad::eOk);
        EXPECT_TRUE(body.isSolid());
        EXPECT_NEAR(body.getVolume(), c.volume, c.volume * 1e-3);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().z, 0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().z, 10, 1e-6);
    }
}

TEST(TevbBodyMakers, RevolutionsOfRectangleAndCircle) {
    // A profile placed at x = 10 facing along y, revolved a full turn about the z axis.
    const ZkGeLineSeg3d path({10, 0, 0}, {10, 1, 0});
    struct Case {
        const char* name;
        std::unique_ptr<TevProfile> profile;
        double volume;
    };
    Case cases[] = {
        {"rectangle", rectangleProfile(2, 2), 2 * kPi * 10 * 4},
        {"circle", circleProfile(1), 2 * kPi * 10 * kPi},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        ASSERT_EQ(body.revolveProfile(path, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2 * kPi,
                                      c.profile.get(), 0.0),
                  Zkad::eOk);
        EXPECT_NEAR(body.getVolume(), c.volume, c.volume * 2e-3);
    }
    // A quarter turn gives a quarter of the ring.
    TevbAcisBody quarter;
    auto square = rectangleProfile(2, 2);
    ASSERT_EQ(
        quarter.revolveProfile(path, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, kPi / 2, square.get(), 0.0),
        Zkad::eOk);
    EXPECT_NEAR(quarter.getVolume(), kPi / 2 * 10 * 4, 0.1);
}

TEST(TevbBodyMakers, SkinBetweenTwoRectanglesIsAFrustum) {
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 6});
    auto bottom = rectangleProfile(4, 4), top = rectangleProfile(2, 2);
    TevbAcisBody body;
    ASSERT_EQ(body.createSkin(path, {0, 0, 0}, nullptr, bottom.get(), 0.0, top.get(), 0.0),
              Zkad::eOk);
    // Frustum: h/3 (A1 + A2 + sqrt(A1 A2)).
    EXPECT_NEAR(body.getVolume(), 6.0 / 3 * (16 + 4 + 8), 0.05);
}

TEST(TevbBodyMakers, SkinWhoseSecondProfileCannotBePlacedKeepsTheOldBody) {
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 6});
    auto good = rectangleProfile(4, 4);
    TevProfile empty;
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_EQ(body.createSkin(path, {0, 0, 0}, nullptr, good.get(), 0.0, &empty, 0.0),
              Zkad::eInvalidInput);
    EXPECT_NEAR(body.getVolume(), 1.0, 1e-9);
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.extrudeProfile(path, {0, 0, 0}, {0, 0, 1}, good.get(), 0.0),
              Zkad::eKernelFailure);
    EXPECT_NEAR(body.getVolume(), 1.0, 1e-9);
}

TEST(TevbBodyMakers, SectionCountsOfASkinAlongAPath) {
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> path;
        int count;
    };
    Case cases[] = {
        {"straight", std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 9)),
         2},
        {"quarter circle r 100",
         std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(), ZkGeVector3d(0, 0, 1),
                                         ZkGeVector3d(1, 0, 0), 100, 0, kPi / 2),
         15},
        {"quarter circle r 1000, clamped",
         std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(), ZkGeVector3d(0, 0, 1),
                                         ZkGeVector3d(1, 0, 0), 1000, 0, kPi / 2),
         32},
        {"tiny arc",
         std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(), ZkGeVector3d(0, 0, 1),
                                         ZkGeVector3d(1, 0, 0), 100, 0, 0.01),
         3},
    };
    EXPECT_EQ(tevbSkinChordTolerance(nullptr), 1.0);
    for (const Case& c : cases)
        EXPECT_EQ(tevbSkinSectionCount(*c.path, 1.0), c.count) << c.name;
}

TEST(TevbBodyMakers, SkinAlongAnArcFollowsTheQuarterTorus) {
    // A circle of radius 5 carried a quarter turn round an arc of radius 100.
    const ZkGeCircArc3d path(ZkGePoint3d(), ZkGeVector3d(0, 0, 1), ZkGeVector3d(1, 0, 0), 100, 0,
                             kPi / 2);
    auto a = circleProfile(5), b = circleProfile(5);
    TevbAcisBody body;
    ASSERT_EQ(body.createSkinAlongPath(path, a.get(), 0.0, b.get(), 0.0, nullptr), Zkad::eOk);
    const double quarterTorus = kPi * 25 * (kPi / 2 * 100);
    EXPECT_NEAR(body.getVolume(), quarterTorus, quarterTorus * 0.02);

    const ZkGeCircArc3d closed(ZkGePoint3d(), ZkGeVector3d(0, 0, 1), 100);
    EXPECT_EQ(body.createSkinAlongPath(closed, a.get(), 0.0, b.get(), 0.0, nullptr),
              Zkad::eInvalidInput);
}

// A rectangle tapering in one direction only round an arc (20 x 10 to 12 x 10, each way the
// width can lie) is one pipe whose sections stay symmetric about the path: every slice of it
// has its centroid on the arc, so its volume is the arc's radius times the integral of the
// section's area over the turn (the width changing linearly with the angle). Ends at the arc's
// two ends with the sizes given; turned about either normal the same.
TEST(TevbBodyMakers, ARectangleTaperingAlongAnArcHasTheVolumeOfItsSections) {
    const double r = 40.0, turn = kPi / 2;
    struct Case {
        const char* name;
        double w1, h1, w2, h2;
        ZkGeVector3d normal;
    } cases[] = {
        {"width tapers", 20, 10, 12, 10, ZkGeVector3d(0, 0, 1)},
        {"height tapers", 10, 20, 10, 12, ZkGeVector3d(0, 0, 1)},
        {"width tapers, turned the other way", 20, 10, 12, 10, ZkGeVector3d(0, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeCircArc3d path(ZkGePoint3d(5, 6, 7), c.normal, ZkGeVector3d(1, 0, 0), r, 0, turn);
        auto a = rectangleProfile(c.w1, c.h1), b = rectangleProfile(c.w2, c.h2);
        TevbAcisBody body;
        ASSERT_EQ(body.createSkinAlongPath(path, a.get(), 0.0, b.get(), 0.0, nullptr), Zkad::eOk);
        EXPECT_TRUE(body.isSolid());
        const double expected = r * turn * (c.w1 * c.h1 + c.w2 * c.h2) / 2;
        EXPECT_NEAR(body.getVolume(), expected, expected * 1e-4);
    }
}

TEST(TevbBodyMakers, PlanarPolygonExtrudesAlongItsNormalEitherWay) {
    const std::vector<ZkGePoint3d> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (double dz : {3.0, -3.0}) {
        TevbAcisBody body;
        ASSERT_EQ(body.extrudePlanarProfile(square, {0, 0, dz}), Zkad::eOk);
        EXPECT_NEAR(body.getVolume(), 12.0, 1e-6);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(dz > 0 ? box.getMaxPoint().z : box.getMinPoint().z, dz, 1e-6);
    }
    TevbAcisBody body;
    EXPECT_EQ(body.extrudePlanarProfile({{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}), Zkad::eInvalidInput);
}

TEST(TevbBodyMakers, PointProfilesRevolveAboutAnAxisOrTheirChord) {
    // A right triangle revolved about its upright side is a cone of radius 10 and height 10.
    const std::vector<ZkGePoint3d> triangle = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    const double cone = kPi * 100 * 10 / 3;
    TevbAcisBody body;
    ASSERT_EQ(body.revolvePointProfile(triangle, 0, ZkGeLineSeg3d({0, 0, 0}, {0, 0, 1}), 0, 0),
              Zkad::eOk);
    EXPECT_NEAR(body.getVolume(), cone, cone * 1e-3);
    TevbAcisBody chord;
    ASSERT_EQ(chord.revolvePointProfileAboutChord(triangle, 0, 0, 0), Zkad::eOk);
    EXPECT_NEAR(chord.getVolume(), cone, cone * 1e-3);
    EXPECT_EQ(chord.revolvePointProfileAboutChord({{0, 0, 0}, {1, 0, 0}}, 0, 0, 0),
              Zkad::eInvalidInput);
    EXPECT_EQ(chord.revolvePointProfile(triangle, 0, ZkGeLineSeg3d({1, 1, 1}, {1, 1, 1}), 0, 0),
              Zkad::eInvalidInput);
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(chord.revolvePointProfileAboutChord(triangle, 0, 0, 0), Zkad::eKernelFailure);
    EXPECT_NEAR(chord.getVolume(), cone, cone * 1e-3);
}

TEST(TevbBodyMakers, FaceListsMakeClosedSolids) {
    const std::vector<ZkGePoint3d> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const std::vector<int> cube = {4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4,
                                   4, 1, 2, 6, 5, 4, 2, 3, 7, 6, 4, 3, 0, 4, 7};
    TevbAcisBody body;
    ASSERT_EQ(body.createFromFaceList(0, v, static_cast<unsigned>(cube.size()), cube.data()),
              Zkad::eOk);
    EXPECT_TRUE(body.isSolid());
    EXPECT_NEAR(std::fabs(body.getVolume()), 1.0, 1e-6);

    struct Case {
        const char* name;
        std::vector<int> values;
        Zkad::ErrorStatus status;
    } cases[] = {
        {"triangle group", {3, 0, 1, 2}, Zkad::eInvalidInput},
        {"hole before any face", {-4, 0, 1, 2, 3}, Zkad::eKernelFailure},
        {"group past the end", {4, 0, 1}, Zkad::eInvalidInput},
        {"vertex that is not there", {4, 0, 1, 2, 99}, Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody failing;
        EXPECT_EQ(failing.createFromFaceList(0, v, static_cast<unsigned>(c.values.size()),
                                             c.values.data()),
                  c.status);
        EXPECT_TRUE(failing.isNull());
    }
}

TEST(TevbBodyMakers, RoundAndOvalProfiles) {
    TevProfile round;
    ASSERT_EQ(tevbMakeRoundOrOvalProfile(round, 2, 4, 4), Zkad::eOk) << "equal sides: a circle";
    ASSERT_EQ(round.getLoop(0)->numCurves(), 4u);
    EXPECT_NEAR(round.width(), 4, 1e-9);
    TevProfile ovalShape;
    ASSERT_EQ(tevbMakeRoundOrOvalProfile(ovalShape, 2, 6, 2), Zkad::eOk);
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(ovalShape.getExtents(lo, hi));
    EXPECT_NEAR(lo.x, -2, 1e-9);
    EXPECT_NEAR(hi.x, 4, 1e-9);
    EXPECT_NEAR(hi.y - lo.y, 2, 1e-9);
    TevProfile refused;
    EXPECT_EQ(tevbMakeRoundOrOvalProfile(refused, 2, 2, 6), Zkad::eInvalidInput);
    EXPECT_EQ(tevbMakeRoundOrOvalProfile(refused, 1, 0, 0), Zkad::eInvalidInput);
    EXPECT_EQ(tevbMakeRoundOrOvalProfile(refused, 5, 6, 2), Zkad::eNullObjectPointer);

    TevProfile none, out;
    int kind = -1;
    EXPECT_EQ(tevbSplitProfileForSkin(&none, &out, kind), Zkad::eInvalidInput);
}

namespace {

// A profile of one ring through the curves.
std::unique_ptr<TevProfile> ringOf(std::vector<std::unique_ptr<ZkGeCurve2d>> curves) {
    TevProfileLoop ring;
    for (std::unique_ptr<ZkGeCurve2d>& c : curves)
        ring.appendCurve(std::move(c));
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->addLoop(std::move(ring)), Zkad::eOk);
    return p;
}

std::unique_ptr<ZkGeCurve2d> halfTurn(double cx, double cy, double rx, double ry) {
    return std::make_unique<ZkGeCircArc2d>(ZkGePoint2d(cx, cy), 1.0, 0.0, kPi,
                                           ZkGeVector2d(rx, ry));
}

std::unique_ptr<ZkGeCurve2d> segment(double x0, double y0, double x1, double y1) {
    return std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(x0, y0), ZkGePoint2d(x1, y1));
}

template <class... C> std::vector<std::unique_ptr<ZkGeCurve2d>> curves(C... c) {
    std::vector<std::unique_ptr<ZkGeCurve2d>> list;
    (list.push_back(std::move(c)), ...);
    return list;
}

} // namespace

// The split for a skin: four lines are copied (0); a circle, or two half circles joined by a
// line shorter than 0.0001, become four quarter arcs from the diagonals (1), shifted along +X by
// the short line; a ring of two half circles and two lines that starts with an arc facing +Y or
// -X is rebuilt of half turns (2), facing +Y from its second edge on; any other ring (one that
// starts with a line, or with an arc facing +X) builds nothing.
TEST(TevbBodyMakers, SplitForSkinClassifiesByTheFirstArcAndTheShortLine) {
    const double tiny = 0.00005;
    struct Case {
        const char* name;
        std::unique_ptr<TevProfile> profile;
        int kind;
        bool firstIsLine;
        ZkGePoint2d firstStart;
    };
    Case cases[] = {
        {"rectangle", rectangleProfile(3, 2), 0, true, {-1.5, -1}},
        {"circle", circleProfile(2), 1, false, {-std::sqrt(2.0), -std::sqrt(2.0)}},
        {"oval starting with a line", oval(6, 2), -1, false, {}},
        {"oval facing +Y",
         ringOf(curves(halfTurn(0, 0, 0, 1), segment(0, -1, 4, -1), halfTurn(4, 0, 0, -1),
                       segment(4, 1, 0, 1))),
         2,
         true,
         {0, -1}},
        {"oval facing -X",
         ringOf(curves(halfTurn(0, 0, -1, 0), segment(1, 0, 1, 4), halfTurn(0, 4, 1, 0),
                       segment(-1, 4, -1, 0))),
         2,
         false,
         {-1, 0}},
        {"oval facing +X",
         ringOf(curves(halfTurn(0, 4, 1, 0), segment(-1, 4, -1, 0), halfTurn(0, 0, -1, 0),
                       segment(1, 0, 1, 4))),
         -1,
         false,
         {}},
        {"circle with a short line",
         ringOf(curves(halfTurn(0, 0, 0, 1), segment(0, -1, tiny, -1), halfTurn(tiny, 0, 0, -1),
                       segment(tiny, 1, 0, 1))),
         1,
         false,
         {tiny - std::sqrt(0.5), -std::sqrt(0.5)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevProfile split;
        int kind = -1;
        EXPECT_EQ(tevbSplitProfileForSkin(c.profile.get(), &split, kind), Zkad::eOk);
        EXPECT_EQ(kind, c.kind);
        if (c.kind == -1) {
            EXPECT_TRUE(split.isEmpty());
            continue;
        }
        const TevProfileLoop* ring = split.getLoop(0);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->numCurves(), 4u);
        const ZkGeCurve2d* first = ring->curveAt(0);
        EXPECT_EQ(first->type() == ZkGe::kLineSeg2d, c.firstIsLine);
        const ZkGePoint2d start = first->evalPoint(first->interval().lowerBound());
        EXPECT_NEAR(start.x, c.firstStart.x, 1e-9);
        EXPECT_NEAR(start.y, c.firstStart.y, 1e-9);
    }
}

TEST(TevbBodyMakers, ArcEdgesRefuseDegenerateInput) {
    EXPECT_EQ(tevbMakeArcEdge({}, {0, 0, 0}, {1, 0, 0}, 1, 0, 1, false), nullptr);
    EXPECT_EQ(tevbMakeArcEdge({}, {0, 0, 1}, {1, 0, 0}, 1, 0, 0, false), nullptr);
    EXPECT_EQ(tevbMakeArcEdge({}, {0, 0, 1}, {1, 0, 1}, 1, 0, 1, false), nullptr);
    ENTITY* wire = tevbMakeArcEdge({}, {0, 0, 1}, {1, 0, 0}, 1, 0, 10, true);
    ASSERT_NE(wire, nullptr);
    api_del_entity(wire);
}

} // namespace

namespace {

// A spline given an end tangent ends square to it: a 2 x 2 square swept straight along +X from
// (0, 0, 0) and on to (300, 100, 0), arriving along +Y, ends in a face across x 299 to 301 at
// y 100, where an end square to the last sampled chord leans and falls short of x 301. (The
// path bends gently for its sampling tolerance of 1, so that the last chord's corner lies
// within the end run.)
TEST(TevbBodyMakers, ACoveredSweepAlongASplineEndsSquareToItsEndTangent) {
    const ZkGeCubicSplineCurve3d path({ZkGePoint3d(0, 0, 0), ZkGePoint3d(100, 0, 0),
                                       ZkGePoint3d(200, 0, 0), ZkGePoint3d(300, 100, 0)},
                                      ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0));
    auto square = rectangleProfile(2, 2);
    TevbAcisBody body;
    ASSERT_EQ(body.sweepCoveredProfile(path, square.get(), nullptr), Zkad::eOk);
    ASSERT_TRUE(body.isSolid());
    ZkGeBoundBlock3d box;
    ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMaxPoint().x, 301.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().y, 100.0, 1e-6);
    // Without an end tangent the path ends with its last chord: nothing is added.
    const ZkGeCubicSplineCurve3d straight({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)});
    ASSERT_EQ(body.sweepCoveredProfile(straight, square.get(), nullptr), Zkad::eOk);
    EXPECT_NEAR(body.getVolume(), 40.0, 1e-6);
}

// The body's section by the plane through root square to normal, of what lies within reach of
// root (the loops of the stretch there, not of others the plane cuts further along): its area,
// and its centre.
struct Section {
    double area = 0.0;
    ZkGePoint3d centre;
};

// A point's or a vector's coordinates in full, for a failure's message.
template <class Xyz> std::string describeXyz(const Xyz& p) {
    std::ostringstream out;
    out << std::setprecision(17) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// Cuts the section into out. A plane that cuts nothing of the body there (the cut, its cover or
// its facets failing, or no piece of it within reach) fails the check, saying where it cut: a
// centre made up as the point cut through would let a body that strays from that point pass.
::testing::AssertionResult sectionOf(const BODY* body, const ZkGePoint3d& root,
                                     const ZkGeVector3d& normal, double reach, Section& out) {
    out = Section{0.0, root};
    auto failure = [&](const char* why) {
        return ::testing::AssertionFailure()
               << "no section through " << describeXyz(root) << " square to " << describeXyz(normal)
               << " within " << reach << ": " << why;
    };
    BODY* slice = nullptr;
    if (!api_planar_slice(body, root, normal, slice).ok() || !slice)
        return failure("the plane cuts nothing");
    ZkGeVector3d moment;
    ENTITY_LIST faces;
    std::vector<ZkGePoint3d> vertices;
    std::vector<int> triangles;
    const bool covered = api_cover_wires(slice, nullptr, faces).ok();
    const bool faceted = covered && api_facet_body(slice, reach * 1e-6, vertices, triangles).ok();
    api_del_entity(slice);
    if (!covered) return failure("the cut leaves no closed loops to cover");
    if (!faceted) return failure("the cut's faces do not facet");
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const ZkGePoint3d& a = vertices[static_cast<size_t>(triangles[i])];
        const ZkGePoint3d& b = vertices[static_cast<size_t>(triangles[i + 1])];
        const ZkGePoint3d& c = vertices[static_cast<size_t>(triangles[i + 2])];
        if (a.distanceTo(root) > reach) continue;
        const double piece = 0.5 * (b - a).crossProduct(c - a).length();
        out.area += piece;
        moment += ((a - root) + (b - root) + (c - root)) * (piece / 3);
    }
    if (!(out.area > 0.0)) return failure("the cut lies nowhere within reach");
    out.centre = root + moment / out.area;
    return ::testing::AssertionSuccess();
}

// The stretch of the path after its first whose middle lies furthest clear of the mitres at
// its ends, for a section reaching r from the path: the index of its first point, 0 when none
// is clear of them.
size_t clearStretch(const std::vector<ZkGePoint3d>& points, double r) {
    auto mitre = [&](size_t k) { // how far the mitre at point k reaches along its stretches
        if (k == 0 || k + 1 >= points.size()) return 0.0;
        return r * std::tan((points[k] - points[k - 1]).angleTo(points[k + 1] - points[k]) / 2);
    };
    size_t best = 0;
    double clear = 0.0;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const double margin =
            points[i].distanceTo(points[i + 1]) / 2 - std::max(mitre(i), mitre(i + 1));
        if (margin > clear) {
            clear = margin;
            best = i;
        }
    }
    return best;
}

// A smooth run's covered sweep starts with a run along its start tangent and, given an end
// tangent, ends with one along that, each an eighth of the section across; a run longer than the
// path's chords next to it drops the samples it reaches over, and a path that reaches no further
// than the run has none. A round run 40 across (its runs 5) along a straight spline 4 long is a
// disc 4 thick; a run 400 across (its runs 50) round a bend of radius 250 at either end of its
// path, whose chords there are shorter than the run, runs past them without folding back over
// itself; a run 20 across along a path that goes on ahead and then turns back behind its start
// has room for its start run all the same. The section travels square to the path, however the
// path's first chord leaves its start: the body's volume is the section's area times the length of the path it follows, and
// its section square to a stretch further on is the whole section.
TEST(TevbBodyMakers, ACoveredSweepsRunsNeverDoubleBackOverThePath) {
    const ZkGeCubicSplineCurve3d shortStraight({ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0)},
                                               ZkGeVector3d(1, 0, 0), ZkGeVector3d(1, 0, 0));
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const std::vector<ZkGePoint3d> bend{ZkGePoint3d(0, 0, 0), ZkGePoint3d(500, 0, 0),
                                        ZkGePoint3d(500 + 250 * s30, 250 * (1 - c30), 0),
                                        ZkGePoint3d(500 + 250 * c30, 250 * (1 - s30), 0),
                                        ZkGePoint3d(750, 250, 0)};
    const ZkGeCubicSplineCurve3d bendAtTheEnd(bend, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0));
    const ZkGeCubicSplineCurve3d bendAtTheStart(
        std::vector<ZkGePoint3d>(bend.rbegin(), bend.rend()), ZkGeVector3d(0, -1, 0),
        ZkGeVector3d(-1, 0, 0));
    // Two legs of 100 turning 60 degrees each way, then 1,000 back: the end lies 350 behind the
    // start along the start tangent, though the path goes on ahead of it first.
    const double h = 100 * c30;
    const ZkGeCubicSplineCurve3d turningBack(
        {ZkGePoint3d(0, 0, 0), ZkGePoint3d(50, -h, 0), ZkGePoint3d(0, -2 * h, 0),
         ZkGePoint3d(-1000, -2 * h, 0)},
        ZkGeVector3d(0.5, -c30, 0), ZkGeVector3d(-1, 0, 0));
    struct Case {
        const char* name;
        const ZkGeCurve3d& path;
        double across;
        bool startsAskew; // the path's first sampled chord leaves its start tangent askew
    };
    const Case cases[] = {
        {"bend at the start", bendAtTheStart, 400, true},
        {"bend at the end", bendAtTheEnd, 400, false},
        {"short straight", shortStraight, 40, false},
        {"turning back behind its start", turningBack, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double run = c.across / 8;
        const std::vector<ZkGePoint3d> sampled = tevbCoveredSweepPath(c.path, 1.0, 0.0);
        const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(c.path, 1.0, run);
        ASSERT_GE(sampled.size(), 2u);
        ASSERT_GE(points.size(), 2u);
        ZkGeInterval range;
        c.path.getInterval(range);
        const ZkGeVector3d leaving = c.path.firstDeriv(range.lowerBound()).normal();
        const double askew = leaving.dotProduct((sampled[1] - sampled[0]).normal());
        if (c.startsAskew) ASSERT_LT(askew, 1.0 - 1e-3);
        ZkGeVector3d startTangent, endTangent;
        static_cast<const ZkGeSplineEnt3d&>(c.path).getFitTangents(startTangent, endTangent);
        const ZkGeVector3d along = endTangent.normal();
        const ZkGePoint3d start = sampled.front(), end = sampled.back();
        EXPECT_TRUE(points.front().isEqualTo(start));
        EXPECT_TRUE(points.back().isEqualTo(end));
        // Each chord runs on from the one before it, never back against it.
        for (size_t i = 2; i < points.size(); ++i)
            EXPECT_GT((points[i] - points[i - 1]).dotProduct(points[i - 1] - points[i - 2]), 0.0)
                << "at " << i;
        const bool room = (end - start).dotProduct(along) > run;
        if (!room) {
            // No room for the runs: the samples as they are.
            EXPECT_EQ(points.size(), sampled.size());
        } else {
            ASSERT_GE(points.size(), 4u);
            // The runs are there, square to the ends; between them lie samples of the path,
            // in order.
            EXPECT_TRUE(points[1].isEqualTo(start + leaving * run));
            EXPECT_TRUE(points[points.size() - 2].isEqualTo(end - along * run));
            size_t j = 1;
            for (size_t i = 2; i + 2 < points.size(); ++i) {
                while (j < sampled.size() && !points[i].isEqualTo(sampled[j]))
                    ++j;
                EXPECT_LT(j, sampled.size()) << "at " << i;
            }
        }
        auto round = circleProfile(c.across / 2);
        TevbAcisBody body;
        ASSERT_EQ(body.sweepCoveredProfile(c.path, round.get(), nullptr), Zkad::eOk);
        ASSERT_TRUE(body.isSolid());
        double length = 0.0;
        for (size_t i = 1; i < points.size(); ++i)
            length += points[i].distanceTo(points[i - 1]);
        const double area = kPi * c.across * c.across / 4;
        EXPECT_NEAR(body.getVolume(), area * length, 1e-6 * area * length);
        if (!room) continue;
        // Square to a stretch past the start run, halfway along it, the whole section.
        const size_t i = clearStretch(points, c.across / 2);
        ASSERT_GT(i, 0u);
        const ZkGeVector3d stretch = points[i + 1] - points[i];
        Section section;
        ASSERT_TRUE(
            sectionOf(body.body(), points[i] + stretch * 0.5, stretch.normal(), c.across, section));
        EXPECT_NEAR(section.area, area, 1e-4 * area);
    }
}

} // namespace

namespace {

// The fit points of a smooth run as a user draws one: from the origin, one to four legs 100 to
// 1,000 long, each turning at most 60 degrees from the last and climbing a little.
std::vector<ZkGePoint3d> anyRunsFitPoints() {
    const auto legs = *rc::gen::container<std::vector<std::pair<double, double>>>(
        static_cast<std::size_t>(*anyIn(1, 4)),
        rc::gen::pair(roundOr({100.0, 1000.0}, between(100, 1000)),
                      roundOr({0.0, M_PI / 6, -M_PI / 3}, between(-M_PI / 3, M_PI / 3))));
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = 0;
    for (const auto& [length, turn] : legs) {
        heading += turn;
        const double rise = *roundOr({0.0}, between(-0.3, 0.3));
        fit.push_back(fit.back() +
                      ZkGeVector3d(std::cos(heading), std::sin(heading), rise).normal() * length);
    }
    return fit;
}

// Carries a run's fit points anywhere, scaled about the origin by scale first: turned about any
// axis by any angle and moved out to 1e7 from the origin. The placement, for the log.
ZkGeMatrix3d placeAnywhere(std::vector<ZkGePoint3d>& fit, double scale = 1.0) {
    const ZkGeMatrix3d placed =
        ZkGeMatrix3d::translation(
            ZkGeVector3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7))) *
        ZkGeMatrix3d::rotation(*roundOrBetween({0.0, 0.7}, -M_PI, M_PI), *anyAxis()) *
        ZkGeMatrix3d::scaling(scale);
    for (ZkGePoint3d& p : fit)
        p.transformBy(placed);
    return placed;
}

// The spline a user draws through the fit points: leaving along its first leg, arriving along
// its last.
ZkGeNurbCurve3d splineThrough(const std::vector<ZkGePoint3d>& fit) {
    return ZkGeNurbCurve3d(fit, fit[1] - fit[0], fit.back() - fit[fit.size() - 2]);
}

// How far the point lies from the polyline through the points.
double distanceToPolyline(const ZkGePoint3d& p, const std::vector<ZkGePoint3d>& line) {
    double best = HUGE_VAL;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const ZkGeVector3d chord = line[i + 1] - line[i];
        const double len2 = chord.lengthSqrd();
        const double f =
            len2 > 0.0 ? std::clamp((p - line[i]).dotProduct(chord) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, p.distanceTo(line[i] + chord * f));
    }
    return best;
}

// The largest distance from the path, at n + 1 even parameters, to the polyline.
double strayFrom(const ZkGeCurve3d& path, const std::vector<ZkGePoint3d>& line, int n) {
    ZkGeInterval range;
    path.getInterval(range);
    double worst = 0.0;
    for (int i = 0; i <= n; ++i)
        worst = std::max(
            worst,
            distanceToPolyline(path.evalPoint(range.lowerBound() + range.length() * i / n), line));
    return worst;
}

size_t faceCount(const TevbAcisBody& body) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_get_faces(body.body(), faces).ok());
    return static_cast<size_t>(faces.count());
}

// A duct 52.8 across through four points, 2,200 long, bending gently.
ZkGeNurbCurve3d longDuctPath(const ZkGeVector3d& by = ZkGeVector3d(0, 0, 0)) {
    std::vector<ZkGePoint3d> fit{{0, 0, 0}, {700, 250, 0}, {1400, -150, 100}, {2150, 50, 100}};
    for (ZkGePoint3d& p : fit)
        p += by;
    return ZkGeNurbCurve3d(fit, fit[1] - fit[0], fit[3] - fit[2]);
}

// A covered sweep samples its path to the drawing's tolerance, but no coarser than a twentieth
// of its section across: a round member 3 across drawn through four points in a drawing whose
// tolerance is 1 keeps within 0.15 of its spline (the drawing's tolerance alone leaves chords
// 0.7 off it), and its body's section through each point drawn is centred within 0.15 of it
// (0.05 seen; sampled at the drawing's tolerance, 0.68 and 0.77 off). A member large for the
// tolerance, or of no size, samples at the drawing's tolerance.
TEST(TevbBodyMakers, ACoveredSweepOfASmallSectionKeepsToThePathDrawn) {
    struct Case {
        double across, tolerance;
    };
    const Case cases[] = {{3.0, 0.15}, {20.0, 1.0}, {52.8, 1.0}, {0.0, 1.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(tevbCoveredSweepTolerance(nullptr, c.across), c.tolerance, 1e-12) << c.across;
    const std::vector<ZkGePoint3d> fit{{0, 0, 0}, {4, 3, 0}, {8, 3, 0}, {12, 0, 1}};
    const ZkGeNurbCurve3d path(fit, ZkGeVector3d(1, 1, 0), ZkGeVector3d(1, 0, 0));
    // The reference: chords at the drawing's tolerance stray far from the spline and from the
    // points drawn.
    const std::vector<ZkGePoint3d> coarse = tevbCoveredSweepPath(path, 1.0, 3.0 / 8);
    ASSERT_GT(strayFrom(path, coarse, 400), 0.5);
    double missed = 0.0;
    for (size_t k = 1; k + 1 < fit.size(); ++k)
        missed = std::max(missed, distanceToPolyline(fit[k], coarse));
    ASSERT_GT(missed, 0.3);
    const double tolerance = tevbCoveredSweepTolerance(nullptr, 3.0);
    const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, 3.0 / 8);
    EXPECT_LE(strayFrom(path, points, 400), tolerance * 1.1);
    auto round = circleProfile(1.5);
    TevbAcisBody body;
    ASSERT_EQ(body.sweepCoveredProfile(path, round.get(), nullptr), Zkad::eOk);
    ASSERT_TRUE(body.isSolid());
    ZkGeInterval range;
    path.getInterval(range);
    for (size_t k = 1; k + 1 < fit.size(); ++k) {
        const ZkGeVector3d tangent = path.firstDeriv(path.paramOf(fit[k])).normal();
        Section section;
        ASSERT_TRUE(sectionOf(body.body(), fit[k], tangent, 3.0, section)) << "at " << k;
        // Measured against the section's size, not the tolerance the sweep answers: the body
        // must keep to the point drawn whatever that tolerance is.
        EXPECT_LE(section.centre.distanceTo(fit[k]), 3.0 / 20) << "at " << k;
    }
}

// A spline 1e7 out, dipping, bending and climbing, under a section 59.03 across in a drawing
// whose tolerance is 1: the sampling keeps within the tolerance (0.96), and the start run along
// the tangent leans 0.34 off the spline, but the chord from the run's end on to the next sample
// leaves askew of the chord the sampling checked and strayed 1.10 where the spline bends away
// from the run. Drawn the other way, the end run's start does the same. The path keeps within
// the tolerance past its runs.
TEST(TevbBodyMakers, ACoveredSweepsPathKeepsToTheSplinePastItsRuns) {
    const std::vector<ZkGePoint3d> drawn{
        {-10000000, -10000000, 0},
        {-10000085.657509355, -10000000.000023393, -49.454417274467886},
        {-10000428.440854903, -9999881.2565128636, 148.45149601424694},
        {-10000940.291019799, -9999727.7016157582, 148.45135623208083}};
    const double across = 59.0281, tolerance = 1.0, run = across / 8;
    ASSERT_NEAR(tevbCoveredSweepTolerance(nullptr, across), tolerance, 1e-12);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "drawn the other way" : "drawn");
        std::vector<ZkGePoint3d> fit = drawn;
        if (reversed) std::reverse(fit.begin(), fit.end());
        const ZkGeNurbCurve3d path = splineThrough(fit);
        ZkGeInterval range;
        path.getInterval(range);
        std::vector<ZkGePoint3d> sampled;
        std::vector<double> params;
        path.getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, sampled, params);
        ASSERT_LE(strayFrom(path, sampled, 4000), tolerance);
        // The reference: the runs' ends joined straight to the samples past them stray beyond
        // the tolerance.
        ZkGeVector3d leaving, arriving;
        path.getFitTangents(leaving, arriving);
        leaving = leaving.normal();
        arriving = arriving.normal();
        const ZkGePoint3d first = sampled.front(), last = sampled.back();
        const ZkGePoint3d runEnd = first + leaving * run, runStart = last - arriving * run;
        std::vector<ZkGePoint3d> joined{first, runEnd};
        for (const ZkGePoint3d& p : sampled)
            if ((p - first).dotProduct(leaving) > run && (last - p).dotProduct(arriving) > run)
                joined.push_back(p);
        joined.push_back(runStart);
        joined.push_back(last);
        ASSERT_GT(strayFrom(path, joined, 4000), tolerance * 1.05);
        const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, run);
        ASSERT_GE(points.size(), 4u);
        EXPECT_LE(points[1].distanceTo(runEnd), 1e-6);
        EXPECT_LE(points[points.size() - 2].distanceTo(runStart), 1e-6);
        EXPECT_LE(strayFrom(path, points, 4000), tolerance);
        for (size_t k = 1; k + 1 < fit.size(); ++k)
            EXPECT_LE(distanceToPolyline(fit[k], points), tolerance);
    }
}

// Splines 1e7 out whose sampling's chords over a knot keep within the tolerance where the
// sampling checks them but not between: through three points, a leg 22.7 long and one 221
// long, under a round member 3 across (tolerance 0.15), the chord over the knot between the
// legs strays 0.165 between its quarters; through four, the first leg 89.7 long climbing
// steeply, under a member 1 across (tolerance 0.05), a chord 87 long starting just before the
// knot at the first point drawn keeps within at its eighths but passes 0.061 off that point.
// The path keeps within the tolerance there, and so to the points drawn.
TEST(TevbBodyMakers, ACoveredSweepsPathKeepsToTheSplineOverItsKnots) {
    struct Case {
        double across;
        std::vector<ZkGePoint3d> fit;
    };
    const Case cases[] = {
        {3.0,
         {{-10000000, -9999998.5, 0},
          {-9999980.3984059431, -10000009.816985752, 1.098385956711706},
          {-9999782.3346259538, -10000105.859900262, 5.071537810357996}}},
        {1.0,
         {{9524564, -8278093.4683978558, 0},
          {9524605.3173088524, -8278095.0902822558, 79.638066795033964},
          {9524518.7905860431, -8278484.807356054, 773.08936451469435},
          {9524270.5080629252, -8278825.0369771607, 1060.3642570116381}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across);
        const ZkGeNurbCurve3d path = splineThrough(c.fit);
        const double tolerance = tevbCoveredSweepTolerance(nullptr, c.across);
        ASSERT_NEAR(tolerance, c.across / 20, 1e-12);
        ZkGeInterval range;
        path.getInterval(range);
        // The reference: the sampling alone strays beyond the tolerance.
        std::vector<ZkGePoint3d> sampled;
        std::vector<double> params;
        path.getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, sampled, params);
        ASSERT_GT(strayFrom(path, sampled, 4000), tolerance * 1.05);
        const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, c.across / 8);
        EXPECT_LE(strayFrom(path, points, 4000), tolerance * 1.01);
        for (size_t k = 1; k + 1 < c.fit.size(); ++k)
            EXPECT_LE(distanceToPolyline(c.fit[k], points), tolerance) << k;
        EXPECT_LE(points.size(), 2 * sampled.size() + 2);
    }
}

// A smooth run through generated points (legs 100 to 1,000 long, turning either way by up to
// 60 degrees, climbing a little) scaled down to members 1 to 60 across, turned and moved out
// to 1e7, in a drawing whose tolerance is 1: the path its covered sweep follows keeps within a
// twentieth of the section (or the drawing's tolerance, where that is finer) of the spline, and
// so of each point drawn.
RC_GTEST_PROP(TevbBodyMakers, ACoveredSweepOfAnySectionKeepsToThePathDrawn, ()) {
    std::vector<ZkGePoint3d> fit = anyRunsFitPoints();
    const double across = *roundOr({3.0, 1.0, 52.8}, between(1, 60));
    const double scale = *roundOr({1.0}, between(across / 60, 1));
    const ZkGeMatrix3d placed = placeAnywhere(fit, scale);
    const ZkGeNurbCurve3d path = splineThrough(fit);
    const double tolerance = tevbCoveredSweepTolerance(nullptr, across);
    RC_LOG() << "across " << across << ", tolerance " << tolerance << ", placed by "
             << describeMatrix(placed) << "\n";
    RC_ASSERT(tolerance <= std::min(1.0, across / 20) * (1 + 1e-12));
    RC_ASSERT(tolerance >= std::min(1.0, across / 20) * (1 - 1e-12));
    const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, across / 8);
    // The path keeps to the spline within the tolerance (its chords are checked at their
    // eighths: a piece strays a little more between them), the chords past its runs too, and
    // the runs at its ends within how far they lean off it.
    ZkGeInterval range;
    path.getInterval(range);
    double lean = 0.0;
    for (const ZkGePoint3d& end : {points[1], points[points.size() - 2]}) {
        double off = HUGE_VAL;
        const int n = 20000;
        for (int i = 0; i <= n; ++i)
            off = std::min(
                off, end.distanceTo(path.evalPoint(range.lowerBound() + range.length() * i / n)));
        lean = std::max(lean, off);
    }
    const double stray = strayFrom(path, points, 400);
    RC_LOG() << points.size() << " points, straying " << stray << ", the runs leaning " << lean
             << "\n";
    RC_ASSERT(stray <= std::max(tolerance * 1.1, lean * 1.1));
    for (size_t k = 1; k + 1 < fit.size(); ++k)
        RC_ASSERT(distanceToPolyline(fit[k], points) <= tolerance * 1.1);
}

// The sweep's path is sampled by how far its chords stray from it, not by its length: a duct
// 52.8 across and 2,200 long bending gently takes some tens of sections within the tolerance of
// 1 (it took one a unit of length, 2,000, with 2,002 faces), here and 1e6 and 1e7 out.
TEST(TevbBodyMakers, ACoveredSweepTakesTheSectionsItsBendsNeed) {
    const ZkGeNurbCurve3d path = longDuctPath();
    ZkGeInterval range;
    path.getInterval(range);
    const double length = path.length(range.lowerBound(), range.upperBound());
    ASSERT_GT(length, 2200.0);
    ASSERT_LT(length, 2400.0);
    auto round = circleProfile(26.4);
    TevbAcisBody body;
    ASSERT_EQ(body.sweepCoveredProfile(path, round.get(), nullptr), Zkad::eOk);
    ASSERT_TRUE(body.isSolid());
    EXPECT_NEAR(body.getVolume(), kPi * 26.4 * 26.4 * length, kPi * 26.4 * 26.4 * length * 1e-2);
    const std::vector<ZkGePoint3d> samples = tevbCoveredSweepPath(path, 1.0, 0.0);
    EXPECT_GE(samples.size(), 10u);
    EXPECT_LE(samples.size(), 100u);
    EXPECT_LE(strayFrom(path, samples, 2000), 1.0);
    // Each piece of the path wire gives the round profile's faces; the ends give one each.
    const size_t faces = faceCount(body);
    EXPECT_LE(faces, 4 * samples.size() + 2);
    for (double out : {1e6, 1e7}) {
        SCOPED_TRACE(out);
        const ZkGeVector3d by(out, -out, out / 2);
        const ZkGeNurbCurve3d far = longDuctPath(by);
        const std::vector<ZkGePoint3d> there = tevbCoveredSweepPath(far, 1.0, 0.0);
        EXPECT_EQ(there.size(), samples.size());
        TevbAcisBody moved;
        ASSERT_EQ(moved.sweepCoveredProfile(far, round.get(), nullptr), Zkad::eOk);
        EXPECT_NEAR(moved.getVolume(), body.getVolume(), body.getVolume() * 1e-6);
        EXPECT_EQ(faceCount(moved), faces);
    }
}

// What the sampling gives a sweep's path: a straight spline its two ends and the runs along its
// tangents, a path without an end tangent its samples and the start run only, a tolerance too
// fine for a long path no more than the sampling's limit, and no sampling finer than the
// tolerance asks.
TEST(TevbBodyMakers, ACoveredSweepsPathIsSampledWithinTheTolerance) {
    const ZkGeNurbCurve3d straight(
        {ZkGePoint3d(0, 0, 0), ZkGePoint3d(500, 0, 0), ZkGePoint3d(1000, 0, 0)},
        ZkGeVector3d(1, 0, 0), ZkGeVector3d(1, 0, 0));
    const ZkGeNurbCurve3d duct = longDuctPath();
    const ZkGeCubicSplineCurve3d untangented(
        {ZkGePoint3d(0, 0, 0), ZkGePoint3d(100, 40, 0), ZkGePoint3d(200, 0, 0)});
    struct Case {
        const char* name;
        const ZkGeCurve3d& path;
        double tolerance, endRun;
        size_t least, most;
    };
    const Case cases[] = {
        {"straight", straight, 1.0, 5.0, 4, 4},
        {"duct", duct, 1.0, 6.6, 11, 101},
        {"duct, coarse", duct, 25.0, 6.6, 4, 20},
        {"duct, too fine", duct, 1e-9, 6.6, 1000, ZkGeCurve3d::kMaxSamples + 1},
        {"no end tangent", untangented, 0.5, 6.6, 5, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(c.path, c.tolerance, c.endRun);
        EXPECT_GE(points.size(), c.least);
        EXPECT_LE(points.size(), c.most);
        ZkGeInterval range;
        c.path.getInterval(range);
        ASSERT_GE(points.size(), 2u);
        EXPECT_TRUE(points.front().isEqualTo(c.path.evalPoint(range.lowerBound())));
        EXPECT_TRUE(points.back().isEqualTo(c.path.evalPoint(range.upperBound())));
        if (c.tolerance > 1e-6) EXPECT_LE(strayFrom(c.path, points, 1000), c.tolerance);
    }
    const std::vector<ZkGePoint3d> ends = tevbCoveredSweepPath(straight, 1.0, 5.0);
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_TRUE(ends[1].isEqualTo(ZkGePoint3d(5, 0, 0)));
    EXPECT_TRUE(ends[2].isEqualTo(ZkGePoint3d(995, 0, 0)));
}

// A smooth run through generated points (legs 100 to 1,000 long, turning at most 60 degrees,
// climbing a little), round 10 to 60 across, turned and moved out to 1e7: the path's samples
// stay within the tolerance of the spline, there are no more of them far out than at the origin,
// and the swept body builds, the same moved as where it was made.
RC_GTEST_PROP(TevbBodyMakers, ACoveredSweepAlongAnyRunIsSampledWithinTheTolerance, ()) {
    std::vector<ZkGePoint3d> fit = anyRunsFitPoints();
    const double across = *roundOr({10.0, 52.8}, between(10, 60));
    const double tolerance = *roundOr({1.0, 0.254}, between(0.1, 10, true));
    const ZkGeVector3d to(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeMatrix3d turn =
        ZkGeMatrix3d::rotation(*roundOrBetween({0.0, 0.7}, -M_PI, M_PI), *anyAxis());
    for (const ZkGePoint3d& p : fit)
        RC_LOG() << "through (" << p.x << "," << p.y << "," << p.z << ")\n";
    RC_LOG() << "round " << across << ", tolerance " << tolerance << ", moved by "
             << describeMatrix(ZkGeMatrix3d::translation(to) * turn) << "\n";
    auto through = [&](const ZkGeMatrix3d& m) {
        std::vector<ZkGePoint3d> placed = fit;
        for (ZkGePoint3d& p : placed)
            p.transformBy(m);
        return splineThrough(placed);
    };
    const ZkGeNurbCurve3d here = through(ZkGeMatrix3d::kIdentity);
    const ZkGeNurbCurve3d moved = through(ZkGeMatrix3d::translation(to));
    const ZkGeNurbCurve3d there = through(ZkGeMatrix3d::translation(to) * turn);
    const size_t count = tevbCoveredSweepPath(here, tolerance, 0.0).size();
    for (const ZkGeNurbCurve3d* path : {&here, &moved, &there}) {
        const std::vector<ZkGePoint3d> samples = tevbCoveredSweepPath(*path, tolerance, 0.0);
        const double stray = strayFrom(*path, samples, 200);
        RC_LOG() << samples.size() << " samples, straying " << stray << "\n";
        RC_ASSERT(samples.size() >= 2u);
        // Each chord is checked at its eighths: a piece strays a little more between them.
        RC_ASSERT(stray <= tolerance * 1.1);
        // Far out the path is sampled no more finely than at the origin: its tolerance does not
        // drown in the coordinates' rounding.
        RC_ASSERT(samples.size() <= count + count / 10 + 2);
        // A run shorter than the first chord along the start tangent adds a point and leaves
        // the others, and so does one shorter than the last chord along the end tangent, where
        // each lies ahead of the other along both tangents (with points of the path between a
        // run's end and the sample next to it, where the chord between would stray beyond the
        // tolerance).
        ZkGeVector3d startTangent, endTangent;
        path->getFitTangents(startTangent, endTangent);
        const double run = across / 8;
        const ZkGeVector3d leaving = startTangent.normal(), arriving = endTangent.normal();
        const ZkGeVector3d gap =
            (samples.back() - arriving * run) - (samples.front() + leaving * run);
        const bool runsFit =
            samples.size() >= 3u && (samples[1] - samples.front()).dotProduct(leaving) > run &&
            (samples.back() - samples[samples.size() - 2]).dotProduct(arriving) > run &&
            gap.dotProduct(leaving) > 0.0 && gap.dotProduct(arriving) > 0.0;
        if (runsFit) {
            const std::vector<ZkGePoint3d> withRuns = tevbCoveredSweepPath(*path, tolerance, run);
            RC_ASSERT(withRuns.size() >= samples.size() + 2);
            RC_ASSERT(withRuns[1].distanceTo(samples.front() + leaving * run) <=
                      1e-9 * (run + samples.front().asVector().length()));
            size_t i = 0;
            for (const ZkGePoint3d& sample : samples) {
                while (i < withRuns.size() && !withRuns[i].isEqualTo(sample))
                    ++i;
                RC_ASSERT(i < withRuns.size());
            }
        }
    }
    auto round = circleProfile(across / 2);
    TevbAcisBody a, b;
    RC_ASSERT(a.sweepCoveredProfile(here, round.get(), nullptr) == Zkad::eOk);
    RC_ASSERT(b.sweepCoveredProfile(moved, round.get(), nullptr) == Zkad::eOk);
    RC_ASSERT(a.isSolid());
    RC_ASSERT(b.isSolid());
    const double va = a.getVolume(), vb = b.getVolume();
    RC_LOG() << "volumes " << va << " and " << vb << "\n";
    RC_ASSERT(va > 0.0);
    RC_ASSERT(std::fabs(va - vb) <= va * 1e-6);
}

// A smooth run through generated points (legs 100 to 1,000 long, turning either way by up to
// 60 degrees, climbing a little), round 10 to 60 across, in a drawing in inches or millimetres,
// turned and moved out to 1e7: the section leaves along the start tangent it stands square to
// and travels square to the path, so the swept body's volume is the section's area times the
// length of the path it follows, that length is the spline's within what its chords' sag
// allows, and the body's section square to the stretch after the start run is the whole
// section.
RC_GTEST_PROP(TevbBodyMakers, ACoveredSweepAlongAnyRunCarriesTheWholeSection, ()) {
    std::vector<ZkGePoint3d> fit = anyRunsFitPoints();
    const double across = *roundOr({10.0, 52.8}, between(10, 60));
    // The drawing's chord tolerance is an inch: 1 in inches, 2.54 in millimetres (a finer one
    // only adds stretches, each a skin to build and integrate, seconds a case under the
    // sanitizers; the sampling properties above take any tolerance).
    const int units = *rc::gen::element(kTevUnitInches, kTevUnitMillimeters);
    ZkDbDatabase db;
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
        RC_ASSERT(setup);
        RC_ASSERT(setup->setUnitCode(units) == Zkad::eOk);
    }
    // The path compared with is the one the body follows: sampled to the drawing's tolerance,
    // but no coarser than a twentieth of the section across. A path sampled to any other
    // tolerance is not the body's (sampled to 3.58 where the body's was sampled to 0.5 for a
    // section 10 across, 7 points against 15, it ran 0.71% shorter than the body's).
    const double tolerance = tevbCoveredSweepTolerance(&db, across);
    const ZkGeMatrix3d placed = placeAnywhere(fit);
    const ZkGeNurbCurve3d path = splineThrough(fit);
    RC_LOG() << "round " << across << ", units " << units << ", tolerance " << tolerance
             << ", placed by " << describeMatrix(placed) << "\n";
    const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, across / 8);
    RC_ASSERT(points.size() >= 4u);
    auto round = circleProfile(across / 2);
    TevbAcisBody body;
    RC_ASSERT(body.sweepCoveredProfile(path, round.get(), &db) == Zkad::eOk);
    RC_ASSERT(body.isSolid());
    // How far the path strays from the spline: its chords' sag, and the runs' lean off it.
    const double stray = std::max(strayFrom(path, points, 400), tolerance);
    double length = 0.0, sag = 0.0, turn = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double chord = points[i].distanceTo(points[i - 1]);
        length += chord;
        if (i + 1 < points.size())
            turn = std::max(turn, (points[i] - points[i - 1]).angleTo(points[i + 1] - points[i]));
        // A chord whose piece of the spline strays e from it is shorter than the piece by
        // about 8e^2 / 3 over the chord's length; half as much again allowed.
        sag += 4.0 * stray * stray / chord;
    }
    ZkGeInterval range;
    path.getInterval(range);
    const double spline = path.length(range.lowerBound(), range.upperBound());
    const double area = kPi * across * across / 4;
    const double volume = body.getVolume();
    RC_LOG() << points.size() << " points, " << length << " long (the spline " << spline
             << ", sag allowed " << sag << ", turns up to " << turn << "), volume " << volume
             << " for " << area * length << "\n";
    // The sweep lays each stretch between mitres as a ruled skin along it: a round bar cut at
    // either end by the plane halving the corner there, through the corner. Such a bar holds the
    // section's area times the length of its axis between the planes (the volume its faces
    // bound, counted with sign), and the section leaving square to the first stretch is carried
    // square to each: the whole sweep holds the area times the path's length (1.3e-8 off the
    // most seen, at the origin and 1e7 out alike). So first: the section leaves along the first
    // stretch. Where the path bends tighter than the section reaches, the planes at the ends of
    // a stretch meet within the bar and it folds on its inner side; the sum still holds, and the
    // log tells how far the planes keep clear. A plane through the axis with normal m meets the
    // bar's side r off the axis, in direction u square to the stretch d, at -r (u.m) / (d.m)
    // along d; so the planes at a stretch c long stay apart while c exceeds r times the part
    // square to d of m1 / (d.m1) - m0 / (d.m0).
    ZkGeVector3d startTangent, endTangent;
    path.getFitTangents(startTangent, endTangent);
    RC_ASSERT((points[1] - points[0]).normal().dotProduct(startTangent.normal()) >= 1 - 1e-12);
    auto tilt = [&](size_t k, const ZkGeVector3d& d) { // m / (d.m) at point k, the ends square
        if (k == 0 || k + 1 >= points.size()) return d;
        const ZkGeVector3d m =
            (points[k] - points[k - 1]).normal() + (points[k + 1] - points[k]).normal();
        return m / m.dotProduct(d);
    };
    double clearance = HUGE_VAL;
    size_t tightest = 0;
    for (size_t k = 1; k < points.size(); ++k) {
        const ZkGeVector3d d = (points[k] - points[k - 1]).normal();
        const ZkGeVector3d skew = tilt(k, d) - tilt(k - 1, d);
        const double reach = across / 2 * (skew - d * skew.dotProduct(d)).length();
        if (points[k].distanceTo(points[k - 1]) - reach < clearance) {
            clearance = points[k].distanceTo(points[k - 1]) - reach;
            tightest = k;
        }
    }
    RC_LOG() << "mitres clear by " << clearance << " along the stretch to point " << tightest
             << ", " << points[tightest].distanceTo(points[tightest - 1]) << " long\n";
    RC_ASSERT(std::fabs(volume - area * length) <= 1e-6 * area * length);
    RC_ASSERT(std::fabs(length - spline) <= sag + 1e-9 * spline);
    // Square to a stretch past the start run, halfway along it, the whole section.
    const size_t i = clearStretch(points, across / 2);
    RC_ASSERT(i > 0u);
    const ZkGeVector3d stretch = points[i + 1] - points[i];
    Section section;
    const ::testing::AssertionResult cut =
        sectionOf(body.body(), points[i] + stretch * 0.5, stretch.normal(), across, section);
    if (!cut) RC_FAIL(cut.message());
    RC_LOG() << "section " << section.area << " of " << area << " at " << i << "\n";
    RC_ASSERT(std::fabs(section.area - area) <= 1e-3 * area); // 1.8e-4 seen 1e7 out
}

// A smooth run through generated points (legs 100 to 1,000 long, turning either way by up to
// 60 degrees, climbing a little), turned and moved out to 1e7, sampled to any tolerance and
// given runs of any length, longer than the chords at its ends or than the whole path among
// them: the end run lies along the end tangent, its start ahead of the point before it along
// that tangent; the start run lies along the start tangent, the point after it ahead of it
// along that tangent, and it is there whenever the point it runs to next lies ahead of it along
// the start tangent and, where that point starts the end run, along the end tangent too (a path
// that turns back behind its start has room for it all the same); the points between the runs
// lie on the path in order along it, holding each of its samples they span; a path that reaches
// no further than the run along the end tangent has no end run.
RC_GTEST_PROP(TevbBodyMakers, ACoveredSweepsRunsNeverDoubleBackAlongAnyRun, ()) {
    std::vector<ZkGePoint3d> fit = anyRunsFitPoints();
    const double tolerance = *roundOr({1.0, 0.254}, between(0.001, 10, true));
    const double run = *roundOr({5.0, 50.0}, between(0.1, 5000, true));
    const ZkGeMatrix3d placed = placeAnywhere(fit);
    const ZkGeNurbCurve3d path = splineThrough(fit);
    RC_LOG() << "tolerance " << tolerance << ", run " << run << ", placed by "
             << describeMatrix(placed) << "\n";
    const std::vector<ZkGePoint3d> sampled = tevbCoveredSweepPath(path, tolerance, 0.0);
    const std::vector<ZkGePoint3d> points = tevbCoveredSweepPath(path, tolerance, run);
    RC_LOG() << sampled.size() << " samples, " << points.size() << " with the runs\n";
    RC_ASSERT(sampled.size() >= 2u);
    ZkGeVector3d startTangent, endTangent;
    path.getFitTangents(startTangent, endTangent);
    const ZkGeVector3d leaving = startTangent.normal(), arriving = endTangent.normal();
    const ZkGePoint3d start = sampled.front(), end = sampled.back();
    const double near = 1e-9 * (run + end.asVector().length());
    RC_ASSERT(points.front().isEqualTo(start));
    RC_ASSERT(points.back().isEqualTo(end));
    const bool endRun = (end - start).dotProduct(arriving) > run;
    size_t last = points.size() - 1; // the first point after the samples kept
    if (endRun) {
        RC_ASSERT(points.size() >= 3u);
        last = points.size() - 2;
        RC_ASSERT(points[last].distanceTo(end - arriving * run) <= near);
        RC_ASSERT((points[last] - points[last - 1]).dotProduct(arriving) > 0.0);
    }
    const ZkGePoint3d runEnd = start + leaving * run;
    // The start run is there unless the path leaves it no room: then each point before the end
    // run's start lies within its reach along the start tangent, and the end run's start (or the
    // end) lies within it too or, starting the end run, behind the run's end along the end
    // tangent. A path that goes on ahead and turns back behind its start has room.
    const bool startRun = last >= 2 && points[1].distanceTo(runEnd) <= near;
    size_t first = 1; // the first sample kept
    if (startRun) {
        RC_ASSERT(points.size() >= 3u);
        first = 2;
        RC_ASSERT((points[2] - points[1]).dotProduct(leaving) > 0.0);
        if (endRun && last == 2) RC_ASSERT((points[2] - points[1]).dotProduct(arriving) > 0.0);
    } else {
        for (size_t k = 1; k < last; ++k)
            RC_ASSERT((points[k] - runEnd).dotProduct(leaving) <= near);
        RC_ASSERT((points[last] - runEnd).dotProduct(leaving) <= near ||
                  (endRun && (points[last] - runEnd).dotProduct(arriving) <= near));
    }
    // Between the runs, points of the path in order along it, holding each of its samples they
    // span (points of the path are set between a run's end and the sample next to it where the
    // chord between would stray beyond the tolerance).
    double before = -HUGE_VAL;
    for (size_t i = first; i < last; ++i) {
        const double t = path.paramOf(points[i]);
        RC_ASSERT(path.evalPoint(t).distanceTo(points[i]) <= near);
        RC_ASSERT(t > before);
        before = t;
    }
    if (first < last) {
        const double lo = path.paramOf(points[first]), hi = path.paramOf(points[last - 1]);
        size_t i = first;
        for (const ZkGePoint3d& sample : sampled) {
            const double t = path.paramOf(sample);
            if (t < lo || t > hi) continue;
            while (i < last && !points[i].isEqualTo(sample))
                ++i;
            RC_ASSERT(i < last);
        }
    }
    if (!endRun && !startRun) RC_ASSERT(points.size() == sampled.size());
}

} // namespace

} // namespace geometry_bodymakers_test
