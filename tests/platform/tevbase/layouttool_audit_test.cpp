#include "tevbase/layouttool.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tool as a file may hold it: its setters refuse NaN and infinity, so the test files a tool
// with marker values in those places and puts the bad numbers into its bytes.
void plantNonFinite(TevImpLayoutTool& tool) {
    TevImpLayoutTool source;
    ASSERT_EQ(source.addConnector(1, ZkGePoint3d(1.0, 2.0, 3.0)), Zkad::eOk);
    ASSERT_EQ(source.addConnector(2, ZkGePoint3d(kInf, 0.0, 0.0)), Zkad::eOk);
    ASSERT_EQ(source.setLocation(ZkGePoint3d(0.0, 1234.5, 0.0)), Zkad::eOk);
    ASSERT_EQ(source.setRotation(2.25), Zkad::eOk);
    ASSERT_EQ(source.setScale(ZkGeScale3d{1.0, 3456.5, 1.0}), Zkad::eOk);
    ZkDbDwgFiler out;
    ASSERT_EQ(source.dwgOutFields(&out), Zkad::eOk);
    std::vector<uint8_t> bytes = out.bytes();
    const std::pair<double, double> swaps[] = {{1234.5, kNaN}, {2.25, kInf}, {3456.5, kNaN}};
    for (const auto& [marker, bad] : swaps) {
        uint8_t from[8], to[8];
        std::memcpy(from, &marker, 8);
        std::memcpy(to, &bad, 8);
        auto at = std::search(bytes.begin(), bytes.end(), from, from + 8);
        ASSERT_NE(at, bytes.end()) << marker;
        std::copy(to, to + 8, at);
    }
    ZkDbDwgFiler in;
    ASSERT_EQ(in.setBytes(bytes), Zkad::eOk);
    ASSERT_EQ(tool.dwgInFields(&in), Zkad::eOk);
}

} // namespace

// A layout tool read with NaN or infinity in its placement or connectors is reported, one error
// per field, and repaired to the field's default when the audit fixes.
TEST(LayoutToolAudit, NonFiniteNumbersAreReportedAndRepaired) {
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        TevImpLayoutTool tool;
        plantNonFinite(tool);
        if (HasFatalFailure()) return;
        EXPECT_EQ(tool.setNormal(ZkGeVector3d(kNaN, 0.0, 1.0)), Zkad::eInvalidInput);
        TevAuditInfo info(fix);
        EXPECT_EQ(tool.audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), 4);
        EXPECT_EQ(info.reports().size(), 4u);
        EXPECT_EQ(info.numFixes(), fix ? 4 : 0);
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
