// Frames of symbols set across a run, judged against the view.

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"

#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geometry_symbolframes_test {

namespace {

ZkGeVector3d axis(const ZkGeMatrix3d& m, int i) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    return i == 0 ? x : (i == 1 ? y : z);
}
ZkGePoint3d origin(const ZkGeMatrix3d& m) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    return o;
}

} // namespace

TEST(SymbolFrames, ViewAlignmentJudgesTheFramesAxes) {
    const auto four = static_cast<Zkad::ErrorStatus>(4);
    struct Case {
        const char* what;
        ZkGeVector3d view, dir;
        ZkGeMatrix3d m;
        bool refit;
        Zkad::ErrorStatus status;
    };
    ZkGeMatrix3d turnUp; // carries +X onto +Z
    turnUp.setToRotation(-M_PI / 2, ZkGeVector3d::kYAxis);
    const Case cases[] = {
        // Along +Z the frame's X axis is +X (the perpendicular-vector rule).
        {"looking along the direction", {0, 0, 1}, {0, 0, 1}, {}, false, Zkad::eOk},
        {"looking along the frame's X axis", {1, 0, 0}, {0, 0, 1}, {}, false, Zkad::eInvalidInput},
        {"looking across X and Z", {0, 1, 0}, {0, 0, 1}, {}, false, four},
        {"oblique", ZkGeVector3d(0, 1, 1).normal(), {0, 0, 1}, {}, false, Zkad::eOk},
        {"refit keeps 0 while the carried direction is oblique to the view",
         {0, 0, 1},
         ZkGeVector3d(1, 0, 1).normal(),
         {},
         true,
         Zkad::eOk},
        {"refit when the carried direction runs along the view",
         {0, 0, 1},
         {1, 0, 0},
         turnUp,
         true,
         four},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeMatrix3d out;
        EXPECT_EQ(tevbCheckViewAlignment(c.view, {1, 2, 3}, c.dir, c.m, out, c.refit), c.status);
    }
    // The refit frame runs along the untransformed direction and keeps the carried origin.
    ZkGeMatrix3d out;
    ASSERT_EQ(tevbCheckViewAlignment({0, 0, 1}, {1, 2, 3}, {1, 0, 0}, turnUp, out, true), four);
    EXPECT_TRUE(axis(out, 2).normal().isEqualTo(ZkGeVector3d::kXAxis));
    EXPECT_TRUE(origin(out).isEqualTo(turnUp * ZkGePoint3d(1, 2, 3)));
}

TEST(SymbolFrames, FrameAcrossASweepFacesTheViewerByPathKind) {
    TevbGeCurveSweep line;
    ASSERT_EQ(line.setPathType(kTevbPathLine), Zkad::eOk);
    TevbGeCurveSweep arc;
    ASSERT_EQ(arc.setPathType(kTevbPathArc), Zkad::eOk);
    // A direction along +X: its perpendicular is a Y or Z axis, Y of the frame = a x dir.
    const ZkGeVector3d dir(1, 0, 0);
    // Y = a x dir = -Z here, seen from above and in front.
    const ZkGeVector3d view = ZkGeVector3d(0, 1, 1).normal();
    struct Case {
        const char* what;
        const TevbGeCurveSweep* sweep;
        int code;
        double yDotView; // the sign the Y axis takes against the view
    };
    const Case cases[] = {
        {"a line faces the viewer", &line, 0, 1},
        {"an arc faces away", &arc, 0, -1},
        {"code 301 turns a line away", &line, 301, -1},
        {"code 301 turns an arc back", &arc, 301, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeMatrix3d out;
        const Zkad::ErrorStatus es = tevbFrameAcrossSweep(c.sweep, nullptr, ZkGeMatrix3d(), view,
                                                          dir, {5, 0, 0}, &c.code, out);
        EXPECT_NE(es, Zkad::eInvalidInput);
        const ZkGeVector3d y = axis(out, 1).normal();
        EXPECT_TRUE(axis(out, 2).normal().isEqualTo(dir));
        EXPECT_TRUE(origin(out).isEqualTo({5, 0, 0}));
        EXPECT_GT(y.dotProduct(view) * c.yDotView, 0.0);
    }
    // A null sweep or a zero direction gives 3.
    ZkGeMatrix3d out;
    const int none = 0;
    EXPECT_EQ(tevbFrameAcrossSweep(nullptr, nullptr, ZkGeMatrix3d(), view, dir, {}, &none, out),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbFrameAcrossSweep(&line, nullptr, ZkGeMatrix3d(), view, {0, 0, 0}, {}, &none, out),
              Zkad::eInvalidInput);
}

} // namespace geometry_symbolframes_test
