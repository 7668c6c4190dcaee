#include "tevbase/curvetools.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "tevbase/geo.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace curvetools_test {

TEST(CurveTools, ArcInteriorPointLiesOnTheKeptSideOfTheArc) {
    const ZkGeCircArc3d arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0,
                            0.0, 2.0);
    struct Case {
        bool forNewEnd;
        double angle;
    };
    for (const Case& c : {Case{true, 0.5}, Case{false, 1.5}}) {
        SCOPED_TRACE(c.forNewEnd);
        const ZkGePoint3d p = tevArcInteriorPoint(arc, c.forNewEnd);
        EXPECT_TRUE(p.isEqualTo(arc.evalPoint(c.angle), ZkGeTol(1e-12, 1e-12)));
    }
}

TEST(CurveTools, PlanarOffsetMovesRightOrRefuses) {
    const ZkGeLineSeg3d line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    std::unique_ptr<ZkGeCurve3d> right = tevOffsetCurveInPlane(line, 1.0, ZkGeVector3d::kZAxis);
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->evalPoint(0.0).y, -1.0, 1e-12);
    // An arc offset inward through its centre collapses.
    const ZkGeCircArc3d arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 1.0,
                            0.0, 1.0);
    EXPECT_EQ(tevOffsetCurveInPlane(arc, -2.0, ZkGeVector3d::kZAxis), nullptr);
}

TEST(CurveTools, CaughtExceptionsAreReportedOnTheCommandLine) {
    zkuiOutput()->clear();
    const std::runtime_error error("mesh failed");
    tevReportException(&error, 0);
    tevReportException(nullptr, 7);
    const std::string& text = zkuiOutput()->commandLine();
    EXPECT_NE(text.find("mesh failed"), std::string::npos);
    EXPECT_NE(text.find("7"), std::string::npos);
}

// Crossings seen from above (and along X): points on the first curve at its own depth; curves
// are not extended; an arc seen edge-on covers a span, one seen at a slant is refused.
TEST(TevIntersectProjected, CrossingsOfLinesAndArcsSeenAlongADirection) {
    const ZkGeLineSeg3d alongX({0, 0, 0}, {10, 0, 0});
    const ZkGeLineSeg3d raisedY({5, -5, 3}, {5, 5, 3});
    const ZkGeLineSeg3d shortY({5, 1, 3}, {5, 5, 3});
    const ZkGeLineSeg3d overlap({4, 0, 2}, {20, 0, 2});
    // Centre (5, 0), radius 2, the upper half: meets the X line at (3,0) and (7,0).
    const ZkGeCircArc3d upper({5, 0, 1}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0, 0.0,
                              kTevHalfTurn);
    // The same half turned over (its normal down): the same points.
    const ZkGeCircArc3d flipped({5, 0, 1}, -ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0, 0.0,
                                kTevHalfTurn);
    const ZkGeCircArc3d slanted({5, 0, 0}, ZkGeVector3d(0, 1, 1), 2.0);
    // Standing in the XZ plane, centre (5, 0, 4), radius 2, the upper half: seen from above the
    // span x 3 to 7 on the X axis; the line along Y at x 5 meets its top.
    const ZkGeCircArc3d standing({5, 0, 4}, -ZkGeVector3d::kYAxis, ZkGeVector3d::kXAxis, 2.0,
                                 0.0, kTevHalfTurn);
    // A riser at (5, 0) seen from above: one point, its start.
    const ZkGeLineSeg3d riser({5, 0, 1}, {5, 0, 6});
    const struct Case {
        const ZkGeCurve3d* a;
        const ZkGeCurve3d* b;
        ZkGeVector3d direction;
        Zkad::ErrorStatus es;
        std::vector<ZkGePoint3d> points;
    } cases[] = {
        {&alongX, &raisedY, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 0, 0}}},
        {&raisedY, &alongX, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 0, 3}}},
        {&alongX, &shortY, ZkGeVector3d::kZAxis, Zkad::eOk, {}},
        {&alongX, &raisedY, ZkGeVector3d::kXAxis, Zkad::eOk, {}},
        {&alongX, &overlap, ZkGeVector3d::kZAxis, Zkad::eOk, {{4, 0, 0}, {10, 0, 0}}},
        {&alongX, &upper, ZkGeVector3d::kZAxis, Zkad::eOk, {{7, 0, 0}, {3, 0, 0}}},
        {&upper, &raisedY, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 2, 1}}},
        {&flipped, &raisedY, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, -2, 1}}},
        {&alongX, &slanted, ZkGeVector3d::kZAxis, Zkad::eInvalidInput, {}},
        {&alongX, &raisedY, ZkGeVector3d(0, 0, 0), Zkad::eInvalidInput, {}},
        {&standing, &raisedY, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 0, 6}}},
        {&raisedY, &standing, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 0, 3}}},
        {&alongX, &standing, ZkGeVector3d::kZAxis, Zkad::eOk, {{3, 0, 0}, {7, 0, 0}}},
        {&riser, &alongX, ZkGeVector3d::kZAxis, Zkad::eOk, {{5, 0, 1}}},
        {&riser, &shortY, ZkGeVector3d::kZAxis, Zkad::eOk, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<ZkGePoint3d> points;
        EXPECT_EQ(tevIntersectProjected(*c.a, *c.b, c.direction, points), c.es) << i;
        ASSERT_EQ(points.size(), c.points.size()) << i;
        for (const ZkGePoint3d& want : c.points) {
            bool found = false;
            for (const ZkGePoint3d& p : points) found = found || p.isEqualTo(want, ZkGeTol(1e-9, 1e-9));
            EXPECT_TRUE(found) << i << ": " << want.x << " " << want.y << " " << want.z;
        }
    }
}

// The tolerances are set inside the scope and restored on leaving it, an early return too.
TEST(TevGeTolScope, SetsAndRestoresTheGlobalTolerances) {
    const ZkGeTol before = ZkGeContext::gTol;
    auto leaveEarly = [](bool early) {
        TevGeTolScope scope(1e-6, 2e-6);
        EXPECT_DOUBLE_EQ(ZkGeContext::gTol.equalPoint(), 1e-6);
        EXPECT_DOUBLE_EQ(ZkGeContext::gTol.equalVector(), 2e-6);
        if (early) return 1;
        return 2;
    };
    for (bool early : {true, false}) {
        leaveEarly(early);
        EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint());
        EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector());
    }
}

} // namespace curvetools_test
