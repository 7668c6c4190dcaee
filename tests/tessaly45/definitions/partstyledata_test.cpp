/*
 * Checks a part style record that keeps a start and an end profile reference, two rotations, two
 * dimensions, a code and two flags. Some tests use a bare record. The fixture tests attach one to
 * a holder object in a drawing, because change marking, deep validation and audit go through the
 * owner. An end that is not set is stored as a null id and a rotation of -100. The plain getters
 * resolve these to the start's values, while the stored getters return them raw. The filing tests
 * write a record, or a hand-built stream, to a filer and read it back into a fresh record.
 */
#include "tessaly45/definitions/partstyledata.h"

#include "tevbase/dbobject.h"
#include "tessaly45/definitions/profiledef.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_partstyledata_test {

namespace {

using ProfileDefClass = TevbDbProfileDef;

// A drawing with two profile definitions, a plain object that is none, and one holder object
// that owns the record under test.
class PartStyleDataTest : public ::testing::Test {
protected:
    // The record is attached before the holder joins the drawing, and the holder alone stays open,
    // so tests can change the record and watch the holder's modified flag. The other objects are
    // closed at once and serve only as reference targets.
    void SetUp() override {
        defA = addObject(new ProfileDefClass);
        defB = addObject(new ProfileDefClass);
        notADef = addObject(new ZkDbDictionary);
        holder = new TevDbObject;
        record = new TevbPartStyleData;
        holder->attachImp(record);
        holderId = addObject(holder, false);
    }
    // The check skips the close when the holder is no longer open for write.
    void TearDown() override {
        if (holder->isWriteEnabled()) holder->close();
    }

    // A failed add is recorded without stopping, so the rest of the set-up still runs. Pass false
    // for close only if something else closes the object later, as TearDown does for the holder.
    ZkDbObjectId addObject(ZkDbObject* obj, bool close = true) {
        ZkDbObjectId id;
        EXPECT_EQ(db.addZkDbObject(id, obj), Zkad::eOk);
        if (close) obj->close();
        return id;
    }

    ZkDbDatabase db, otherDb;
    ZkDbObjectId defA, defB, notADef, holderId;
    TevDbObject* holder = nullptr; // open for write while a test runs
    TevbPartStyleData* record = nullptr;
};

} // namespace

TEST(TevbPartStyleData, ANewRecordFollowsTheStartAtTheEnd) {
    TevbPartStyleData r;
    EXPECT_TRUE(r.getEndProfileId().isNull());
    EXPECT_EQ(r.storedEndRotation(), -100.0);
    EXPECT_EQ(r.getEndRotation(), 0.0);
    EXPECT_EQ(r.getFirstVersion(), 31);
    ZkDbDatabase db;
    // These ids carry bare handles with no object behind them. The setters take them anyway, since
    // whether the target exists and has the right class is left to validation.
    ZkDbObjectId start(&db, 0x2A), end(&db, 0x2B);
    r.setStartProfileId(start);
    r.setStartRotation(0.5);
    EXPECT_EQ(r.getEndProfileId(), start);
    EXPECT_EQ(r.getEndRotation(), 0.5);
    r.setEndProfileId(end);
    EXPECT_EQ(r.getEndProfileId(), end);
    // The null id makes the end follow the start again.
    r.setEndProfileId(ZkDbObjectId());
    EXPECT_EQ(r.getEndProfileId(), start);
}

// The cases bracket the tolerance: a value 1e-9 away from the marker still means "follow the
// start" and yields 0.25, while one 0.01 away is a real rotation. Zero is a real rotation too, not
// an unset one. The stored value is kept exactly as given, even when it counts as the marker.
TEST(TevbPartStyleData, TheEndRotationMarkerIsMinusOneHundredWithinTolerance) {
    struct Case {
        double stored;
        double want;
    } cases[] = {
        {-100.0, 0.25}, {-100.000000001, 0.25}, {-99.99, -99.99}, {-100.1, -100.1}, {0.0, 0.0},
    };
    for (const Case& c : cases) {
        TevbPartStyleData r;
        r.setStartRotation(0.25);
        r.setEndRotation(c.stored);
        EXPECT_EQ(r.getEndRotation(), c.want) << c.stored;
        EXPECT_EQ(r.storedEndRotation(), c.stored);
    }
}

TEST(TevbPartStyleData, UnitConversionScalesTheDimensionsOnly) {
    TevbPartStyleData r;
    r.setDimension(2.0);
    r.setConnectorDimension(0.5);
    r.setStartRotation(0.3);
    r.setEndRotation(0.7);
    // With a factor of 25.4, 2.0 becomes 50.8 and 0.5 becomes 12.7. The rotations are compared
    // exactly because they must not be multiplied at all.
    EXPECT_EQ(r.convertUnits(TevScaleData(25.4)), Zkad::eOk);
    EXPECT_NEAR(r.getDimension(), 50.8, 1e-12);
    EXPECT_NEAR(r.getConnectorDimension(), 12.7, 1e-12);
    EXPECT_EQ(r.getStartRotation(), 0.3);
    EXPECT_EQ(r.getEndRotation(), 0.7);
}

TEST_F(PartStyleDataTest, SettersMarkOnlyOnChangeAndCopyMarksNothing) {
    holder->clearModified();
    // These three calls pass the values a new record already holds, so the holder must stay
    // unmodified.
    EXPECT_EQ(record->setDimension(0.0), Zkad::eOk);
    EXPECT_EQ(record->setEndRotation(-100.0), Zkad::eOk);
    EXPECT_EQ(record->setStartProfileId(ZkDbObjectId()), Zkad::eOk);
    EXPECT_FALSE(holder->isModified());
    EXPECT_EQ(record->setCode(7), Zkad::eOk);
    EXPECT_TRUE(holder->isModified());

    TevbPartStyleData other;
    other.setStartProfileId(defA);
    other.setDimension(3.0);
    other.setFlagB(true);
    // The setCode call above marked the holder, so the flag is cleared to show what the copy alone
    // does.
    holder->clearModified();
    EXPECT_EQ(record->copyFrom(&other), Zkad::eOk);
    EXPECT_FALSE(holder->isModified());
    EXPECT_EQ(record->getStartProfileId(), defA);
    // The copy takes the raw end values, not the resolved ones: had it gone through
    // getEndProfileId, defA would be stored here and the end would no longer follow the start.
    EXPECT_TRUE(record->storedEndProfileId().isNull());
    EXPECT_EQ(record->storedEndRotation(), -100.0);
    // The 7 set earlier is gone, because the copy also overwrites fields that the source left at
    // their defaults.
    EXPECT_EQ(record->getCode(), 0);
    EXPECT_TRUE(record->isFlagB());
    TevImpObj plain;
    EXPECT_EQ(record->copyFrom(&plain), Zkad::eInvalidInput);
}

// A null reference keeps its place in the list, so the end is found at index 1 even when the start
// is unset.
TEST_F(PartStyleDataTest, ReferencesAreCollectedStartThenEndNullIncluded) {
    record->setEndProfileId(defB);
    TevReferenceCollector ids;
    record->collectReferences(ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids[0].isNull());
    EXPECT_EQ(ids[1], defB);
}

// The shallow check only demands a start that is not null. The deep check also requires the
// referenced objects to be profile definitions. A null end passes both, since it means the end
// follows the start.
TEST_F(PartStyleDataTest, ValidationChecksTheProfileDefinitions) {
    struct Case {
        const char* name;
        ZkDbObjectId start, end;
        Zkad::ErrorStatus shallow, deep;
    } cases[] = {
        {"null start", {}, {}, Zkad::eReferenceInvalid, Zkad::eReferenceInvalid},
        {"good start", defA, {}, Zkad::eOk, Zkad::eOk},
        {"good start and end", defA, defB, Zkad::eOk, Zkad::eOk},
        {"start is no definition", notADef, {}, Zkad::eOk, Zkad::eReferenceInvalid},
        {"end is no definition", defA, notADef, Zkad::eOk, Zkad::eReferenceInvalid},
    };
    for (const Case& c : cases) {
        record->setStartProfileId(c.start);
        record->setEndProfileId(c.end);
        EXPECT_EQ(record->validate(false), c.shallow) << c.name;
        EXPECT_EQ(record->validate(true), c.deep) << c.name;
    }
    // A definition of another drawing is refused by the setter; the record keeps its own.
    record->setStartProfileId(defA);
    // The last case left notADef as the end, which would make the deep check below fail.
    record->setEndProfileId({});
    // The handle is the same as defA's and only the drawing differs, so the setter has to compare
    // drawings, not just handles.
    EXPECT_EQ(record->setStartProfileId(ZkDbObjectId(&otherDb, defA.handle())),
              Zkad::eInvalidInput);
    EXPECT_EQ(record->getStartProfileId(), defA);
    EXPECT_EQ(record->validate(true), Zkad::eOk);
    // Without an owning object the deep check cannot find the drawing.
    TevbPartStyleData free;
    free.setStartProfileId(defA);
    EXPECT_EQ(free.validate(true), Zkad::eReferenceInvalid);
}

// Audit returns eOk even when it finds errors; the outcome is in the counters and reports of the
// TevAuditInfo. Its constructor argument decides whether bad references are also nulled.
TEST_F(PartStyleDataTest, AuditReportsAndWhenFixingNullsBadProfiles) {
    {
        // A record without profiles is no broken reference.
        record->setStartProfileId(ZkDbObjectId());
        // Validation rejects a null start, but audit does not count it as an error.
        record->setEndProfileId(ZkDbObjectId());
        TevAuditInfo report(true);
        EXPECT_EQ(record->audit(&report), Zkad::eOk);
        EXPECT_EQ(report.numErrors(), 0);
        EXPECT_EQ(report.numFixes(), 0);
    }
    {
        record->setStartProfileId(notADef);
        record->setEndProfileId(ZkDbObjectId());
        TevAuditInfo report(false);
        EXPECT_EQ(record->audit(&report), Zkad::eOk);
        EXPECT_EQ(report.numErrors(), 1);
        EXPECT_EQ(report.numFixes(), 0);
        ASSERT_EQ(report.reports().size(), 1u);
        // The report names the holder, as the record has no object id of its own here.
        EXPECT_EQ(report.reports()[0].objectId, holderId);
        EXPECT_FALSE(report.reports()[0].message.empty());
        EXPECT_EQ(record->getStartProfileId(), notADef);
    }
    {
        record->setStartProfileId(notADef);
        record->setEndProfileId(defB);
        TevAuditInfo report(true);
        EXPECT_EQ(record->audit(&report), Zkad::eOk);
        EXPECT_EQ(report.numErrors(), 1);
        EXPECT_EQ(report.numFixes(), 1);
        EXPECT_TRUE(record->getStartProfileId().isNull());
        // Only the bad reference is nulled; a good end survives beside a start that was cleared.
        EXPECT_EQ(record->storedEndProfileId(), defB);
        // What the first audit fixed, the second finds in order.
        TevAuditInfo again(true);
        EXPECT_EQ(record->audit(&again), Zkad::eOk);
        EXPECT_EQ(again.numErrors(), 0);
        EXPECT_EQ(again.numFixes(), 0);
    }
    {
        record->setStartProfileId(defA);
        record->setEndProfileId(notADef);
        TevAuditInfo report(true);
        EXPECT_EQ(record->audit(&report), Zkad::eOk);
        EXPECT_EQ(report.numErrors(), 1);
        EXPECT_EQ(report.numFixes(), 1);
        EXPECT_EQ(record->getStartProfileId(), defA);
        // The end follows the start again.
        EXPECT_EQ(record->getEndProfileId(), defA);
    }
    // A free-standing record has no drawing to check against: nothing is reported.
    TevbPartStyleData free;
    TevAuditInfo report(true);
    EXPECT_EQ(free.audit(&report), Zkad::eOk);
    EXPECT_EQ(report.numErrors(), 0);
}

TEST_F(PartStyleDataTest, DwgFilingRoundTripsThroughFileAndCopyFilers) {
    record->setStartProfileId(defA);
    record->setEndProfileId(defB);
    record->setStartRotation(0.1);
    record->setEndRotation(0.2);
    record->setDimension(4.0);
    // 513 needs more than one byte (2 * 256 + 1), so a filer path that kept only the low byte
    // would return 1.
    record->setCode(513);
    record->setFlagA(true);
    record->setConnectorDimension(1.5);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type, &db);
        ASSERT_EQ(record->dwgOutFields(&filer), Zkad::eOk);
        TevbPartStyleData back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk) << type;
        // Reaching the end shows that the reader consumed exactly what the writer produced.
        EXPECT_TRUE(filer.atEnd());
        EXPECT_EQ(back.getStartProfileId(), defA);
        EXPECT_EQ(back.storedEndProfileId(), defB);
        EXPECT_EQ(back.getStartRotation(), 0.1);
        EXPECT_EQ(back.storedEndRotation(), 0.2);
        EXPECT_EQ(back.getDimension(), 4.0);
        EXPECT_EQ(back.getCode(), 513);
        EXPECT_TRUE(back.isFlagA());
        EXPECT_FALSE(back.isFlagB());
        EXPECT_EQ(back.getConnectorDimension(), 1.5);
    }
}

// In these cases version 25 has an extra leading boolean, 30 has neither extra, and 31 and 45 end
// with the connector dimension. A missing connector dimension reads as 0.0. Version 46 is refused
// with eMakeMeProxy and leaves the dimensions at zero.
TEST_F(PartStyleDataTest, OlderDwgVersionsCarryLessAndNewerAreRefused) {
    struct Case {
        int16_t version;
        bool legacyBoolean, connectorDimension;
        Zkad::ErrorStatus want;
        double wantDimension, wantConnector;
    } cases[] = {
        {45, false, true, Zkad::eOk, 4.0, 1.5},          {31, false, true, Zkad::eOk, 4.0, 1.5},
        {30, false, false, Zkad::eOk, 4.0, 0.0},         {25, true, false, Zkad::eOk, 4.0, 0.0},
        {46, false, true, Zkad::eMakeMeProxy, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
        // The stream is written by hand in the order dwgInFields reads it, version first, so a
        // change to the field order must be made here as well.
        filer.writeInt16(c.version);
        if (c.legacyBoolean) filer.writeBoolean(true);
        filer.writeHardPointerId(defA);
        filer.writeHardPointerId(ZkDbObjectId());
        filer.writeDouble(0.0);
        filer.writeDouble(-100.0);
        filer.writeDouble(4.0);
        filer.writeUInt16(0);
        filer.writeBool(false);
        filer.writeBool(false);
        if (c.connectorDimension) filer.writeDouble(1.5);
        filer.rewind();
        TevbPartStyleData back;
        EXPECT_EQ(back.dwgInFields(&filer), c.want) << c.version;
        EXPECT_EQ(back.getDimension(), c.wantDimension) << c.version;
        EXPECT_EQ(back.getConnectorDimension(), c.wantConnector) << c.version;
        // A refused version need not consume the rest of the stream.
        if (c.want == Zkad::eOk) {
            EXPECT_TRUE(filer.atEnd()) << c.version;
        }
    }
}

TEST_F(PartStyleDataTest, DxfFilingRoundTripsAndReadsFlagsAsOneOnly) {
    record->setStartProfileId(defA);
    record->setDimension(2.5);
    // This is the largest unsigned 16-bit value; read back as a signed one it would come out as
    // -1.
    record->setCode(65535);
    record->setFlagB(true);
    record->setConnectorDimension(0.75);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kBagFiler}) {
        ZkDbDxfFiler filer(type, &db);
        ASSERT_EQ(record->dxfOutFields(&filer), Zkad::eOk);
        // The version item with group code 170 follows directly at index 1 for the copy filer and
        // must not be there for the bag filer. The read below therefore has to work without a
        // version.
        EXPECT_EQ(filer.items()[1].groupCode == 170, type != ZkDb::kBagFiler);
        TevbPartStyleData back;
        ASSERT_EQ(back.dxfInFields(&filer), Zkad::eOk) << type;
        EXPECT_EQ(back.getStartProfileId(), defA);
        EXPECT_TRUE(back.storedEndProfileId().isNull());
        EXPECT_EQ(back.storedEndRotation(), -100.0);
        EXPECT_EQ(back.getDimension(), 2.5);
        EXPECT_EQ(back.getCode(), 65535);
        EXPECT_TRUE(back.isFlagB());
        EXPECT_EQ(back.getConnectorDimension(), 0.75);
    }
    ZkDbDxfFiler odd;
    odd.writeString(100, "TevbPartStyleData");
    // A flag is true only for the value 1, so 2 reads as false. Flag A is set beforehand to prove
    // that the reader clears it.
    odd.writeInt16(64, 2);
    odd.writeInt16(65, 1);
    odd.writeDouble(40, 9.0);
    // A group code that does not belong to the record must not turn the read into an error.
    odd.writeString(1, "next object");
    TevbPartStyleData back;
    back.setFlagA(true);
    ASSERT_EQ(back.dxfInFields(&odd), Zkad::eOk);
    EXPECT_FALSE(back.isFlagA());
    EXPECT_TRUE(back.isFlagB());
    EXPECT_EQ(back.getDimension(), 9.0);

    ZkDbDxfFiler file(ZkDb::kFileFiler);
    EXPECT_EQ(record->dxfOutFields(&file), Zkad::eNotImplementedYet);
    // The refused write left no subclass marker in this filer, so reading from it fails on the
    // marker.
    EXPECT_EQ(back.dxfInFields(&file), Zkad::eWrongSubclassMarker);
    ZkDbDxfFiler newer;
    newer.writeString(100, "TevbPartStyleData");
    // DXF refuses version 46 with the same status as DWG.
    newer.writeInt16(170, 46);
    EXPECT_EQ(back.dxfInFields(&newer), Zkad::eMakeMeProxy);
}

} // namespace definitions_partstyledata_test
