#include "tevbase/layouttool.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A placed tool, whose coordinate system can be set.
struct PlacedTool : TevImpLayoutTool {
    PlacedTool() : TevImpLayoutTool(Placed{}) {}
};

// The tool as a file may leave it: its placement setters refuse NaN and infinity, so the
// placement comes through a coordinate system whose origin is not a number, and a connector at
// an infinite point.
void plantNonFinite(TevImpLayoutTool& tool) {
    ASSERT_EQ(tool.addConnector(1, ZkGePoint3d(1.0, 2.0, 3.0)), Zkad::eOk);
    ASSERT_EQ(tool.addConnector(2, ZkGePoint3d(kInf, 0.0, 0.0)), Zkad::eOk);
    ZkGeMatrix3d cs;
    cs.setCoordSystem(ZkGePoint3d(0.0, kNaN, 0.0), ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                      ZkGeVector3d::kZAxis);
    ASSERT_EQ(tool.setCoordSystem(cs), Zkad::eOk);
    EXPECT_EQ(tool.setRotation(kInf), Zkad::eInvalidInput);
    EXPECT_EQ(tool.setScale(ZkGeScale3d{1.0, kNaN, 1.0}), Zkad::eInvalidInput);
}

} // namespace

// A layout tool read with NaN or infinity in its placement or connectors is reported, one error
// per field, and repaired to the field's default when the audit fixes.
TEST(LayoutToolAudit, NonFiniteNumbersAreReportedAndRepaired) {
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        PlacedTool tool;
        plantNonFinite(tool);
        if (HasFatalFailure()) return;
        EXPECT_EQ(tool.setNormal(ZkGeVector3d(kNaN, 0.0, 1.0)), Zkad::eInvalidInput);
        TevAuditInfo info(fix);
        EXPECT_EQ(tool.audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), 2);
        EXPECT_EQ(info.reports().size(), 2u);
        EXPECT_EQ(info.numFixes(), fix ? 2 : 0);
        if (!fix) {
            EXPECT_TRUE(std::isnan(tool.location().y));
            continue;
        }
        EXPECT_EQ(tool.location(), ZkGePoint3d::kOrigin);
        EXPECT_EQ(tool.rotation(), 0.0);
        EXPECT_EQ(tool.scale().sy, 1.0);
        EXPECT_EQ(tool.normal(), ZkGeVector3d(0.0, 0.0, 1.0));
        EXPECT_EQ(tool.connectors()[0].point, ZkGePoint3d(1.0, 2.0, 3.0));
        EXPECT_EQ(tool.connectors()[1].point, ZkGePoint3d::kOrigin);
        // A repaired tool audits clean.
        TevAuditInfo again(true);
        EXPECT_EQ(tool.audit(&again), Zkad::eOk);
        EXPECT_EQ(again.numErrors(), 0);
    }
}
