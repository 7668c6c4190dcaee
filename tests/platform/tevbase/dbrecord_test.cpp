/*
 * Tests the record kept for each drawing, through which message objects hear of changes to objects
 * of chosen classes, collect ids handed to them, and list the drawing's objects by class. The
 * tests change a drawing with ordinary database calls and compare the receivers' logs or the query
 * results with exact sequences, so order and repetition count as much as content. The last two
 * tests cover lifetimes: a record goes with its drawing, and a destroyed receiver drops out of the
 * records that knew it.
 */
#include "tevbase/dbrecord.h"

#include "spatialindex_support.h"
#include "tevbase/msgobject.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace dbrecord_test {

namespace {

// Writes each message as "<code>:<handle>", and what it could see of the object.
struct MsgLog : TevMsgObject {
    std::vector<std::string> log;
    std::vector<bool> readable;
    void onMessage(ZkDbObject* obj, int code) override {
        log.push_back(std::to_string(code) + ":" + obj->objectId().asString());
        // Taken during the message, since the object's open state can be different once the call
        // has returned.
        readable.push_back(obj->isReadEnabled());
    }
};

struct RecordFixture : ::testing::Test {
    ZkDbDatabase db;
    // Must come after db, because members are built in the order they are declared and this one
    // registers the finished drawing. The fixture holds the record without owning it.
    TevDbRecord* record = tevDbManager()->addRecord(&db);
};

} // namespace

TEST_F(RecordFixture, SubscribersHearTheCodesOfTheirClassesOnlyAndOnce) {
    MsgLog boxes, subs;
    ASSERT_EQ(record->subscribe(&boxes, IndexTestBox::desc()), Zkad::eOk);
    // A sub box now matches two subscriptions of the same receiver, its own class and the base
    // class, and must still be logged once.
    ASSERT_EQ(record->subscribe(&boxes, IndexTestSubBox::desc()), Zkad::eOk);
    EXPECT_EQ(record->subscribe(&boxes, IndexTestBox::desc()), Zkad::eDuplicateKey);
    ASSERT_EQ(record->subscribe(&subs, IndexTestSubBox::desc()), Zkad::eOk);

    ZkDbObjectId box = addBox(db.modelSpaceId(), {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId sub = appendToBlock(db.modelSpaceId(), new IndexTestSubBox({0, 0, 0}, {1, 1, 1}));
    appendToBlock(db.modelSpaceId(), new ZkDbEntity); // of no subscribed class
    {
        ZkDbObjectPointer<IndexTestBox> b(box, ZkDb::kForWrite);
        // The move comes first, yet the expected log has its 1 at the end: 2 and 3 follow the two
        // erase() calls, and a single 1 then stands for the whole write open.
        b->moveTo({1, 1, 1}, {2, 2, 2});
        b->erase();
        b->erase(false);
    }
    const std::string B = box.asString(), S = sub.asString();
    EXPECT_EQ(boxes.log,
              (std::vector<std::string>{"5:" + B, "5:" + S, "2:" + B, "3:" + B, "1:" + B}));
    EXPECT_EQ(subs.log, std::vector<std::string>{"5:" + S});
    for (bool r : boxes.readable)
        EXPECT_TRUE(r);

    // Removes one class of the receiver and keeps the other, so the receiver stays known to the
    // record until removeReceiver() below.
    EXPECT_EQ(record->unsubscribe(&boxes, IndexTestBox::desc()), Zkad::eOk);
    EXPECT_EQ(record->unsubscribe(&boxes, IndexTestBox::desc()), Zkad::eKeyNotFound);
    EXPECT_EQ(record->subscriptions(&boxes), std::vector<ZkRxClass*>{IndexTestSubBox::desc()});
    EXPECT_EQ(record->removeReceiver(&boxes), Zkad::eOk);
    EXPECT_EQ(record->removeReceiver(&boxes), Zkad::eKeyNotFound);
    EXPECT_FALSE(record->hasReceiver(&boxes));
}

TEST_F(RecordFixture, ANewObjectIsAnnouncedCompleteAndAnObjectErasedInItsFirstOpenNever) {
    struct Measure : TevMsgObject {
        std::vector<double> seenMaxX;
        void onMessage(ZkDbObject* obj, int) override {
            ZkDbExtents ext;
            // Measuring inside the message shows when it was sent: right after the append the box
            // still ends at x = 1, and after the move at x = 4.
            IndexTestBox::cast(obj)->getGeomExtents(ext);
            seenMaxX.push_back(ext.maxPoint.x);
        }
    } r;
    record->subscribe(&r, IndexTestBox::desc());
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* box = new IndexTestBox({0, 0, 0}, {1, 1, 1});
        ZkDbObjectId id;
        ms->appendZkDbEntity(id, box);
        box->moveTo({0, 0, 0}, {4, 1, 1}); // set up after the append, as commands do
        box->close();
        auto* gone = new IndexTestBox({0, 0, 0}, {1, 1, 1});
        ms->appendZkDbEntity(id, gone);
        // Appended and erased within one open, so the receiver hears neither of its arrival nor of
        // its erasure. A message of whatever code would add a second number to seenMaxX.
        gone->erase();
        gone->close();
    }
    EXPECT_EQ(r.seenMaxX, std::vector<double>{4.0});
}

TEST_F(RecordFixture, HandOffKeepsIdsPerReceiverInOrderAndOnce) {
    MsgLog r;
    ZkDbObjectId a(&db, 5), b(&db, 6);
    // The receiver has no subscription; handing ids to it does not require one.
    EXPECT_EQ(record->handOff(a, &r), Zkad::eOk);
    EXPECT_EQ(record->handOff(b, &r), Zkad::eOk);
    // A repeated id is accepted with eOk, unlike a repeated subscription, and keeps its first
    // place in the list.
    EXPECT_EQ(record->handOff(a, &r), Zkad::eOk);
    EXPECT_EQ(record->handOff(ZkDbObjectId(), &r), Zkad::eNullObjectId);
    EXPECT_EQ(record->handOff(a, nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(record->handedOffIds(&r), (std::vector<ZkDbObjectId>{a, b}));
}

TEST_F(RecordFixture, HandedOffIdsOutOfOrderStayOnceAndTakingThemForgetsThem) {
    MsgLog r;
    std::vector<ZkDbObjectId> expected;
    // The handles rise, fall back and repeat. Keeping first occurrences gives 5, 6, 9, 7, 8, 100;
    // a check against just the last id kept would let the second 6 in, because 7 was kept before
    // it.
    for (uint64_t h : {5u, 6u, 9u, 7u, 6u, 9u, 8u, 7u, 100u, 5u}) {
        const ZkDbObjectId id(&db, h);
        record->handOff(id, &r);
        if (std::find(expected.begin(), expected.end(), id) == expected.end())
            expected.push_back(id);
    }
    EXPECT_EQ(record->handedOffIds(&r), expected);
    // Returns the same list as handedOffIds() and empties it, whereas the call above left it as it
    // was.
    EXPECT_EQ(record->takeHandedOffIds(&r), expected);
    EXPECT_TRUE(record->handedOffIds(&r).empty());
    // Forgotten: an id handed off again is kept again.
    record->handOff(ZkDbObjectId(&db, 9), &r);
    EXPECT_EQ(record->handedOffIds(&r), std::vector<ZkDbObjectId>{ZkDbObjectId(&db, 9)});
    MsgLog stranger;
    // A receiver the record does not know gets an empty list.
    EXPECT_TRUE(record->takeHandedOffIds(&stranger).empty());
}

TEST_F(RecordFixture, QueryByClassListsLiveObjectsOfTheClassAndItsDerivedClasses) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId a = addBox(ms, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId sub = appendToBlock(ms, new IndexTestSubBox({0, 0, 0}, {1, 1, 1}));
    ZkDbObjectId erased = addBox(ms, {0, 0, 0}, {1, 1, 1});
    {
        ZkDbObjectPointer<ZkDbEntity> e(erased, ZkDb::kForWrite);
        // An erased object keeps its id in the drawing, so the query has to leave it out by its
        // state.
        e->erase();
    }
    std::vector<ZkDbObjectId> ids;
    ASSERT_EQ(record->getObjectIds(IndexTestBox::desc(), ids), Zkad::eOk);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{a, sub}));
    // Emptied so that the next check does not depend on whether the query replaces the list or
    // extends it.
    ids.clear();
    ASSERT_EQ(record->getObjectIds(IndexTestSubBox::desc(), ids), Zkad::eOk);
    EXPECT_EQ(ids, std::vector<ZkDbObjectId>{sub});
    EXPECT_EQ(record->getObjectIds(nullptr, ids), Zkad::eNullObjectPointer);
}

// The query answers from the objects sorted by class at the first question: asked again after
// each kind of change, it answers as a fresh look at the drawing (an object added, one erased
// and brought back, an append undone and redone, a new object of a failed clone taken out),
// in handle order across the classes.
TEST_F(RecordFixture, QueryByClassFollowsEveryChangeAfterTheFirstQuestion) {
    const ZkDbObjectId ms = db.modelSpaceId();
    // Asks with a new list each time, so a result can come from nothing but the record's current
    // answer.
    auto boxes = [&] {
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(record->getObjectIds(IndexTestBox::desc(), ids), Zkad::eOk);
        return ids;
    };
    const ZkDbObjectId a = addBox(ms, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(boxes(), std::vector<ZkDbObjectId>{a});
    const ZkDbObjectId sub = appendToBlock(ms, new IndexTestSubBox({0, 0, 0}, {1, 1, 1}));
    const ZkDbObjectId b = addBox(ms, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b}));
    for (bool erasing : {true, false}) {
        // The last argument allows opening an erased object, which the second round needs because
        // the first has erased a.
        ZkDbObjectPointer<ZkDbEntity> e(a, ZkDb::kForWrite, true);
        ASSERT_EQ(e->erase(erasing), Zkad::eOk);
        e.close();
        // When a comes back it must be first again, in its handle's place, and not at the end as
        // the latest change.
        EXPECT_EQ(boxes(), erasing ? (std::vector<ZkDbObjectId>{sub, b})
                                   : (std::vector<ZkDbObjectId>{a, sub, b}));
    }
    // Recording starts after the earlier boxes were added, so undo() takes back the append of c
    // and leaves a, sub and b.
    db.setUndoRecording(true);
    const ZkDbObjectId c = appendToBlock(ms, new IndexTestSubBox({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b, c}));
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b}));
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b, c}));
    db.setUndoRecording(false);
    ZkDbObjectId d;
    auto* discarded = new IndexTestBox({0, 0, 0}, {1, 1, 1});
    // The object is not closed before the next query, so it has to be listed while still open.
    ASSERT_EQ(db.addZkDbObject(d, discarded, ms), Zkad::eOk);
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b, c, d}));
    ASSERT_EQ(db.discardNewObject(d.handle()), Zkad::eOk);
    EXPECT_EQ(boxes(), (std::vector<ZkDbObjectId>{a, sub, b, c}));
}

TEST_F(RecordFixture, DuringAnUndoTheRecordDesignatesTheObjectTheUndoHolds) {
    struct Undo : TevMsgObject {
        TevDbRecord* record = nullptr;
        std::vector<std::string> seen;
        void onMessage(ZkDbObject* obj, int code) override {
            ZkDbObject* opened = nullptr;
            // Tries the ordinary way to the object from inside the message. While the undo holds
            // it this fails with status 84, and designatedObject() is then the way to reach it.
            Zkad::ErrorStatus es = zkdbOpenObject(opened, obj->objectId(), ZkDb::kForRead, true);
            // Closed at once, so that the message leaves no open of its own on the object.
            if (es == Zkad::eOk) opened->close();
            bool designated = record->designatedObject() == obj;
            seen.push_back(std::to_string(code) + ":" + std::to_string(es) +
                           (designated ? ":designated" : ""));
        }
    } r;
    r.record = record;
    ZkDbObjectId box = addBox(db.modelSpaceId(), {0, 0, 0}, {1, 1, 1});
    record->subscribe(&r, IndexTestBox::desc());
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbEntity> e(box, ZkDb::kForWrite);
        e->erase();
    }
    // The erase above has already sent messages; they are dropped so that the log holds those of
    // the undo alone.
    r.seen.clear();
    ASSERT_EQ(db.undo(), Zkad::eOk);
    // The 3 arrives while the undo holds the object, so the open fails and the record designates
    // it. By the time the 1 arrives the object opens normally and the designation is over.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"3:84:designated", "1:0"}));
    EXPECT_EQ(record->designatedObject(), nullptr);
}

TEST(DbManager, DrawingsGetRecordsWithTheirOpenStateAndLoseThemWhenTheyGo) {
    TevDbManager* manager = tevDbManager();
    // Declared outside the block, so it outlives the drawing whose record it subscribes to.
    MsgLog receiver;
    ZkDbDatabase* raw = nullptr;
    {
        ZkDbDatabase db;
        raw = &db;
        TevDbRecord* record = tevDbRecordOf(&db);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->openState(), kTevDbCreated);
        EXPECT_FALSE(record->isOpenedFromFile());
        record->subscribe(&receiver, IndexTestBox::desc());
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(&db, "a.vdwg"); });
        EXPECT_EQ(record->openState(), kTevDbOpened);
        EXPECT_TRUE(record->isOpenedFromFile());
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dxfInComplete(&db); });
        EXPECT_TRUE(record->isDxfIn());
        record->setStateByte(1);
        EXPECT_TRUE(record->isMarked());
        EXPECT_EQ(manager->removeRecord(&db), Zkad::eOk);
        EXPECT_EQ(manager->removeRecord(&db), Zkad::eKeyNotFound);
        EXPECT_EQ(tevDbRecordOf(&db), nullptr);
        // Gives the drawing a record again, so that its end at the closing brace has one to take
        // away.
        ASSERT_NE(manager->addRecord(&db), nullptr);
    }
    // raw serves as an address to look up; the drawing behind it is gone.
    EXPECT_EQ(tevDbRecordOf(raw), nullptr);
}

TEST(DbManager, AMessageObjectThatGoesAwayLeavesEveryRecord) {
    ZkDbDatabase a, b;
    TevDbRecord* ra = tevDbManager()->addRecord(&a);
    TevDbRecord* rb = tevDbManager()->addRecord(&b);
    auto receiver = std::make_unique<MsgLog>();
    ra->subscribe(receiver.get(), IndexTestBox::desc());
    // One record knows the receiver by a subscription, the other by an id handed to it, and its
    // destruction must clear both kinds.
    rb->handOff(ZkDbObjectId(&b, 3), receiver.get());
    const TevMsgObject* gone = receiver.get();
    receiver.reset();
    EXPECT_FALSE(ra->hasReceiver(gone));
    EXPECT_FALSE(rb->hasReceiver(gone));
    // Notices after it went reach nobody.
    addBox(a.modelSpaceId(), {0, 0, 0}, {1, 1, 1});
}

} // namespace dbrecord_test
