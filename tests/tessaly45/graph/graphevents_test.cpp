/*
 * Checks how a drawing's message object gathers events on block references, hands the changed ones
 * on for processing, and passes a change of drawing unit to the member index. Events come in
 * either by hand through queueEvent or through the drawing's reactor when the test edits an
 * object, and the tests read them back with queuedEvent or processNestedEvents. The queue outlives
 * a single step, so tests that need a known start call finishEvents first, which empties it.
 */
#include "graphfixture.h"
#include "support/currentdrawing.h"

#include "tevbase/dbrecord.h"
#include "tevbase/drawingsetup.h"
#include "zk/db/blockreference.h"

namespace graph_graphevents_test {

// A modification never replaces another event already queued, while erased, unerased and appended
// replace what is there, so among those the latest wins. In the last case modified gives way to
// erased, erased to unerased, and the closing modified changes nothing, leaving unerased.
TEST_F(GraphDrawingTest, BlockReferenceEventsKeepTheStrongestPerReference) {
    struct Case {
        std::vector<int> events;
        int stored;
    };
    const Case cases[] = {
        {{kTevbRgModified, kTevbRgErased}, kTevbRgErased},
        {{kTevbRgErased, kTevbRgModified}, kTevbRgErased},
        {{kTevbRgAppended, kTevbRgUnerased}, kTevbRgUnerased},
        {{kTevbRgUnerased, kTevbRgAppended}, kTevbRgAppended},
        {{kTevbRgAppended, kTevbRgUnerased, kTevbRgModified}, kTevbRgUnerased},
        {{kTevbRgUnerased, kTevbRgAppended, kTevbRgModified}, kTevbRgAppended},
        {{kTevbRgAppended, kTevbRgErased}, kTevbRgErased},
        // Erased and brought back before processing: the reference is there again.
        {{kTevbRgErased, kTevbRgUnerased}, kTevbRgUnerased},
        {{kTevbRgModified, kTevbRgErased, kTevbRgUnerased, kTevbRgModified}, kTevbRgUnerased},
    };
    TevbRgMsgGraph* msg = data()->getMessageObject();
    // No object is added under this handle, since the queue is exercised by id alone.
    const ZkDbObjectId id(db.get(), 4242);
    for (const Case& c : cases) {
        // The cases share one id, so an entry left by the previous case would merge with this one.
        msg->finishEvents();
        for (int e : c.events)
            msg->queueEvent(id, e);
        EXPECT_EQ(msg->queuedEvent(id), c.stored) << c.events.size();
        EXPECT_EQ(msg->queuedEventCount(), 1u);
    }
    msg->finishEvents();
    // -1 is the answer for an id with no entry.
    EXPECT_EQ(msg->queuedEvent(id), -1);
}

TEST_F(GraphDrawingTest, TheReactorQueuesChangesOfBlockReferencesOnly) {
    const ZkDbObjectId blockId = addBlock("B");
    const ZkDbObjectId reference = addReference(blockId, ZkGePoint3d(0, 0, 0));
    TevbRgMsgGraph* msg = data()->getMessageObject();
    // The append came while the reference was still in its first open; the reference is queued
    // as appended once that open ends.
    EXPECT_EQ(msg->queuedEvent(reference), kTevbRgAppended);
    // The queued append has to go first: a modification does not replace it, so the move below
    // would still read as appended.
    msg->finishEvents();
    ZkDbObjectId pipe = addPipe(0, 10);
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
        ref->setPosition(ZkGePoint3d(1, 0, 0));
    }
    // The pipe really changes here, but it is no block reference and must stay out of the queue.
    moveTo(pipe, ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(msg->queuedEvent(reference), kTevbRgModified);
    EXPECT_EQ(msg->queuedEvent(pipe), -1);
    // With the reactor off the erase goes unheard. Had it been queued, erased would have replaced
    // the modified entry checked below.
    data()->getDatabaseReactor()->setEnabled(false);
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
        ref->erase();
    }
    EXPECT_EQ(msg->queuedEvent(reference), kTevbRgModified);
    data()->getDatabaseReactor()->setEnabled(true);
}

TEST_F(GraphDrawingTest, ProcessingAnEmptyQueueAppendsAndRegeneratesNothing) {
    tevbRegenerationRequests().clear();
    std::vector<ZkDbObjectId> ids;
    data()->getMessageObject()->processNestedEvents(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(tevbRegenerationRequests().empty());
}

// A changed reference not seen before is listed when it lies in model space of its own drawing,
// whatever drawing the services hold as current: none, another one, or its own.
TEST_F(GraphDrawingTest, AChangedModelSpaceReferenceIsListedWhicheverDrawingIsCurrent) {
    const ZkDbObjectId reference = addReference(addBlock("B"), ZkGePoint3d(0, 0, 0));
    TevbRgMsgGraph* msg = data()->getMessageObject();
    TestDrawing other(false);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    for (const DrawingInForce& c : currentDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        current.set(c.drawing);
        // Drops the append queued when the reference was made, which would otherwise outlast the
        // modification and be processed in its place.
        msg->finishEvents();
        msg->queueEvent(reference, kTevbRgModified);
        std::vector<ZkDbObjectId> ids;
        msg->processNestedEvents(ids);
        EXPECT_EQ(ids, std::vector<ZkDbObjectId>{reference});
    }
    msg->finishEvents();
}

TEST_F(GraphDrawingTest, AUnitChangeOfTheDrawingReachesTheMemberIndexOnce) {
    TevbRgMsgGraph* msg = data()->getMessageObject();
    const ZkDbObjectId setupId = tevDrawingSetupId(db.get(), true);
    ASSERT_FALSE(setupId.isNull());
    EXPECT_EQ(msg->unitCode(), 31);
    const double cell = data()->getMemberIndex()->cellSize();
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(setupId, ZkDb::kForWrite);
        // 31 is the code the message object already reports, so writing it again must leave the
        // cell size as it was.
        setup->setUnitCode(31);
    }
    EXPECT_EQ(data()->getMemberIndex()->cellSize(), cell);
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(setupId, ZkDb::kForWrite);
        setup->setUnitCode(30);
    }
    EXPECT_EQ(msg->unitCode(), 30);
    EXPECT_NE(data()->getMemberIndex()->cellSize(), cell);
}

TEST_F(GraphDrawingTest, TheMessageObjectLeavesTheRecordWhenStopped) {
    TevbRgMsgGraph* msg = data()->getMessageObject();
    TevDbRecord* record = tevDbRecordOf(db.get());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(msg->isRegistered());
    // Registration shows on both sides: the record lists the classes the message object subscribed
    // to, the drawing setup among them, and the object reports itself registered. Stopping must
    // undo both.
    const std::vector<ZkRxClass*> classes = record->subscriptions(msg);
    EXPECT_NE(std::find(classes.begin(), classes.end(), TevDbDrawingSetup::desc()), classes.end());
    EXPECT_EQ(msg->stop(), Zkad::eOk);
    EXPECT_FALSE(record->hasReceiver(msg));
    EXPECT_FALSE(msg->isRegistered());
}

} // namespace graph_graphevents_test
