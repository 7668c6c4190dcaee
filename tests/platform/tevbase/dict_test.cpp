/*
 * Tests a wrapper around a named dictionary in a drawing, and the records stored in it, whose
 * texts live in an attached implementation. The dictionary is made when first needed, by a default
 * entry or by an added one, and not when the wrapper is built. The remaining tests file the record
 * texts through DWG and DXF and check what a record without an implementation answers.
 */
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "tevbase/filing.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace dict_test {

namespace {

// A record class with the base implementation, counting the defaults it is given.
class TestDictRecord : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TestDictRecord);

public:
    TestDictRecord() { attachImp(new TevImpDictRecord); }
    static ZkRxObject* create() { return new TestDictRecord; }
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override {
        ++databaseDefaults;
        return TevDbDictRecord::setDatabaseDefaults(db);
    }
    // Static because the counted record is made by the dictionary, not by the test, so no instance
    // is at hand beforehand. It keeps its value between tests and has to be set to 0 before
    // counting.
    static int databaseDefaults;
};
int TestDictRecord::databaseDefaults = 0;
ZK_RX_DEFINE_MEMBERS(TestDictRecord, TevDbDictRecord, &TestDictRecord::create)

class OtherRecord : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(OtherRecord);

public:
    // Passes 0 and attaches nothing, so this record has no implementation to hold texts; the last
    // test relies on that.
    OtherRecord() : TevDbDictRecord(0) {}
};
ZK_RX_DEFINE_MEMBERS(OtherRecord, TevDbDictRecord)

class DictTest : public ::testing::Test {
protected:
    TevDict styles{&db, "TEST_STYLES", TestDictRecord::desc(), true};
    ZkDbDatabase db;
};

} // namespace

TEST_F(DictTest, TheDefaultEntryIsMadeOnFirstUseWithTheDrawingsDefaults) {
    EXPECT_TRUE(styles.dictionaryId().isNull());
    TestDictRecord::databaseDefaults = 0;
    // Makes the dictionary and its "Standard" entry in one call, and gives the new record the
    // drawing's defaults once.
    ZkDbObjectId id = styles.getDefaultId();
    ASSERT_FALSE(id.isNull());
    EXPECT_FALSE(styles.dictionaryId().isNull());
    EXPECT_EQ(TestDictRecord::databaseDefaults, 1);
    EXPECT_EQ(styles.getDefaultId(), id); // made once
    EXPECT_EQ(styles.names(), std::vector<std::string>{"Standard"});
    ZkDbObjectPointer<TestDictRecord> rec(id, ZkDb::kForRead);
    ASSERT_TRUE(rec);
    std::string name;
    EXPECT_EQ(rec->getName(name), Zkad::eOk);
    EXPECT_EQ(name, "Standard");
}

TEST_F(DictTest, ADictionaryWithoutTheStyleFlagMakesNothing) {
    TevDict plain(&db, "TEST_PLAIN", TestDictRecord::desc(), false);
    // Asking for the default is what would create the dictionary; without the flag the answer is a
    // null id and the drawing stays unchanged.
    EXPECT_TRUE(plain.getDefaultId().isNull());
    EXPECT_TRUE(plain.dictionaryId().isNull());
    TevDict noDrawing(static_cast<ZkDbDatabase*>(nullptr), "X", TestDictRecord::desc(), true);
    // Without a drawing the style flag does not help: there is nowhere to make the entry, and the
    // id is null.
    EXPECT_FALSE(noDrawing.isUsable());
    EXPECT_TRUE(noDrawing.getDefaultId().isNull());
}

TEST_F(DictTest, AddLookUpRenameAndAnonymousNames) {
    ZkDbObjectId a, b;
    auto* first = new TestDictRecord;
    ASSERT_EQ(styles.add("Main", first, a), Zkad::eOk);
    first->close();
    std::string actual;
    auto* anon = new TestDictRecord;
    // "*A" asks for a numbered name. The entry is stored under "*A1", which the caller learns
    // through the last argument.
    ASSERT_EQ(styles.add("*A", anon, b, &actual), Zkad::eOk);
    anon->close();
    EXPECT_EQ(actual, "*A1");
    ZkDbObjectId found;
    // Names are compared without regard to case, which is also why "main" below counts as a
    // duplicate of "Main".
    EXPECT_EQ(styles.getAt("MAIN", found), Zkad::eOk);
    EXPECT_EQ(found, a);
    auto* dup = new TestDictRecord;
    ZkDbObjectId unused;
    EXPECT_EQ(styles.add("main", dup, unused), Zkad::eDuplicateKey);
    // The refused record was not taken into the drawing, so it still belongs to the test.
    delete dup;
    OtherRecord wrong;
    EXPECT_EQ(styles.add("Wrong", &wrong, unused), Zkad::eWrongObjectType);
    EXPECT_EQ(styles.add("Null", nullptr, unused), Zkad::eNullObjectPointer);
    EXPECT_EQ(styles.rename("Main", "Renamed"), Zkad::eOk);
    EXPECT_EQ(styles.rename("Main", "Again"), Zkad::eKeyNotFound);
    EXPECT_FALSE(styles.has("Main"));
    // "Renamed" and "*A1": the three refused adds left nothing behind, and add() did not make a
    // "Standard" entry.
    EXPECT_EQ(styles.entryIds().size(), 2u);
}

TEST_F(DictTest, RecordTextsFileThroughDwgAndDxf) {
    TevImpDictRecord source;
    source.setDisplayName("Supply Air");
    source.setDescription("Low pressure");
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(source.dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    TevImpDictRecord fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_EQ(fromDwg.displayName(), "Supply Air");
    EXPECT_EQ(fromDwg.description(), "Low pressure");
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
    TevImpDictRecord fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(fromDxf.description(), "Low pressure");
    TevListWriter out;
    fromDxf.list(out);
    EXPECT_EQ(out.lines().size(), 2u);
}

TEST_F(DictTest, ARecordWithoutImplementationHasNoTexts) {
    OtherRecord rec;
    // Writing reports the missing implementation, while reading just gives an empty text, so a
    // reader cannot tell it from an empty name.
    EXPECT_EQ(rec.setDisplayName("x"), Zkad::eNotApplicable);
    EXPECT_EQ(rec.displayName(), "");
    std::string name;
    // The name is the record's key in its dictionary, and this record was not put in one.
    EXPECT_EQ(rec.getName(name), Zkad::eKeyNotFound);
}

} // namespace dict_test
