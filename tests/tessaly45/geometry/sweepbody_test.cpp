#include "tessaly45/geometry/sweepbody.h"

#include "solidkernel/outcome.h"
#include "support/profileshapes.h"
#include "support/drawing.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/dictionary.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace geometry_sweepbody_test {

namespace {

const ZkGeVector3d kUp(0, 0, 1);

std::unique_ptr<TevProfile> oval(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeEllipse(w, h), Zkad::eOk);
    return p;
}

std::unique_ptr<TevProfile> rounded(double w, double h, double r) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeRoundedRectangle(w, h, r), Zkad::eOk);
    return p;
}

void setLine(TevbGeCurveSweep& s, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    std::unique_ptr<ZkGeCurve3d> seg = std::make_unique<ZkGeLineSeg3d>(a, b);
    ASSERT_EQ(s.setPathFromCurve(seg, kUp), Zkad::eOk);
}

// A quarter turn of radius 10 about +Z from (10, 0, 0).
void setArc(TevbGeCurveSweep& s) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, kUp), Zkad::eOk);
}

struct Box {
    ZkGePoint3d lo, hi;
};

// Builds kind 2 (a solid united into the target) and kind 0 (a facet body) of the sweep and
// checks both against the closed form.
void expectBodies(const TevbGeCurveSweep& s, double offset, double volume, double relTol,
                  const Box* box = nullptr, const ZkGeMatrix3d& transform = ZkGeMatrix3d()) {
    TevbAcisBody solid;
    ASSERT_EQ(tevbBuildSweepBody(&solid, 2, nullptr, s, transform, offset), Zkad::eOk);
    EXPECT_TRUE(solid.isSolid());
    EXPECT_NEAR(solid.getVolume(), volume, volume * relTol);
    if (box) {
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        const ZkGePoint3d lo = b.getMinPoint(), hi = b.getMaxPoint();
        const double got[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
        const double want[6] = {box->lo.x, box->lo.y, box->lo.z, box->hi.x, box->hi.y, box->hi.z};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    }
    Facetmodeler::Body facets;
    ASSERT_EQ(tevbBuildSweepBody(&facets, 0, nullptr, s, transform, offset), Zkad::eOk);
    EXPECT_TRUE(facets.isValid());
    EXPECT_NEAR(facets.volume(), volume, volume * relTol);
}

TEST(TevbBuildSweepBody, BodiesMatchTheirClosedForms) {
    const double pi = M_PI;
    struct Case {
        const char* name;
        std::function<void(TevbGeCurveSweep&)> make;
        double offset;
        double volume;
        double relTol;
        Box box;
    } cases[] = {
        {"round along a slant: cylinder",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 6, 8});
             s.setStartProfile(circleProfile(1));
         },
         0,
         pi * 10,
         1e-6,
         {{-1, -0.8, -0.6}, {1, 6.8, 8.6}}},
        {"rectangle along +X: block",
         [](TevbGeCurveSweep& s) {
             setLine(s, {1, 2, 3}, {11, 2, 3});
             s.setStartProfile(rectangleProfile(4, 2));
         },
         0,
         80,
         1e-9,
         {{1, 0, 2}, {11, 4, 4}}},
        {"rectangle along +Y: extrusion",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 10, 0});
             s.setStartProfile(rectangleProfile(4, 2));
         },
         0,
         80,
         1e-9,
         {{-2, 0, -1}, {2, 10, 1}}},
        {"two round sizes: cone",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 0, 6});
             s.setStartProfile(circleProfile(1));
             s.setEndProfile(circleProfile(2));
         },
         0,
         pi * 6 / 3 * (1 + 2 + 4),
         1e-4,
         {{-2, -2, 0}, {2, 2, 6}}},
        {"two rectangles: skin (frustum)",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 0, 6});
             s.setStartProfile(rectangleProfile(2, 2));
             s.setEndProfile(rectangleProfile(4, 4));
         },
         0,
         6.0 / 3 * (4 + 16 + 8),
         1e-6,
         {{-2, -2, 0}, {2, 2, 6}}},
        {"round along a quarter turn: revolution",
         [](TevbGeCurveSweep& s) {
             setArc(s);
             s.setStartProfile(circleProfile(1));
         },
         0,
         pi * 1 * (2 * pi * 10 / 4),
         2e-3,
         {{0, 0, -1}, {11, 11, 1}}},
        {"round widened by an insulation offset",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {10, 0, 0});
             s.setStartProfile(circleProfile(1));
         },
         0.5,
         pi * 1.5 * 1.5 * 10,
         1e-5,
         {{0, -1.5, -1.5}, {10, 1.5, 1.5}}},
        {"rectangle widened by a lining offset",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 10, 0});
             s.setStartProfile(rectangleProfile(4, 2));
         },
         1,
         6 * 4 * 10,
         1e-9,
         {{-3, 0, -2}, {3, 10, 2}}},
        // An oval is one edge, as a circle is, but no circle: it and its shells stay oval.
        {"oval along +X",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {10, 0, 0});
             s.setStartProfile(oval(20, 10));
         },
         0,
         pi * 10 * 5 * 10,
         1e-4,
         {{0, -10, -5}, {10, 10, 5}}},
        {"oval insulation",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {10, 0, 0});
             s.setStartProfile(oval(20, 10));
         },
         0.5,
         pi * 10.5 * 5.5 * 10,
         1e-4,
         {{0, -10.5, -5.5}, {10, 10.5, 5.5}}},
        {"oval lining",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {10, 0, 0});
             s.setStartProfile(oval(20, 10));
         },
         -0.5,
         pi * 9.5 * 4.5 * 10,
         1e-4,
         {{0, -9.5, -4.5}, {10, 9.5, 4.5}}},
        {"two oval sizes along a line",
         [](TevbGeCurveSweep& s) {
             setLine(s, {0, 0, 0}, {0, 0, 10});
             s.setStartProfile(oval(20, 10));
             s.setEndProfile(oval(24, 12));
         },
         0,
         10.0 / 3 * pi * (50 + 72 + 60),
         2e-3,
         {{-12, -6, 0}, {12, 6, 10}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        c.make(s);
        expectBodies(s, c.offset, c.volume, c.relTol, &c.box);
    }
}

TEST(TevbBuildSweepBody, ATiltedEndIsExtendedAndCutBack) {
    // A plane tilted by 30 degrees through the end: what the tilt adds on one side it takes on
    // the other, so the volume stays that of the straight prism.
    for (double tilt : {0.5, -0.5}) {
        SCOPED_TRACE(tilt);
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {10, 0, 0});
        s.setStartProfile(rectangleProfile(2, 2));
        s.setEndCut(true);
        ZkGeVector3d n(1, 0, 0);
        n.rotateBy(tilt, kUp);
        s.setEndCutNormal(n);
        const Box box{{0, -1, -1}, {10 + std::tan(std::fabs(tilt)), 1, 1}};
        expectBodies(s, 0, 40, 1e-6, &box);
        // With a cut offset the cut plane moves in from the end by that much.
        s.setEndCutOffset(2);
        expectBodies(s, 0, 32, 1e-6);
    }
    // Normals that cut nothing leave the end where it is, unextended.
    const Box box{{0, -1, -1}, {10, 1, 1}};
    for (const ZkGeVector3d& n :
         {ZkGeVector3d(1, 0, 0), ZkGeVector3d(-1, 0.3, 0), ZkGeVector3d(0, 1, 0)}) {
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {10, 0, 0});
        s.setStartProfile(rectangleProfile(2, 2));
        s.setEndCut(true);
        s.setEndCutNormal(n);
        expectBodies(s, 0, 40, 1e-9, &box);
    }
}

TEST(TevbBuildSweepBody, SheetsAreThinBoxesOfTheProfile) {
    // A 4 x 2 profile; with an offset (an insulation shell of 1) the sheet is as wide and as
    // high as the grown profile, 6 x 4, so its plan lines lie at +-3, not on the duct's +-2.
    struct Case {
        const char* name;
        int solidKind;
        int facetKind;
        double offset;
        double width, height;
    } cases[] = {
        {"flat", 10, 4, 0, 4, kTevbSheetThickness},
        {"upright", 12, 6, 0, kTevbSheetThickness, 2},
        {"flat, offset", 10, 4, 1, 6, kTevbSheetThickness},
        {"upright, offset", 12, 6, 1, kTevbSheetThickness, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {0, 10, 0});
        s.setStartProfile(rectangleProfile(4, 2));
        const double volume = c.width * c.height * 10;
        TevbAcisBody solid;
        ASSERT_EQ(tevbBuildSweepBody(&solid, c.solidKind, nullptr, s, ZkGeMatrix3d(), c.offset),
                  Zkad::eOk);
        EXPECT_NEAR(solid.getVolume(), volume, volume * 1e-6);
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        EXPECT_NEAR(b.getMinPoint().x, -c.width / 2, 1e-6);
        EXPECT_NEAR(b.getMaxPoint().x, c.width / 2, 1e-6);
        EXPECT_NEAR(b.getMaxPoint().z - b.getMinPoint().z, c.height, 1e-6);
        Facetmodeler::Body facets;
        ASSERT_EQ(tevbBuildSweepBody(&facets, c.facetKind, nullptr, s, ZkGeMatrix3d(), c.offset),
                  Zkad::eOk);
        EXPECT_NEAR(facets.volume(), volume, volume * 1e-6);
    }
}

TEST(TevbBuildSweepBody, DeliveryFollowsTheKind) {
    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {10, 0, 0});
    s.setStartProfile(rectangleProfile(2, 2));
    const ZkGeMatrix3d up = ZkGeMatrix3d::translation({0, 0, 100});
    {
        SCOPED_TRACE("2 unites, 8 combines into the target solid; the transform comes last");
        TevbAcisBody target;
        ASSERT_EQ(target.createBlock({0, -1, 99}, {5, 2, 2}), Zkad::eOk); // overlaps half
        ASSERT_EQ(tevbBuildSweepBody(&target, 2, nullptr, s, up, 0), Zkad::eOk);
        EXPECT_NEAR(target.getVolume(), 40, 1e-6);
        ASSERT_EQ(tevbBuildSweepBody(&target, 8, nullptr, s, up, 0), Zkad::eOk);
        EXPECT_NEAR(target.getVolume(), 80, 1e-6); // joined, not united
    }
    for (int kind : {1, 3, 5, 7, 9, 11, 13}) {
        SCOPED_TRACE(kind);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, ZkGeVector3d(0, -1, 0));
        ASSERT_EQ(tevbBuildSweepBody(&context, kind, nullptr, s, up, 0), Zkad::eOk);
        EXPECT_GE(recorder.primitives().size(), 4u);
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                EXPECT_GE(q.z, 99 - 1e-6);
        EXPECT_EQ(tevbBuildSweepBody(nullptr, kind, nullptr, s, up, 0), Zkad::eInvalidInput);
    }
    Facetmodeler::Body facets = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(tevbBuildSweepBody(&facets, 14, nullptr, s, up, 0), Zkad::eInvalidInput);
    EXPECT_EQ(tevbBuildSweepBody(&facets, -1, nullptr, s, up, 0), Zkad::eInvalidInput);
    // No profile volume: nothing is built and the target stays.
    s.setFlagBit6(true);
    EXPECT_EQ(tevbBuildSweepBody(&facets, 0, nullptr, s, up, 0), Zkad::eOk);
    EXPECT_NEAR(facets.volume(), 1, 1e-9);
    EXPECT_EQ(tevbBuildOffsetProfileSolid(&facets, 0, s, up, 0), Zkad::eOk);
    EXPECT_NEAR(facets.volume(), 1, 1e-9);
    // An offset that removes the profile.
    TevbGeCurveSweep round;
    setLine(round, {0, 0, 0}, {10, 0, 0});
    round.setStartProfile(circleProfile(1));
    EXPECT_EQ(tevbBuildSweepBody(&facets, 0, nullptr, round, up, -1), Zkad::eInvalidInput);
    EXPECT_NEAR(facets.volume(), 1, 1e-9);
}

TEST(TevbBuildOffsetProfileSolid, ExtrudesAlongTheJustificationHeight) {
    struct Case {
        int justification;
        double lo, hi;
    } cases[] = {{2, 0, 3}, {5, -1.5, 1.5}, {8, -3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {10, 0, 0});
        s.setStartProfile(rectangleProfile(2, 4));
        s.setExplicitPlacement(true);
        s.setStartJustification(c.justification);
        s.setStartJustificationSize(3);
        TevbAcisBody solid;
        ASSERT_EQ(tevbBuildOffsetProfileSolid(&solid, 2, s, ZkGeMatrix3d(), 0), Zkad::eOk);
        EXPECT_NEAR(solid.getVolume(), 2 * 4 * 3, 1e-6);
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        EXPECT_NEAR(b.getMinPoint().z, c.lo, 1e-6);
        EXPECT_NEAR(b.getMaxPoint().z, c.hi, 1e-6);
        // A tilted start cut is extended and cut back: the volume stays.
        ZkGeVector3d n(0, 0, -1);
        n.rotateBy(0.3, ZkGeVector3d::kXAxis);
        s.setStartCutNormal(n);
        TevbAcisBody cut;
        ASSERT_EQ(tevbBuildOffsetProfileSolid(&cut, 2, s, ZkGeMatrix3d(), 0), Zkad::eOk);
        EXPECT_NEAR(cut.getVolume(), 2 * 4 * 3, 1e-6);
        Facetmodeler::Body facets;
        ASSERT_EQ(tevbBuildOffsetProfileSolid(&facets, 0, s, ZkGeMatrix3d(), 0), Zkad::eOk);
        EXPECT_NEAR(facets.volume(), 2 * 4 * 3, 1e-6);
    }
    TevbGeCurveSweep zero;
    setLine(zero, {0, 0, 0}, {10, 0, 0});
    zero.setStartProfile(rectangleProfile(2, 4));
    TevbAcisBody untouched;
    EXPECT_EQ(tevbBuildOffsetProfileSolid(&untouched, 2, zero, ZkGeMatrix3d(), 0), Zkad::eOk);
    EXPECT_TRUE(untouched.isNull());
}

TEST(TevbComputeCutExtension, TaperingEndsGrowWithTheirSlope) {
    // Width 10 to 20 over 100, start justification 5: the width slope at the start is -10/100
    // halved.
    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {100, 0, 0});
    s.setStartProfile(rectangleProfile(10, 4));
    s.setEndProfile(rectangleProfile(20, 4));
    s.setStartJustification(5);
    ZkGeVector3d n(-1, 0, 0);
    n.rotateBy(0.4, kUp);
    s.setStartCutNormal(n);
    std::unique_ptr<ZkGeCurve3d> path = s.makeGeCurve();
    double ext = 0, w = 0, h = 0;
    ASSERT_EQ(tevbComputeCutExtension(s, *path, *s.getStartProfile(), *s.getEndProfile(), ext, w, h,
                                      false),
              Zkad::eOk);
    EXPECT_NEAR(ext, std::fabs(std::tan(M_PI - 0.4)) * 10, 1e-9);
    EXPECT_NEAR(w, 10 - 0.05 * ext, 1e-9);
    EXPECT_NEAR(h, 4, 1e-12);
}

TEST(TevbOffsetCircularProfile, GrowsCirclesAndStraightRings) {
    auto round = circleProfile(2);
    std::unique_ptr<TevProfile> grown = tevbOffsetCircularProfile(*round, 1);
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->width(), 6, 1e-9);
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(grown->getExtents(lo, hi));
    EXPECT_NEAR(lo.x, 0, 1e-9);
    EXPECT_NEAR(lo.y, 0, 1e-9);
    EXPECT_EQ(tevbOffsetCircularProfile(*round, -2), nullptr);
    EXPECT_EQ(tevbOffsetCircularProfile(*round, -3), nullptr);
    auto rect = rectangleProfile(4, 2);
    std::unique_ptr<TevProfile> lined = tevbOffsetCircularProfile(*rect, 0.5);
    ASSERT_TRUE(lined);
    EXPECT_NEAR(lined->width(), 5, 1e-9);
    EXPECT_NEAR(lined->height(), 3, 1e-9);
    std::unique_ptr<TevProfile> shrunk = tevbOffsetCircularProfile(*rect, -0.5);
    ASSERT_TRUE(shrunk);
    EXPECT_NEAR(shrunk->width(), 3, 1e-9);
}

// A lining as thick as half the section's narrower side, or thicker, leaves nothing inside it: no
// ring. The mitred corners of a rectangle lined deeper than that crossed over and gave a ring
// turned inside out, wider than the section (a duct 2.5 wide lined 11.19 drew its lining 8.69
// outside each side).
TEST(TevbOffsetCircularProfile, AStraightRingLinedPastItsMiddleLeavesNothing) {
    auto thin = rectangleProfile(2.5, 139.72245531313999);
    std::unique_ptr<TevProfile> lined = tevbOffsetCircularProfile(*thin, -1.0);
    ASSERT_TRUE(lined);
    EXPECT_NEAR(lined->width(), 0.5, 1e-9);
    EXPECT_NEAR(lined->height(), 137.72245531313999, 1e-9);
    for (const double d : {-1.25, -11.191767238876764, -100.0}) {
        SCOPED_TRACE(d);
        std::unique_ptr<TevProfile> none = tevbOffsetCircularProfile(*thin, d);
        EXPECT_EQ(none, nullptr) << "a ring " << none->width() << " x " << none->height();
    }
    // A triangle lined past its inner circle's radius (1 for sides 3, 4, 5).
    auto triangle = std::make_unique<TevProfile>();
    TevProfileLoop ring;
    ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 0), ZkGePoint2d(4, 0)));
    ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(4, 0), ZkGePoint2d(0, 3)));
    ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 3), ZkGePoint2d(0, 0)));
    triangle->addLoop(std::move(ring));
    EXPECT_TRUE(tevbOffsetCircularProfile(*triangle, -0.9));
    EXPECT_EQ(tevbOffsetCircularProfile(*triangle, -1.1), nullptr);
}

// Only a ring of one circular edge is rebuilt as a circle; an oval (one ellipse edge) and the
// second rectangular form (corner arcs) are moved outward where they are, so that insulation
// and lining bodies are built for them too.
TEST(TevbOffsetCircularProfile, OvalsAndRoundedRectanglesGrowInPlace) {
    auto oval = std::make_unique<TevProfile>();
    ASSERT_EQ(oval->makeEllipse(8, 4), Zkad::eOk);
    auto rounded = std::make_unique<TevProfile>();
    ASSERT_EQ(rounded->makeRoundedRectangle(8, 4, 0.5), Zkad::eOk);
    for (const TevProfile* shape : {oval.get(), rounded.get()}) {
        std::unique_ptr<TevProfile> grown = tevbOffsetCircularProfile(*shape, 1);
        ASSERT_TRUE(grown);
        ASSERT_EQ(grown->numLoops(), 1u);
        EXPECT_EQ(grown->getLoop(0)->numCurves(), shape->getLoop(0)->numCurves());
        ZkGePoint2d lo, hi;
        ASSERT_TRUE(grown->getExtents(lo, hi));
        EXPECT_NEAR(lo.x, -5, 1e-9);
        EXPECT_NEAR(lo.y, -3, 1e-9);
        EXPECT_NEAR(hi.x, 5, 1e-9);
        EXPECT_NEAR(hi.y, 3, 1e-9);
    }
    // An inward offset that the ellipse cannot take.
    EXPECT_EQ(tevbOffsetCircularProfile(*oval, -2), nullptr);
}

// A skin between the split profiles that fails is tried once more between the given profiles.
TEST(TevbSweepBetweenProfiles, AFailedSkinOfTheSplitProfilesIsTriedWithTheGivenOnes) {
    auto small = rectangleProfile(2, 2), large = rectangleProfile(4, 4);
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 6});
    long long calls = 0;
    {
        TevbAcisBody probe;
        const long long before = sk_call_count();
        ASSERT_EQ(probe.skinProfilesAsGiven(path, {0, 0, 0}, small.get(), 0, large.get(), 0),
                  Zkad::eOk);
        calls = sk_call_count() - before;
    }
    ASSERT_GT(calls, 0);
    for (long long n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        Facetmodeler::Body body;
        sk_fail_call(static_cast<int>(n), SK_KERNEL_FAILURE);
        EXPECT_EQ(tevbSweepBetweenProfiles(nullptr, body, path, ZkGeMatrix3d(), small.get(), 0,
                                           large.get(), 0),
                  Zkad::eOk);
        EXPECT_NEAR(body.volume(), 6.0 / 3 * (4 + 16 + 8), 1e-6);
    }
}

} // namespace

namespace {

TEST(TevbBuildSweepBody, FaceNormalsCutTheirEnds) {
    // A start face tilted by theta about +Z takes the wedge x < y tan(theta), y > 0: tan(theta)
    // of the 2 x 2 x 10 prism; the end face likewise.
    const double theta = 0.4;
    struct Case {
        const char* name;
        bool start;
        ZkGeVector3d normal;
    } cases[] = {
        {"start", true, {-std::cos(theta), std::sin(theta), 0}},
        {"end", false, {std::cos(theta), std::sin(theta), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {10, 0, 0});
        s.setStartProfile(rectangleProfile(2, 2));
        if (c.start) {
            s.setFlagBit11(true);
            s.setStartFaceNormal(c.normal);
        } else {
            s.setFlagBit12(true);
            s.setEndFaceNormal(c.normal);
        }
        expectBodies(s, 0, 40 - std::tan(theta), 1e-6);
    }
}

TEST(TevbBuildSweepBody, TransitionsBetweenUnlikeProfilesLieBetweenTheirEnds) {
    struct Case {
        const char* name;
        bool arc;
        std::function<std::unique_ptr<TevProfile>()> start, end;
        double startArea, endArea, length;
    } cases[] = {
        {"round into rectangular along a line", false, [] { return circleProfile(1); },
         [] { return rectangleProfile(4, 3); }, M_PI, 12, 6},
        {"round into larger round along an arc", true, [] { return circleProfile(1); },
         [] { return circleProfile(1.5); }, M_PI, M_PI * 2.25, 10 * M_PI / 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        if (c.arc)
            setArc(s);
        else
            setLine(s, {0, 0, 0}, {0, 0, c.length});
        s.setStartProfile(c.start());
        s.setEndProfile(c.end());
        for (int kind : {2, 0}) {
            SCOPED_TRACE(kind);
            TevbAcisBody solid;
            Facetmodeler::Body facets;
            void* target = kind == 2 ? static_cast<void*>(&solid) : static_cast<void*>(&facets);
            ASSERT_EQ(tevbBuildSweepBody(target, kind, nullptr, s, ZkGeMatrix3d(), 0), Zkad::eOk);
            const double v = kind == 2 ? solid.getVolume() : facets.volume();
            EXPECT_GT(v, c.startArea * c.length * 1.01);
            EXPECT_LT(v, c.endArea * c.length * 0.99);
        }
    }
}

TEST(TevbSweepBetweenProfiles, TwoRectanglesGiveAFrustum) {
    auto small = rectangleProfile(2, 2), large = rectangleProfile(4, 4);
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 6});
    Facetmodeler::Body body;
    ASSERT_EQ(tevbSweepBetweenProfiles(nullptr, body, path, ZkGeMatrix3d::translation({0, 0, 1}),
                                       small.get(), 0, large.get(), 0),
              Zkad::eOk);
    EXPECT_NEAR(body.volume(), 6.0 / 3 * (4 + 16 + 8), 1e-6);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(body.extents(lo, hi));
    EXPECT_NEAR(lo.z, 1, 1e-6);
    EXPECT_NEAR(hi.z, 7, 1e-6);
    EXPECT_EQ(
        tevbSweepBetweenProfiles(nullptr, body, path, ZkGeMatrix3d(), nullptr, 0, large.get(), 0),
        Zkad::eInvalidInput);
}

} // namespace

namespace {

TEST(TevbBuildSweepBody, APartLocalPathLaysTheSlopeFlatAndMovesTheEndProfile) {
    // From (0, 0, 0) up to (6, 0, 8): the path keeps its run of 6 along x, and the end profile
    // moves 8 across it, so the body is a sheared prism of the profile's area times 6.
    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {6, 0, 8});
    s.setStartProfile(rectangleProfile(2, 2));
    s.setFlagBit9(true);
    for (int kind : {2, 0}) {
        SCOPED_TRACE(kind);
        TevbAcisBody solid;
        Facetmodeler::Body facets;
        void* target = kind == 2 ? static_cast<void*>(&solid) : static_cast<void*>(&facets);
        ASSERT_EQ(tevbBuildSweepBody(target, kind, nullptr, s, ZkGeMatrix3d(), 0), Zkad::eOk);
        ZkGePoint3d lo, hi;
        if (kind == 2) {
            EXPECT_NEAR(solid.getVolume(), 24, 1e-6);
            ZkGeBoundBlock3d b;
            ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
            lo = b.getMinPoint();
            hi = b.getMaxPoint();
        } else {
            EXPECT_NEAR(facets.volume(), 24, 1e-6);
            ASSERT_TRUE(facets.extents(lo, hi));
        }
        EXPECT_NEAR(hi.x - lo.x, 6, 1e-6);
        const double dy = hi.y - lo.y, dz = hi.z - lo.z;
        EXPECT_NEAR(std::max(dy, dz), 10, 1e-6);
        EXPECT_NEAR(std::min(dy, dz), 2, 1e-6);
    }
    // A vertical segment has no run left; sheets on such a path are not built.
    TevbGeCurveSweep upright;
    setLine(upright, {0, 0, 0}, {0, 0, 8});
    upright.setStartProfile(rectangleProfile(2, 2));
    upright.setFlagBit9(true);
    TevbAcisBody solid;
    EXPECT_EQ(tevbBuildSweepBody(&solid, 2, nullptr, upright, ZkGeMatrix3d(), 0),
              Zkad::eInvalidInput);
    EXPECT_TRUE(solid.isNull());
}

// Sheets on a part-local path follow their profiles: the end sheet moves by the slope with the
// end profile, so a flat sheet (2 wide, 0.001 high) spans the 8 of the rise plus its own
// thickness, an upright one (0.001 wide, 2 high) the 8 plus its height; both run 6 along x.
TEST(TevbBuildSweepBody, SheetsOnAPartLocalPathFollowTheirProfiles) {
    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {6, 0, 8});
    s.setStartProfile(rectangleProfile(2, 2));
    s.setFlagBit9(true);
    struct Case {
        int kind;
        double across, thin;
    };
    const double t = kTevbSheetThickness;
    for (const Case& c : {Case{4, 8 + t, 2}, Case{6, 10, t}, Case{10, 8 + t, 2}}) {
        SCOPED_TRACE(c.kind);
        TevbAcisBody solid;
        Facetmodeler::Body facets;
        const bool isSolid = c.kind >= 8;
        void* target = isSolid ? static_cast<void*>(&solid) : static_cast<void*>(&facets);
        ASSERT_EQ(tevbBuildSweepBody(target, c.kind, nullptr, s, ZkGeMatrix3d(), 0), Zkad::eOk);
        ZkGePoint3d lo, hi;
        if (isSolid) {
            ZkGeBoundBlock3d b;
            ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
            lo = b.getMinPoint();
            hi = b.getMaxPoint();
        } else {
            ASSERT_TRUE(facets.extents(lo, hi));
        }
        EXPECT_NEAR(hi.x - lo.x, 6, 1e-6);
        const double dy = hi.y - lo.y, dz = hi.z - lo.z;
        EXPECT_NEAR(std::max(dy, dz), c.across, 1e-6);
        EXPECT_NEAR(std::min(dy, dz), c.thin, 1e-6);
    }
}

} // namespace

namespace {

// A segment without geometry adds nothing and succeeds; any other is built as the builder
// builds it.
TEST(TevbAddSweepBody, SegmentWithoutGeometryAddsNothing) {
    TevbGeCurveSweep s;
    setLine(s, ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    s.setStartProfile(rectangleProfile(2, 1));
    TevbAcisBody solid;
    s.setFlagBit6(true);
    ASSERT_EQ(tevbAddSweepBody(&solid, 2, nullptr, s, ZkGeMatrix3d(), 0.0), Zkad::eOk);
    EXPECT_TRUE(solid.isNull());
    s.setFlagBit6(false);
    ASSERT_EQ(tevbAddSweepBody(&solid, 2, nullptr, s, ZkGeMatrix3d(), 0.0), Zkad::eOk);
    EXPECT_NEAR(solid.getVolume(), 20.0, 1e-6);
}

// The kind follows the view: a straight segment seen end-on adds nothing (unless bit 23
// asks for its solid), one seen from the side a full body, and the end filter picks by bit 3.
TEST(TevbClassifyCurveToView, KindFollowsTheView) {
    struct Case {
        const char* name;
        ZkGeVector3d view;
        ZkGeVector3d reference;
        bool bit23;
        bool marked;
        int filter;
        int code;
    } cases[] = {
        {"end-on", {1, 0, 0}, {0, 1, 0}, false, false, 0, 0},
        {"end-on, bit 23", {1, 0, 0}, {0, 1, 0}, true, false, 0, 3},
        {"slanted", {0.6, 0, 0.8}, {0, 1, 0}, false, false, 0, 3},
        {"across, reference across: upright sheet", {0, 0.6, 0.8}, {1, 0, 0}, false, false, 0, 1},
        {"reference along the view: flat sheet", {0, 0, 1}, {0, 0, 1}, false, false, 0, 1},
        {"unmarked only, marked segment", {0.6, 0, 0.8}, {0, 1, 0}, false, true, 1, 0},
        {"marked only, unmarked segment", {0.6, 0, 0.8}, {0, 1, 0}, false, false, 2, 0},
        {"marked only, marked segment", {0.6, 0, 0.8}, {0, 1, 0}, false, true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        setLine(s, ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        s.setStartProfile(rectangleProfile(2, 1));
        s.setFlagBit23(c.bit23);
        s.setFlagBit3(c.marked);
        TevbAcisBody solid;
        Facetmodeler::Body facets;
        const int code =
            tevbClassifyCurveToView(&solid, &facets, nullptr, ZkGeMatrix3d(), c.reference, c.view,
                                    c.filter, nullptr, s, 0.0, false, false);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(!solid.isNull(), code == 3);
        EXPECT_EQ(!facets.isEmpty(), code == 1);
    }
}

} // namespace

namespace {

// An oval ring is one edge, as a circle is, but it is no circle: an oval taper round a bend
// keeps its oval sections.
TEST(TevbBuildSweepBody, AnOvalTaperRoundABendStaysOval) {
    const double pi = M_PI;
    // Round a quarter bend of radius 40 from a 20 x 10 oval to a 24 x 12 one: the body lies
    // between the two ovals' areas times the bend's length, and never as high as it is wide.
    TevbGeCurveSweep bend;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 40.0, 0.0, M_PI / 2);
    ASSERT_EQ(bend.setPathFromCurve(arc, kUp), Zkad::eOk);
    bend.setStartProfile(oval(20, 10));
    bend.setEndProfile(oval(24, 12));
    const double length = 40 * pi / 2;
    TevbAcisBody solid;
    ASSERT_EQ(tevbBuildSweepBody(&solid, 2, nullptr, bend, ZkGeMatrix3d(), 0), Zkad::eOk);
    EXPECT_GT(solid.getVolume(), pi * 50 * length);
    EXPECT_LT(solid.getVolume(), pi * 72 * length);
    ZkGeBoundBlock3d b;
    ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
    EXPECT_LT(b.getMaxPoint().z - b.getMinPoint().z, 12 + 1e-6);
}

// The second rectangular form (sides joined by corner arcs smaller than the shell) takes an
// inward shell as well as an outward one: inward, the corner arcs close up into sharp corners.
TEST(TevbOffsetCircularProfile, RoundedRectanglesShrinkToSharpCorners) {
    auto shape = rounded(20, 10, 0.001);
    std::unique_ptr<TevProfile> lined = tevbOffsetCircularProfile(*shape, -0.5);
    ASSERT_TRUE(lined);
    ASSERT_EQ(lined->numLoops(), 1u);
    EXPECT_EQ(lined->getLoop(0)->numCurves(), 4u);
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(lined->getExtents(lo, hi));
    EXPECT_NEAR(lo.x, -9.5, 1e-9);
    EXPECT_NEAR(lo.y, -4.5, 1e-9);
    EXPECT_NEAR(hi.x, 9.5, 1e-9);
    EXPECT_NEAR(hi.y, 4.5, 1e-9);
    // Corner arcs larger than the shell shrink with it and stay.
    auto soft = rounded(20, 10, 2);
    std::unique_ptr<TevProfile> softer = tevbOffsetCircularProfile(*soft, -0.5);
    ASSERT_TRUE(softer);
    EXPECT_EQ(softer->getLoop(0)->numCurves(), 8u);
    EXPECT_NEAR(softer->width(), 19, 1e-9);
    // A shell deeper than half the height leaves nothing.
    EXPECT_EQ(tevbOffsetCircularProfile(*shape, -6), nullptr);

    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {10, 0, 0});
    s.setStartProfile(rounded(20, 10, 0.001));
    const Box box{{0, -9.5, -4.5}, {10, 9.5, 4.5}};
    expectBodies(s, -0.5, 19 * 9 * 10, 1e-6, &box);
}

} // namespace

namespace {

// A 10 long segment along +X from a 2 x 2 square to a 4 x 4 one.
void taperSquares(TevbGeCurveSweep& s) {
    setLine(s, {0, 0, 0}, {10, 0, 0});
    s.setStartProfile(rectangleProfile(2, 2));
    s.setEndProfile(rectangleProfile(4, 4));
}

double volumeOf(const TevbAcisBody& body) {
    return body.isNull() ? 0.0 : body.getVolume();
}

// Each end's body is the path swept with that end's profile, grown by the offset; the whole
// index is the segment as it tapers from end to end.
TEST(TevbAddConnectorBody, EachEndSweepsItsOwnProfileAlongThePath) {
    struct Case {
        int end;
        double offset;
        double volume;
        double half; // half the width and height of the square swept
    } cases[] = {
        {kTevbConnectorBodyStart, 0, 2 * 2 * 10, 1},
        {kTevbConnectorBodyEnd, 0, 4 * 4 * 10, 2},
        {kTevbConnectorBodyStart, 0.5, 3 * 3 * 10, 1.5},
        {kTevbConnectorBodyEnd, 0.5, 5 * 5 * 10, 2.5},
        {kTevbConnectorBodyEnd, -0.5, 3 * 3 * 10, 1.5},
        {kTevbConnectorBodyWhole, 0, 10.0 / 3 * (4 + 16 + 8), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << c.end << " offset " << c.offset);
        TevbGeCurveSweep s;
        taperSquares(s);
        TevbAcisBody solid;
        ASSERT_EQ(tevbAddConnectorBody(&solid, c.end, nullptr, s, false, c.offset), Zkad::eOk);
        ASSERT_TRUE(solid.isSolid());
        EXPECT_NEAR(solid.getVolume(), c.volume, c.volume * 1e-6);
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        const ZkGePoint3d lo = b.getMinPoint(), hi = b.getMaxPoint();
        EXPECT_NEAR(lo.x, 0, 1e-6);
        EXPECT_NEAR(hi.x, 10, 1e-6);
        EXPECT_NEAR(hi.y - lo.y, 2 * c.half, 1e-6);
        EXPECT_NEAR(hi.z - lo.z, 2 * c.half, 1e-6);
        // The sweep itself keeps both its profiles.
        EXPECT_NEAR(s.getStartProfile()->width(), 2, 1e-12);
        EXPECT_NEAR(s.getEndProfile()->width(), 4, 1e-12);
    }
    // The body is united into what the solid already holds.
    TevbGeCurveSweep s;
    taperSquares(s);
    TevbAcisBody both;
    ASSERT_EQ(tevbAddConnectorBody(&both, kTevbConnectorBodyEnd, nullptr, s, false, 0), Zkad::eOk);
    ASSERT_EQ(tevbAddConnectorBody(&both, kTevbConnectorBodyStart, nullptr, s, true, 0), Zkad::eOk);
    EXPECT_NEAR(both.getVolume(), 160, 160 * 1e-6);
}

// Without an end profile the end is placed as the start is, turned by the end rotation.
TEST(TevbAddConnectorBody, TheEndTakesItsOwnRotationAndPlacement) {
    TevbGeCurveSweep s;
    setLine(s, {0, 0, 0}, {10, 0, 0});
    s.setStartProfile(rectangleProfile(2, 6));
    s.setEndRotation(M_PI / 2);
    ZkGeBoundBlock3d start, end;
    TevbAcisBody a, b;
    ASSERT_EQ(tevbAddConnectorBody(&a, kTevbConnectorBodyStart, nullptr, s, false, 0), Zkad::eOk);
    ASSERT_EQ(tevbAddConnectorBody(&b, kTevbConnectorBodyEnd, nullptr, s, false, 0), Zkad::eOk);
    EXPECT_NEAR(a.getVolume(), 120, 1e-6);
    EXPECT_NEAR(b.getVolume(), 120, 1e-6);
    ASSERT_EQ(a.getBoundingBox(start), Zkad::eOk);
    ASSERT_EQ(b.getBoundingBox(end), Zkad::eOk);
    const ZkGeVector3d sa = start.getMaxPoint() - start.getMinPoint();
    const ZkGeVector3d eb = end.getMaxPoint() - end.getMinPoint();
    EXPECT_NEAR(sa.y, eb.z, 1e-6);
    EXPECT_NEAR(sa.z, eb.y, 1e-6);
    EXPECT_GT(std::fabs(sa.y - sa.z), 1);
    // An end profile of its own comes with its own justification: the top row on the path.
    s.setEndProfile(rectangleProfile(4, 4));
    s.setEndRotation(0);
    s.setEndJustification(2);
    TevbAcisBody top;
    ASSERT_EQ(tevbAddConnectorBody(&top, kTevbConnectorBodyEnd, nullptr, s, false, 0), Zkad::eOk);
    EXPECT_NEAR(top.getVolume(), 160, 1e-6);
    ASSERT_EQ(top.getBoundingBox(end), Zkad::eOk);
    EXPECT_NEAR(end.getMinPoint().z, -4, 1e-6);
    EXPECT_NEAR(end.getMaxPoint().z, 0, 1e-6);
    EXPECT_NEAR(end.getMinPoint().y, -2, 1e-6);
    EXPECT_NEAR(end.getMaxPoint().y, 2, 1e-6);
}

// A sweep without profile volume adds nothing, whichever end; an explicitly placed one adds its
// end's profile grown by the offset and extruded upright by that end's justification size.
TEST(TevbAddConnectorBody, NoVolumeAddsNothingAndExplicitPlacementExtrudesTheEndUpright) {
    for (int end : {0, 1, 2}) {
        SCOPED_TRACE(end);
        TevbGeCurveSweep s;
        taperSquares(s);
        s.setFlagBit6(true);
        TevbAcisBody solid;
        EXPECT_EQ(tevbAddConnectorBody(&solid, end, nullptr, s, false, 0.5), Zkad::eOk);
        EXPECT_TRUE(solid.isNull());
        s.setExplicitPlacement(true);
        EXPECT_EQ(tevbAddConnectorBody(&solid, end, nullptr, s, false, 0.5), Zkad::eOk);
        EXPECT_TRUE(solid.isNull());
        TevbGeCurveSweep empty;
        empty.setFlagBit6(true);
        EXPECT_EQ(tevbAddConnectorBody(&solid, end, nullptr, empty, false, 0), Zkad::eOk);
        EXPECT_TRUE(solid.isNull());
    }
    struct Case {
        int end;
        double offset;
        double volume, lo, hi;
    } cases[] = {
        // Start: 2 x 4 grown by 0.5 to 3 x 5, centred on the start point over a height of 3.
        {kTevbConnectorBodyStart, 0.5, 3 * 5 * 3, -1.5, 1.5},
        {kTevbConnectorBodyStart, 0, 2 * 4 * 3, -1.5, 1.5},
        // End: 6 x 2 grown to 7 x 3, hanging 2 below the start point (bottom row on the path).
        {kTevbConnectorBodyEnd, 0.5, 7 * 3 * 2, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << c.end << " offset " << c.offset);
        TevbGeCurveSweep s;
        setLine(s, {0, 0, 0}, {10, 0, 0});
        s.setStartProfile(rectangleProfile(2, 4));
        s.setEndProfile(rectangleProfile(6, 2));
        s.setExplicitPlacement(true);
        s.setStartJustificationSize(3);
        s.setEndJustification(8);
        s.setEndJustificationSize(2);
        TevbAcisBody solid;
        ASSERT_EQ(tevbAddConnectorBody(&solid, c.end, nullptr, s, false, c.offset), Zkad::eOk);
        EXPECT_NEAR(solid.getVolume(), c.volume, c.volume * 1e-6);
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        EXPECT_NEAR(b.getMinPoint().z, c.lo, 1e-6);
        EXPECT_NEAR(b.getMaxPoint().z, c.hi, 1e-6);
    }
}

// Round a quarter turn of radius 10 each end's round profile is revolved along the arc: the
// volume is the profile's area times the arc's length.
TEST(TevbAddConnectorBody, AnArcPathSweepsTheEndProfileRoundTheBend) {
    const double pi = M_PI, length = 10 * pi / 2;
    struct Case {
        int end;
        double offset, radius;
    } cases[] = {{kTevbConnectorBodyStart, 0, 1},
                 {kTevbConnectorBodyEnd, 0, 1.5},
                 {kTevbConnectorBodyEnd, 0.25, 1.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "end " << c.end << " offset " << c.offset);
        TevbGeCurveSweep s;
        setArc(s);
        s.setStartProfile(circleProfile(1));
        s.setEndProfile(circleProfile(1.5));
        TevbAcisBody solid;
        ASSERT_EQ(tevbAddConnectorBody(&solid, c.end, nullptr, s, false, c.offset), Zkad::eOk);
        const double volume = pi * c.radius * c.radius * length;
        EXPECT_NEAR(solid.getVolume(), volume, volume * 2e-3);
        ZkGeBoundBlock3d b;
        ASSERT_EQ(solid.getBoundingBox(b), Zkad::eOk);
        EXPECT_NEAR(b.getMaxPoint().z, c.radius, 1e-4);
        EXPECT_NEAR(b.getMaxPoint().x, 10 + c.radius, 1e-4);
    }
}

TEST(TevbAddConnectorBody, RefusesABadEndIndexANullBodyAndAMissingProfile) {
    TevbGeCurveSweep s;
    taperSquares(s);
    TevbAcisBody solid;
    for (int end : {-1, 3, 7}) {
        SCOPED_TRACE(end);
        EXPECT_EQ(tevbAddConnectorBody(&solid, end, nullptr, s, false, 0), Zkad::eInvalidInput);
        EXPECT_TRUE(solid.isNull());
    }
    EXPECT_EQ(tevbAddConnectorBody(nullptr, 0, nullptr, s, false, 0), Zkad::eInvalidInput);
    for (bool explicitPlacement : {false, true}) {
        for (int end : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message()
                         << "explicit " << explicitPlacement << " end " << end);
            TevbGeCurveSweep none;
            setLine(none, {0, 0, 0}, {10, 0, 0});
            none.setExplicitPlacement(explicitPlacement);
            none.setStartJustificationSize(3);
            EXPECT_EQ(tevbAddConnectorBody(&solid, end, nullptr, none, false, 0),
                      Zkad::eInvalidInput);
            EXPECT_TRUE(solid.isNull());
        }
    }
}

// What the arc builder was handed when an arc's sweep failed.
struct ArcCall {
    int calls = 0;
    ZkDbDatabase* db = nullptr;
    double startWidth = 0;
    double offset = 0;
};
ArcCall gArcCall;

Zkad::ErrorStatus recordArcPieces(void* /*target*/, int /*kind*/, ZkDbDatabase* db,
                                  const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& /*transform*/,
                                  double offset) {
    ++gArcCall.calls;
    gArcCall.db = db;
    gArcCall.startWidth = sweep.getStartProfile() ? sweep.getStartProfile()->width() : -1;
    gArcCall.offset = offset;
    return Zkad::eOk;
}

// The swept path's two forwarders build the connector body of their own end, in the working
// drawing for a sweep that belongs to none and in its owner's drawing otherwise; an arc whose
// sweep fails goes on to pieces along it with the same drawing, end profile and offset.
TEST(TevbGeCurveSweepConnectorBodies, EachEndForwardsItsIndexDrawingFlagAndOffset) {
    TestDrawing working;
    TevbGeCurveSweep line;
    taperSquares(line);
    TevbAcisBody start, end;
    ASSERT_EQ(line.addStartConnectorBody(&start, false, 0.5), Zkad::eOk);
    ASSERT_EQ(line.addEndConnectorBody(&end, true, 0.5), Zkad::eOk);
    EXPECT_NEAR(volumeOf(start), 3 * 3 * 10, 1e-6);
    EXPECT_NEAR(volumeOf(end), 5 * 5 * 10, 1e-6);
    line.setFlagBit6(true);
    TevbAcisBody nothing;
    EXPECT_EQ(line.addEndConnectorBody(&nothing, false, 0), Zkad::eOk);
    EXPECT_TRUE(nothing.isNull());
    EXPECT_EQ(line.addStartConnectorBody(nullptr, false, 0), Zkad::eInvalidInput);

    TestDrawing other(false);
    auto* owner = new ZkDbDictionary;
    ASSERT_FALSE(other.add(owner).isNull());
    const TevbArcPiecesBuilder installed = tevbSetArcPiecesBuilder(&recordArcPieces);
    struct Case {
        const char* name;
        bool owned;
        bool atEnd;
        double width;
    } cases[] = {{"start, no drawing", false, false, 2},
                 {"end, no drawing", false, true, 3},
                 {"start, owned", true, false, 2},
                 {"end, owned", true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gArcCall = ArcCall();
        TevbGeCurveSweep arc;
        setArc(arc);
        arc.setStartProfile(circleProfile(1));
        arc.setEndProfile(circleProfile(1.5));
        // A justification code outside 0-9 makes the sweep fail, so the arc goes to pieces.
        arc.setStartJustification(12);
        arc.setEndJustification(12);
        if (c.owned) arc.setOwnerObject(owner);
        TevbAcisBody solid;
        const Zkad::ErrorStatus es = c.atEnd ? arc.addEndConnectorBody(&solid, false, 0.25)
                                             : arc.addStartConnectorBody(&solid, false, 0.25);
        EXPECT_EQ(es, Zkad::eOk);
        EXPECT_EQ(gArcCall.calls, 1);
        EXPECT_EQ(gArcCall.db, c.owned ? other.get() : working.get());
        EXPECT_NEAR(gArcCall.startWidth, c.width, 1e-9);
        EXPECT_EQ(gArcCall.offset, 0.25);
        arc.setOwnerObject(nullptr);
    }
    tevbSetArcPiecesBuilder(installed);
}

} // namespace

} // namespace geometry_sweepbody_test
