// Drawing a run, and asking it what a view asks (extents, haloed lines, listing), records no
// change: between an undo and its redo the screen redraws, and the redo still puts the edit back.

#include "tessaly45/run/familydisplayfixture.h"

#include "samples.h"
#include "support/drawone.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/segment.h"
#include "tevbase/impobj.h"
#include "tevdisplay/dispconfig.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run_rundrawnochange_test {

namespace {

const ZkGeVector3d kOblique(1.0, -1.0, 1.0);

class RunDrawNoChangeTest : public FamilyDisplayTest {
protected:
    // Draws every run in every view kind the building configures, seen from above and
    // obliquely, and asks each for its extents, its haloed lines and its listing.
    void drawAndAsk(const std::vector<ZkDbObjectId>& runs) {
        for (const SampleRunViewKind& k : sampleBuildingViewKinds())
            for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kOblique})
                for (const ZkDbObjectId& id : runs)
                    OneDraw(db.get(), DrawOptions().view(view).viewKind(k.kind)).object(id);
        for (const ZkDbObjectId& id : runs) {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
            ASSERT_TRUE(run);
            ZkDbExtents extents;
            run->getGeomExtents(extents);
            for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kOblique}) {
                bool fromCache = false;
                TevbHaloedLines* lines =
                    run->getDisplayHaloedLines(view, fromCache, ZkGeMatrix3d(), 1);
                if (lines && !fromCache) delete lines;
            }
            TevListWriter out;
            run->getImpForRead()->list(out);
        }
    }
};

// In the building sample (every run family, a riser, insulation, fittings), an edit of a run
// undone, the runs drawn and asked, and redone: the redo puts the edit back.
TEST_F(RunDrawNoChangeTest, ADrawBetweenUndoAndRedoKeepsTheRedo) {
    const SampleBuilding building = sampleBuildBuilding(db.get());
    services->processMemberUpdates(db.get(), 0);
    const std::vector<ZkDbObjectId> runs{building.duct,  building.riser, building.lower,
                                         building.upper, building.tray,  building.conduit,
                                         building.pipe};
    drawAndAsk(runs);
    for (const ZkDbObjectId& id : runs) {
        SCOPED_TRACE(id.handle());
        double before = 0.0;
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
            ASSERT_TRUE(run);
            before = run->getImpForRead()->getInsulationThickness();
            ASSERT_EQ(run->getImpForWrite()->setInsulationThickness(before + 1.5), Zkad::eOk);
        }
        ASSERT_EQ(db->undo(), Zkad::eOk);
        const size_t redoStates = db->numRedoStates();
        ASSERT_GT(redoStates, 0u);
        drawAndAsk(runs);
        EXPECT_EQ(db->numRedoStates(), redoStates);
        ASSERT_EQ(db->redo(), Zkad::eOk);
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
            EXPECT_DOUBLE_EQ(run->getImpForRead()->getInsulationThickness(), before + 1.5);
        }
        db->setUndoRecording(false);
    }
}

// A run turned towards the viewer, which draws rise and drop symbols in single-line views, drawn
// between an undo and its redo keeps the redo.
TEST_F(RunDrawNoChangeTest, RisersDrawnBetweenUndoAndRedoKeepTheRedo) {
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                 ZkDb::kForWrite);
    ASSERT_TRUE(config);
    for (const SampleRunViewKind& k : sampleBuildingViewKinds())
        config->configForWrite()->setRepresentation(k.kind, "TevbDbDuct", k.duct);
    config->close();
    // The representation objects and their default properties, as a drawing that was drawn
    // before holds them.
    for (const SampleRunViewKind& k : sampleBuildingViewKinds()) {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(
                db.get(), static_cast<ZkRxClass*>(zkrxClassDictionary()->at(k.duct)), true),
            ZkDb::kForRead);
        ASSERT_TRUE(rep);
        tevDefaultDisplayPropsId(db.get(), rep.object(), true);
    }
    auto* run = new TevbDbDuct;
    TevbImpSegment* imp = run->getImpForWrite();
    imp->setStyleId(ductStyle);
    EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
    EXPECT_EQ(imp->setLineLength(40), Zkad::eOk);
    EXPECT_EQ(imp->setPathDirection({0, 0, 1}), Zkad::eOk);
    imp->setSystemId(ductSystem);
    run->syncConnectionComponents(ZkDbObjectId(), 0);
    if (auto* c = imp->findConnectionComponent(1)) c->setFlowDirection(1);
    const ZkDbObjectId id = testAppendToBlock(db->modelSpaceId(), run);
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForWrite);
        ASSERT_EQ(open->getImpForWrite()->setInsulationThickness(1.0), Zkad::eOk);
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    const size_t redoStates = db->numRedoStates();
    ASSERT_GT(redoStates, 0u);
    drawAndAsk({id});
    EXPECT_EQ(db->numRedoStates(), redoStates);
    ASSERT_EQ(db->redo(), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForRead);
        EXPECT_DOUBLE_EQ(open->getImpForRead()->getInsulationThickness(), 1.0);
    }
    db->setUndoRecording(false);
}

} // namespace

} // namespace run_rundrawnochange_test
