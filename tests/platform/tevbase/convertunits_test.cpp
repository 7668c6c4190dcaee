#include "tevbase/anchor.h"
#include "tevbase/layoutcurvenode.h"
#include "tevbase/layouttool.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A placed tool, which keeps a location and connectors.
struct PlacedTool : TevImpLayoutTool {
    PlacedTool() : TevImpLayoutTool(Placed{}) {}
};

// A conversion by the factor, carrying a scale or not.
TevScaleData conversion(double factor, bool hasScale) {
    TevScaleData data(factor);
    data.hasScale = hasScale;
    return data;
}

} // namespace

// The base library's own records scale their stored lengths only when the conversion carries a
// scale: a conversion that carries none (whatever its factor) leaves them as they were, as the
// records built on them leave theirs.
TEST(BaseUnitConversion, StoredLengthsScaleOnlyWhenTheConversionCarriesAScale) {
    struct Case {
        const char* name;
        double factor;
        bool hasScale;
        double want; // what a stored length of 3 becomes
    } cases[] = {
        {"a scale of 2", 2.0, true, 6.0},
        {"a mirrored scale of 2", -2.0, true, 6.0},
        {"a factor of 2 that carries no scale", 2.0, false, 3.0},
        {"a factor of 25.4 that carries no scale", 25.4, false, 3.0},
        {"a scale of 1", 1.0, true, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TevScaleData data = conversion(c.factor, c.hasScale);

        TevAnchorCurvePosition position;
        ASSERT_EQ(position.setDistance(3.0), Zkad::eOk);
        EXPECT_EQ(position.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(position.getDistance(), c.want) << "the anchor's distance";

        TevLayoutCurveNode node;
        ASSERT_EQ(node.setDistance(3.0), Zkad::eOk);
        EXPECT_EQ(node.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(node.getDistance(), c.want) << "the node's distance";

        PlacedTool tool;
        ASSERT_EQ(tool.setLocation(ZkGePoint3d(3.0, -3.0, 3.0)), Zkad::eOk);
        ASSERT_EQ(tool.addConnector(1, ZkGePoint3d(0.0, 3.0, 0.0)), Zkad::eOk);
        EXPECT_EQ(tool.convertUnits(data), Zkad::eOk);
        EXPECT_EQ(tool.location(), ZkGePoint3d(c.want, -c.want, c.want)) << "the location";
        ASSERT_EQ(tool.connectors().size(), 1u);
        EXPECT_EQ(tool.connectors()[0].point, ZkGePoint3d(0.0, c.want, 0.0))
            << "the connector point";
    }
}
