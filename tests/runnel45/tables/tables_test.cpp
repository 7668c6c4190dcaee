/*
 * Checks three kinds of table kept in a drawing: fixture units found by name and type, sanitary
 * pipes in separate stack, branch and offset lists found by size, and supply rows that each hold a
 * list of lengths. The tests add a table under a key, open it by id for write to fill it, and
 * often open it again for read to query it. They cover the keys and index limits of the rows, unit
 * conversion, ownership of rows, filing in DWG and DXF form, and the default entries of the table
 * dictionaries.
 */
#include "runnel45/tables/fixtureunittable.h"
#include "runnel45/tables/sanitarytable.h"
#include "runnel45/tables/supplytable.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tables_tables_test {

namespace {

// gtest builds a new fixture for each test, so a key such as "S" can be used again in another test
// without meeting an earlier table.
class RunnelTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

    // Puts a new, default-constructed table into the drawing and hands back only its id; the
    // caller opens it in the mode it needs.
    template <class T> ZkDbObjectId addTable(const char* key) {
        return drawing.addToNamedObjects(key, new T);
    }

    // One table of each kind, each list holding rows.
    struct Filled {
        ZkDbObjectId fixture, sanitary, supply;
    };
    // The three pointers are local, so the tables are closed on return and callers can open or
    // file them by id. Each sanitary list gets a row, the offset list included, because the test
    // with an unknown row class looks for the name of that last list's class in the filed bytes.
    Filled addFilledTables() {
        Filled t{addTable<TevbDbFixtureUnitTableDef>("F"),
                 addTable<TevbDbSanitaryPipeTableDef>("S"),
                 addTable<TevbDbSupplyPipeTableDef>("U")};
        ZkDbObjectPointer<TevbDbFixtureUnitTableDef> f(t.fixture, ZkDb::kForWrite);
        f->setRecord("bath", 1, 2.0, 3.0, 4.0);
        f->setRecord("shower", 2, 1.0, 1.0, 1.0);
        ZkDbObjectPointer<TevbDbSanitaryPipeTableDef> s(t.sanitary, ZkDb::kForWrite);
        s->setStackRecord(3.0, 1.0, 2.0);
        s->setBranchRecord(2.0, 1.0);
        s->setOffsetRecord(4.0, 1.0, 2.0, 3.0);
        ZkDbObjectPointer<TevbDbSupplyPipeTableDef> u(t.supply, ZkDb::kForWrite);
        // The caller makes the row and the table owns it once appendRecord answers eOk, so it is
        // not deleted here.
        auto* row = new TevbEquivPipeLengthRecord;
        row->setName("valve");
        row->appendLength(1.5);
        EXPECT_EQ(u->appendRecord(row), Zkad::eOk);
        return t;
    }

    TestDrawing drawing;
};

} // namespace

// A row's key is its name, ignoring case, together with its type. Setting a key that exists
// changes the values in place, and a type outside 16 bits adds no row.
TEST_F(RunnelTablesTest, FixtureRowsByNameIgnoringCaseAndType) {
    ZkDbObjectId id = addTable<TevbDbFixtureUnitTableDef>("FIXTURES");
    {
        ZkDbObjectPointer<TevbDbFixtureUnitTableDef> table(id, ZkDb::kForWrite);
        ASSERT_TRUE(table);
        table->setRecord("lavatory", 2, 1.0, 2.0, 3.0);
        table->setRecord("LAVATORY", 2, 4.0, 5.0, 6.0); // same row: values only
        table->setRecord("lavatory", 3, 7.0, 8.0, 9.0); // another type: a second row
        table->setRecord("sink", 65536, 1.0, 1.0, 1.0); // a type 16 bits cannot keep
        table->setRecord("sink", -1, 1.0, 1.0, 1.0);
        // Five calls leave two rows: the first and third add one each, the second changes the
        // first row, and the last two are refused.
        EXPECT_EQ(table->getRecordCount(), 2);
    }
    // Queries answer on a table open for read.
    ZkDbObjectPointer<TevbDbFixtureUnitTableDef> table(id, ZkDb::kForRead);
    ASSERT_TRUE(table);
    struct Case {
        const char* name;
        int type;
        Zkad::ErrorStatus want;
        double value1;
    };
    // 65536 & 0xFFFF is 0, so that case shows the refused "sink" was not kept with its type cut to
    // 16 bits. The -1.0 in the failing cases is the preset value, which a failed lookup must leave
    // alone.
    const Case cases[] = {
        {"Lavatory", 2, Zkad::eOk, 4.0},
        {"lavatory", 3, Zkad::eOk, 7.0},
        {"lavatory", 4, Zkad::eKeyNotFound, -1.0},
        {"sink", 65536 & 0xFFFF, Zkad::eKeyNotFound, -1.0},
        {"", 0, Zkad::eKeyNotFound, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double v1 = -1.0, v2 = -1.0, v3 = -1.0;
        EXPECT_EQ(table->lookup(c.name, c.type, v1, v2, v3), c.want);
        EXPECT_EQ(v1, c.value1);
    }
    std::string name;
    int type = -1;
    double v1 = -1.0, v2 = -1.0, v3 = -1.0;
    // Row 0 has the spelling of the first call and the values of the second, hence 6.0 for the
    // third value.
    ASSERT_EQ(table->getRecordAt(0, name, type, v1, v2, v3), Zkad::eOk);
    EXPECT_EQ(name, "lavatory"); // the change of case alone was not stored
    EXPECT_EQ(type, 2);
    EXPECT_EQ(v3, 6.0);
    // With two rows, 2 is the first index past the end.
    EXPECT_EQ(table->getRecordAt(2, name, type, v1, v2, v3), Zkad::eIndexOutOfRange);
    EXPECT_EQ(table->getRecordAt(-1, name, type, v1, v2, v3), Zkad::eIndexOutOfRange);
    // Changes need write.
    EXPECT_EQ(table->removeRecordAt(0), Zkad::eWasNotOpen);
}

TEST_F(RunnelTablesTest, FixtureRowsAreRemovedAndValuesSetByIndex) {
    ZkDbObjectPointer<TevbDbFixtureUnitTableDef> table(addTable<TevbDbFixtureUnitTableDef>("F"),
                                                       ZkDb::kForWrite);
    ASSERT_TRUE(table);
    for (const char* name : {"a", "b", "c"})
        table->setRecord(name, 1, 0.0, 0.0, 0.0);
    table->setValuesAt(3, 9.0, 9.0, 9.0); // index equal to the count: nothing, no status
    // Index 1 is row "b", so the lookup of "B" below must give 6.0 as its second value.
    table->setValuesAt(1, 5.0, 6.0, 7.0);
    double v1 = 0, v2 = 0, v3 = 0;
    ASSERT_EQ(table->lookup("B", 1, v1, v2, v3), Zkad::eOk);
    EXPECT_EQ(v2, 6.0);
    EXPECT_EQ(table->removeRecordAt(3), Zkad::eIndexOutOfRange);
    EXPECT_EQ(table->removeAllRecords(), Zkad::eOk);
    EXPECT_EQ(table->getRecordCount(), 0);
    EXPECT_EQ(table->lookup("a", 1, v1, v2, v3), Zkad::eKeyNotFound);
}

// A size is the only key of a sanitary row. Setting a size again changes its row, and a lookup
// accepts a size that differs from the stored one by a very small amount.
TEST_F(RunnelTablesTest, SanitaryListsMatchSizesWithinTolerance) {
    ZkDbObjectId id = addTable<TevbDbSanitaryPipeTableDef>("SANITARY");
    {
        ZkDbObjectPointer<TevbDbSanitaryPipeTableDef> table(id, ZkDb::kForWrite);
        ASSERT_TRUE(table);
        table->setStackRecord(3.0, 1.0, 2.0);
        table->setStackRecord(3.0, 10.0, 20.0); // one row, its values changed
        table->setStackRecord(4.0, 5.0, 6.0);
        // Entered in falling order on purpose: index 1 must give 2.0 below, which shows that rows
        // keep the order of entry and are not sorted by size.
        table->setBranchRecord(4.0, 1.5);
        table->setBranchRecord(2.0, 0.5);
        table->setOffsetRecord(4.0, 1.0, 2.0, 3.0);
        EXPECT_EQ(table->getStackRecordCount(), 2);
    }
    ZkDbObjectPointer<TevbDbSanitaryPipeTableDef> table(id, ZkDb::kForRead);
    ASSERT_TRUE(table);
    struct Case {
        double size;
        Zkad::ErrorStatus want;
        double value1;
    };
    // Against the stored 4.0, a difference of 0.000000005 on either side still matches, while
    // 0.00000002 does not, so the tolerance lies between the two.
    const Case cases[] = {
        {3.0, Zkad::eOk, 10.0},
        {4.000000005, Zkad::eOk, 5.0},
        {3.999999995, Zkad::eOk, 5.0},
        {4.00000002, Zkad::eKeyNotFound, -1.0},
        {0.0, Zkad::eKeyNotFound, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        double v1 = -1.0, v2 = -1.0;
        EXPECT_EQ(table->lookupStack(c.size, v1, v2), c.want);
        EXPECT_EQ(v1, c.value1);
    }
    double size = -1, v1 = -1, v2 = -1, v3 = -1;
    EXPECT_EQ(table->getBranchRecordAt(1, size, v1), Zkad::eOk);
    EXPECT_EQ(size, 2.0);
    EXPECT_EQ(table->getOffsetRecordAt(0, size, v1, v2, v3), Zkad::eOk);
    EXPECT_EQ(v3, 3.0);
    EXPECT_EQ(table->getOffsetRecordAt(1, size, v1, v2, v3), Zkad::eIndexOutOfRange);
    // 2.0 is a size in the branch list only; a lookup in the offset list must not find it there.
    EXPECT_EQ(table->lookupOffset(2.0, v1, v2, v3), Zkad::eKeyNotFound);
}

// Clearing the branch list must leave the other two lists whole. Unit conversion must multiply the
// sizes and leave the other values of a row as they are.
TEST_F(RunnelTablesTest, SanitaryListsAreSeparateAndScaleTheirSizesOnly) {
    ZkDbObjectPointer<TevbDbSanitaryPipeTableDef> table(addTable<TevbDbSanitaryPipeTableDef>("S"),
                                                        ZkDb::kForWrite);
    ASSERT_TRUE(table);
    table->setStackRecord(3.0, 1.0, 2.0);
    table->setBranchRecord(3.0, 1.0);
    table->setBranchRecord(4.0, 1.0);
    table->setOffsetRecord(3.0, 1.0, 2.0, 3.0);
    EXPECT_EQ(table->removeAllBranchRecords(), Zkad::eOk);
    EXPECT_EQ(table->getBranchRecordCount(), 0);
    EXPECT_EQ(table->getStackRecordCount(), 1);
    EXPECT_EQ(table->getOffsetRecordCount(), 1);

    // Conversion is called on the implementation object, which is asked for through a table open
    // for write.
    TevbImpSanitaryPipeTableDef* imp = table->getImpForWrite();
    ASSERT_NE(imp, nullptr);
    // The factor of 10 is present but switched off, so the size must stay 3.0. The later call with
    // the scale in force turns 3.0 into 30.0, while the second value stays 2.0.
    TevScaleData noScale(10.0);
    noScale.hasScale = false;
    EXPECT_EQ(imp->convertUnits(noScale), Zkad::eOk);
    double size = 0, v1 = 0, v2 = 0, v3 = 0;
    ASSERT_EQ(table->getStackRecordAt(0, size, v1, v2), Zkad::eOk);
    EXPECT_EQ(size, 3.0);
    EXPECT_EQ(imp->convertUnits(TevScaleData(10.0)), Zkad::eOk);
    ASSERT_EQ(table->getStackRecordAt(0, size, v1, v2), Zkad::eOk);
    EXPECT_EQ(size, 30.0);
    EXPECT_EQ(v2, 2.0);
    ASSERT_EQ(table->getOffsetRecordAt(0, size, v1, v2, v3), Zkad::eOk);
    EXPECT_EQ(size, 30.0);
    EXPECT_EQ(v3, 3.0);
}

// Works on a row that belongs to no table, so its own limits show without any open mode playing a
// part.
TEST_F(RunnelTablesTest, SupplyRowsLengthsAndCodes) {
    TevbEquivPipeLengthRecord row;
    EXPECT_EQ(row.appendLength(1.0), Zkad::eOk);
    EXPECT_EQ(row.insertLengthAt(1, 2.0), Zkad::eOk); // index equal to the count appends
    // The row holds 1.0 and 2.0 here, so 2 is the highest index an insert accepts. The insert at 0
    // further down then puts 0.5 in front of both.
    EXPECT_EQ(row.insertLengthAt(3, 3.0), Zkad::eIndexOutOfRange);
    EXPECT_EQ(row.insertLengthAt(-1, 3.0), Zkad::eIndexOutOfRange);
    EXPECT_EQ(row.insertLengthAt(0, 0.5), Zkad::eOk);
    // The 9.0 already in the vector must be gone afterwards: getLengths replaces the contents and
    // does not add to them.
    std::vector<double> lengths{9.0};
    EXPECT_EQ(row.getLengths(lengths), Zkad::eOk);
    EXPECT_EQ(lengths, (std::vector<double>{0.5, 1.0, 2.0}));
    double value = -1;
    EXPECT_EQ(row.getLengthAt(3, value), Zkad::eIndexOutOfRange);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(row.removeLengthAt(0), Zkad::eOk);
    // After the removal two lengths are left. An index equal to the count is accepted for an
    // insert, but not for a removal.
    EXPECT_EQ(row.removeLengthAt(2), Zkad::eIndexOutOfRange);
    // 65535 is the largest value 16 bits hold. The two refused calls after it must leave this code
    // in place.
    EXPECT_EQ(row.setCode(65535), Zkad::eOk);
    EXPECT_EQ(row.setCode(65536), Zkad::eIndexOutOfRange); // filed in 16 bits
    EXPECT_EQ(row.setCode(-1), Zkad::eIndexOutOfRange);
    EXPECT_EQ(row.getCode(), 65535);
    EXPECT_EQ(row.setName("Tee"), Zkad::eOk);
    EXPECT_EQ(row.setName("TEE"), Zkad::eOk);
    EXPECT_EQ(row.getName(), "TEE"); // case counts

    TevScaleData off(2.0);
    off.hasScale = false;
    EXPECT_EQ(row.convertUnits(off), Zkad::eOk);
    EXPECT_EQ(row.getLengths(lengths), Zkad::eOk);
    EXPECT_EQ(lengths, (std::vector<double>{1.0, 2.0}));
    // With the scale in force, 1.0 and 2.0 become 2.0 and 4.0; the code is no length and stays
    // 65535.
    EXPECT_EQ(row.convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_EQ(row.getLengths(lengths), Zkad::eOk);
    EXPECT_EQ(lengths, (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(row.getCode(), 65535);
}

// A row passes to the table only when the call answers eOk. After any other status the caller
// still owns it, so the refused calls are given get() and only the calls expected to succeed are
// given release().
TEST_F(RunnelTablesTest, SupplyTableOwnsWhatItTakesAndLeavesWhatItRefuses) {
    ZkDbObjectId id = addTable<TevbDbSupplyPipeTableDef>("SUPPLY");
    auto row = std::make_unique<TevbEquivPipeLengthRecord>();
    row->setName("first");
    {
        // Open for read, the table takes nothing: the row stays ours.
        ZkDbObjectPointer<TevbDbSupplyPipeTableDef> table(id, ZkDb::kForRead);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->appendRecord(row.get()), Zkad::eWasNotOpen);
        EXPECT_EQ(table->getRecordCount(), 0);
    }
    ZkDbObjectPointer<TevbDbSupplyPipeTableDef> table(id, ZkDb::kForWrite);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->appendRecord(nullptr), Zkad::eNullObjectPointer);
    // A plain pointer to the row, kept for the identity checks after the table has taken it. It
    // must not be used once another row has replaced this one.
    TevbEquivPipeLengthRecord* held = row.get();
    ASSERT_EQ(table->appendRecord(row.release()), Zkad::eOk);
    EXPECT_EQ(table->appendRecord(held), Zkad::eInvalidInput); // not owned twice
    // Both arguments are bad here; the null row is reported before the index is.
    EXPECT_EQ(table->setRecordAt(5, nullptr), Zkad::eNullObjectPointer);
    auto second = std::make_unique<TevbEquivPipeLengthRecord>();
    // The table holds one row, so index 1 equals the count. setRecordAt only replaces and does not
    // append, and second stays with the caller for the later call.
    EXPECT_EQ(table->setRecordAt(1, second.get()), Zkad::eIndexOutOfRange);
    EXPECT_EQ(table->setRecordAt(0, held), Zkad::eOk); // the same row: nothing deleted
    second->setName("second");
    ASSERT_EQ(table->setRecordAt(0, second.release()), Zkad::eOk);
    ASSERT_EQ(table->getRecordCount(), 1);
    EXPECT_EQ(table->getRecordAt(0)->getName(), "second");
    EXPECT_EQ(table->getRecordAt(1), nullptr);
    EXPECT_EQ(table->removeRecordAt(1), Zkad::eIndexOutOfRange);
    EXPECT_EQ(table->removeAllRecords(), Zkad::eOk);
    EXPECT_EQ(table->getRecordCount(), 0);
}

TEST_F(RunnelTablesTest, RowsReadFromDxfKeepFileOrderAndRefuseNewerVersions) {
    TevbEquivPipeLengthRecord row;
    row.setCode(7);
    row.setName("Elbow");
    // Falling values, so that a reader that sorted or reversed the lengths would be noticed.
    for (double v : {5.0, 4.0, 3.0, 2.0, 1.0})
        row.appendLength(v);
    // The same filer is written and then read. It is of the copy kind: a DXF filer of the file
    // kind is not answered with eOk by the tables, as the round trip test shows.
    ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
    ASSERT_EQ(row.dxfOutFields(&out), Zkad::eOk);
    TevbEquivPipeLengthRecord back;
    ASSERT_EQ(back.dxfInFields(&out), Zkad::eOk);
    std::vector<double> lengths;
    back.getLengths(lengths);
    EXPECT_EQ(lengths, (std::vector<double>{5.0, 4.0, 3.0, 2.0, 1.0}));
    EXPECT_EQ(back.getCode(), 7);

    // A row written by class version 41 is newer than this one: 301.
    for (TevImpObj* record :
         std::initializer_list<TevImpObj*>{new TevbFixtUnitRecord, new TevbStackPipeRecord,
                                           new TevbEquivPipeLengthRecord}) {
        // Takes over the row made in the loop's list, so it is deleted at the end of the pass,
        // also when an assertion ends the test early.
        std::unique_ptr<TevImpObj> owned(record);
        ZkDbDwgFiler filer(ZkDb::kFileFiler, drawing.get());
        ASSERT_EQ(record->dwgOutFields(&filer), Zkad::eOk);
        std::vector<uint8_t> bytes = filer.bytes();
        // Finds the 16-bit items that hold 40, this module's class version. The first is taken as
        // the version and replaced by 41; the list must not be empty, or front() would have
        // nothing to give.
        std::vector<size_t> versions = int16ItemsHolding(bytes, 40);
        ASSERT_FALSE(versions.empty());
        ZkDbDwgFiler in(ZkDb::kFileFiler, drawing.get());
        in.setBytes(withInt16Item(bytes, versions.front(), 41));
        EXPECT_EQ(record->dwgInFields(&in), Zkad::eMakeMeProxy) << record->isA()->name();
    }
}

// A table whose last list holds a row of a class this module does not know asks to be kept as a
// proxy, as a newer row does, so that the drawing still opens: the sanitary table read on past
// the unknown row and answered a filer error, and the drawing was refused as corrupt.
TEST_F(RunnelTablesTest, ATableWithARowOfAnUnknownClassIsRefused) {
    const Filled t = addFilledTables();
    // Each table is paired with the row class of its last list, which for the sanitary table is
    // the offset list.
    const std::pair<ZkDbObjectId, std::string> cases[] = {{t.fixture, "TevbFixtUnitRecord"},
                                                          {t.sanitary, "TevbOffsetPipeRecord"},
                                                          {t.supply, "TevbEquivPipeLengthRecord"}};
    for (const auto& [id, rowClass] : cases) {
        std::vector<uint8_t> bytes = dwgBytesOf(id, ZkDb::kFileFiler);
        // The class name stands as plain characters in the filed bytes, and the first place found
        // is changed, so that TevbFixtUnitRecord becomes TevbFixtUnitRecorX. Keeping the length
        // leaves the bytes after it where they were. The assertion below must come before the
        // write, since end() cannot be written through.
        const auto at = std::search(bytes.begin(), bytes.end(), rowClass.begin(), rowClass.end());
        ASSERT_NE(at, bytes.end()) << rowClass;
        *(at + rowClass.size() - 1) = 'X'; // the same length, no such class
        // Opened as a plain ZkDbObject so that one loop serves all three classes, and for write
        // because reading fields changes the object.
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
        ASSERT_TRUE(obj);
        ZkDbDwgFiler in(ZkDb::kFileFiler, drawing.get());
        in.setBytes(bytes);
        EXPECT_EQ(obj->dwgInFields(&in), Zkad::eMakeMeProxy) << rowClass;
    }
}

// The tables are filled beforehand, since empty lists would not show whether rows survive filing.
// Every route must give back the bytes the table filed at the start.
TEST_F(RunnelTablesTest, TablesOfRowsRoundTripAndReopenEqual) {
    const Filled t = addFilledTables();
    for (const ZkDbObjectId& id : {t.fixture, t.sanitary, t.supply}) {
        std::vector<uint8_t> bytes = dwgBytesOf(id);
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        ASSERT_TRUE(obj);
        for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), type), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes));
        // A DXF filer of the file kind must not be answered with eOk, which is why the DXF round
        // trip above uses a copy.
        ZkDbDxfFiler file(ZkDb::kFileFiler, drawing.get());
        EXPECT_NE(obj->dxfOutFields(&file), Zkad::eOk);
    }
    // Saving the whole drawing also takes in how the tables are stored beside other objects. The
    // status is checked first because the database pointer is used right after it.
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    EXPECT_EQ(describeDrawing(*reopened.db), describeDrawing(drawing.db()));
}

// Each table dictionary gives its default entry to a caller holding only the drawing, the
// same entry a caller holding an object of the drawing gets; without a drawing, the null id.
TEST_F(RunnelTablesTest, TableDictionariesGiveTheirDefaultEntryForADrawing) {
    using ByDrawing = Zkad::ErrorStatus (*)(ZkDbObjectId&, ZkDbDatabase*);
    using ByObject = Zkad::ErrorStatus (*)(ZkDbObjectId&, const ZkDbObject*);
    struct Case {
        // Serves only as the label of a failing case; the dictionary itself is reached through the
        // two functions.
        const char* dictionary;
        ZkRxClass* record;
        // getDefaultId is overloaded, and the type of the field being filled selects the overload,
        // so the same expression can stand twice in each case.
        ByDrawing byDrawing;
        ByObject byObject;
    };
    const Case cases[] = {
        {"TEVB_FIXTUREUNITTABLEDEFS", TevbDbFixtureUnitTableDef::desc(),
         &TevbDictFixtureUnitTableDef::getDefaultId, &TevbDictFixtureUnitTableDef::getDefaultId},
        {"TEVB_SANITARYPIPETABLEDEFS", TevbDbSanitaryPipeTableDef::desc(),
         &TevbDictSanitaryPipeTableDef::getDefaultId, &TevbDictSanitaryPipeTableDef::getDefaultId},
        {"TEVB_SUPPLYPIPETABLEDEFS", TevbDbSupplyPipeTableDef::desc(),
         &TevbDictSupplyPipeTableDef::getDefaultId, &TevbDictSupplyPipeTableDef::getDefaultId},
    };
    // One fixture unit table serves as the caller's object for all three dictionaries: what counts
    // is the drawing it belongs to, not its class.
    const ZkDbObjectId other = addTable<TevbDbFixtureUnitTableDef>("OTHER");
    ZkDbObjectPointer<ZkDbObject> member(other, ZkDb::kForRead);
    ASSERT_TRUE(member);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dictionary);
        ZkDbObjectId id;
        EXPECT_EQ(c.byDrawing(id, drawing.get()), Zkad::eOk);
        ASSERT_FALSE(id.isNull());
        {
            ZkDbObjectPointer<ZkDbObject> entry(id, ZkDb::kForRead);
            ASSERT_TRUE(entry);
            EXPECT_TRUE(entry->isKindOf(c.record));
        }
        ZkDbObjectId same;
        EXPECT_EQ(c.byObject(same, member.object()), Zkad::eOk);
        EXPECT_EQ(same, id);
        // Starts as a valid id, so that a null id afterwards shows the call cleared it and did not
        // merely leave it untouched.
        ZkDbObjectId none = id;
        EXPECT_EQ(c.byDrawing(none, nullptr), Zkad::eNoDatabase);
        EXPECT_TRUE(none.isNull());
    }
}

} // namespace tables_tables_test
