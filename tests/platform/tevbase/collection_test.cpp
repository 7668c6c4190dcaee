/*
 * Exercises a named collection that owns embedded records: editing by index, filing to DWG and
 * DXF, copying, and passing validation, reference collection and unit conversion on to its
 * records. TestEntry is the record used throughout; the collection files its class name and uses
 * it to make the right object when reading back. A written filer has to be rewound before a DWG
 * read, and reads must follow the order of the writes. The last two tests cover the free filing
 * functions for lists and for a single embedded record.
 */
#include "tevbase/collection.h"
#include "tevbase/dbobject.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"

#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace collection_test {

namespace {

// An embedded record holding one length and one reference.
class TestEntry : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TestEntry);

public:
    static ZkRxObject* create() { return new TestEntry; }
    double length = 0.0;
    // Copied and reported as a reference, but not written by either filing method, so a DWG or DXF
    // round trip does not keep it.
    ZkDbObjectId ref;
    Zkad::ErrorStatus setLength(double v) { return setField(length, v); }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override {
        // The base copy goes first, and the unchecked casts below wait until it has succeeded.
        Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
        if (es != Zkad::eOk) return es;
        length = static_cast<const TestEntry*>(other)->length;
        ref = static_cast<const TestEntry*>(other)->ref;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        // The version is read first because dwgOutFields writes it first; a refused version
        // returns before length is touched.
        Zkad::ErrorStatus es = dwgInVersion(filer);
        if (es != Zkad::eOk) return es;
        filer->readDouble(&length);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        tevDwgOutVersion(filer);
        filer->writeDouble(length);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        int16_t version = 0;
        Zkad::ErrorStatus es = tevDxfInBegin(filer, desc(), &version);
        if (es != Zkad::eOk) return es;
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            // A group other than 40 ends this record's data. It belongs to whoever reads next,
            // such as the collection looking for its end marker.
            if (item.groupCode != 40) return Zkad::eEndOfObject;
            length = item.real;
            return Zkad::eOk;
        });
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        Zkad::ErrorStatus es = tevDxfOutBegin(filer, desc());
        if (es != Zkad::eOk) return es;
        return filer->writeDouble(40, length);
    }
    Zkad::ErrorStatus validate(bool deep) const override {
        // A negative length is an error only in a deep check; a shallow one passes it.
        return deep && length < 0 ? Zkad::eReferenceInvalid : Zkad::eOk;
    }
    // Adds the id even when it is null, so each record contributes exactly one entry.
    void collectReferences(TevReferenceCollector& ids) const override { ids.push_back(ref); }
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override {
        return setLength(length * data.lengthFactor());
    }
};
ZK_RX_DEFINE_MEMBERS(TestEntry, TevImpObj, &TestEntry::create)

TestEntry* entry(double length) {
    // The caller owns the new record until a collection accepts it.
    auto* e = new TestEntry;
    e->length = length;
    return e;
}

// Neither the index nor the type is checked: i must be in range and the record must be a
// TestEntry.
double lengthAt(const TevNamedCollection& c, int i) {
    return static_cast<const TestEntry*>(c.at(i))->length;
}

} // namespace

TEST(NamedCollection, IndexOperationsCheckTheirRange) {
    TevNamedCollection c("TEST_ARRAY");
    EXPECT_EQ(c.append(nullptr), Zkad::eNullObjectPointer);
    ASSERT_EQ(c.append(entry(1)), Zkad::eOk);
    ASSERT_EQ(c.insertAt(0, entry(0)), Zkad::eOk);
    // Inserting at the index equal to the count, here 2, appends.
    ASSERT_EQ(c.insertAt(2, entry(2)), Zkad::eOk);
    // A refused insert does not take ownership, so the test deletes the record itself. With three
    // records, 3 would still be a valid position and 4 is the first that is not.
    TestEntry* stray = entry(9);
    EXPECT_EQ(c.insertAt(4, stray), Zkad::eInvalidIndex);
    delete stray;
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(lengthAt(c, 0), 0);
    EXPECT_EQ(lengthAt(c, 2), 2);
    EXPECT_EQ(c.at(-1), nullptr);
    EXPECT_EQ(c.at(3), nullptr);
    EXPECT_EQ(c.removeAt(3), Zkad::eInvalidIndex);
    // Detaching hands the record to the caller, unlike removeAt. The collection then holds 1 and
    // 2, so removing index 0 leaves 2.
    std::unique_ptr<TevImpObj> detached(c.detachAt(0));
    ASSERT_TRUE(detached);
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.removeAt(0), Zkad::eOk);
    EXPECT_EQ(lengthAt(c, 0), 2);
    c.removeAll();
    EXPECT_TRUE(c.isEmpty());
}

TEST(NamedCollection, RoundTripsThroughDwgAndDxfMakingEachRecordOfItsClass) {
    TevNamedCollection c("TEST_ARRAY");
    c.append(entry(1.5));
    c.append(entry(2.5));
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
    ASSERT_EQ(c.dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    TevNamedCollection back("TEST_ARRAY");
    back.append(entry(99)); // replaced by the read
    ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(lengthAt(back, 1), 2.5);

    ZkDbDxfFiler dxf;
    ASSERT_EQ(c.dxfOutFields(&dxf), Zkad::eOk);
    dxf.writeInt16(70, 3); // the next reader's group
    ZkDbDxfItem first;
    ASSERT_EQ(dxf.readItem(&first), Zkad::eOk);
    EXPECT_TRUE(c.isStartItem(first));
    // isStartItem needed the first item, but dxfInFields expects to read the start marker itself,
    // so it is put back.
    dxf.pushBackItem();
    TevNamedCollection fromDxf("TEST_ARRAY");
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    ASSERT_EQ(fromDxf.count(), 2);
    EXPECT_EQ(lengthAt(fromDxf, 0), 1.5);
    ZkDbDxfItem next;
    // Finding group 70 here shows that the read consumed its own end marker and nothing beyond it.
    ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 70);
}

TEST(NamedCollection, BadDataIsReportedNotHalfRead) {
    {
        ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
        // The DWG form is a count followed by each record's class name and data. One record is
        // announced, but its class is unknown.
        dwg.writeInt32(1);
        dwg.writeString("NoSuchClass");
        dwg.rewind();
        TevNamedCollection c("TEST_ARRAY");
        EXPECT_EQ(c.dwgInFields(&dwg), Zkad::eMakeMeProxy);
    }
    {
        ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
        // A negative count is refused as a filer error before any record is read.
        dwg.writeInt32(-1);
        dwg.rewind();
        TevNamedCollection c("TEST_ARRAY");
        EXPECT_EQ(c.dwgInFields(&dwg), Zkad::eFilerError);
    }
    {
        ZkDbDxfFiler dxf;
        // The opening marker carries the collection's name, so a list with another name is not
        // accepted.
        dxf.writeString(102, "{OTHER_ARRAY");
        TevNamedCollection c("TEST_ARRAY");
        EXPECT_EQ(c.dxfInFields(&dxf), Zkad::eBadDxfSequence);
    }
    {
        ZkDbDxfFiler dxf; // no end marker
        // The record itself is complete; only the closing marker is absent, and that alone fails
        // the read.
        dxf.writeString(102, "{TEST_ARRAY");
        dxf.writeString(102, "TestEntry");
        dxf.writeString(100, "TestEntry");
        dxf.writeDouble(40, 1.0);
        TevNamedCollection c("TEST_ARRAY");
        EXPECT_EQ(c.dxfInFields(&dxf), Zkad::eBadDxfSequence);
    }
}

TEST(NamedCollection, CopyValidateReferencesAndUnitsReachEveryRecord) {
    ZkDbDatabase db;
    TevNamedCollection c("TEST_ARRAY");
    c.append(entry(1));
    c.append(entry(2));
    static_cast<TestEntry*>(c.at(1))->ref = ZkDbObjectId(&db, 77);
    TevNamedCollection copy("TEST_ARRAY");
    ASSERT_EQ(copy.copyFrom(c), Zkad::eOk);
    ASSERT_EQ(copy.count(), 2);
    // The copy holds records of its own, which is why converting it below turns 2 into 20 there
    // and leaves the source at 2.
    EXPECT_NE(copy.at(0), c.at(0));
    EXPECT_EQ(copy.convertUnits(TevScaleData(10.0)), Zkad::eOk);
    EXPECT_EQ(lengthAt(copy, 1), 20.0);
    EXPECT_EQ(lengthAt(c, 1), 2.0);
    TevReferenceCollector ids;
    copy.collectReferences(ids);
    // Only the second record was given a reference; the first still adds its null id, which makes
    // two.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1], ZkDbObjectId(&db, 77));
    EXPECT_EQ(copy.validate(true), Zkad::eOk);
    static_cast<TestEntry*>(copy.at(0))->length = -1;
    EXPECT_EQ(copy.validate(true), Zkad::eReferenceInvalid);
    EXPECT_EQ(copy.validate(false), Zkad::eOk);
}

TEST(NamedCollection, RecordsBelongToTheOwnersObject) {
    TevDbObject holder(0);
    TevImpObj owner;
    owner.setOwnerObject(&holder);
    TevNamedCollection c("TEST_ARRAY");
    c.setOwner(&owner);
    c.append(entry(1));
    // The record's owner is the object that owns the collection's owner, not the TevImpObj passed
    // to setOwner.
    EXPECT_EQ(c.at(0)->ownerObject(), &holder);
    std::unique_ptr<TevImpObj> out(c.detachAt(0));
    // Detaching clears the link, so the record no longer points at the holder.
    EXPECT_EQ(out->ownerObject(), nullptr);
}

TEST(ListFiling, Int32AndIdListsRoundTripAndRefuseANegativeCount) {
    ZkDbDatabase db;
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler, &db);
    std::vector<int32_t> numbers{3, -4, 5};
    // The null id in the middle checks that empty references keep their position.
    std::vector<ZkDbObjectId> ids{ZkDbObjectId(&db, 5), ZkDbObjectId(), ZkDbObjectId(&db, 9)};
    tevDwgOutInt32List(&dwg, numbers);
    tevDwgOutIdList(&dwg, ids, TevIdKind::SoftPointer);
    dwg.rewind();
    std::vector<int32_t> numbersBack;
    std::vector<ZkDbObjectId> idsBack;
    EXPECT_EQ(tevDwgInInt32List(&dwg, numbersBack), Zkad::eOk);
    // Lists are read in the order they were written, and with the same id kind.
    EXPECT_EQ(tevDwgInIdList(&dwg, idsBack, TevIdKind::SoftPointer), Zkad::eOk);
    EXPECT_EQ(numbersBack, numbers);
    EXPECT_EQ(idsBack, ids);

    ZkDbDwgFiler wrongKind(ZkDb::kCopyFiler, &db);
    tevDwgOutIdList(&wrongKind, ids, TevIdKind::SoftPointer);
    wrongKind.rewind();
    // Ids written as soft pointers cannot be read as hard pointers, even from the same database.
    EXPECT_NE(tevDwgInIdList(&wrongKind, idsBack, TevIdKind::HardPointer), Zkad::eOk);

    ZkDbDwgFiler negative(ZkDb::kCopyFiler, &db);
    negative.writeInt32(-2);
    negative.rewind();
    EXPECT_EQ(tevDwgInInt32List(&negative, numbersBack), Zkad::eFilerError);
}

TEST(EmbeddedFiling, RefusesANewerVersion) {
    TestEntry e;
    e.length = 4;
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
    ASSERT_EQ(tevDwgOutEmbedded(&dwg, e), Zkad::eOk);
    dwg.rewind();
    TestEntry back;
    ASSERT_EQ(tevDwgInEmbedded(&dwg, back), Zkad::eOk);
    EXPECT_EQ(back.length, 4);
    ZkDbDwgFiler newer(ZkDb::kCopyFiler);
    // Only a version number is written: the read stops at the refused version and never needs the
    // length that would follow.
    newer.writeInt16(46);
    newer.rewind();
    EXPECT_EQ(tevDwgInEmbedded(&newer, back), Zkad::eMakeMeProxy);
}

} // namespace collection_test
