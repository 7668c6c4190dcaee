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

namespace frame_memberdefaults_test {

namespace {

// The drawing's duct insulation of 2, switched on, and its lining of 0.5, switched on as asked.
void setDuctInsulationAndLining(ZkDbDatabase* db, bool liningOn) {
    ASSERT_EQ(tevbSetDuctInsulationThickness(db, 2.0, false), Zkad::eOk);
    ASSERT_EQ(tevbSetDuctLiningThickness(db, 0.5, false), Zkad::eOk);
    ASSERT_EQ(tevbSetEnableDuctInsulation(db, true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetEnableDuctLining(db, liningOn, false), Zkad::eOk);
}

} // namespace

// The drawing's duct insulation and lining reach ducts and flexible ducts (each 0 while its
// setting is off); flexible pipes keep theirs.
TEST(MemberDefaults, DuctsAndFlexibleDuctsTakeTheDrawingsInsulationAndLining) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ASSERT_NO_FATAL_FAILURE(setDuctInsulationAndLining(db, false));

    TevbDbDuctFlex flex;
    ASSERT_EQ(flex.setLiningThickness(9.0), Zkad::eOk);
    EXPECT_EQ(tevbApplyDefaultInsulationAndLining(&flex, db), Zkad::eOk);
    EXPECT_EQ(flex.getInsulationThickness(), 2.0);
    EXPECT_EQ(flex.getLiningThickness(), 0.0);

    TevbDbDuct duct;
    EXPECT_EQ(tevbApplyDefaultInsulationAndLining(&duct, db), Zkad::eOk);
    EXPECT_EQ(duct.getInsulationThickness(), 2.0);

    TevbDbPipeFlex pipe;
    EXPECT_EQ(tevbApplyDefaultInsulationAndLining(&pipe, db), Zkad::eOk);
    EXPECT_EQ(pipe.getInsulationThickness(), 0.0);
    EXPECT_EQ(tevbApplyDefaultInsulationAndLining(nullptr, db), Zkad::eOk);
}

// The answer is the last setter's status (the insulation's): a duct open for read is refused
// with 410 and keeps its thicknesses; open for write it takes both and answers 0.
TEST(MemberDefaults, TheAnswerIsTheStatusOfTheLastSetter) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ASSERT_NO_FATAL_FAILURE(setDuctInsulationAndLining(db, true));
    struct Case {
        const char* name;
        ZkDb::OpenMode mode;
        Zkad::ErrorStatus expected;
        double insulation, lining; // the duct's after the call
    } cases[] = {
        {"open for read", ZkDb::kForRead, Zkad::eWasNotOpen, 0.0, 0.0},
        {"open for write", ZkDb::kForWrite, Zkad::eOk, 2.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = d.appendToModelSpace(new TevbDbDuct);
        ZkDbObjectPointer<TevbDbDuct> duct(id, c.mode);
        ASSERT_TRUE(duct);
        EXPECT_EQ(tevbApplyDefaultInsulationAndLining(duct.object(), db), c.expected);
        EXPECT_EQ(duct->getInsulationThickness(), c.insulation);
        EXPECT_EQ(duct->getLiningThickness(), c.lining);
    }
}

// Without a drawing given, a member of a drawing that is not the working one takes the
// connector styles of its own drawing; the working drawing gains nothing.
TEST(MemberDefaults, ANullDrawingMeansTheMembersOwnDrawing) {
    TestDrawing working;
    TestDrawing own(false);
    const ZkDbObjectId styleId = own.addToNamedObjects("Plain", new TevbDbSchematicStyle);
    auto* line = new TevbDbSchematic;
    std::unique_ptr<ZkGeCurve3d> piece =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    line->setStyleId(styleId);
    const ZkDbObjectId id = own.appendToModelSpace(line);
    ZkDbObjectId expected;
    TevbDictConnectorStyle::getDefaultStyleOfKind(expected, own.get(), 7);
    ASSERT_FALSE(expected.isNull());
    const size_t workingObjects = working.db().numObjects();
    ZkDbEntity* entity = nullptr;
    ASSERT_EQ(zkdbOpenObject(entity, id, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(tevbApplyDefaultConnectorStylesAndClose(entity, nullptr), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematic> read(id, ZkDb::kForRead);
    ASSERT_TRUE(read);
    const TevbDbSchematic& member = *read.object();
    ASSERT_GT(member.getConnectionComponentCount(), 0);
    for (int32_t i = 0; i < member.getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = member.getConnectionComponent(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getStyleId(), expected);
    }
    EXPECT_EQ(working.db().numObjects(), workingObjects);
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

} // namespace frame_memberdefaults_test
