/*
 * Tests a definition that keeps an ordered list of member ids: how the list is edited, queried,
 * filed, audited and told of changes. Members are put in through the implementation object,
 * reached with getImpForWrite on a definition open for write, because the definition's own
 * addMember answers eNotImplementedYet. Where the modified mark matters, it is cleared just before
 * the call under test, so that it shows the effect of that call alone. The filing tests work on
 * bare implementation objects, the others on objects in a database. The last test also sets up a
 * reactor, which carries a change from a member to its holders.
 */
#include "tessaly45/definitions/collectiondef.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/notices.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_collectiondef_test {

namespace {

class CollectionDefTest : public ::testing::Test {
protected:
    // Hands the object to the database and closes it, so that a test can open it again by id in
    // the mode it needs. The database owns the object from then on.
    template <class T> ZkDbObjectId add(T* obj) {
        ZkDbObjectId id;
        db.addZkDbObject(id, obj);
        obj->close();
        return id;
    }
    ZkDbDatabase db;
};

} // namespace

TEST_F(CollectionDefTest, MemberListKeepsIdsUniqueAndMarksOnlyChanges) {
    ZkDbObjectId defId = add(new TevbDbCollectionDef);
    ZkDbObjectId a = add(new TevbDbDictRecord), b = add(new TevbDbDictRecord);
    TevbDbCollectionDef* def = nullptr;
    ASSERT_EQ(TevbDbCollectionDef::openAndCast(def, defId, ZkDb::kForWrite), Zkad::eOk);
    TevbImpCollectionDef* imp = def->getImpForWrite();
    def->clearModified();
    // Emptying a list that is already empty succeeds without marking the definition, so it causes
    // no needless save or notice.
    EXPECT_EQ(def->removeAllMembers(), Zkad::eOk);
    EXPECT_FALSE(def->isModified());
    EXPECT_EQ(imp->addMemberId(a), Zkad::eOk);
    EXPECT_TRUE(def->isModified());
    def->clearModified();
    // Adding an id a second time is no error, but it leaves both the list and the mark alone.
    EXPECT_EQ(imp->addMemberId(a), Zkad::eOk);
    EXPECT_FALSE(def->isModified());
    imp->addMemberId(b);
    EXPECT_EQ(def->getMemberCount(), 2);
    EXPECT_EQ(def->getMemberAt(1), b);
    // An index outside 0 to count - 1 gives a null id, not an error; with two members -1 and 2 are
    // the nearest such indexes.
    EXPECT_TRUE(def->getMemberAt(-1).isNull());
    EXPECT_TRUE(def->getMemberAt(2).isNull());
    def->clearModified();
    // Removing an id that is not in the list succeeds too, again without a mark.
    EXPECT_EQ(def->removeMember(ZkDbObjectId(&db, 999)), Zkad::eOk);
    EXPECT_FALSE(def->isModified());
    EXPECT_EQ(def->removeMember(a), Zkad::eOk);
    // Removal closes the gap: b moves from index 1 to index 0.
    EXPECT_EQ(def->getMemberAt(0), b);
    // The base definition adds no members of its own.
    EXPECT_EQ(def->addMember(a), Zkad::eNotImplementedYet);
    def->close();
}

TEST_F(CollectionDefTest, MembersOfAClassSkipIdsThatDoNotOpen) {
    ZkDbObjectId defId = add(new TevbDbCollectionDef);
    ZkDbObjectId rec = add(new TevbDbDictRecord), coll = add(new TevbDbCollectionDef);
    ZkDbObjectPointer<TevbDbCollectionDef> def(defId, ZkDb::kForWrite);
    def->getImpForWrite()->addMemberId(rec);
    // No object in the database has this handle. The list takes the id all the same, since adding
    // does not open the member.
    def->getImpForWrite()->addMemberId(ZkDbObjectId(&db, 4242));
    def->getImpForWrite()->addMemberId(coll);
    def.close();
    // A query: it answers on a definition open for read.
    ZkDbObjectPointer<TevbDbCollectionDef> read(defId, ZkDb::kForRead);
    std::vector<ZkDbObjectId> out;
    EXPECT_EQ(read->getMembersOfClass(TevbDbCollectionDef::desc(), out), Zkad::eOk);
    EXPECT_EQ(out, std::vector<ZkDbObjectId>{coll});
    out.clear();
    // The list is cleared first so that the second answer stands alone. A query for the record
    // class also finds the collection definition, because derived classes count, and the ids come
    // in list order.
    read->getMembersOfClass(TevbDbDictRecord::desc(), out);
    EXPECT_EQ(out, (std::vector<ZkDbObjectId>{rec, coll}));
}

TEST_F(CollectionDefTest, DxfReadsRepeatedIdsAndAnEmptyList) {
    TevbImpCollectionDef source;
    // No object stands behind handle 5; filing handles ids without opening them.
    ZkDbObjectId a(&db, 5);
    source.addMemberId(a);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
    dxf.writeObjectId(341, a); // a repeat, as a foreign writer might leave it
    TevbImpCollectionDef back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    // Reading keeps the repeat, unlike addMemberId, which drops one: the id filed by the source
    // and the one written after it make two members.
    EXPECT_EQ(back.getMemberCount(), 2);

    ZkDbDxfFiler empty(ZkDb::kBagFiler, &db);
    TevbImpCollectionDef none;
    ASSERT_EQ(none.dxfOutFields(&empty), Zkad::eOk);
    for (const ZkDbDxfItem& item : empty.items())
        EXPECT_NE(item.groupCode, 170);
    // The target still holds two members from the first read, so a count of 0 shows that reading
    // replaces the list and does not add to it.
    ASSERT_EQ(back.dxfInFields(&empty), Zkad::eOk);
    EXPECT_EQ(back.getMemberCount(), 0);
}

TEST_F(CollectionDefTest, DwgRoundTripsFlagsAndMembersAndRefusesNewerData) {
    TevbImpCollectionDef source;
    source.setFlag(true);
    source.addMemberId(ZkDbObjectId(&db, 3));
    source.addMemberId(ZkDbObjectId(&db, 8));
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(source.dwgOutFields(&dwg), Zkad::eOk);
    // Writing leaves the filer at its end, so it has to go back to the start before it is read.
    dwg.rewind();
    TevbImpCollectionDef back;
    ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_TRUE(back.isFlagSet());
    EXPECT_EQ(back.getMemberAt(1), ZkDbObjectId(&db, 8));
    TevbImpCollectionDef copy;
    EXPECT_EQ(copy.copyFrom(&back), Zkad::eOk);
    EXPECT_EQ(copy.getMemberCount(), 2);
    TevbImpDictRecord plain;
    // A source of another implementation class is refused.
    EXPECT_EQ(copy.copyFrom(&plain), Zkad::eInvalidInput);

    // Built by hand, as far as the version only: 46 is more than the implementation knows, and
    // eMakeMeProxy tells the caller to keep the data as a proxy.
    ZkDbDxfFiler newer(ZkDb::kCopyFiler, &db);
    newer.writeString(100, "TevImpDictRecord");
    newer.writeString(100, "TevbImpDictRecord");
    newer.writeInt16(170, 46);
    TevbImpCollectionDef refused;
    EXPECT_EQ(refused.dxfInFields(&newer), Zkad::eMakeMeProxy);
}

TEST_F(CollectionDefTest, AuditReportsAndNullsADanglingMember) {
    ZkDbObjectId defId = add(new TevbDbCollectionDef);
    ZkDbObjectId good = add(new TevbDbDictRecord);
    // This member does open, but it is no dictionary record. The audit counts it as an error just
    // like the id with no object, which makes two.
    ZkDbObjectId notARecord = add(new ZkDbDictionary);
    ZkDbObjectPointer<TevbDbCollectionDef> def(defId, ZkDb::kForWrite);
    def->getImpForWrite()->addMemberId(good);
    def->getImpForWrite()->addMemberId(ZkDbObjectId(&db, 4242));
    def->getImpForWrite()->addMemberId(notARecord);
    // The first pass only reports. It leaves the list as it was, so the second pass meets the same
    // two errors and can fix them.
    TevAuditInfo check(false);
    EXPECT_EQ(def->audit(&check), Zkad::eOk);
    EXPECT_EQ(check.numErrors(), 2);
    EXPECT_EQ(check.numFixes(), 0);
    ASSERT_EQ(check.reports().size(), 2u);
    EXPECT_EQ(check.reports()[0].objectId, defId);
    EXPECT_FALSE(check.reports()[0].message.empty());
    TevAuditInfo fix(true);
    def->audit(&fix);
    EXPECT_EQ(fix.numFixes(), 2);
    // Unlike removeMember, the fix keeps the places of the other members: three entries remain and
    // the good one is still at index 0.
    EXPECT_EQ(def->getMemberCount(), 3); // nulled in place
    EXPECT_TRUE(def->getMemberAt(1).isNull());
    EXPECT_TRUE(def->getMemberAt(2).isNull());
    EXPECT_EQ(def->getMemberAt(0), good);
    TevReferenceCollector ids;
    def->collectReferences(ids);
    // The nulled entries are still collected, so the count stays 3.
    EXPECT_EQ(ids.size(), 3u);
}

TEST_F(CollectionDefTest, TheDictionaryKeepsADefaultEntryThatSurvivesTheDrawingFile) {
    // The static query only looks and creates nothing. The member function below is the one that
    // gives a usable entry.
    EXPECT_TRUE(TevbDictCollectionDef::getDefaultId(&db).isNull()); // no dictionary yet
    TevbDictCollectionDef dict(&db);
    EXPECT_EQ(dict.dictionaryName(), "TEVB_COLLECTIONDEFS");
    EXPECT_TRUE(dict.keepsDefaultEntry());
    ZkDbObjectId standard = dict.getDefaultId();
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(TevbDictCollectionDef::getDefaultId(&db), standard);
    {
        // The scope closes the definition before the drawing is saved. It holds itself as a
        // member, so after reopening its member id must be the id it has in the new database.
        ZkDbObjectPointer<TevbDbCollectionDef> def(standard, ZkDb::kForWrite);
        def->getImpForWrite()->addMemberId(standard);
        def->setFlag(true);
    }
    ReopenedDrawing reopened = saveAndReopen(db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    TevbDictCollectionDef again(reopened.db.get());
    ZkDbObjectId id;
    ASSERT_EQ(again.getAt("Standard", id), Zkad::eOk);
    ZkDbObjectPointer<TevbDbCollectionDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->isFlagSet());
    EXPECT_EQ(def->getMemberCount(), 1);
    EXPECT_EQ(def->getMemberAt(0), id);
}

// A changed notice from a dictionary record marks the definition modified, open for write or
// not; another kind, or a sender that is no dictionary record, changes nothing.
TEST_F(CollectionDefTest, AChangedMemberRecordMarksTheDefinitionModified) {
    const ZkDbObjectId defId = add(new TevbDbCollectionDef);
    const ZkDbObjectId recordId = add(new TevbDbDictRecord);
    const ZkDbObjectId otherId = add(new ZkDbDictionary);
    ZkDbObject* record = nullptr;
    ZkDbObject* other = nullptr;
    ASSERT_EQ(zkdbOpenObject(record, recordId, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(zkdbOpenObject(other, otherId, ZkDb::kForRead), Zkad::eOk);
    struct Case {
        const char* what;
        ZkDb::OpenMode mode;
        ZkDbObject* sender;
        int kind;
        bool marked;
    } cases[] = {
        {"changed record, open for write", ZkDb::kForWrite, record, kTevNoticeChanged, true},
        {"changed record, open for read", ZkDb::kForRead, record, kTevNoticeChanged, true},
        {"erased record", ZkDb::kForWrite, record, kTevNoticeErased, false},
        {"no record", ZkDb::kForWrite, other, kTevNoticeChanged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the mark is done on a write open, so the definition is closed and opened again
        // in the mode of the case before it gets the notice.
        TevbDbCollectionDef* def = nullptr;
        ASSERT_EQ(TevbDbCollectionDef::openAndCast(def, defId, ZkDb::kForWrite), Zkad::eOk);
        def->clearModified();
        def->close();
        ASSERT_EQ(TevbDbCollectionDef::openAndCast(def, defId, c.mode), Zkad::eOk);
        def->notifyRelated(c.sender, c.kind, 0);
        EXPECT_EQ(def->isModified(), c.marked);
        EXPECT_EQ(def->isWriteEnabled(), c.mode == ZkDb::kForWrite); // a read open stays one
        def->close();
    }
    record->close();
    other->close();
}

// In a drawing, a member style that closes changed reaches the definitions holding it; two
// definitions holding each other do not tell each other without end.
TEST(CollectionDefNotices, AChangedMemberReachesTheDefinitionsHoldingIt) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    // Has to be in place before the style is changed, as it passes the notices on.
    TevbRgGraphDatabaseReactor reactor(db);
    auto add = [&](ZkDbObject* obj) {
        ZkDbObjectId id;
        db->addZkDbObject(id, obj);
        obj->close();
        return id;
    };
    const ZkDbObjectId style = add(new TevbDbDictRecord);
    const ZkDbObjectId first = add(new TevbDbCollectionDef);
    const ZkDbObjectId second = add(new TevbDbCollectionDef);
    const ZkDbObjectId bystander = add(new TevbDbCollectionDef);
    auto addMember = [](const ZkDbObjectId& defId, const ZkDbObjectId& member) {
        TevbDbCollectionDef* def = nullptr;
        ASSERT_EQ(TevbDbCollectionDef::openAndCast(def, defId, ZkDb::kForWrite), Zkad::eOk);
        def->getImpForWrite()->addMemberId(member);
        def->close();
    };
    // The two definitions hold each other, while only the first holds the style. The change can
    // therefore reach the second only through the first.
    addMember(first, style);
    addMember(first, second);
    addMember(second, first);
    auto clear = [](const ZkDbObjectId& id) {
        TevbDbCollectionDef* def = nullptr;
        ASSERT_EQ(TevbDbCollectionDef::openAndCast(def, id, ZkDb::kForWrite), Zkad::eOk);
        def->clearModified();
        def->close();
    };
    // Uses EXPECT because ASSERT returns without a value, which a function returning bool does not
    // allow; hence the null checks on def.
    auto modified = [](const ZkDbObjectId& id) {
        TevbDbCollectionDef* def = nullptr;
        EXPECT_EQ(TevbDbCollectionDef::openAndCast(def, id, ZkDb::kForRead), Zkad::eOk);
        const bool is = def && def->isModified();
        if (def) def->close();
        return is;
    };
    // Adding the members has marked the definitions, so the marks are cleared before the change
    // under test.
    for (const ZkDbObjectId& id : {first, second, bystander}) clear(id);
    TevbDbDictRecord* record = nullptr;
    ASSERT_EQ(TevbDbDictRecord::openAndCast(record, style, ZkDb::kForWrite), Zkad::eOk);
    record->recordModified();
    record->close();
    EXPECT_TRUE(modified(first));
    EXPECT_TRUE(modified(second)); // through the first, which changed in turn
    // It holds nothing, which shows that the notice goes to holders and not to every definition.
    EXPECT_FALSE(modified(bystander));
}

} // namespace definitions_collectiondef_test
