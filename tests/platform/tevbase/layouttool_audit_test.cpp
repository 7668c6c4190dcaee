#include "tevbase/layouttool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// A layout tool read with NaN or infinity in its placement or connectors is reported, one error
// per field, and repaired to the field's default when the audit fixes.
TEST(LayoutToolAudit, NonFiniteNumbersAreReportedAndRepaired) {
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        TevImpLayoutTool tool;
        ASSERT_EQ(tool.addConnector(1, ZkGePoint3d(1.0, 2.0, 3.0)), Zkad::eOk);
        ASSERT_EQ(tool.addConnector(2, ZkGePoint3d(kInf, 0.0, 0.0)), Zkad::eOk);
        tool.setLocation(ZkGePoint3d(0.0, kNaN, 0.0));
        tool.setRotation(kInf);
        tool.setScale(ZkGeScale3d{1.0, kNaN, 1.0});
        tool.setNormal(ZkGeVector3d(kNaN, 0.0, 1.0));
        TevAuditInfo info(fix);
        EXPECT_EQ(tool.audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), 5);
        EXPECT_EQ(info.reports().size(), 5u);
        EXPECT_EQ(info.numFixes(), fix ? 5 : 0);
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
