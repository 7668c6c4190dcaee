/*
 * Checks voltage definitions from their empty start through modification marks, DXF and DWG
 * reading, copying and membership, up to a dictionary entry that survives saving and reopening a
 * drawing. Stream and copy tests use the bare TevbImpVoltageDefinition, while tests that need open
 * modes or a dictionary use TevbDbVoltageDefinition in a database. The voltages in the round trip
 * differ from one another, so a swapped pair would show.
 */
#include "tessaly45/definitions/voltagedef.h"

#include "support/filing.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_voltagedef_test {

TEST(VoltageDefinition, ANewDefinitionIsEmptyAndListsNothing) {
    EXPECT_EQ(tevPersistentIdOf(TevbImpVoltageDefinition::desc()), 10088);
    EXPECT_EQ(TevbDbVoltageDefinition::desc()->dxfName(), "TEVB_VOLTAGEDEFINITION");
    TevbDbVoltageDefinition def;
    EXPECT_EQ(def.getFirstVersion(), 33);
    EXPECT_EQ(def.getPhaseCount(), 0);
    EXPECT_EQ(def.getVoltage(), 0.0);
    EXPECT_EQ(def.getSecondVoltage(), 0.0);
    EXPECT_EQ(def.getThirdVoltage(), 0.0);
    TevbImpVoltageDefinition imp;
    // A name is set so that the empty listing below cannot be explained by there being nothing to
    // show.
    imp.setDisplayName("shown by a dictionary record");
    TevListWriter out;
    imp.list(out);
    EXPECT_TRUE(out.lines().empty());
}

TEST(VoltageDefinition, PhaseCountMarksOnlyChangesAndVoltagesAlwaysMark) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    auto* def = new TevbDbVoltageDefinition;
    db.addZkDbObject(id, def);
    def->clearModified();
    // Zero is already the phase count of a new definition, so this is no change and leaves no
    // mark.
    EXPECT_EQ(def->setPhaseCount(0), Zkad::eOk);
    EXPECT_FALSE(def->isModified());
    // Also the value already held, yet the voltage setter marks the object without comparing.
    EXPECT_EQ(def->setVoltage(0.0), Zkad::eOk);
    EXPECT_TRUE(def->isModified());
    def->close();
    // Needs the close() above, which ends the write access. Opened for read, the object then
    // refuses the setter with eWasNotOpen.
    ZkDbObjectPointer<TevbDbVoltageDefinition> readOnly(id, ZkDb::kForRead);
    EXPECT_EQ(readOnly->setPhaseCount(3), Zkad::eWasNotOpen);
}

TEST(VoltageDefinition, DxfWithOnlyTheFirstVoltageLeavesTheRest) {
    TevbImpVoltageDefinition def;
    def.setPhaseCount(3);
    def.setVoltage(208);
    def.setSecondVoltage(120);
    def.setThirdVoltage(120);
    ZkDbDxfFiler dxf;
    dxf.writeString(100, "TevImpDictRecord");
    dxf.writeString(100, "TevbImpDictRecord");
    dxf.writeString(100, "TevbImpCollectionDef");
    // The markers run from the base record down to the voltage definition itself. A single 140
    // value follows, so the first voltage goes from 208 to 480 while the phase count of 3 and the
    // second voltage of 120 keep what was set before the read.
    dxf.writeString(100, "TevbImpVoltageDefinition");
    dxf.writeDouble(140, 480);
    ASSERT_EQ(def.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(def.getVoltage(), 480);
    EXPECT_EQ(def.getPhaseCount(), 3);
    EXPECT_EQ(def.getSecondVoltage(), 120);
}

TEST(VoltageDefinition, RoundTripsAndCopiesAndChecksMembers) {
    ZkDbDatabase db;
    TevbImpVoltageDefinition def;
    def.setPhaseCount(3);
    def.setVoltage(208);
    def.setSecondVoltage(120);
    def.setThirdVoltage(121);
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &db);
    ASSERT_EQ(def.dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    TevbImpVoltageDefinition back;
    ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_EQ(back.getThirdVoltage(), 121);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(def.dxfOutFields(&dxf), Zkad::eOk);
    TevbImpVoltageDefinition fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(fromDxf.getPhaseCount(), 3);
    EXPECT_EQ(fromDxf.getSecondVoltage(), 120);
    TevbImpVoltageDefinition copy;
    EXPECT_EQ(copy.copyFrom(&def), Zkad::eOk);
    EXPECT_EQ(copy.getVoltage(), 208);
    TevbImpCollectionDef other;
    // A collection definition that is no voltage definition is refused as a source.
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);

    ZkDbObjectId rec, dict;
    auto* r = new TevbDbDictRecord;
    db.addZkDbObject(rec, r);
    r->close();
    auto* d = new ZkDbDictionary;
    db.addZkDbObject(dict, d);
    d->close();
    // A plain dictionary is not accepted as a member, while the TevbDbDictRecord is.
    EXPECT_EQ(copy.addMember(dict), Zkad::eInvalidInput);
    EXPECT_EQ(copy.addMember(rec), Zkad::eOk);
    // Adding the same member again also answers eOk but stores no second entry, hence the count of
    // 1.
    EXPECT_EQ(copy.addMember(rec), Zkad::eOk);
    EXPECT_EQ(copy.getMemberCount(), 1);
}

TEST(VoltageDefinition, TheDictionaryHoldsAnonymousEntriesAndKeepsNoDefault) {
    ZkDbDatabase db;
    TevbDictVoltageDefinition dict(&db);
    EXPECT_FALSE(dict.keepsDefaultEntry());
    ZkDbObjectId none;
    // The static form has no drawing to ask and reports eNoDatabase; the member form below has one
    // and answers with a null id, since no default entry is kept.
    EXPECT_EQ(TevbDictVoltageDefinition::getDefaultId(none, nullptr), Zkad::eNoDatabase);
    EXPECT_TRUE(dict.getDefaultId().isNull());
    auto* def = new TevbDbVoltageDefinition;
    def->setPhaseCount(1);
    def->setVoltage(120);
    ZkDbObjectId id;
    std::string name;
    // A name starting with an asterisk asks for an anonymous entry: the dictionary appends a
    // number and hands back the final name, here *A1.
    ASSERT_EQ(dict.add("*A", def, id, &name), Zkad::eOk);
    def->close();
    EXPECT_EQ(name, "*A1");
    ReopenedDrawing reopened = saveAndReopen(db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    TevbDictVoltageDefinition again(reopened.db.get());
    std::vector<ZkDbObjectId> ids = again.entryIds();
    // Guards ids[0] below, which would be out of range if the entry had been lost on saving.
    ASSERT_EQ(ids.size(), 1u);
    TevbDbVoltageDefinition* back = nullptr;
    ASSERT_EQ(TevbDbVoltageDefinition::openAndCast(back, ids[0], ZkDb::kForRead), Zkad::eOk);
    EXPECT_EQ(back->getPhaseCount(), 1);
    EXPECT_EQ(back->getVoltage(), 120);
    back->close();
}

} // namespace definitions_voltagedef_test
