#include "../graph/graphfixture.h"

#include "support/currentdrawing.h"
#include "tessaly45/frame/haloneighbours.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/lifecycle.h"
#include "tessaly45/base/settings.h"
#include "tevbase/app.h"
#include "tevbase/objectpath.h"
#include "tevresmgr/strings.h"
#include "zk/db/blockreference.h"
#include "zk/db/drawingfile.h"
#include "zk/db/xref.h"
#include "zk/rx/event.h"
#include "zk/ui/output.h"
#include "zk/win/registry.h"

#include <filesystem>
#include <unistd.h>

namespace frame_lifecycle_xref_test {

namespace fs = std::filesystem;

class DrawingXrefs : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        zkuiOutput()->clear();
        dir = fs::path(::testing::TempDir()) /
              (std::string("lifecycle_xref_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        zkuiOutput()->clear();
        GraphDrawingTest::TearDown();
        fs::remove_all(dir);
    }

    // A drawing file holding one member, attached to the test drawing under "PART" and shown
    // there by one block reference. Returns the block; the member is the only entity of the
    // loaded drawing's model space.
    ZkDbObjectId attachPartWithMember() {
        const std::string file = (dir / "part.zdw").string();
        {
            ZkDbDatabase part;
            auto* member = new TevbDbBuildingServiceMember;
            member->getImpForWrite()->addConnector(1, ZkGePoint3d(0, 0, 0));
            member->syncConnectionComponents(part.namedObjectsDictionaryId(), 0);
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(part.modelSpaceId(), ZkDb::kForWrite);
            ZkDbObjectId id;
            EXPECT_EQ(space->appendZkDbEntity(id, member), Zkad::eOk);
            member->close();
            space.close();
            EXPECT_EQ(zkdbSaveDrawingFile(&part, file), Zkad::eOk);
        }
        ZkDbObjectId block;
        EXPECT_EQ(zkdbAttachXref(block, db.get(), file, "PART"), Zkad::eOk);
        return block;
    }
    ZkDbObjectId addReference(const ZkDbObjectId& block) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* reference = new ZkDbBlockReference(ZkGePoint3d::kOrigin, block);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, reference), Zkad::eOk);
        reference->close();
        return id;
    }
    // The one member of the external-reference drawing loaded for block; null without it.
    ZkDbObjectId xrefMember(const ZkDbObjectId& block) {
        ZkDbDatabase* part = zkdbXrefDatabase(block);
        if (!part) return {};
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(part->modelSpaceId(), ZkDb::kForRead);
        const std::vector<ZkDbObjectId> entities = space->entityIds();
        return entities.size() == 1 ? entities.front() : ZkDbObjectId();
    }
    // The member of the loaded external-reference drawing, registered in the test drawing's
    // member index as shown through reference.
    TevObjectPath registerXrefMember(const ZkDbObjectId& block, const ZkDbObjectId& reference) {
        ZkDbDatabase* part = zkdbXrefDatabase(block);
        EXPECT_NE(part, nullptr);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(part->modelSpaceId(), ZkDb::kForRead);
        const std::vector<ZkDbObjectId> entities = space->entityIds();
        EXPECT_EQ(entities.size(), 1u);
        const TevObjectPath path(entities.front(), {reference}, db.get());
        EXPECT_EQ(data()->getMemberIndex()->addPath(path), Zkad::eOk);
        data()->getMessageObject()->recordNestedPath(path, reference);
        return path;
    }
    // The external reference's member shown through two references of its block, registered
    // both ways and the events settled.
    struct ShownTwice {
        ZkDbObjectId block, reference, other;
        TevObjectPath shown, shownTwice;
    };
    ShownTwice showXrefMemberTwice() {
        ShownTwice s;
        s.block = attachPartWithMember();
        s.reference = addReference(s.block);
        s.other = addReference(s.block);
        s.shown = registerXrefMember(s.block, s.reference);
        s.shownTwice = registerXrefMember(s.block, s.other);
        data()->getMessageObject()->finishEvents();
        return s;
    }
    bool indexed(const TevObjectPath& path) {
        std::vector<TevObjectPath> paths;
        data()->getMemberIndex()->getPaths(path.leaf, paths);
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }

    fs::path dir;
};

TEST_F(DrawingXrefs, UnloadingTakesTheXrefsNestedMembersOutOfTheIndex) {
    const auto [block, reference, other, shown, shownTwice] = showXrefMemberTwice();
    TevbRgMsgGraph* messages = data()->getMessageObject();
    ASSERT_TRUE(indexed(shown));
    ASSERT_TRUE(messages->isNestedReference(other));

    // The host tells about the drawing about to go while it is still loaded (activity 2).
    ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
    EXPECT_TRUE(messages->noticeFlag(2));
    for (const ZkDbObjectId& id : {reference, other}) {
        EXPECT_FALSE(messages->isNestedReference(id));
        EXPECT_EQ(messages->queuedEvent(id), kTevbRgErased);
    }
    EXPECT_FALSE(indexed(shown));
    EXPECT_FALSE(indexed(shownTwice));
    // Only the loaded notice sets the change flags.
    EXPECT_FALSE(messages->noticeFlag(0));
    EXPECT_FALSE(messages->noticeFlag(1));
    messages->finishEvents();
}

TEST_F(DrawingXrefs, ReregisteringLeavesReferencesOfOtherBlocksAlone) {
    const ZkDbObjectId block = attachPartWithMember();
    const ZkDbObjectId reference = addReference(block);
    const TevObjectPath shown = registerXrefMember(block, reference);
    TevbRgMsgGraph* messages = data()->getMessageObject();
    messages->finishEvents();

    // A block that is not the external reference's, and no block at all, touch no reference.
    for (const ZkDbObjectId& other : {db->modelSpaceId(), ZkDbObjectId()}) {
        tevbApp()->reregisterXrefReferences(db.get(), ZkRx::kXrefItemReleasing, other, nullptr);
        EXPECT_TRUE(messages->noticeFlag(2));
        EXPECT_TRUE(messages->isNestedReference(reference));
        EXPECT_TRUE(indexed(shown));
        EXPECT_EQ(messages->queuedEventCount(), 0u);
        messages->finishEvents();
    }
    tevbApp()->reregisterXrefReferences(db.get(), ZkRx::kXrefItemReleasing, block, nullptr);
    EXPECT_FALSE(messages->isNestedReference(reference));
    EXPECT_FALSE(indexed(shown));
    messages->finishEvents();

    // A drawing without per-drawing data is left alone.
    ZkDbDatabase* none = nullptr;
    tevbApp()->reregisterXrefReferences(none, ZkRx::kXrefItemReleasing, block, nullptr);
}

TEST_F(DrawingXrefs, ReregisteringActsOnlyWhenTheDrawingIsAboutToGo) {
    const ZkDbObjectId block = attachPartWithMember();
    const ZkDbObjectId reference = addReference(block);
    const TevObjectPath shown = registerXrefMember(block, reference);
    TevbRgMsgGraph* messages = data()->getMessageObject();
    messages->finishEvents();
    ASSERT_TRUE(messages->isNestedReference(reference));
    ASSERT_TRUE(indexed(shown));

    // The loaded activity and one the host does not send keep the reference's nested members.
    for (int activity : {int(ZkRx::kXrefItemLoaded), 7}) {
        SCOPED_TRACE(activity);
        tevbApp()->reregisterXrefReferences(db.get(), activity, block, nullptr);
        EXPECT_TRUE(messages->isNestedReference(reference));
        EXPECT_TRUE(indexed(shown));
        EXPECT_EQ(messages->queuedEventCount(), 0u);
        messages->finishEvents();
    }
    tevbApp()->reregisterXrefReferences(db.get(), ZkRx::kXrefItemReleasing, block, nullptr);
    EXPECT_FALSE(messages->isNestedReference(reference));
    EXPECT_FALSE(indexed(shown));
    messages->finishEvents();
}

TEST_F(DrawingXrefs, TheLoadedNoticeRegistersReferencesNotSeenBefore) {
    // A plain block holding a member, shown by a reference the graph has not seen yet.
    ZkDbObjectId blockId;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("VALVE");
        ASSERT_EQ(table->add(blockId, record), Zkad::eOk);
        record->close();
    }
    data()->getMessageObject()->setGraphTracking(false);
    const ZkDbObjectId inner = addMember({ZkGePoint3d(0, 0, 0)}, ZkGePoint3d::kOrigin, blockId);
    const ZkDbObjectId reference = addReference(blockId);
    TevbRgMsgGraph* messages = data()->getMessageObject();
    messages->finishEvents();
    messages->setGraphTracking(true);
    ASSERT_FALSE(messages->isNestedReference(reference));

    const ZkDbObjectId xrefBlock = attachPartWithMember();
    // The attach notice (activity 4) ran the member updates of the drawing's references.
    EXPECT_TRUE(messages->isNestedReference(reference));
    EXPECT_TRUE(indexed(TevObjectPath(inner, {reference}, db.get())));
    // And both change flags are set: the drawing's own and the working drawing's.
    EXPECT_TRUE(messages->noticeFlag(0));
    EXPECT_TRUE(messages->noticeFlag(1));
    EXPECT_FALSE(xrefBlock.isNull());
    messages->finishEvents();
}

TEST_F(DrawingXrefs, OnlyTheLoadedActivityFlagsTheDrawings) {
    ZkDbDatabase other;
    services->getDatabaseData(&other);
    TevbRgMsgGraph* working = data()->getMessageObject();
    TevbRgMsgGraph* otherMessages = data(&other)->getMessageObject();
    struct Case {
        int activity;
        bool flagged;
    } cases[] = {{ZkRx::kXrefItemReleasing, false}, {ZkRx::kXrefItemLoaded, true}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        working->finishEvents();
        otherMessages->finishEvents();
        tevbApp()->flagWorkingDrawingXrefChange(c.activity, nullptr, nullptr, nullptr);
        EXPECT_EQ(working->noticeFlag(0), c.flagged);
        EXPECT_FALSE(otherMessages->noticeFlag(0));
        tevbApp()->flagDrawingXrefChange(&other, c.activity, nullptr);
        EXPECT_EQ(otherMessages->noticeFlag(1), c.flagged);
        EXPECT_FALSE(working->noticeFlag(1));
    }
    working->finishEvents();
    otherMessages->finishEvents();
    // Without a working drawing or data nothing is flagged and nothing fails.
    zkdbSetWorkingDatabase(nullptr);
    tevbApp()->flagWorkingDrawingXrefChange(ZkRx::kXrefItemLoaded, nullptr, nullptr, nullptr);
    tevbApp()->flagDrawingXrefChange(nullptr, ZkRx::kXrefItemLoaded, nullptr);
    zkdbSetWorkingDatabase(db.get());
    EXPECT_FALSE(working->noticeFlag(0));
    services->setCurrentDatabase(nullptr);
}

TEST_F(DrawingXrefs, DxfInIsProcessedOnceAndCreatesTheSettings) {
    auto fresh = std::make_unique<ZkDbDatabase>();
    TevbDatabaseDataTessaly* d = data(fresh.get());
    ASSERT_NE(d, nullptr);
    d->settings()->storedVersion = 30;
    d->graphManager()->setForceSearch(true);
    ZkDbObjectId settingsId;
    ASSERT_TRUE(TevbDbVarsTessaly::findId(settingsId, fresh.get(), false).isNull());

    ZkDbDatabase* raw = fresh.get();
    for (int i = 0; i < 2; ++i)
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dxfInComplete(raw); });

    EXPECT_TRUE(d->dxfInProcessed);
    EXPECT_FALSE(d->openProcessed);
    EXPECT_FALSE(TevbDbVarsTessaly::findId(settingsId, raw, false).isNull());
    // The version message comes without the drawing's open state being asked, and once.
    ASSERT_EQ(zkuiOutput()->messages().size(), 1u);
    EXPECT_EQ(zkuiOutput()->messages()[0].text, tevLoadString(tevbResourceModule(), 427));
    EXPECT_TRUE(d->getMessageObject()->getGraphTracking());
    EXPECT_TRUE(d->graphManager()->getForceSearch()) << "DXF in leaves the force-search flag";
    services->setCurrentDatabase(nullptr);
}

TEST_F(DrawingXrefs, TheMachinePreferenceSilencesTheVersionMessage) {
    ZkRegKey* key = zkRegistry()->create(tevbApp()->registryKeyPath() + "\\Preferences");
    ASSERT_NE(key, nullptr);
    uint32_t before = 0;
    const bool had = key->getDword("ShowNonCurrentVerMsgForOpen", before);
    key->setValue("ShowNonCurrentVerMsgForOpen", uint32_t(0));

    tevSetAppModeWord(0);
    for (int stored : {30, 9999})
        showNonCurrentVersionMessage(db.get(), stored, 45);
    tevSetAppModeWord(kTevAppModeCommandLine);
    showNonCurrentVersionMessage(db.get(), 30, 45);
    tevSetAppModeWord(0);
    EXPECT_TRUE(zkuiOutput()->messages().empty());
    EXPECT_TRUE(zkuiOutput()->commandLine().empty());

    // The upgrades still run.
    auto fresh = std::make_unique<ZkDbDatabase>();
    data(fresh.get())->settings()->storedVersion = 30;
    processOpenedDrawing(fresh.get());
    EXPECT_TRUE(data(fresh.get())->openProcessed);
    EXPECT_TRUE(zkuiOutput()->messages().empty());

    if (had)
        key->setValue("ShowNonCurrentVerMsgForOpen", before);
    else
        key->removeValue("ShowNonCurrentVerMsgForOpen");
    showNonCurrentVersionMessage(db.get(), 30, 45);
    EXPECT_EQ(zkuiOutput()->messages().size(), had && before == 0 ? 0u : 1u);
    services->setCurrentDatabase(nullptr);
}

TEST_F(DrawingXrefs, TheMemberUpdatesFindAnXrefsMembersThroughTheReference) {
    const ZkDbObjectId block = attachPartWithMember();
    const ZkDbObjectId reference = addReference(block);
    const ZkDbObjectId member = xrefMember(block);
    ASSERT_FALSE(member.isNull());
    // The reference's block answers the referenced drawing's model space, so the walk of the
    // member updates reaches the member with the reference as its container.
    services->processMemberUpdates(db.get(), 0);
    EXPECT_TRUE(indexed(TevObjectPath(member, {reference}, db.get())));
}

// Touching a member of an external reference's drawing marks the references that show it in the
// drawing that loads it, whichever drawing the host works in: that one, another, or none.
TEST_F(DrawingXrefs, TouchingAnXrefsMemberMarksTheReferencesThatShowIt) {
    const ZkDbObjectId block = attachPartWithMember();
    const ZkDbObjectId reference = addReference(block);
    const ZkDbObjectId member = xrefMember(block);
    ASSERT_FALSE(member.isNull());
    TestDrawing other(false);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        {
            ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
            ASSERT_TRUE(ref);
            ref->clearModified();
        }
        ASSERT_EQ(tevbTouchXrefBlockReferences({TevObjectPath(member, {reference}, db.get())},
                                               ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForRead);
        EXPECT_TRUE(ref->isModified());
    }
}

// A member shown through a block inserted twice: relinking the copied member brings both
// references' nested members up to date, not only the first reference found.
TEST_F(DrawingXrefs, RelinkingHandlesEveryNestedReferenceOfTheFirstIdThatHasOne) {
    const auto [block, reference, other, shown, shownTwice] = showXrefMemberTwice();
    TevbRgMsgGraph* messages = data()->getMessageObject();
    ASSERT_TRUE(messages->isNestedReference(reference));
    ASSERT_TRUE(messages->isNestedReference(other));

    services->setCopyOperationActive(true);
    tevbApp()->relinkCopiedMembers(db.get(), db.get(), {shown.leaf});
    services->setCopyOperationActive(false);
    EXPECT_TRUE(messages->noticeFlag(3));
    for (const ZkDbObjectId& id : {reference, other}) {
        EXPECT_FALSE(messages->isNestedReference(id));
        EXPECT_EQ(messages->queuedEvent(id), kTevbRgErased);
    }
    EXPECT_FALSE(indexed(shown));
    EXPECT_FALSE(indexed(shownTwice));
    messages->setGraphTracking(true);
    messages->finishEvents();
}

} // namespace frame_lifecycle_xref_test
