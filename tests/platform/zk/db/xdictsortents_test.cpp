// Extension dictionaries (made, erased with their object, undone, cloned and saved without
// changing their object's bytes) and the sort-entities table's draw order.

#include "support/drawing.h"
#include "support/filing.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/sortents.h"
#include "zk/db/symboltable.h"
#include "zk/db/xdictionary.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace db_xdictsortents_test {

namespace {

// The running test's name is part of the path so that two tests of this suite do not share a file.
// The tag separates several files within one test.
std::string tempPath(const char* tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("/tmp/zk_xdict_") + info->name() + "_" + tag + ".zkd";
}

// Gives the object an extension dictionary holding one line-free entry, a plain dictionary
// under "DATA"; answers the extension dictionary's id.
ZkDbObjectId giveExtensionDictionary(const ZkDbObjectId& id) {
    // Creating the dictionary needs the object open for write.
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
    EXPECT_TRUE(obj);
    // EXPECT_TRUE records a failure but goes on, so each failed open needs its own return before
    // the pointer is used.
    if (!obj) return ZkDbObjectId();
    EXPECT_EQ(obj->createExtensionDictionary(), Zkad::eOk);
    const ZkDbObjectId xid = obj->extensionDictionary();
    ZkDbObjectPointer<ZkDbDictionary> xdict(xid, ZkDb::kForWrite);
    EXPECT_TRUE(xdict);
    if (!xdict) return xid;
    ZkDbObjectId entry;
    auto* data = new ZkDbDictionary;
    EXPECT_EQ(xdict->setAt("DATA", data, entry), Zkad::eOk);
    // The new entry is left open by setAt and has to be closed here, or later opens of it and the
    // cloning would meet an open object.
    data->close();
    return xid;
}

// Erased objects are opened as well, so that a null answer for an erased line comes from the line
// itself and not from a refused open. A failed open also gives a null id, which is why tests that
// expect null know beforehand that the object exists.
ZkDbObjectId xdictOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead, true);
    return obj ? obj->extensionDictionary() : ZkDbObjectId();
}

// The open has to accept erased objects, since with erased set to false this call brings one back.
bool setErased(const ZkDbObjectId& id, bool erased) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite, true);
    return obj && obj->erase(erased) == Zkad::eOk;
}

} // namespace

TEST(ExtensionDictionary, IsMadeOnceAndLeavesItsObjectsBytesAlone) {
    TestDrawing drawing;
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    // Taken before the dictionary exists. The equal bytes afterwards show that the link is not
    // filed among the line's own fields.
    const std::vector<uint8_t> before = dwgBytesOf(line);
    EXPECT_TRUE(xdictOf(line).isNull());
    const ZkDbObjectId xid = giveExtensionDictionary(line);
    ASSERT_FALSE(xid.isNull());
    EXPECT_EQ(dwgBytesOf(line), before);
    {
        ZkDbObjectPointer<ZkDbLine> obj(line, ZkDb::kForWrite);
        ASSERT_TRUE(obj);
        // A second call succeeds without making anything: the id stays the same, so callers need
        // not ask first whether a dictionary is there.
        EXPECT_EQ(obj->createExtensionDictionary(), Zkad::eOk);
        EXPECT_EQ(obj->extensionDictionary(), xid);
    }
    ZkDbObjectPointer<ZkDbDictionary> dict(xid, ZkDb::kForRead);
    ASSERT_TRUE(dict);
    EXPECT_TRUE(ZkDbExtensionDictionary::cast(dict.object()));
    // The dictionary is owned by the line, which is what ties its life to the line's in the tests
    // below.
    EXPECT_EQ(dict->ownerId(), line);

    // Refused without a write open or a drawing.
    ZkDbObjectPointer<ZkDbLine> reading(line, ZkDb::kForRead);
    // A line in no drawing has no place to keep a dictionary, and this is refused with a status of
    // its own.
    ZkDbLine loose;
    EXPECT_EQ(loose.createExtensionDictionary(), Zkad::eNoDatabase);
    // A second line without a dictionary is needed here, so that the null id at the end proves
    // that the refused call made nothing.
    ZkDbObjectId other = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {0, 1, 0}));
    ZkDbObjectPointer<ZkDbLine> otherRead(other, ZkDb::kForRead);
    EXPECT_EQ(otherRead->createExtensionDictionary(), Zkad::eWasNotOpen);
    EXPECT_TRUE(otherRead->extensionDictionary().isNull());
}

TEST(ExtensionDictionary, IsErasedUndoneAndRestoredWithItsObject) {
    TestDrawing drawing;
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    const ZkDbObjectId xid = giveExtensionDictionary(line);
    // Only the line is erased by the call. That its dictionary follows, and comes back under the
    // same id, is the work of erase itself.
    ASSERT_TRUE(setErased(line, true));
    EXPECT_TRUE(xid.isErased());
    EXPECT_TRUE(xdictOf(line).isNull());
    ASSERT_TRUE(setErased(line, false));
    EXPECT_FALSE(xid.isErased());
    EXPECT_EQ(xdictOf(line), xid);

    // Recording starts just before the erase, so the single undo has exactly that step to take
    // back. It must restore the line and the dictionary together.
    drawing.db().setUndoRecording(true);
    ASSERT_TRUE(setErased(line, true));
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_FALSE(line.isErased());
    EXPECT_FALSE(xid.isErased());
    EXPECT_EQ(xdictOf(line), xid);
}

TEST(ExtensionDictionary, TravelsWithADeepCloneAndTheDrawingFile) {
    TestDrawing drawing;
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    const ZkDbObjectId xid = giveExtensionDictionary(line);

    ZkDbIdMapping m;
    ASSERT_EQ(drawing.db().deepCloneObjects({line}, drawing.db().modelSpaceId(), m), Zkad::eOk);
    // The pair goes in with the source id as its key and a null value. compute then fills in the
    // id of the clone.
    ZkDbIdPair pair(line, ZkDbObjectId(), false);
    ASSERT_TRUE(m.compute(pair));
    const ZkDbObjectId cloneX = xdictOf(pair.value());
    ASSERT_FALSE(cloneX.isNull());
    // The clone needs a dictionary of its own. If both lines shared one, erasing either would take
    // it from the other.
    EXPECT_NE(cloneX, xid);
    {
        ZkDbObjectPointer<ZkDbDictionary> d(cloneX, ZkDb::kForRead);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->has("DATA"));
        // The owner has to be translated to the cloned line. A plain copy of the field would still
        // name the source.
        EXPECT_EQ(d->ownerId(), pair.value());
    }

    const std::string path = tempPath("file");
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path, read), Zkad::eOk);
    // Removed before the checks that follow, so that a failing one leaves no file behind.
    std::remove(path.c_str());
    // Ids belong to one database, while handles are kept in the file. The line is therefore looked
    // up by its handle in the drawing that was read.
    const ZkDbObjectId readLine = read->getObjectId(line.handle());
    const ZkDbObjectId readX = xdictOf(readLine);
    ASSERT_FALSE(readX.isNull());
    EXPECT_EQ(readX.handle(), xid.handle());
}

namespace {

// Five lines in model space and a sort table for that block. The tests name the lines by their
// index in e, from 0 to 4, in the order of their creation.
struct OrderDrawing {
    TestDrawing drawing;
    std::vector<ZkDbObjectId> e; // in the order they were added
    ZkDbObjectId table;

    OrderDrawing() {
        for (int i = 0; i < 5; ++i)
            e.push_back(drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1.0 + i, 0, 0})));
        auto* t = new ZkDbSortentsTable;
        // The table orders the entities of one block, so it has to be told which before it can
        // answer or move anything.
        t->setBlockId(drawing.db().modelSpaceId());
        table = drawing.add(t);
    }

    // Opens the table for read, so a caller must have closed its write open first. The tests put
    // their moves in inner scopes for this reason.
    std::vector<ZkDbObjectId> order() {
        ZkDbObjectPointer<ZkDbSortentsTable> t(table, ZkDb::kForRead);
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(t->getFullDrawOrder(ids), Zkad::eOk);
        return ids;
    }
};

} // namespace

TEST(ExtensionDictionary, ADroppedOneNoLongerStandsForItsObject) {
    TestDrawing drawing;
    ZkDbDatabase* db = &drawing.db();
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    const ZkDbObjectId xid = giveExtensionDictionary(line);
    ASSERT_FALSE(xid.isNull());
    {
        // An object that somebody has open cannot be dropped, as the holder's pointer would be
        // left without its object. The read open ends with this scope, and the same call then
        // succeeds.
        ZkDbObjectPointer<ZkDbObject> open(xid, ZkDb::kForRead);
        EXPECT_EQ(db->dropReadObject(xid.handle()), Zkad::eWasOpenedForWrite);
    }
    EXPECT_EQ(db->dropReadObject(xid.handle()), Zkad::eOk);
    EXPECT_FALSE(db->hasHandle(xid.handle()));
    EXPECT_EQ(db->dropReadObject(xid.handle()), Zkad::eKeyNotFound);
    // A plain dictionary entered under the same handle is no extension dictionary.
    ASSERT_EQ(db->addZkDbObjectWithHandle(new ZkDbDictionary, xid.handle(), line), Zkad::eOk);
    EXPECT_TRUE(xdictOf(line).isNull());
}

TEST(SortentsTable, MovesReorderTheBlockAndKeepTheKeysItsOwnHandles) {
    // Both lists hold indices into OrderDrawing::e. The target is -1 for the moves to top and
    // bottom, which take none.
    struct Case {
        const char* what;
        int kind; // 0 top, 1 bottom, 2 above, 3 below
        std::vector<int> ids;
        int target;
        std::vector<int> expected;
    };
    // Orders run from bottom to top, so the last index is drawn last. Moved entities keep the
    // order in which they are given, and the others keep theirs. For "below", taking 4 and 3 out
    // leaves 0, 1, 2, and putting them in before 1 gives 0, 4, 3, 1, 2.
    const Case cases[] = {
        {"to top", 0, {1, 0}, -1, {2, 3, 4, 1, 0}},
        {"to bottom", 1, {4, 2}, -1, {4, 2, 0, 1, 3}},
        {"above", 2, {0}, 3, {1, 2, 3, 0, 4}},
        {"below", 3, {4, 3}, 1, {0, 4, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderDrawing d;
        std::vector<ZkDbObjectId> ids;
        for (int i : c.ids)
            ids.push_back(d.e[i]);
        {
            ZkDbObjectPointer<ZkDbSortentsTable> t(d.table, ZkDb::kForWrite);
            ASSERT_TRUE(t);
            const ZkDbObjectId target = c.target < 0 ? ZkDbObjectId() : d.e[c.target];
            Zkad::ErrorStatus es = c.kind == 0   ? t->moveToTop(ids)
                                   : c.kind == 1 ? t->moveToBottom(ids)
                                   : c.kind == 2 ? t->moveAbove(ids, target)
                                                 : t->moveBelow(ids, target);
            ASSERT_EQ(es, Zkad::eOk);
            // The keys are the own handles, handed out again in the new order.
            std::vector<ZkDbHandle> keys;
            for (const ZkDbObjectId& id : d.e)
                keys.push_back(t->keyOf(id));
            // The sorted keys are compared with the handles in creation order, which relies on
            // handles rising as lines are added. For "to top" the order 2, 3, 4, 1, 0 is a
            // permutation of the same five handles, so sorting gives back the original list.
            std::sort(keys.begin(), keys.end());
            for (size_t i = 0; i < d.e.size(); ++i)
                EXPECT_EQ(keys[i], d.e[i].handle());
        }
        std::vector<ZkDbObjectId> expected;
        for (int i : c.expected)
            expected.push_back(d.e[i]);
        EXPECT_EQ(d.order(), expected);
    }
}

TEST(SortentsTable, RefusesMovesItCannotMakeAndFilesWithinItsBounds) {
    OrderDrawing d;
    // In the same drawing but not in the table's block, so it is a valid id that the table has no
    // business ordering.
    const ZkDbObjectId stranger = d.drawing.add(new ZkDbDictionary);
    {
        ZkDbObjectPointer<ZkDbSortentsTable> t(d.table, ZkDb::kForWrite);
        EXPECT_EQ(t->moveToTop({stranger}), Zkad::eInvalidInput);
        // An entity named twice has no single new place, and one that is its own target has no
        // place to be put relative to. Both are refused as input errors.
        EXPECT_EQ(t->moveToTop({d.e[0], d.e[0]}), Zkad::eInvalidInput);
        EXPECT_EQ(t->moveAbove({d.e[0]}, d.e[0]), Zkad::eInvalidInput);
        EXPECT_EQ(t->moveBelow({d.e[0]}, stranger), Zkad::eInvalidInput);
        // This valid move also gives the table an order that differs from the default, for the
        // filing checks below.
        ASSERT_EQ(t->moveToBottom({d.e[3]}), Zkad::eOk);
    }
    EXPECT_EQ(d.order().front(), d.e[3]);
    {
        ZkDbObjectPointer<ZkDbSortentsTable> t(d.table, ZkDb::kForRead);
        EXPECT_EQ(t->moveToTop({d.e[1]}), Zkad::eWasNotOpen);
        const std::vector<uint8_t> bytes = dwgBytes(*t.object());
        // Copy, file and undo filers each have to carry the table without loss, measured against
        // the bytes taken just before.
        for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler, ZkDb::kUndoFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*t.object(), type), bytes)) << type;
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*t.object()), bytes));
    }
    // Done after the read open has ended, since here the whole drawing is saved and the table is
    // read back from the file.
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(d.table), dwgBytesOf(d.table)));

    // A count beyond the bound is refused before it drives the reading.
    ZkDbDwgFiler filer;
    // Follows the order in which the table reads: the block id first, then the number of entries.
    filer.writeSoftPointerId(ZkDbObjectId());
    filer.writeUInt32(ZkDbSortentsTable::kMaxEntries + 1);
    filer.rewind();
    ZkDbSortentsTable read;
    EXPECT_EQ(read.dwgInFields(&filer), Zkad::eFilerError);
}

} // namespace db_xdictsortents_test
