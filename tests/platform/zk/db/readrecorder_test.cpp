// What a computation read, and whether it still stands: every open is noted by the recorders in
// force, and every kind of change to a noted object ends what was read.
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/memberindexsettler.h"
#include "zk/db/readrecorder.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <set>

namespace db_readrecorder_test {

namespace {

struct ReadRecorder : ::testing::Test {
    ZkDbDatabase db;
    ZkDbObjectId a = add({0, 0, 0});
    ZkDbObjectId b = add({5, 0, 0});

    ZkDbObjectId add(const ZkGePoint3d& at) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine(at, at + ZkGeVector3d(1, 0, 0));
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        return id;
    }
    // What reading a and trying a null-free id that names nothing notes.
    ZkDbReadRecorder::Reads readA() {
        ZkDbReadRecorder recorder;
        ZkDbObjectPointer<ZkDbLine> line(a, ZkDb::kForRead);
        return recorder.reads();
    }
    void move(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbLine> line(id, ZkDb::kForWrite);
        ASSERT_EQ(line->setStartPoint({9, 9, 9}), Zkad::eOk);
    }
};

// What the member index holds back is taken up before a read of it is compared: the settler is
// asked once per drawing for reads of the index's value or regions (never for reads of objects
// alone), before any read is compared, and what it applies ends what was read.
TEST_F(ReadRecorder, WhatTheMemberIndexHoldsBackIsAppliedBeforeAReadOfItIsCompared) {
    static ZkDbDatabase* drawing = nullptr;
    static int asked = 0;
    drawing = &db;
    asked = 0;
    struct Settler {
        explicit Settler(ZkDbMemberIndexSettler s) { zkdbSetMemberIndexSettler(s); }
        ~Settler() { zkdbSetMemberIndexSettler(nullptr); }
    };
    const uint64_t region = 7;
    ZkDbReadRecorder::Reads reads;
    {
        ZkDbReadRecorder recorder;
        ZkDbObjectPointer<ZkDbLine> line(a, ZkDb::kForRead);
        ZkDbReadRecorder::noteDrawingValue(&db, ZkDbDrawingValue::kMemberRegions);
        ZkDbReadRecorder::noteOpen(zkdbDrawingRegionId(&db, region));
        reads = recorder.reads();
    }
    const ZkDbReadRecorder::Reads objectsOnly = readA();
    {
        // Nothing held back: the reads stand, the settler asked once.
        Settler settler([](ZkDbDatabase* d) {
            EXPECT_EQ(d, drawing);
            ++asked;
        });
        EXPECT_TRUE(ZkDbReadRecorder::unchanged(reads));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(ZkDbReadRecorder::unchanged(objectsOnly));
        EXPECT_EQ(asked, 1) << "reads of objects alone ask nothing";
    }
    {
        // A member held back enters the region when the settler applies it.
        Settler settler([](ZkDbDatabase* d) {
            ++asked;
            zkdbNoteDrawingRegionChanged(d, 7);
        });
        EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
        EXPECT_EQ(asked, 2);
    }
    // No settler: the reads are compared as they stand.
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
    EXPECT_TRUE(ZkDbReadRecorder::unchanged(objectsOnly));
    EXPECT_EQ(asked, 2);
}

} // namespace

TEST_F(ReadRecorder, NotesEveryOpenInEveryRecorderInForce) {
    ZkDbReadRecorder outer;
    ZkDbReadRecorder::Reads inner;
    {
        ZkDbReadRecorder recorder;
        ZkDbObjectPointer<ZkDbLine> line(a, ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbLine> again(a, ZkDb::kForRead);
        inner = recorder.reads();
    }
    ZkDbObjectPointer<ZkDbLine> other(b, ZkDb::kForRead);
    // A handle that names nothing is read too: its coming would change the answer.
    ZkDbObjectPointer<ZkDbLine> missing(ZkDbObjectId(&db, 999999), ZkDb::kForRead);
    EXPECT_FALSE(missing);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].first, a);
    const ZkDbReadRecorder::Reads all = outer.reads();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].second, zkdbChangeStamp(ZkDbObjectId(&db, 999999)));
    EXPECT_NE(all[2].second, kZkDbNoObjectStamp);
    EXPECT_TRUE(ZkDbReadRecorder::unchanged(all));
    // Reads noted again (a kept result used again) reach the recorders in force.
    ZkDbReadRecorder later;
    ZkDbReadRecorder::noteReads(inner);
    EXPECT_EQ(later.reads(), inner);
}

TEST_F(ReadRecorder, EveryChangeToWhatWasReadEndsIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool ends;
    };
    const Case cases[] = {
        {"read again", [&] { ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForRead); }, false},
        {"opened for write, unchanged", [&] { ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForWrite); },
         false},
        {"another object changed", [&] { move(b); }, false},
        {"changed", [&] { move(a); }, true},
        {"erased",
         [&] {
             ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForWrite);
             l->erase();
         },
         true},
        {"changed and downgraded",
         [&] {
             ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForWrite);
             l->setStartPoint({7, 7, 7});
             l->downgradeOpen();
         },
         true},
    };
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForWrite, true);
            if (l->isErased()) l->erase(false);
        }
        const ZkDbReadRecorder::Reads reads = readA();
        c.change();
        EXPECT_EQ(ZkDbReadRecorder::unchanged(reads), !c.ends) << c.what;
    }
}

// A change is seen while its open for write lasts, and undo and redo count as changes.
TEST_F(ReadRecorder, ChangesInAnOpenAndUndoEndIt) {
    ZkDbReadRecorder::Reads reads = readA();
    {
        ZkDbObjectPointer<ZkDbLine> l(a, ZkDb::kForWrite);
        EXPECT_TRUE(ZkDbReadRecorder::unchanged(reads));
        l->setStartPoint({3, 3, 3});
        EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
        // What is read meanwhile never stands.
        const ZkDbReadRecorder::Reads during = {{a, zkdbChangeStamp(a)}};
        EXPECT_FALSE(ZkDbReadRecorder::unchanged(during));
    }
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
    db.setUndoRecording(true);
    move(a);
    reads = readA();
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
    reads = readA();
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
    db.setUndoRecording(false);
}

// A drawing that goes (closed, or an external reference reloaded or unloaded) ends every value
// read from it without being looked at, and a drawing made later at its very address, holding an
// object under the same handle, does not make the old value stand again.
TEST(ReadRecorderDrawings, ADrawingThatGoesEndsWhatWasReadFromItEvenAtItsAddress) {
    alignas(ZkDbDatabase) unsigned char storage[sizeof(ZkDbDatabase)];
    auto makeDrawing = [&] {
        auto* db = new (storage) ZkDbDatabase;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine({0, 0, 0}, {1, 0, 0});
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        return id;
    };
    const ZkDbObjectId first = makeDrawing();
    ZkDbReadRecorder::Reads reads;
    {
        ZkDbReadRecorder recorder;
        ZkDbObjectPointer<ZkDbLine> line(first, ZkDb::kForRead);
        ASSERT_TRUE(line);
        reads = recorder.reads();
    }
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_TRUE(ZkDbReadRecorder::unchanged(reads));
    ZkDbDatabase* gone = first.database();
    gone->~ZkDbDatabase();
    EXPECT_EQ(zkdbChangeStamp(first), kZkDbNoObjectStamp);
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads)) << "the drawing read has gone";

    const ZkDbObjectId second = makeDrawing();
    ASSERT_EQ(second, first) << "the same address and handle";
    EXPECT_NE(zkdbChangeStamp(second), kZkDbNoObjectStamp);
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads)) << "a drawing made at the gone one's address";
    second.database()->~ZkDbDatabase();
}

// A read that found nothing under a handle stands only in the drawing it was made in: once that
// drawing goes, a drawing made later at its very address, lacking the handle too, does not make
// it stand again.
TEST(ReadRecorderDrawings, AReadOfNothingStandsOnlyInTheDrawingItWasMadeIn) {
    alignas(ZkDbDatabase) unsigned char storage[sizeof(ZkDbDatabase)];
    auto* first = new (storage) ZkDbDatabase;
    const ZkDbObjectId nothing(first, 999999);
    ZkDbReadRecorder::Reads reads;
    {
        ZkDbReadRecorder recorder;
        ZkDbObjectPointer<ZkDbLine> line(nothing, ZkDb::kForRead);
        ASSERT_FALSE(line) << "the handle names nothing";
        reads = recorder.reads();
    }
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_NE(reads[0].second, kZkDbNoObjectStamp) << "the answer is the drawing's own";
    EXPECT_TRUE(ZkDbReadRecorder::unchanged(reads));
    ZkDbDatabase beside;
    EXPECT_NE(zkdbChangeStamp(ZkDbObjectId(&beside, 999999)), reads[0].second)
        << "another drawing lacking the handle answers otherwise";
    first->~ZkDbDatabase();
    EXPECT_EQ(zkdbChangeStamp(nothing), kZkDbNoObjectStamp) << "a gone drawing";
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));

    auto* second = new (storage) ZkDbDatabase;
    ASSERT_EQ(second, first) << "the same address";
    ASSERT_FALSE(second->hasHandle(nothing.handle())) << "lacking the handle too";
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads)) << "a drawing made at the gone one's address";
    second->~ZkDbDatabase();
    EXPECT_EQ(zkdbChangeStamp(ZkDbObjectId()), kZkDbNoObjectStamp) << "a null id";
}

// A read of member-index regions stands until a region it read changes after it, however reads,
// changes and checks interleave: a region is renewed only while a read may hold its stamp (a
// change no read saw leaves the stamp as it is, for the next read to take), so that a region
// read, changed, read again and changed again ends both reads, and a read taken after a change
// stands.
RC_GTEST_PROP(ReadRecorderRegions, AReadEndsExactlyWhenARegionItReadChangesAfterIt, ()) {
    ZkDbDatabase db;
    struct Kept {
        ZkDbReadRecorder::Reads reads;
        std::set<uint64_t> regions;
        bool ended = false;
    };
    std::vector<Kept> kept;
    const int steps = *rc::gen::inRange(1, 40);
    for (int step = 0; step < steps; ++step) {
        const uint64_t region = *rc::gen::inRange<uint64_t>(0, 4);
        const int what = *rc::gen::inRange(0, 3);
        if (what == 0) {
            // A value made from a read of one region or two.
            Kept k;
            ZkDbReadRecorder recorder;
            for (uint64_t r : {region, *rc::gen::inRange<uint64_t>(0, 4)}) {
                ZkDbReadRecorder::noteOpen(zkdbDrawingRegionId(&db, r));
                k.regions.insert(r);
            }
            k.reads = recorder.reads();
            kept.push_back(std::move(k));
        } else if (what == 1) {
            zkdbNoteDrawingRegionChanged(&db, region);
            for (Kept& k : kept)
                if (k.regions.count(region)) k.ended = true;
        } else if (!kept.empty()) {
            // A kept value asked whether it stands (which asks for the stamps it holds).
            const Kept& k = kept[*rc::gen::inRange<size_t>(0, kept.size())];
            RC_ASSERT(ZkDbReadRecorder::unchanged(k.reads) == !k.ended);
        }
    }
    for (const Kept& k : kept)
        RC_ASSERT(ZkDbReadRecorder::unchanged(k.reads) == !k.ended);
}

} // namespace db_readrecorder_test
