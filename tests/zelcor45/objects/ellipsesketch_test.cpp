// A sketch holding an ellipse, solved through the module's objects: the kit solves its radius
// dimensions and its tangency to a line, and the ellipse turns and moves as a whole.

#include "objects_support.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include "dcm2d/dcm2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace objects_ellipsesketch_test {

namespace {

struct EllipseSketch : ::testing::Test, ParametricDrawing {
    ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    ZkDbObjectId ends[2], ground, ellipse, touch, major, minor;

    EllipseSketch() {
        // The floor: a fixed line between two fixed points (so that it has an extent to draw).
        for (int i = 0; i < 2; ++i) {
            auto* p = new TevbDbColPoint2d;
            p->setPoint(ZkGePoint2d(20.0 * i, 0));
            p->setFixed(true);
            ends[i] = drawing.appendToModelSpace(p);
        }
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(20, 0)));
        l->setFixed(true);
        ground = drawing.appendToModelSpace(l);
        {
            ZkDbObjectPointer<TevbDbColLine2d> w(ground, ZkDb::kForWrite);
            w->setPointIds(ends[0], ends[1]);
        }
        auto* e = new TevbDbColEllipArc2d;
        e->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(10, 4), ZkGeVector2d(std::cos(0.3), std::sin(0.3)),
                                     ZkGeVector2d(-std::sin(0.3), std::cos(0.3)), 5.0, 2.5));
        ellipse = drawing.appendToModelSpace(e);
        auto* t = new TevbDbColConTangent;
        t->setGeometry1(ground);
        t->setGeometry2(ellipse);
        touch = drawing.appendToModelSpace(t);
        major = radius(new TevbDbColDimMajorRadius, 6.0);
        minor = radius(new TevbDbColDimMinorRadius, 3.0);
        EXPECT_EQ(
            tevbAssignToWorkPlane({ends[0], ends[1], ground, ellipse, touch, major, minor}, plane),
            Zkad::eOk);
    }
    ZkDbObjectId radius(TevbDbColDimRadius* dim, double value) {
        dim->setGeometryId(ellipse);
        dim->setValue(value);
        return drawing.appendToModelSpace(dim);
    }
    void holdAgainstFloor(bool parallel);
    void solve() {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
        ASSERT_TRUE(p);
        p->solve(true);
    }
    // The ellipse's reach below its centre (its support in the line's normal) less the
    // centre's height over the line: zero when it touches.
    static double gap(const ZkGeEllipArc2d& e) {
        const ZkGeVector2d u = e.majorAxis();
        const double reach = std::hypot(e.majorRadius() * u.y, e.minorRadius() * u.x);
        return e.center().y - reach;
    }
};

} // namespace

TEST_F(EllipseSketch, AnEllipseTangentToALineWithDimensionedRadiiSolvesAndTurns) {
    solve();
    ZkGeEllipArc2d solved;
    {
        ZkDbObjectPointer<TevbDbColEllipArc2d> e(ellipse, ZkDb::kForRead);
        ASSERT_TRUE(e);
        solved = e->ellipse();
    }
    EXPECT_NEAR(solved.majorRadius(), 6.0, 1e-6);
    EXPECT_NEAR(solved.minorRadius(), 3.0, 1e-6);
    EXPECT_NEAR(gap(solved), 0.0, 1e-6);
    for (const ZkDbObjectId& id : {touch, major, minor}) {
        ZkDbObjectPointer<TevbDbColWorkPlaneLimit> limit(id, ZkDb::kForRead);
        EXPECT_EQ(limit->solverStatus(), D_SOLVED) << id.handle();
    }

    // A new minor radius: the ellipse moves and keeps touching.
    {
        ZkDbObjectPointer<TevbDbColDimMinorRadius> dim(minor, ZkDb::kForWrite);
        dim->setValue(1.5);
    }
    solve();
    ZkDbObjectPointer<TevbDbColEllipArc2d> e(ellipse, ZkDb::kForRead);
    EXPECT_NEAR(e->ellipse().minorRadius(), 1.5, 1e-6);
    EXPECT_NEAR(gap(e->ellipse()), 0.0, 1e-6);
    EXPECT_NEAR(e->ellipse().majorAxis().length(), 1.0, 1e-9);

    // With ZELCOR_ELLIPSE_SKETCH set, the drawing is kept there to be drawn.
    if (const char* keep = std::getenv("ZELCOR_ELLIPSE_SKETCH"); keep && *keep) {
        e.close();
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), keep), Zkad::eOk);
    }
}

// The ellipse starts turned 0.3 from the floor: held parallel to it, its major axis turns flat
// and it lies on the floor; held perpendicular, it stands on its major vertex.
void EllipseSketch::holdAgainstFloor(bool parallel) {
    ZkDbObjectId held;
    if (parallel) {
        auto* c = new TevbDbColConParallel;
        c->setGeometry1(ground);
        c->setGeometry2(ellipse);
        held = drawing.appendToModelSpace(c);
    } else {
        auto* c = new TevbDbColConPerpendicular;
        c->setGeometry1(ellipse);
        c->setGeometry2(ground);
        held = drawing.appendToModelSpace(c);
    }
    ASSERT_EQ(tevbAssignToWorkPlane({held}, plane), Zkad::eOk);
    solve();
    {
        ZkDbObjectPointer<TevbDbColEllipArc2d> e(ellipse, ZkDb::kForRead);
        const ZkGeEllipArc2d solved = e->ellipse();
        const ZkGeVector2d u = solved.majorAxis();
        EXPECT_NEAR(parallel ? u.y : u.x, 0.0, 1e-6);
        EXPECT_NEAR(u.length(), 1.0, 1e-9);
        EXPECT_NEAR(solved.majorRadius(), 6.0, 1e-6);
        EXPECT_NEAR(solved.minorRadius(), 3.0, 1e-6);
        EXPECT_NEAR(gap(solved), 0.0, 1e-6);
        EXPECT_NEAR(solved.center().y, parallel ? 3.0 : 6.0, 1e-6);
    }
    for (const ZkDbObjectId& id : {touch, major, minor, held}) {
        ZkDbObjectPointer<TevbDbColWorkPlaneLimit> limit(id, ZkDb::kForRead);
        EXPECT_EQ(limit->solverStatus(), D_SOLVED) << id.handle();
    }
}

TEST_F(EllipseSketch, AnEllipseHeldParallelToTheFloorTurnsItsMajorAxisFlat) {
    holdAgainstFloor(true);
}

TEST_F(EllipseSketch, AnEllipseHeldPerpendicularToTheFloorStandsUp) {
    holdAgainstFloor(false);
}

TEST_F(EllipseSketch, ASymmetricEllipseIsTheMirrorImage) {
    // A second ellipse of other radii and turn, symmetric to the first about a fixed vertical
    // line at x = 25: it takes the first's radii, its mirrored centre and its mirrored axis.
    auto* axisLine = new TevbDbColLine2d;
    axisLine->setSegment(ZkGeLineSeg2d(ZkGePoint2d(25, 0), ZkGePoint2d(25, 10)));
    axisLine->setFixed(true);
    const ZkDbObjectId axis = drawing.appendToModelSpace(axisLine);
    auto* e2 = new TevbDbColEllipArc2d;
    e2->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(38, 5), ZkGeVector2d(std::cos(1.0), std::sin(1.0)),
                                  ZkGeVector2d(-std::sin(1.0), std::cos(1.0)), 4.0, 1.0));
    const ZkDbObjectId mirror = drawing.appendToModelSpace(e2);
    auto* s = new TevbDbColConSymmetric;
    s->setGeometry1(ellipse);
    s->setGeometry2(mirror);
    s->setAxis(axis);
    const ZkDbObjectId symmetric = drawing.appendToModelSpace(s);
    ASSERT_EQ(tevbAssignToWorkPlane({axis, mirror, symmetric}, plane), Zkad::eOk);
    solve();
    ZkGeEllipArc2d first, second;
    {
        ZkDbObjectPointer<TevbDbColEllipArc2d> e(ellipse, ZkDb::kForRead);
        first = e->ellipse();
        ZkDbObjectPointer<TevbDbColEllipArc2d> m(mirror, ZkDb::kForRead);
        second = m->ellipse();
    }
    EXPECT_NEAR(gap(first), 0.0, 1e-6);
    EXPECT_NEAR(second.center().x, 50.0 - first.center().x, 1e-6);
    EXPECT_NEAR(second.center().y, first.center().y, 1e-6);
    EXPECT_NEAR(second.majorRadius(), 6.0, 1e-6);
    EXPECT_NEAR(second.minorRadius(), 3.0, 1e-6);
    // The mirrored axis (-x, y) of the first, either way round.
    const ZkGeVector2d u = first.majorAxis(), w = second.majorAxis();
    EXPECT_NEAR(w.x * u.y + w.y * u.x, 0.0, 1e-6);
    for (const ZkDbObjectId& id : {touch, major, minor, symmetric}) {
        ZkDbObjectPointer<TevbDbColWorkPlaneLimit> limit(id, ZkDb::kForRead);
        EXPECT_EQ(limit->solverStatus(), D_SOLVED) << id.handle();
    }
}

} // namespace objects_ellipsesketch_test
