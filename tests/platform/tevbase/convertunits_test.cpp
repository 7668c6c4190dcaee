#include "tevbase/anchor.h"
#include "tevbase/layoutcurvenode.h"
#include "tevbase/layouttool.h"

#include <gtest/gtest.h>

#include <functional>

namespace convertunits_test {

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

// The base library's own records under a unit conversion. A conversion that carries no scale
// (whatever its factor) leaves a stored size as it was, as the records built on them leave
// theirs: the label-curve node's distance. Places on a path convert with every conversion, as the
// path itself does: the anchor's distance along its curve and a placed tool's location and
// connector points, which must stay on the member's path.
TEST(BaseUnitConversion, SizesFollowOnlyAConversionThatCarriesAScalePlacesEveryConversion) {
    struct Case {
        const char* name;
        double factor;
        bool hasScale;
        double size;  // what a stored size of 3 becomes
        double place; // what a stored place of 3 becomes
    } cases[] = {
        {"a scale of 2", 2.0, true, 6.0, 6.0},
        {"a mirrored scale of 2", -2.0, true, 6.0, 6.0},
        {"a factor of 2 that carries no scale", 2.0, false, 3.0, 6.0},
        {"a factor of 25.4 that carries no scale", 25.4, false, 3.0, 3.0 * 25.4},
        {"a scale of 1", 1.0, true, 3.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TevScaleData data = conversion(c.factor, c.hasScale);

        TevLayoutCurveNode node;
        ASSERT_EQ(node.setDistance(3.0), Zkad::eOk);
        EXPECT_EQ(node.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(node.getDistance(), c.size) << "the node's distance";

        TevAnchorCurvePosition position;
        ASSERT_EQ(position.setDistance(3.0), Zkad::eOk);
        EXPECT_EQ(position.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(position.getDistance(), c.place) << "the anchor's distance";

        PlacedTool tool;
        ASSERT_EQ(tool.setLocation(ZkGePoint3d(3.0, -3.0, 3.0)), Zkad::eOk);
        ASSERT_EQ(tool.addConnector(1, ZkGePoint3d(0.0, 3.0, 0.0)), Zkad::eOk);
        EXPECT_EQ(tool.convertUnits(data), Zkad::eOk);
        EXPECT_TRUE(tool.location().isEqualTo(ZkGePoint3d(c.place, -c.place, c.place)))
            << "the location";
        ASSERT_EQ(tool.connectors().size(), 1u);
        EXPECT_TRUE(tool.connectors()[0].point.isEqualTo(ZkGePoint3d(0.0, c.place, 0.0)))
            << "the connector point";
    }
}

} // namespace convertunits_test
