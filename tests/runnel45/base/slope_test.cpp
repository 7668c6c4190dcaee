/*
 * Checks the slope arithmetic, the unit code tables with their labels and rate conversions, and
 * the class identifiers of five persistent classes. The slope tests first write a unit code into
 * the setup of a fresh drawing, because a slope built without a run takes its default from the
 * working database and is never handed one. The unit and identifier tests need no drawing and call
 * the functions directly.
 */
#include "runnel45/base/slope.h"
#include "runnel45/base/units.h"
#include "runnel45/base/strings.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/tables/fixtureunittable.h"
#include "runnel45/tables/sanitarytable.h"
#include "runnel45/tables/supplytable.h"

#include "support/drawing.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace base_slope_test {

namespace {

// A failed ASSERT returns from this helper only, so the calling test would go on with the units
// the drawing already had. The write pointer closes on return, before the caller builds a slope
// that reads the setup.
void setUnits(ZkDbDatabase& db, int code) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->setUnitCode(code), Zkad::eOk);
}

} // namespace

TEST(Slope, DefaultRunFollowsTheWorkingDrawingsUnits) {
    {
        TestDrawing drawing;
        setUnits(drawing.db(), kTevUnitMillimeters);
        // The constructor argument is a ratio and the rise is derived from it: 0.02 * 1000 = 20
        // here, and 0.25 * 12 = 3 in the inch drawing below.
        TevbSlope slope(0.02);
        EXPECT_DOUBLE_EQ(slope.getRun(), 1000.0);
        EXPECT_DOUBLE_EQ(slope.getRise(), 20.0);
    }
    {
        TestDrawing drawing;
        setUnits(drawing.db(), kTevUnitInches);
        TevbSlope slope(0.25);
        EXPECT_DOUBLE_EQ(slope.getRun(), 12.0);
        EXPECT_DOUBLE_EQ(slope.getRise(), 3.0);
    }
    // The working database is process-wide state, so it is saved here and put back at the end. The
    // checks in between are EXPECTs, which do not return early and so cannot skip the restore.
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(nullptr);
    TevbSlope none;
    EXPECT_DOUBLE_EQ(none.getRun(), 12.0);
    EXPECT_DOUBLE_EQ(none.getRise(), 0.0);
    EXPECT_DOUBLE_EQ(none.getRatio(), 0.0);
    zkdbSetWorkingDatabase(previous);
}

TEST(Slope, RiseRunRatioAndGradsTable) {
    TestDrawing drawing;
    setUnits(drawing.db(), kTevUnitInches);
    struct Case {
        const char* what;
        double rise, run;       // set in this order (run 0 left out when NAN)
        double wantRise, wantRun, wantRatio;
    };
    const Case cases[] = {
        {"rise over the default run", 6.0, NAN, 6.0, 12.0, 0.5},
        {"positive run", 6.0, 24.0, 6.0, 24.0, 0.25},
        {"negative run stored as its size", 6.0, -24.0, 6.0, 24.0, 0.25},
        // A run of 0 would divide the slope away: nothing changes.
        {"zero run changes nothing", 6.0, 0.0, 6.0, 12.0, 0.5},
        {"negative rise", -3.0, 12.0, -3.0, 12.0, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbSlope slope;
        slope.setRise(c.rise);
        // NAN never compares equal to itself, so the left-out run has to be found with isnan.
        if (!std::isnan(c.run)) slope.setRun(c.run);
        EXPECT_DOUBLE_EQ(slope.getRise(), c.wantRise);
        EXPECT_DOUBLE_EQ(slope.getRun(), c.wantRun);
        EXPECT_DOUBLE_EQ(slope.getRatio(), c.wantRatio);
    }

    TevbSlope angle;
    // The second argument switches to grads, 200 to a half turn: 50 grads is pi/4, whose tangent
    // is 1, so the rise equals the default run of 12.
    angle.setRatio(50.0, true);
    EXPECT_NEAR(angle.getRatio(), 1.0, 1e-12);
    EXPECT_NEAR(angle.getRatio(true), 50.0, 1e-12);
    EXPECT_NEAR(angle.getRise(), 12.0, 1e-12);
    // The run stays at 12 while the rise follows the new ratio: 0.5 * 12 = 6.
    angle.setRatio(0.5);
    EXPECT_DOUBLE_EQ(angle.getRise(), 6.0);
    EXPECT_NEAR(angle.getRatio(true), std::atan(0.5) / M_PI * 200.0, 1e-12);
}

TEST(RunnelUnits, CodesLabelsAndRates) {
    const int metric[] = {2, 3, 97, 4, 0, 13, 1, 3, 2};
    const int imperial[] = {2, 167, 111, 4, 74, 162, 1, 3, 30};
    // The codes are asked for from 1 to 9 while the arrays count from 0, hence i - 1. A system of
    // 0 must give the imperial column.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(runnelUnitCode(i, kRunnelMetric), metric[i - 1]) << i;
        EXPECT_EQ(runnelUnitCode(i, kRunnelImperial), imperial[i - 1]) << i;
        EXPECT_EQ(runnelUnitCode(i, 0), imperial[i - 1]) << i;
    }
    EXPECT_STREQ(runnelFlowUnitLabel(2), "gpm");
    EXPECT_STREQ(runnelFlowUnitLabel(1), "l/s");
    EXPECT_STREQ(runnelPressureUnitLabel(0), "psi");
    EXPECT_STREQ(runnelVelocityUnitLabel(1), "m/s");
    EXPECT_EQ(runnelUnitSystem(nullptr), kRunnelImperial);

    // 10 gallons per minute in litres per second; 10 feet per second in metres per second.
    double flow = 10.0;
    // The rate is converted in place, and the return value tells whether it was. Here 10 becomes
    // about 0.631.
    ASSERT_TRUE(runnelConvertRateToMetric(flow, 3, 2));
    EXPECT_NEAR(flow, 10.0 * 3.785411784 / 60.0, 1e-12);
    double velocity = 10.0;
    ASSERT_TRUE(runnelConvertRateToMetric(velocity, 9, 8));
    EXPECT_NEAR(velocity, 3.048, 1e-12);
    double untouched = 5.0;
    EXPECT_FALSE(runnelConvertRateToMetric(untouched, 5, 2));
    EXPECT_EQ(untouched, 5.0);
}

TEST(RunnelClassIds, EachClassReadsItsOwnIdentifierString) {
    TevClassId pipe{}, style{}, fixture{}, sanitary{}, supply{};
    EXPECT_EQ(TevbDbSchematicPipe().getClassID(pipe), Zkad::eOk);
    EXPECT_EQ(TevbDbSchematicPipeStyle().getClassID(style), Zkad::eOk);
    EXPECT_EQ(TevbDbFixtureUnitTableDef().getClassIdentifier(fixture), Zkad::eOk);
    EXPECT_EQ(TevbDbSanitaryPipeTableDef().getClassIdentifier(sanitary), Zkad::eOk);
    EXPECT_EQ(TevbDbSupplyPipeTableDef().getClassIdentifier(supply), Zkad::eOk);
    const TevClassId all[] = {pipe, style, fixture, sanitary, supply};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NE(all[i], TevClassId{}) << i;
        // Comparing only with earlier entries covers each of the ten pairs once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(all[i], all[j]) << i << " " << j;
    }
    // Starts from a real identifier, so that a failed read which cleared or overwrote its output
    // would show.
    TevClassId kept = pipe;
    EXPECT_NE(runnelClassId(kRunnelModuleDisplayName, kept), Zkad::eOk); // no identifier text
    EXPECT_EQ(kept, pipe);
}

} // namespace base_slope_test
