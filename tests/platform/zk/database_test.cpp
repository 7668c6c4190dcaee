/*
 * Checks the drawing database through its public calls: what a new drawing contains, how opens of
 * one object exclude or nest in each other, how erasing works, how dictionaries number anonymous
 * keys, and what reactors hear. The tests build their own databases, so no state passes between
 * them. Objects are reached by id, opened in a mode, used and then closed, either by hand or when
 * a smart pointer leaves its scope. That close matters to the order of steps, because an object
 * still open for write refuses a later read or write open.
 */
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

namespace database_test {

TEST(Database, ANewDrawingHasItsDictionaryAndBothSpaces) {
    ZkDbDatabase db;
    EXPECT_FALSE(db.namedObjectsDictionaryId().isNull());
    EXPECT_FALSE(db.modelSpaceId().isNull());
    EXPECT_FALSE(db.paperSpaceId().isNull());
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForRead);
    // An assertion rather than an expectation, since the lines below dereference the pointer and
    // must not run after a failed open.
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->getName(), "*Model_Space");
    EXPECT_TRUE(ms->isLayout());
}

// A new drawing holds the standard text style, with no fixed height, as its only text style; an
// empty database holds none. Adding it again finds the one there; a drawing whose style is
// erased gets a new one.
TEST(Database, ANewDrawingHasTheStandardTextStyle) {
    ZkDbDatabase db;
    ZkDbObjectId standard;
    ASSERT_EQ(zkdbFindTextStyle(&db, "Standard", standard), Zkad::eOk);
    size_t styles = 0;
    // Walks the whole database instead of the style table, so a stray second style record would be
    // counted too.
    for (ZkDbObject* obj : db.objectsInHandleOrder())
        if (ZkDbTextStyleTableRecord::cast(obj)) ++styles;
    EXPECT_EQ(styles, 1u);
    {
        // The inner scope ends this read open; left open, it would make the write open further
        // down fail.
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> style(standard, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->textSize(), 0.0);
    }
    ZkDbObjectId added;
    EXPECT_EQ(zkdbAddStandardTextStyle(&db, added), Zkad::eOk);
    // Success with a null id means the style was already there: the call does not hand back the
    // existing id, so a caller who needs it must look it up.
    EXPECT_TRUE(added.isNull());
    {
        ZkDbObjectPointer<ZkDbObject> style(standard, ZkDb::kForWrite);
        ASSERT_EQ(style->erase(), Zkad::eOk);
    }
    EXPECT_EQ(zkdbAddStandardTextStyle(&db, added), Zkad::eOk);
    EXPECT_FALSE(added.isNull());
    // The erased record is not revived. A new one gets its own id, and the lookup by name then
    // passes over the erased one.
    EXPECT_NE(added, standard);
    ZkDbObjectId found;
    ASSERT_EQ(zkdbFindTextStyle(&db, "Standard", found), Zkad::eOk);
    EXPECT_EQ(found, added);

    // Passing false builds the database without the default contents, so the lookup has no style
    // to find.
    ZkDbDatabase empty(false);
    EXPECT_EQ(zkdbFindTextStyle(&empty, "Standard", found), Zkad::eKeyNotFound);
    EXPECT_EQ(zkdbAddStandardTextStyle(nullptr, added), Zkad::eNullObjectPointer);
}

TEST(Database, OpenModesFollowTheHostsRules) {
    ZkDbDatabase db;
    ZkDbObjectId id = db.namedObjectsDictionaryId();
    ZkDbObject* w = nullptr;
    ASSERT_EQ(zkdbOpenObject(w, id, ZkDb::kForWrite), Zkad::eOk);
    ZkDbObject* second = nullptr;
    // One writer shuts out both a second writer and a reader, and the refused opens leave the
    // pointer null.
    EXPECT_EQ(zkdbOpenObject(second, id, ZkDb::kForWrite), Zkad::eWasOpenedForWrite);
    EXPECT_EQ(zkdbOpenObject(second, id, ZkDb::kForRead), Zkad::eWasOpenedForWrite);
    EXPECT_EQ(second, nullptr);
    ZkDbObject* notify = nullptr;
    // A notify open is granted even while the object is open for write, and needs its own close.
    EXPECT_EQ(zkdbOpenObject(notify, id, ZkDb::kForNotify), Zkad::eOk);
    notify->close();
    w->close();
    ZkDbObject* r1 = nullptr;
    ZkDbObject* r2 = nullptr;
    ASSERT_EQ(zkdbOpenObject(r1, id, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(zkdbOpenObject(r2, id, ZkDb::kForRead), Zkad::eOk);
    // Readers share the object but block a writer. The status is the same one a writer causes, so
    // it does not tell which kind of open is in the way.
    EXPECT_EQ(zkdbOpenObject(second, id, ZkDb::kForWrite), Zkad::eWasOpenedForWrite);
    r1->close();
    r2->close();
    // Two read opens were matched by two closes, so a third has nothing to end and reports that
    // instead of succeeding.
    EXPECT_EQ(r2->close(), Zkad::eWasNotOpen);

    EXPECT_EQ(zkdbOpenObject(second, ZkDbObjectId(), ZkDb::kForRead), Zkad::eNullObjectId);
    EXPECT_EQ(zkdbOpenObject(second, ZkDbObjectId(&db, 99999), ZkDb::kForRead),
              Zkad::eUnknownHandle);
    ZkDbDictionary* wrongClass = nullptr;
    // The id is good but names a dictionary, so the typed pointer holds the class mismatch as its
    // open status.
    ZkDbObjectPointer<ZkDbBlockTable> asTable(id, ZkDb::kForRead);
    EXPECT_EQ(asTable.openStatus(), Zkad::eWrongObjectType);
    (void)wrongClass;
}

TEST(Database, EraseAndUnEraseNeedAWriteOpen) {
    ZkDbDatabase db;
    ZkDbObjectId entId;
    {
        // Scoped so that the block's write open ends here; otherwise the read open of model space
        // at the end of the test would be refused.
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* ent = new ZkDbEntity;
        ASSERT_EQ(ms->appendZkDbEntity(entId, ent), Zkad::eOk);
        EXPECT_EQ(ent->blockId(), db.modelSpaceId());
        // Appending leaves the new entity open, and the caller has to close it before it can be
        // opened by id.
        ent->close();
    }
    ZkDbObject* obj = nullptr;
    ASSERT_EQ(zkdbOpenObject(obj, entId, ZkDb::kForRead), Zkad::eOk);
    // A read open is not enough to erase. Upgrading the same open, without closing it, makes the
    // next call succeed.
    EXPECT_EQ(obj->erase(), Zkad::eWasNotOpen);
    EXPECT_EQ(obj->upgradeOpen(), Zkad::eOk);
    EXPECT_EQ(obj->erase(), Zkad::eOk);
    obj->close();
    EXPECT_TRUE(entId.isErased());
    EXPECT_EQ(zkdbOpenObject(obj, entId, ZkDb::kForRead), Zkad::eWasErased);
    // The last argument admits erased objects; without it the open just above fails, and there
    // would be no way to reach the entity to bring it back.
    ASSERT_EQ(zkdbOpenObject(obj, entId, ZkDb::kForWrite, true), Zkad::eOk);
    EXPECT_EQ(obj->erase(false), Zkad::eOk);
    obj->close();
    EXPECT_TRUE(entId.isValid());
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForRead);
    // The block lists the entity again after the erase is undone, without a second append.
    EXPECT_EQ(ms->entityIds().size(), 1u);
}

TEST(Dictionary, KeysIgnoreCaseAndAnonymousNamesCountUp) {
    ZkDbDatabase db;
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
    ASSERT_TRUE(nod);
    ZkDbObjectId a;
    auto* sub = new ZkDbDictionary;
    ASSERT_EQ(nod->setAt("Styles", sub, a), Zkad::eOk);
    EXPECT_EQ(sub->ownerId(), nod->objectId());
    sub->close();
    ZkDbObjectId found;
    EXPECT_EQ(nod->getAt("STYLES", found), Zkad::eOk);
    EXPECT_EQ(found, a);
    auto* dup = new ZkDbDictionary;
    ZkDbObjectId dupId;
    EXPECT_EQ(nod->setAt("styles", dup, dupId), Zkad::eDuplicateKey);
    // A refused entry was not taken over by the dictionary, so it still belongs to the caller, who
    // must delete it.
    delete dup;
    std::string k1, k2;
    ZkDbObjectId id1, id2;
    auto* an1 = new ZkDbDictionary;
    // The bare key asks for a number, and the optional last argument receives the key actually
    // used.
    ASSERT_EQ(nod->setAt("*A", an1, id1, &k1), Zkad::eOk);
    an1->close();
    auto* an2 = new ZkDbDictionary;
    ASSERT_EQ(nod->setAt("*A", an2, id2, &k2), Zkad::eOk);
    an2->close();
    EXPECT_EQ(k1, "*A1");
    EXPECT_EQ(k2, "*A2");
    // Renaming obeys the same uniqueness rule as adding, so a taken key is refused and the entry
    // keeps its name for the next rename.
    EXPECT_EQ(nod->setName("Styles", "*A2"), Zkad::eDuplicateKey);
    EXPECT_EQ(nod->setName("Styles", "Renamed"), Zkad::eOk);
    std::string name;
    EXPECT_TRUE(nod->nameAt(a, name));
    EXPECT_EQ(name, "Renamed");
    EXPECT_EQ(nod->remove("nothing"), Zkad::eKeyNotFound);
}

// Anonymous keys take the first free number, also after entries under such keys were removed,
// renamed or entered by hand.
TEST(Dictionary, AnonymousKeysTakeTheFirstFreeNumber) {
    ZkDbDatabase db;
    ZkDbDictionary* nod = nullptr;
    ASSERT_EQ(zkdbOpenObject(nod, db.namedObjectsDictionaryId(), ZkDb::kForWrite), Zkad::eOk);
    // Asks with a lower-case letter while the keys come back in upper case, and returns the key so
    // that the numbering can be compared.
    auto addAnonymous = [&]() {
        auto* entry = new ZkDbDictionary;
        ZkDbObjectId id;
        std::string key;
        EXPECT_EQ(nod->setAt("*a", entry, id, &key), Zkad::eOk);
        entry->close();
        return key;
    };
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(addAnonymous(), "*A" + std::to_string(i));
    EXPECT_EQ(nod->remove("*a2"), Zkad::eOk);
    EXPECT_EQ(nod->remove("*A4"), Zkad::eOk);
    // With 1, 3 and 5 left, the gaps 2 and 4 are filled first, and then 6 follows.
    EXPECT_EQ(addAnonymous(), "*A2");
    EXPECT_EQ(addAnonymous(), "*A4");
    EXPECT_EQ(addAnonymous(), "*A6");
    EXPECT_EQ(nod->setName("*A1", "Named"), Zkad::eOk);
    EXPECT_EQ(addAnonymous(), "*A1");
    ZkDbObjectId byHand;
    auto* entry = new ZkDbDictionary;
    // Numbers 1 to 6 are in use here, so entering 7 by hand makes the next free number 8 once the
    // gap at 3 is filled.
    ASSERT_EQ(nod->setAt("*A7", entry, byHand), Zkad::eOk);
    entry->close();
    // "*A07" and "*A" with no number are names, not anonymous numbers.
    EXPECT_EQ(nod->setName("*A3", "*A03"), Zkad::eOk);
    EXPECT_EQ(addAnonymous(), "*A3");
    EXPECT_EQ(addAnonymous(), "*A8");
    nod->close();
}

namespace {
// Counts notices and ignores their arguments, so an erase notice counts whatever its flag says.
struct CountingReactor : ZkDbDatabaseReactor {
    int appended = 0, modified = 0, erased = 0, goodbyes = 0;
    void objectAppended(const ZkDbDatabase*, const ZkDbObject*) override { ++appended; }
    void objectModified(const ZkDbDatabase*, const ZkDbObject*) override { ++modified; }
    void objectErased(const ZkDbDatabase*, const ZkDbObject*, bool) override { ++erased; }
    void goodbye(const ZkDbDatabase*) override { ++goodbyes; }
};
} // namespace

TEST(Database, ReactorsHearAppendsChangesErasesAndTheEnd) {
    // Declared outside the block so that it outlives the database, which still calls it while
    // being destroyed.
    CountingReactor r;
    {
        ZkDbDatabase db;
        db.addReactor(&r);
        ZkDbObjectId id;
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* ent = new ZkDbEntity;
        ms->appendZkDbEntity(id, ent);
        ent->setLayer("Pipes");
        ent->erase();
        ent->close();
        // Closed by hand before the counts are read. The entity's layer change and erase together
        // add one modified notice, not two, and the block adds the other.
        ms.close();
        EXPECT_EQ(r.appended, 1);
        EXPECT_EQ(r.erased, 1);
        EXPECT_EQ(r.modified, 2); // the entity and the block it joined
        // A read open that changes nothing tells nobody.
        ZkDbObjectPointer<ZkDbBlockTableRecord> again(db.modelSpaceId(), ZkDb::kForRead);
        again.close();
        EXPECT_EQ(r.modified, 2);
    }
    EXPECT_EQ(r.goodbyes, 1);
}

// A close ends the latest open: a notify open taken inside a caller's read or write open ends
// as a notify open and leaves the caller's open as it was; upgrade and downgrade change the
// caller's open in place.
TEST(ZkDbObjectOpen, ACloseEndsTheLatestOpenWhateverItsMode) {
    ZkDbDatabase db;
    const ZkDbObjectId id = db.namedObjectsDictionaryId();
    struct Case {
        const char* what;
        ZkDb::OpenMode outer;
        bool upgrade;
    } cases[] = {{"inside a read open", ZkDb::kForRead, false},
                 {"inside a write open", ZkDb::kForWrite, false},
                 {"inside a read open upgraded", ZkDb::kForRead, true}};
    // The cases share one object, so each must end with it fully closed or the next open would
    // start from the wrong state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbObject* outer = nullptr;
        ASSERT_EQ(zkdbOpenObject(outer, id, c.outer), Zkad::eOk);
        ZkDbObject* notify = nullptr;
        ASSERT_EQ(zkdbOpenObject(notify, id, ZkDb::kForNotify), Zkad::eOk);
        if (c.upgrade) {
            // The upgrade happens while the notify open is the latest one, yet it acts on the read
            // open beneath it, which is still writable after the notify open is closed.
            ASSERT_EQ(outer->upgradeOpen(), Zkad::eOk);
        }
        const bool writing = c.outer == ZkDb::kForWrite || c.upgrade;
        EXPECT_EQ(notify->close(), Zkad::eOk);
        EXPECT_FALSE(outer->isNotifyEnabled());
        EXPECT_TRUE(outer->isReadEnabled());
        EXPECT_EQ(outer->isWriteEnabled(), writing);
        if (c.upgrade) {
            // Downgrading removes write access but keeps the open itself, so one close is still
            // owed afterwards.
            ASSERT_EQ(outer->downgradeOpen(), Zkad::eOk);
            EXPECT_FALSE(outer->isWriteEnabled());
        }
        EXPECT_EQ(outer->close(), Zkad::eOk);
        EXPECT_FALSE(outer->isReadEnabled());
        EXPECT_EQ(outer->close(), Zkad::eWasNotOpen);
    }
}

} // namespace database_test
