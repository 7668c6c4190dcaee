#include "tessaly45/frame/memberdefaults.h"

#include "support/drawing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/run/runs.h"

#include <gtest/gtest.h>

// The drawing's duct insulation and lining reach ducts and flexible ducts (each 0 while its
// setting is off); flexible pipes keep theirs.
TEST(MemberDefaults, DuctsAndFlexibleDuctsTakeTheDrawingsInsulationAndLining) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ASSERT_EQ(tevbSetDuctInsulationThickness(db, 2.0, false), Zkad::eOk);
    ASSERT_EQ(tevbSetDuctLiningThickness(db, 0.5, false), Zkad::eOk);
    ASSERT_EQ(tevbSetEnableDuctInsulation(db, true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetEnableDuctLining(db, false, false), Zkad::eOk);

    TevbDbDuctFlex flex;
    ASSERT_EQ(flex.setLiningThickness(9.0), Zkad::eOk);
    tevbApplyDefaultInsulationAndLining(&flex, db);
    EXPECT_EQ(flex.getInsulationThickness(), 2.0);
    EXPECT_EQ(flex.getLiningThickness(), 0.0);

    TevbDbDuct duct;
    tevbApplyDefaultInsulationAndLining(&duct, db);
    EXPECT_EQ(duct.getInsulationThickness(), 2.0);

    TevbDbPipeFlex pipe;
    tevbApplyDefaultInsulationAndLining(&pipe, db);
    EXPECT_EQ(pipe.getInsulationThickness(), 0.0);
}
