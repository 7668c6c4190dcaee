// The architectural base library's space and space style under a unit conversion, as the
// engineering space and its style take them through their base conversion.

#include "tevarchbase/space.h"

#include <gtest/gtest.h>

namespace space_basespaceunits_test {

// A space's boundary and heights and a space style's sizes and areas follow every conversion,
// whether it carries a scale or not, as the engineering space's surfaces and openings and the
// zone's boundary offset do: a space and its openings keep one size.
TEST(BaseSpaceUnits, SizesFollowEveryConversion) {
    struct Case {
        const char* name;
        double factor;
        bool hasScale;
        double length; // what a length of 3 becomes
    } cases[] = {
        {"a scale of 2", 2.0, true, 6.0},
        {"a factor of 2 that carries no scale", 2.0, false, 6.0},
        {"a factor of 25.4 that carries no scale", 25.4, false, 3.0 * 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevScaleData data(c.factor);
        data.hasScale = c.hasScale;
        const double ratio = c.factor;

        TevImpSpace space;
        TevSegmentProfile square;
        ASSERT_EQ(square.addRing(TevSegmentRing::fromPoints({{0, 0}, {3, 0}, {3, 3}, {0, 3}})),
                  Zkad::eOk);
        ASSERT_EQ(space.setProfile(square, 3.0), Zkad::eOk);
        ASSERT_EQ(space.setHeightBelow(3.0), Zkad::eOk);
        ASSERT_EQ(space.setHeightAbove(3.0), Zkad::eOk);
        EXPECT_EQ(space.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(space.getHeight(), c.length);
        EXPECT_DOUBLE_EQ(space.getHeightBelow(), c.length);
        EXPECT_DOUBLE_EQ(space.getHeightAbove(), c.length);
        EXPECT_NEAR(space.getArea(1), 9.0 * ratio * ratio, 1e-9);

        TevImpSpaceStyle style;
        ASSERT_EQ(style.setValue(TevImpSpaceStyle::kDefaultWidth, 3.0), Zkad::eOk);
        ASSERT_EQ(style.setValue(TevImpSpaceStyle::kTargetArea, 9.0), Zkad::eOk);
        EXPECT_EQ(style.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(style.getValue(TevImpSpaceStyle::kDefaultWidth), c.length);
        EXPECT_DOUBLE_EQ(style.getValue(TevImpSpaceStyle::kTargetArea), 9.0 * ratio * ratio);
    }
}

} // namespace space_basespaceunits_test
