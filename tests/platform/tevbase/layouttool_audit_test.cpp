#include "tevbase/layouttool.h"
#include "zk/ge/matrix3d.h"

#include "support/filing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace layouttool_audit_test {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A placed tool, whose coordinate system can be set.
struct PlacedTool : TevImpLayoutTool {
    PlacedTool() : TevImpLayoutTool(Placed{}) {}
};

// The tool as a file may leave it: its setters refuse NaN and infinity, so the tool's placement
// and a connector are filed with marker numbers that the stream then holds as NaN and infinity.
void plantNonFinite(TevImpLayoutTool& tool) {
    PlacedTool source;
    ASSERT_EQ(source.setLocation(ZkGePoint3d(0.0, 3331.5, 0.0)), Zkad::eOk);
    ASSERT_EQ(source.addConnector(1, ZkGePoint3d(1.0, 2.0, 3.0)), Zkad::eOk);
    ASSERT_EQ(source.addConnector(2, ZkGePoint3d(3332.5, 0.0, 0.0)), Zkad::eOk);
    readWithDoublesSwapped<TevImpLayoutTool>(source, tool, {{3331.5, kNaN}, {3332.5, kInf}});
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

// The setters refuse a number that is not finite, or beyond the geometry's bound, and keep what
// the tool held: the placement (directly or through a coordinate system) and connector points.
TEST(LayoutToolAudit, SettersRefuseNumbersThatAreNotUsable) {
    PlacedTool tool;
    ASSERT_EQ(tool.setLocation(ZkGePoint3d(1.0, 2.0, 3.0)), Zkad::eOk);
    ASSERT_EQ(tool.addConnector(1, ZkGePoint3d(4.0, 5.0, 6.0)), Zkad::eOk);
    for (double bad : {kNaN, kInf, -kInf, 1e300}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(tool.setLocation(ZkGePoint3d(0.0, bad, 0.0)), Zkad::eInvalidInput);
        EXPECT_EQ(tool.setRotation(bad), Zkad::eInvalidInput);
        EXPECT_EQ(tool.setScale(ZkGeScale3d{1.0, bad, 1.0}), Zkad::eInvalidInput);
        // A huge normal is a direction like any other once it is made unit length.
        if (!std::isfinite(bad))
            EXPECT_EQ(tool.setNormal(ZkGeVector3d(bad, 0.0, 1.0)), Zkad::eInvalidInput);
        ZkGeMatrix3d origin;
        origin.setCoordSystem(ZkGePoint3d(0.0, bad, 0.0), ZkGeVector3d::kXAxis,
                              ZkGeVector3d::kYAxis, ZkGeVector3d::kZAxis);
        EXPECT_EQ(tool.setCoordSystem(origin), Zkad::eInvalidInput);
        ZkGeMatrix3d axis;
        axis.setCoordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d(bad, 0.0, 0.0), ZkGeVector3d::kYAxis,
                            ZkGeVector3d::kZAxis);
        EXPECT_EQ(tool.setCoordSystem(axis), Zkad::eInvalidInput);
        EXPECT_EQ(tool.addConnector(2, ZkGePoint3d(bad, 0.0, 0.0)), Zkad::eInvalidInput);
        EXPECT_EQ(tool.setConnectorPoint(1, ZkGePoint3d(0.0, 0.0, bad)), Zkad::eInvalidInput);
        EXPECT_EQ(tool.location(), ZkGePoint3d(1.0, 2.0, 3.0));
        EXPECT_EQ(tool.rotation(), 0.0);
        EXPECT_EQ(tool.scale(), ZkGeScale3d{});
        EXPECT_EQ(tool.normal(), ZkGeVector3d::kZAxis);
        ASSERT_EQ(tool.connectors().size(), 1u);
        EXPECT_EQ(tool.connectors()[0].point, ZkGePoint3d(4.0, 5.0, 6.0));
    }
    // A usable frame is still taken.
    ZkGeMatrix3d moved;
    moved.setCoordSystem(ZkGePoint3d(7.0, 8.0, 9.0), ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                         ZkGeVector3d::kZAxis);
    EXPECT_EQ(tool.setCoordSystem(moved), Zkad::eOk);
    EXPECT_EQ(tool.location(), ZkGePoint3d(7.0, 8.0, 9.0));
}

} // namespace layouttool_audit_test
