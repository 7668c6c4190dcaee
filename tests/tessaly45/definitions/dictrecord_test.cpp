/*
 * Tests the base dictionary record and a collection definition derived from it: class
 * registration, the answers of the base queries, the flag word, the opening functions and filing.
 * Tests that need an object in a database add it through the fixture, which closes it and hands
 * back an id, and then open it again by that id. Objects made on the stack serve where no database
 * is needed, mostly as the target of a read.
 */
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/dictrecord.h"

#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_dictrecord_test {

namespace {

// GoogleTest builds a new fixture for every test, so each one starts with its own database and no
// id carries over from another.
class DictRecordTest : public ::testing::Test {
protected:
    // The database takes over the object, which is still open after the add. It is closed here
    // because a later open for write would otherwise conflict with it; use the returned id from
    // then on, not the pointer.
    template <class T> ZkDbObjectId add(T* obj) {
        ZkDbObjectId id;
        db.addZkDbObject(id, obj);
        obj->close();
        return id;
    }
    ZkDbDatabase db;
};

} // namespace

TEST_F(DictRecordTest, ClassesAreRegisteredWithTheirNamesIdsAndVersions) {
    ASSERT_NE(TevbDbDictRecord::desc(), nullptr);
    EXPECT_EQ(TevbDbDictRecord::desc()->dxfName(), "TEVB_DICT_RECORD");
    EXPECT_EQ(TevbDbDictRecord::desc()->proxyFlags(), 129);
    EXPECT_EQ(TevbDbCollectionDef::desc()->dxfName(), "TEVB_COLLECTIONDEF");
    EXPECT_EQ(TevbDbCollectionDef::desc()->myParent(), TevbDbDictRecord::desc());
    EXPECT_EQ(tevPersistentIdOf(TevbImpDictRecord::desc()), 10004);
    EXPECT_EQ(tevPersistentIdOf(TevbImpCollectionDef::desc()), 10005);
    TevbDbCollectionDef def;
    EXPECT_EQ(def.getFirstVersion(), 30);
    EXPECT_EQ(def.getCurrentVersion(), 45);
    EXPECT_NE(TevbImpCollectionDef::cast(def.imp()), nullptr);
}

TEST_F(DictRecordTest, TheBaseQueriesAnswerNotApplicable) {
    TevbDbDictRecord rec;
    ZkDbObjectId id;
    double d = 0;
    EXPECT_EQ(rec.getStartProfileId(0, id), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getProfileId(id), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getEndProfileId(1, id), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getEndProfileId(id), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getDimension(1, d), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getConnectorDimension(1, d), Zkad::eInvalidInput);
    EXPECT_EQ(rec.getPartCatalogData(), nullptr);
    // The base does not answer uniformly: the queries above refuse their input, this setter
    // reports that it is not implemented, and setting a classification succeeds.
    EXPECT_EQ(rec.setPartCatalogData(nullptr), Zkad::eNotImplementedYet);
    EXPECT_EQ(rec.setClassification(3), Zkad::eOk);
    EXPECT_FALSE(rec.impForRead<TevbImpDictRecord>()->queryOption());
}

TEST_F(DictRecordTest, SetFlagTouchesOnlyBitZeroAndMarksAChange) {
    ZkDbObjectId id = add(new TevbDbDictRecord);
    TevbDbDictRecord* rec = nullptr;
    ASSERT_EQ(TevbDbDictRecord::openAndCast(rec, id, ZkDb::kForWrite), Zkad::eOk);
    // Other bits come from a file and stay as they are.
    ZkDbDxfFiler dxf;
    // Reading expects both class markers, base level first, ahead of the group 90 flag word. The
    // value 6 is binary 110: bits 1 and 2 set, bit 0 clear.
    dxf.writeString(100, "TevImpDictRecord");
    dxf.writeString(100, "TevbImpDictRecord");
    dxf.writeInt32(90, 6);
    ASSERT_EQ(rec->imp()->dxfInFields(&dxf), Zkad::eOk);
    rec->clearModified();
    // Bit 0 is already clear, so this call succeeds without marking the object modified. The
    // modified mark was cleared just before, so that the read does not count as a change.
    EXPECT_EQ(rec->setFlag(false), Zkad::eOk);
    EXPECT_FALSE(rec->isModified());
    EXPECT_EQ(rec->setFlag(true), Zkad::eOk);
    EXPECT_TRUE(rec->isModified());
    EXPECT_TRUE(rec->isFlagSet());
    // 6 | 1 = 7, and clearing bit 0 again gives back 6, with bits 1 and 2 untouched throughout.
    EXPECT_EQ(rec->impForRead<TevbImpDictRecord>()->flagWord(), 7u);
    rec->setFlag(false);
    EXPECT_EQ(rec->impForRead<TevbImpDictRecord>()->flagWord(), 6u);
    rec->close();
}

TEST_F(DictRecordTest, OpeningFunctionsCheckTheClass) {
    ZkDbObjectId dict = add(new ZkDbDictionary);
    TevbDbDictRecord* rec = nullptr;
    EXPECT_EQ(TevbDbDictRecord::openAndCast(rec, dict, ZkDb::kForRead), Zkad::eWrongObjectType);
    EXPECT_EQ(rec, nullptr);
    // The dictionary was closed again: a write open succeeds.
    ZkDbObjectPointer<ZkDbDictionary> reopened(dict, ZkDb::kForWrite);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(TevbDbDictRecord::openAndCastInTransaction(rec, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    // The transaction variant reports a wrong class as invalid input, where openAndCast reports a
    // wrong object type, so callers cannot test both for the same status.
    EXPECT_EQ(TevbDbDictRecord::openAndCastInTransaction(rec, dict, ZkDb::kForRead),
              Zkad::eInvalidInput);
    ZkDbObjectId plain = add(new TevbDbDictRecord);
    TevbDbCollectionDef* def = nullptr;
    // A plain base record is refused as well: the object must be of the requested class or derived
    // from it.
    EXPECT_EQ(TevbDbCollectionDef::openAndCast(def, plain, ZkDb::kForRead), Zkad::eWrongObjectType);
}

TEST_F(DictRecordTest, DatabaseLevelsFileTheirVersionWords) {
    ZkDbObjectId id = add(new TevbDbCollectionDef);
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &db);
    {
        ZkDbObjectPointer<TevbDbCollectionDef> def(id, ZkDb::kForRead);
        ASSERT_EQ(def->dwgOutFields(&dwg), Zkad::eOk);
    }
    dwg.rewind();
    TevbDbCollectionDef back;
    EXPECT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    // Reaching the end shows that reading takes exactly as much as writing put out, across every
    // class level.
    EXPECT_TRUE(dwg.atEnd());
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    {
        ZkDbObjectPointer<TevbDbCollectionDef> def(id, ZkDb::kForRead);
        ASSERT_EQ(def->dxfOutFields(&dxf), Zkad::eOk);
    }
    std::vector<std::string> markers;
    for (const ZkDbDxfItem& item : dxf.items())
        if (item.groupCode == 100) markers.push_back(item.text);
    // The implementation levels come first, from base to derived, and the database levels follow
    // in the same order. A reader depends on this sequence.
    EXPECT_EQ(markers, (std::vector<std::string>{"TevImpDictRecord", "TevbImpDictRecord",
                                                 "TevbImpCollectionDef", "TevbDbDictRecord",
                                                 "TevbDbCollectionDef"}));
    TevbDbCollectionDef fromDxf;
    EXPECT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
}

} // namespace definitions_dictrecord_test
