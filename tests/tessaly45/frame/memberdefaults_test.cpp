#include "tessaly45/frame/memberdefaults.h"

#include "support/drawing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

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

// A schematic line whose style carries no part-catalog data takes the schematic domain (7) and
// its default connector style on every connector; left open for write for the caller.
TEST(MemberDefaults, ASchematicLineTakesTheSchematicConnectorStyle) {
    TestDrawing d;
    auto* style = new TevbDbSchematicStyle;
    const ZkDbObjectId styleId = d.addToNamedObjects("Plain", style);
    auto* line = new TevbDbSchematic;
    std::unique_ptr<ZkGeCurve3d> piece =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    line->setStyleId(styleId);
    const ZkDbObjectId id = d.appendToModelSpace(line);
    ZkDbObjectId expected;
    TevbDictConnectorStyle::getDefaultStyleOfKind(expected, d.get(), 7);
    ASSERT_FALSE(expected.isNull());
    ZkDbEntity* entity = nullptr;
    ASSERT_EQ(zkdbOpenObject(entity, id, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(tevbApplyDefaultConnectorStyles(entity, d.get()), Zkad::eOk);
    EXPECT_TRUE(entity->isWriteEnabled());
    const auto& member = *TevbDbBuildingServiceMember::cast(entity);
    ASSERT_GT(member.getConnectionComponentCount(), 0);
    for (int32_t i = 0; i < member.getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = member.getConnectionComponent(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getDomain(), 7);
        EXPECT_EQ(c->getStyleId(), expected);
    }
    entity->close();
    EXPECT_EQ(tevbApplyDefaultConnectorStyles(nullptr, d.get()), Zkad::eNullObjectPointer);
}
