#include "tessaly45/fitting/fittinghooks.h"

#include "support/drawing.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/endgap.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"

#include <gtest/gtest.h>

namespace {

// A run's end takes off what the fitting definition there takes up: the X extent of its bound
// block, counted whole for connection types 2 to 6 (the module installed the answer).
TEST(FittingHooks, RunEndTakesOffWhatTheDefinitionTakesUp) {
    ASSERT_NE(tevbFittingDefExtentFn(), nullptr);
    TestDrawing d;
    const ZkDbObjectId tee = TevbDictFittingDef(d.get()).getDefaultId();
    ASSERT_FALSE(tee.isNull());
    double extent = 0.0;
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(tee, ZkDb::kForRead);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(def->getBoundBlock(block), Zkad::eOk);
        extent = block.getMaxPoint().x - block.getMinPoint().x;
    }
    ASSERT_GT(extent, 0.0);
    auto* duct = new TevbDbDuct;
    duct->syncConnectionComponents(ZkDbObjectId(), 0);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForWrite);
    ASSERT_EQ(run->setStartFittingDefId(tee), Zkad::eOk);
    TevbConnectionComponentMember* start = run->getImpForWrite()->findConnectionComponent(1);
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->setConnectionType(3), Zkad::eOk);
    EXPECT_DOUBLE_EQ(run->getStartFittingLength(false), extent);
    EXPECT_DOUBLE_EQ(run->getNetLength(), run->getLength() - extent);
    // A definition the id does not name takes up nothing.
    const ZkDbObjectId other = d.appendToModelSpace(new TevbDbFitting);
    EXPECT_EQ(run->setEndFittingDefId(other), Zkad::eWrongObjectType);
}

// The end-gap questions: only fittings are fittings; a fitting without takeoff definition
// leaves a run's path as it is.
TEST(FittingHooks, EndGapQuestionsAreAnsweredByFittings) {
    ASSERT_NE(tevbFittingEndHooks(), nullptr);
    TestDrawing d;
    const ZkDbObjectId fitting = d.appendToModelSpace(new TevbDbFitting);
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    EXPECT_TRUE(tevbIsFitting(fitting));
    EXPECT_FALSE(tevbIsFitting(duct));
    bool usesTakeoff = true;
    double gap = 1.0;
    EXPECT_EQ(tevbFittingEndHooks()->takeoffGap(fitting, ZkGePoint3d::kOrigin, usesTakeoff, gap),
              Zkad::eOk);
    EXPECT_FALSE(usesTakeoff);
    EXPECT_EQ(gap, 0.0);
    EXPECT_EQ(tevbFittingEndHooks()->takeoffGap(duct, ZkGePoint3d::kOrigin, usesTakeoff, gap),
              Zkad::eWrongObjectType);
    // The tee's connections have the default profile only through a style: none here.
    const ZkDbObjectId tee = TevbDictFittingDef(d.get()).getDefaultId();
    ZkDbObjectId profile;
    EXPECT_NE(tevbFittingEndHooks()->connectionProfile(tee, 9, profile), Zkad::eOk);
}

} // namespace
