/*
 * Checks how duct bodies are cut by a plane, how they are sectioned, and how loose curve pieces
 * are joined into closed profiles. A duct is extruded along a line or revolved along an arc, then
 * cut with a normal V at a path end or at a point P on the path. What remains is compared with a
 * separately built reference, a block subtracted from a clone, or with a known share of the full
 * volume. Other checks cover input that must change nothing, a kernel failure forced in the middle
 * of a cut, and sections read back as profiles.
 */
#include "tessaly45/geometry/acisbody.h"
#include "support/profileshapes.h"

#include "solidkernel/api.h"
#include "tevbase/profile.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace geometry_bodycuts_test {

namespace {

// A round duct of radius 1 along x from 0 to 10.
void straightDuct(TevbAcisBody& body, const ZkGeLineSeg3d& path, TevProfile* profile) {
    // The profile alone sets the shape, so the section test also sends a 4 x 2 rectangle through
    // here. A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(body.extrudeProfile(path, path.startPoint(), path.endPoint() - path.startPoint(),
                                  profile, 0.0),
              Zkad::eOk);
}

// What is left of the body when everything on V's side of the plane through P goes: the body
// less a large block standing on that plane.
double volumeBehindPlane(const TevbAcisBody& body, const ZkGePoint3d& P, const ZkGeVector3d& V) {
    // The subtraction changes the body it works on, so it is done on a clone and the caller's duct
    // stays whole for the real cut.
    std::unique_ptr<TevbAcisBody> copy(body.clone());
    EXPECT_TRUE(copy);
    // EXPECT does not stop the function, so this return keeps the null clone from being used; -1
    // cannot pass for a volume.
    if (!copy) return -1;
    // A right-handed frame with z along V, which must not be zero. Only x and y are handed to the
    // transform below, and y = z cross x makes their cross product z again.
    const ZkGeVector3d z = V.normal(), x = z.perpVector().normal(), y = z.crossProduct(x);
    BODY* block = nullptr;
    // The block starts at local z = 0 and rises to 100, so once placed it has one face on the
    // plane through P and fills V's side. It reaches 100 each way across, well past ducts 10 long.
    EXPECT_TRUE(api_solid_block({-100, -100, 0}, {100, 100, 100}, block).ok());
    EXPECT_TRUE(api_apply_transf(block, coordinate_transf(P, x, y)).ok());
    // The block is taken from the second body, the clone's, whose volume is then read.
    EXPECT_TRUE(api_subtract(block, copy->body()).ok());
    return copy->getVolume();
}

// rotateBy turns the vector in place, hence the copy. A positive angle runs counter-clockwise seen
// from +z: (1, 0, 0) by 0.5 gives about (0.878, 0.479, 0).
ZkGeVector3d turned(const ZkGeVector3d& v, double angle) {
    ZkGeVector3d r = v;
    r.rotateBy(angle, ZkGeVector3d::kZAxis);
    return r;
}

TEST(TevbBodyCuts, InclinedEndCutOfAStraightDuctRemovesExactlyVsSide) {
    const ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    auto profile = circleProfile(1.0);
    const double full = M_PI * 10;
    for (double tilt : {0.5, -0.5, 1.0}) {
        SCOPED_TRACE(tilt);
        TevbAcisBody duct;
        straightDuct(duct, path, profile.get());
        const ZkGeVector3d V = turned(ZkGeVector3d(1, 0, 0), tilt);
        const ZkGePoint3d P(9, 0, 0);
        const double expected = volumeBehindPlane(duct, P, V);
        // Makes sure the reference really lost material, or a cut that did nothing could match it.
        // At tilt 0.5 the plane crosses the axis at x = 9, leaving 9 pi, about 28.27 of 31.42.
        ASSERT_LT(expected, full - 1.0);
        ASSERT_EQ(duct.sweepProfileAlongCurve(path, profile.get(), P, V, true), Zkad::eOk);
        EXPECT_NEAR(duct.getVolume(), expected, expected * 1e-4);
        // Nothing beyond the plane is left.
        ZkGeBoundBlock3d box;
        ASSERT_EQ(duct.getBoundingBox(box), Zkad::eOk);
        // The duct's wall is 1 from the axis, so the plane meets it at most |tan(tilt)| past x =
        // 9: about 9.546 for a tilt of 0.5.
        EXPECT_LT(box.getMaxPoint().x, 9 + std::fabs(std::tan(tilt)) + 1e-3);
    }
}

// A cut applies only where V has a positive component along the direction leaving the path: +x at
// the end, -x at the start. Otherwise the call still answers eOk and leaves the duct alone.
TEST(TevbBodyCuts, NormalsThatDoNotPointOutOfThePathChangeNothing) {
    const ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    auto profile = circleProfile(1.0);
    struct Case {
        const char* name;
        ZkGeVector3d V;
        bool atEnd;
    } cases[] = {
        {"into the path from the end", {-1, 0.2, 0}, true},
        {"perpendicular at the end", {0, 1, 0}, true},
        {"into the path from the start", {1, 0, 0.3}, false},
        {"zero", {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody duct;
        straightDuct(duct, path, profile.get());
        const double before = duct.getVolume();
        EXPECT_EQ(duct.sweepProfileFromCurveEnd(path, profile.get(), c.V, c.atEnd), Zkad::eOk);
        EXPECT_NEAR(duct.getVolume(), before, 1e-9);
    }
    // V points out of the path here, so the error comes from the missing body and not from the
    // direction.
    TevbAcisBody empty;
    EXPECT_EQ(empty.sweepProfileFromCurveEnd(path, profile.get(), {1, 0, 0}, true),
              Zkad::eNullObjectPointer);
    // A path that is neither a line nor a circular arc gives no cutting body.
    TevbAcisBody duct;
    straightDuct(duct, path, profile.get());
    const ZkGeEllipArc3d ellipse({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 5, 0, M_PI / 2);
    // The ellipse sets off from (10, 0, 0) towards +y, so -y points out of its start. The call
    // therefore cannot end early as a cut that changes nothing.
    EXPECT_EQ(duct.sweepProfileFromCurveEnd(ellipse, profile.get(), {0, -1, 0}, false),
              Zkad::eNullObjectPointer);
    // A refused path leaves the duct as it was, unlike a failed subtraction, which leaves it null.
    EXPECT_NEAR(duct.getVolume(), M_PI * 10, 1e-3);
}

TEST(TevbBodyCuts, AnArcDuctCutTiltedEitherWayLosesOnlyVsSide) {
    // A quarter turn of radius 10 about +Z, from (10, 0, 0) to (0, 10, 0).
    const ZkGeCircArc3d path({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10, 0, M_PI / 2);
    auto profile = circleProfile(1.0);
    const ZkGePoint3d end(0, 10, 0), start(10, 0, 0);
    struct Case {
        const char* name;
        ZkGePoint3d P;
        // The direction leaving the path, against the tangent at the start and along it at the
        // end. The tilt turns it within the arc's plane.
        ZkGeVector3d outward;
        bool atEnd;
        double tilt;
    } cases[] = {
        {"end, tilted left", end, {-1, 0, 0}, true, 0.5},
        {"end, tilted right", end, {-1, 0, 0}, true, -0.5},
        {"start, tilted left", start, {0, -1, 0}, false, 0.4},
        {"start, tilted right", start, {0, -1, 0}, false, -0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody duct;
        ASSERT_EQ(
            duct.revolveProfile(path, start, {0, 0, 0}, {0, 0, 1}, M_PI / 2, profile.get(), 0.0),
            Zkad::eOk);
        const double full = duct.getVolume();
        const ZkGeVector3d V = turned(c.outward, c.tilt);
        const double expected = volumeBehindPlane(duct, c.P, V);
        ASSERT_LT(expected, full - 0.05);
        // This call gets no point; it finds the cutting place from the path and atEnd. P serves
        // the reference only.
        ASSERT_EQ(duct.sweepProfileFromCurveEnd(path, profile.get(), V, c.atEnd), Zkad::eOk);
        // The full volume is about 49.35, so the tolerance is about 0.1, below the wedge of
        // roughly 0.28 that the smaller tilt removes.
        EXPECT_NEAR(duct.getVolume(), expected, full * 2e-3);
    }
}

TEST(TevbBodyCuts, ACutPointInsideTheArcTakesTheStretchToTheEnd) {
    const ZkGeCircArc3d path({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10, 0, M_PI / 2);
    auto profile = circleProfile(1.0);
    TevbAcisBody duct;
    ASSERT_EQ(
        duct.revolveProfile(path, {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, M_PI / 2, profile.get(), 0.0),
        Zkad::eOk);
    const double full = duct.getVolume();
    // Halfway, cut square to the path with the normal pointing on along it.
    const ZkGePoint3d P = path.evalPoint(M_PI / 4);
    const ZkGeVector3d V = path.firstDeriv(M_PI / 4).normal();
    // P is halfway round, so the cut must follow the arc from there to its end, not just trim a
    // wedge at the end face.
    ASSERT_EQ(duct.sweepProfileAlongCurve(path, profile.get(), P, V, true), Zkad::eOk);
    EXPECT_NEAR(duct.getVolume(), full / 2, full * 5e-3);
}

TEST(TevbBodyCuts, ACutInsideAnArcTurningEitherWayTakesTheStretchOnceAndForAll) {
    auto profile = circleProfile(1.0);
    for (double z : {1.0, -1.0}) {
        SCOPED_TRACE(z > 0 ? "about +z" : "about -z");
        // A quarter turn of radius 10 from (10, 0, 0), to (0, 10, 0) or (0, -10, 0).
        const ZkGeCircArc3d path({0, 0, 0}, {0, 0, z}, {1, 0, 0}, 10, 0, M_PI / 2);
        TevbAcisBody duct;
        ASSERT_EQ(duct.revolveProfile(path, {10, 0, 0}, {0, 0, 0}, {0, 0, z}, M_PI / 2,
                                      profile.get(), 0.0),
                  Zkad::eOk);
        const double full = duct.getVolume();
        // Section area times the length of the centre line: pi * (10 * pi / 2), about 49.35.
        ASSERT_NEAR(full, M_PI * M_PI * 10 / 2, full * 1e-6);
        // Halfway, square to the path, the stretch to the end goes; cutting there again takes
        // nothing more.
        const ZkGePoint3d P = path.evalPoint(M_PI / 4);
        const ZkGeVector3d V = path.firstDeriv(M_PI / 4).normal();
        // From the second pass on, the cutting plane lies on the face left by the first, and the
        // body must still come out a solid.
        for (int cut = 1; cut <= 3; ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(duct.sweepProfileAlongCurve(path, profile.get(), P, V, true), Zkad::eOk);
            EXPECT_TRUE(is_solid_body(duct.body()));
            // Compared with the volume before any cut, so small losses cannot add up unnoticed
            // over the passes.
            EXPECT_NEAR(duct.getVolume(), full / 2, full * 5e-3);
        }
    }
}

TEST(TevbBodyCuts, AFailedSubtractionAnswers337AndLeavesNoBody) {
    const ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    auto profile = circleProfile(1.0);
    const ZkGeVector3d V(1, 0.3, 0);
    // Count the kernel calls of one cut, then fail the last of them: the subtraction.
    long long calls = 0;
    {
        TevbAcisBody duct;
        straightDuct(duct, path, profile.get());
        // Counting starts after the duct is built, so the figure covers the cut alone.
        const long long before = sk_call_count();
        ASSERT_EQ(duct.sweepProfileFromCurveEnd(path, profile.get(), V, true), Zkad::eOk);
        calls = sk_call_count() - before;
    }
    TevbAcisBody duct;
    straightDuct(duct, path, profile.get());
    // Set only once the second duct stands, since building it makes kernel calls too. The count
    // carries over because both cuts have the same input.
    sk_fail_call(static_cast<int>(calls), SK_KERNEL_FAILURE);
    EXPECT_EQ(duct.sweepProfileFromCurveEnd(path, profile.get(), V, true), Zkad::eKernelFailure);
    EXPECT_TRUE(duct.isNull());
    // The setting belongs to the kernel and would outlive this duct. The checks above are EXPECTs,
    // so this reset is reached even when they fail.
    sk_fail_next_call(0);
}

TEST(TevbBodyCuts, SectionsOfDuctsAreClosedProfiles) {
    const ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    // The plane crosses the duct midway, square to its axis. The frame below takes (5, 2, 1) to
    // (2, 1, 0), so width is measured along y and height along z.
    const ZkGePlane plane({5, 0, 0}, {1, 0, 0});
    // The frame lays the section plane (y, z) onto (x, y).
    ZkGeMatrix3d frame = ZkGeMatrix3d::alignCoordSys({5, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0},
                                                     {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        std::unique_ptr<TevProfile> profile;
        double area;
        double width, height;
        size_t curves; // 0: any
    } cases[] = {
        {"round", circleProfile(1.0), M_PI, 2, 2, 0},
        {"rectangular", rectangleProfile(4, 2), 8, 4, 2, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody duct;
        straightDuct(duct, path, c.profile.get());
        std::unique_ptr<TevProfile> section(duct.sliceByPlane(plane, frame));
        ASSERT_TRUE(section);
        ASSERT_EQ(section->numLoops(), 1u);
        const TevProfileLoop* ring = section->getLoop(0);
        EXPECT_TRUE(ring->isClosed());
        // A rectangle must come back as exactly four curves, while a circle may be split into
        // many, so only a lower bound is set for it.
        if (c.curves) {
            EXPECT_EQ(ring->numCurves(), c.curves);
        } else {
            EXPECT_GT(ring->numCurves(), 8u);
        }
        // The sign depends on which way the ring runs, so only the size is compared.
        EXPECT_NEAR(std::fabs(ring->signedArea()), c.area, c.area * 2e-3);
        EXPECT_NEAR(section->width(), c.width, 1e-3);
        EXPECT_NEAR(section->height(), c.height, 1e-3);
    }
}

TEST(TevbBodyCuts, APlaneThatMissesGivesNoSection) {
    const ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    auto profile = circleProfile(1.0);
    TevbAcisBody duct;
    straightDuct(duct, path, profile.get());
    // The duct ends at x = 10, so a plane at x = 20 meets nothing. The answer is null, the same as
    // for an empty body.
    EXPECT_EQ(duct.sliceByPlane(ZkGePlane({20, 0, 0}, {1, 0, 0}), ZkGeMatrix3d()), nullptr);
    TevbAcisBody empty;
    EXPECT_EQ(empty.sliceByPlane(ZkGePlane({5, 0, 0}, {1, 0, 0}), ZkGeMatrix3d()), nullptr);
}

} // namespace

namespace {

TEST(TevbProfileFromPieces, ChainsPiecesInAnyOrderAndDirectionIntoRings) {
    auto seg = [](double x0, double y0, double x1, double y1) -> ZkGeCurve2d* {
        return new ZkGeLineSeg2d({x0, y0}, {x1, y1});
    };
    {
        SCOPED_TRACE("two squares, shuffled and turned, and a stray piece");
        // Unit squares at (0, 0) and (5, 5). The first closes only if its piece from (1, 1) to (1,
        // 0) is followed backwards after the one arriving at (1, 0).
        std::vector<ZkGeCurve2d*> pieces{
            seg(0, 0, 1, 0),   seg(5, 5, 6, 5), seg(1, 1, 1, 0), // turned round
            seg(9, 9, 10, 10),                                   // closes nothing
            seg(6, 5, 6, 6),   seg(1, 1, 0, 1), seg(6, 6, 5, 6), seg(0, 1, 0, 0), seg(5, 6, 5, 5),
        };
        std::unique_ptr<TevProfile> profile(tevbProfileFromPieces(pieces));
        // The pieces are handed over whole, the stray one included, so the caller has none left to
        // delete.
        EXPECT_TRUE(pieces.empty());
        ASSERT_TRUE(profile);
        ASSERT_EQ(profile->numLoops(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(profile->getLoop(i)->isClosed());
            EXPECT_EQ(profile->getLoop(i)->numCurves(), 4u);
            EXPECT_NEAR(std::fabs(profile->getLoop(i)->signedArea()), 1.0, 1e-12);
        }
    }
    {
        SCOPED_TRACE("an open chain: no profile");
        // The two pieces meet at (1, 0), but the chain runs from (0, 0) to (1, 1) and never
        // returns. The list is emptied all the same.
        std::vector<ZkGeCurve2d*> pieces{seg(0, 0, 1, 0), seg(1, 0, 1, 1)};
        EXPECT_EQ(tevbProfileFromPieces(pieces), nullptr);
        EXPECT_TRUE(pieces.empty());
    }
}

} // namespace

} // namespace geometry_bodycuts_test
