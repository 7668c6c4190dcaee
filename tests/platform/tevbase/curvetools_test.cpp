#include "tevbase/curvetools.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
