// Runs laid as their profiles are drawn: a cut plane's run has the section of the run it
// replaces, a path sweep lays a profile drawn across its path as it is drawn, and a transition
// lays its end shape in its end plane's axes.
#include "structure_support.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zk/ge/line3d.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_runsections_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The L of 4 x 3 with legs 1 thick: its centre (the centroid) lies at x 1.5, off the middle of
// its box, so a section turned or mirrored about it shows.
const std::vector<ZkGePoint2d> kL = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};

struct RunSections : ::testing::Test, ParametricDrawing {
    TevbDatabaseDataZelcor* ready = data();

    ZkDbObjectId addCut(const ZkDbObjectId& run, int32_t mode, const ZkGeVector3d& startNormal,
                        const ZkGeVector3d& endNormal) {
        auto* cut = new TevbDbColModCutPlane;
        const ZkDbObjectId id = drawing.appendToModelSpace(cut);
        ZkDbObjectPointer<TevbDbColModCutPlane> open(id, ZkDb::kForWrite);
        open->setCutModifierId(run);
        open->setCutMode(mode);
        open->setStartNormal(startNormal);
        open->setEndNormal(endNormal);
        return id;
    }
    ZkDbObjectId addPath(const ZkDbObjectId& path, const ZkDbObjectId& start,
                         const ZkDbObjectId& end = ZkDbObjectId()) {
        auto* p = new TevbDbColModPath;
        p->setPathId(path);
        p->setStartProfileId(start);
        p->setEndProfileId(end);
        return drawing.appendToModelSpace(p);
    }
};

// The box of a run across its axis: the two coordinates the cut leaves alone.
double coordinate(const ZkGePoint3d& p, int i) {
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}
::testing::AssertionResult sameAcross(const Measure& cut, const Measure& run, int a, int b) {
    if (!cut.built || !run.built) return ::testing::AssertionFailure() << "no body";
    const double c[4] = {coordinate(cut.lo, a), coordinate(cut.hi, a), coordinate(cut.lo, b),
                         coordinate(cut.hi, b)};
    const double r[4] = {coordinate(run.lo, a), coordinate(run.hi, a), coordinate(run.lo, b),
                         coordinate(run.hi, b)};
    for (int i = 0; i < 4; ++i)
        if (std::fabs(c[i] - r[i]) > 1e-4)
            return ::testing::AssertionFailure()
                   << "cut run " << c[0] << ".." << c[1] << " x " << c[2] << ".." << c[3]
                   << " where the run is " << r[0] << ".." << r[1] << " x " << r[2] << ".." << r[3];
    return ::testing::AssertionSuccess();
}

// The smallest turn that stands the work plane's XY plane across an axis along t, its normal
// taken onto the sense of t nearer to it.
ZkGeMatrix3d standAcross(const ZkGeVector3d& t) {
    const ZkGeVector3d target = t.z >= 0.0 ? t : -t;
    const ZkGeVector3d hinge = ZkGeVector3d::kZAxis.crossProduct(target);
    if (hinge.length() < 1e-12) return ZkGeMatrix3d::kIdentity;
    return ZkGeMatrix3d::rotation(std::atan2(hinge.length(), target.z), hinge.normal());
}

} // namespace

// Extrusions up the z axis, their start cut by a plane tilted about the y axis: across the
// axis the cut run is the extrusion, mirror flag and rotation included.
TEST_F(RunSections, ACutExtrusionKeepsTheExtrusionsSection) {
    struct Case {
        const char* what;
        bool l;
        bool mirrored;
        double rotation;
        ZkGePoint3d lo, hi;
    } cases[] = {
        {"L", true, false, 0.0, {0, 0, 0}, {4, 3, 10}},
        {"L mirrored", true, true, 0.0, {-1, 0, 0}, {3, 3, 10}},
        {"rectangle turned 0.5",
         false,
         false,
         0.5,
         {-3 * std::cos(0.5) - std::sin(0.5), -3 * std::sin(0.5) - std::cos(0.5), 0},
         {3 * std::cos(0.5) + std::sin(0.5), 3 * std::sin(0.5) + std::cos(0.5), 10}},
        // The extrusion turns its profile clockwise seen from the side it runs to.
        {"L turned a quarter", true, false, kPi / 2, {0.5, -1.5, 0}, {3.5, 2.5, 10}},
    };
    const ZkDbObjectId plane = addPlane(drawing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId profile =
            c.l ? addPolygon(drawing, plane, kL) : addRectangle(drawing, plane, {-3, -1}, 6, 2);
        const ZkDbObjectId run = addExtrusion(drawing, profile, 10);
        {
            ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
            e->setMirrored(c.mirrored);
            e->setRotation(c.rotation);
        }
        const Measure extruded = measure(run);
        ASSERT_TRUE(boxIs(extruded, c.lo, c.hi, 1e-3));
        const Measure cut = measure(addCut(run, 0, ZkGeVector3d(1, 0, 1).normal(), {}));
        ASSERT_TRUE(cut.built);
        // The cut took the start end: the run reaches below z 0 on one side.
        EXPECT_LT(cut.lo.z, -1.0);
        EXPECT_TRUE(sameAcross(cut, extruded, 0, 1));
    }
}

// A 6 x 2 rectangle drawn across a path along x on an upright plane whose x axis is the
// world's z: the sweep lays it as drawn, 6 up and 2 across, and its cut run is the same.
TEST_F(RunSections, ACutPathSweepKeepsTheSweepsSection) {
    const ZkDbObjectId ground = addPlane(drawing);
    ZkGeMatrix3d across;
    across.setCoordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, ZkGeVector3d::kYAxis,
                          -ZkGeVector3d::kXAxis);
    const ZkDbObjectId upright = addPlane(drawing, across);
    const ZkDbObjectId sweep = addPath(addLine(drawing, ground, {0, 0}, {10, 0}),
                                       addRectangle(drawing, upright, {-3, -1}, 6, 2));
    const Measure swept = measure(sweep);
    ASSERT_TRUE(boxIs(swept, {0, -1, -3}, {10, 1, 3}));
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const ZkGeVector3d tilt = ZkGeVector3d(1, 1, 0).normal();
        const Measure cut = measure(addCut(sweep, mode, tilt, tilt));
        ASSERT_TRUE(cut.built);
        EXPECT_NEAR(cut.volume, 120.0, 1e-3);
        EXPECT_TRUE(sameAcross(cut, swept, 1, 2));
    }
}

// A path up the z axis sweeps a 6 x 2 rectangle drawn on the XY plane turned about its
// normal: the solid stands on the rectangle as drawn.
TEST_F(RunSections, APathSweepLaysItsProfileAsDrawn) {
    const ZkDbObjectId wall = addPlane(drawing, uprightPlane(ZkGePoint3d::kOrigin));
    const ZkDbObjectId path = addLine(drawing, wall, {0, 0}, {0, 10});
    for (const double turn : {0.0, kPi / 2, 0.7, -2.0}) {
        SCOPED_TRACE(turn);
        const ZkDbObjectId floor =
            addPlane(drawing, ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis));
        const Measure m = measure(addPath(path, addRectangle(drawing, floor, {-3, -1}, 6, 2)));
        const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
        const double dx = 3 * c + s, dy = 3 * s + c;
        ASSERT_TRUE(m.built);
        EXPECT_NEAR(m.volume, 120.0, 1e-3);
        EXPECT_TRUE(boxIs(m, {-dx, -dy, 0}, {dx, dy, 10}, 1e-3));
    }
}

// The end plane 10 above the start plane, turned a quarter about its normal, and the end
// rectangle drawn off its centre: the solid spans the two rectangles as drawn.
TEST_F(RunSections, ATransitionLaysItsEndShapeInItsEndPlanesAxes) {
    const ZkDbObjectId bottom = addPlane(drawing);
    for (const double turn : {kPi / 2, 0.7}) {
        SCOPED_TRACE(turn);
        const ZkDbObjectId top =
            addPlane(drawing, ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 10)) *
                                  ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis));
        auto* t = new TevbDbColModTransition;
        t->setStartProfileId(addRectangle(drawing, bottom, {-3, -1}, 6, 2));
        t->setEndProfileId(addRectangle(drawing, top, {0, -1}, 6, 2));
        const Measure m = measure(drawing.appendToModelSpace(t));
        // The end rectangle's corners, turned with its plane.
        const double c = std::cos(turn), s = std::sin(turn);
        double xlo = -3, xhi = 3, ylo = -1, yhi = 1;
        for (const ZkGePoint2d& p :
             {ZkGePoint2d(0, -1), ZkGePoint2d(6, -1), ZkGePoint2d(6, 1), ZkGePoint2d(0, 1)}) {
            const double x = c * p.x - s * p.y, y = s * p.x + c * p.y;
            xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y),
            yhi = std::max(yhi, y);
        }
        EXPECT_TRUE(boxIs(m, {xlo, ylo, 0}, {xhi, yhi, 10}, 1e-3));
    }
}

// A 6 x 2 rectangle drawn x -3..3, y -1..1 and the L, extruded in every extent mode, the end
// plane 10 above (or below) tilted about the work plane's x or y axis either way, the start
// plane 3 below: the section across the axis is the profile as drawn, its plane stood across
// the axis by the smallest turn, so the solid spans the drawn corners carried to both ends.
TEST_F(RunSections, AnExtrusionToATiltedEndPlaneLaysItsProfileAsDrawn) {
    const ZkDbObjectId plane = addPlane(drawing);
    const ZkDbObjectId start = addPlane(drawing, ZkGeMatrix3d::translation({0, 0, -3}));
    const ZkDbObjectId profiles[2] = {addRectangle(drawing, plane, {-3, -1}, 6, 2),
                                      addPolygon(drawing, plane, kL)};
    const std::vector<ZkGePoint2d> corners[2] = {{{-3, -1}, {3, -1}, {3, 1}, {-3, 1}}, kL};
    const double areas[2] = {12.0, 6.0};
    for (int shape = 0; shape < 2; ++shape)
        for (const int mode : {0, 1, 2, 3})
            for (const ZkGeVector3d& about : {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis})
                for (const double tilt : {0.3, -0.3, 0.8, -0.8})
                    for (const double height : {10.0, -10.0}) {
                        SCOPED_TRACE(::testing::Message()
                                     << (shape ? "L" : "rectangle") << " mode " << mode
                                     << " tilted " << tilt << " about " << about.x << "," << about.y
                                     << " end at " << height);
                        const ZkDbObjectId end =
                            addPlane(drawing, ZkGeMatrix3d::translation({0, 0, height}) *
                                                  ZkGeMatrix3d::rotation(tilt, about));
                        const ZkDbObjectId run = addExtrusion(drawing, profiles[shape], 10);
                        std::unique_ptr<ZkGeLineSeg3d> axis;
                        {
                            ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
                            e->setExtentMode(mode);
                            e->setPositiveDirection(height > 0.0);
                            e->setEndPlaneId(end);
                            e->setStartPlaneId(start);
                            axis = e->extrusionAxis();
                        }
                        ASSERT_NE(axis, nullptr);
                        ZkGePoint2d centre;
                        {
                            ZkDbObjectPointer<TevbDbColProfile> p(profiles[shape], ZkDb::kForRead);
                            centre = p->centerPoint();
                        }
                        const ZkGePoint3d s = axis->startPoint(), e = axis->endPoint();
                        const ZkGeMatrix3d stand = standAcross((e - s).normal());
                        ZkGePoint3d lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
                        for (const ZkGePoint2d& c : corners[shape]) {
                            const ZkGeVector3d off =
                                ZkGeVector3d(c.x - centre.x, c.y - centre.y, 0).transformBy(stand);
                            for (const ZkGePoint3d& p : {s + off, e + off}) {
                                lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y),
                                                 std::min(lo.z, p.z));
                                hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y),
                                                 std::max(hi.z, p.z));
                            }
                        }
                        const Measure m = measure(run);
                        ASSERT_TRUE(m.built);
                        EXPECT_NEAR(m.volume, areas[shape] * s.distanceTo(e), 1e-3);
                        EXPECT_TRUE(boxIs(m, lo, hi, 1e-3));
                    }
}

} // namespace objects_runsections_test
