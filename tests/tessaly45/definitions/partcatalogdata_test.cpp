/*
 * Exercises a catalog record made of typed fields, each identified by a property id and an
 * instance number. Fields are built with small helpers and handed to a record, which finds them by
 * name or property, turns selected ones into variables, scales them, files them, and validates or
 * audits the object ids they hold. A field gives its value back only through the getter of its
 * current type, so many checks read a status as well as a value. Older layouts are written item by
 * item into a filer, and their order there is the format being tested.
 */
#include "tessaly45/definitions/partcatalogdata.h"

#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/registries.h"
#include "tevbenummap/enummap.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace definitions_partcatalogdata_test {

namespace {

// Makes a field without a value. The caller passes it to a record's addField, and can still change
// it through the pointer while the record holds it.
TevbPartCatalogDataField* field(int32_t id, int32_t instance = 0) {
    auto* f = new TevbPartCatalogDataField;
    f->setPropertyId(id);
    f->setInstance(instance);
    return f;
}

TevbPartCatalogDataField* doubleField(int32_t id, double v) {
    auto* f = field(id);
    f->setDoubleValue(v);
    return f;
}

} // namespace

TEST(PartCatalogData, ClassesCarryTheirPersistentIds) {
    EXPECT_EQ(tevPersistentIdOf(TevbPartCatalogData::desc()), 10007);
    EXPECT_EQ(tevPersistentIdOf(TevbPdVariable::desc()), 10066);
    // A class without a registered persistent id answers -1, as the field class does here.
    EXPECT_EQ(tevPersistentIdOf(TevbPartCatalogDataField::desc()), -1);
}

TEST(PartCatalogDataField, TypedAccessMatchesOnlyTheValueType) {
    TevbPartCatalogDataField f;
    EXPECT_EQ(f.getIndex(), -1);
    EXPECT_TRUE(f.isOverridable());
    double d = 7;
    // A new field has no double value yet: the getter refuses and leaves the caller's 7 as it was.
    EXPECT_EQ(f.getDoubleValue(d), Zkad::eInvalidInput);
    EXPECT_EQ(d, 7);
    f.setIntValue(5);
    f.setDoubleValue(2.5); // the Int32 value stays behind the type
    EXPECT_EQ(f.getValueType(), TevbPartCatalogDataField::kDoubleValue);
    int32_t i = 0;
    EXPECT_EQ(f.getIntValue(i), Zkad::eInvalidInput);
    // The getter fails while the type is double, so 9 is stored. Had it handed out the 5 left
    // behind from earlier, 0 would be stored and the check for 9 would fail.
    f.setIntValue(f.getIntValue(i) == Zkad::eOk ? 0 : 9);
    EXPECT_EQ(f.getIntValue(i), Zkad::eOk);
    EXPECT_EQ(i, 9);
    // A null id is a valid value and still switches the field to the object id type, while the id
    // below, which names no object in its database, is refused.
    EXPECT_EQ(f.setObjectIdValue(ZkDbObjectId(nullptr, 0)), Zkad::eOk);
    EXPECT_EQ(f.getValueType(), TevbPartCatalogDataField::kObjectIdValue);
    ZkDbDatabase db;
    EXPECT_EQ(f.setObjectIdValue(ZkDbObjectId(&db, 999999)), Zkad::eInvalidInput);
}

// A number that is not usable is refused and the field keeps its value and type.
TEST(PartCatalogDataField, UnusableNumbersAreRefused) {
    TevbPartCatalogDataField f;
    ASSERT_EQ(f.setDoubleValue(2.5), Zkad::eOk);
    // 1e300 is finite and is refused too, so the accepted range is narrower than what a double can
    // hold.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
        EXPECT_EQ(f.setDoubleValue(bad), Zkad::eInvalidInput) << bad;
        double d = 0;
        EXPECT_EQ(f.getDoubleValue(d), Zkad::eOk);
        EXPECT_EQ(d, 2.5);
    }
    f.setIntValue(4);
    // A refused double also leaves the type alone: the field stays an Int32 field instead of
    // becoming a double field without a usable value.
    EXPECT_EQ(f.setDoubleValue(std::nan("")), Zkad::eInvalidInput);
    EXPECT_EQ(f.getValueType(), TevbPartCatalogDataField::kInt32Value);
}

TEST(PartCatalogDataField, InstanceKeepsSixteenBitsAndPropertyNamesFollowTheMap) {
    TevbPartCatalogDataField f;
    // The instance is cut to a signed 16-bit number: 70000 - 65536 = 4464. Negative values in that
    // range, such as -2, come back unchanged.
    f.setInstance(70000);
    EXPECT_EQ(f.getInstance(), 4464);
    f.setInstance(-2);
    EXPECT_EQ(f.getInstance(), -2);
    f.setPropertyId(801);
    EXPECT_EQ(f.getPropertyName(), tevbPropertyName(801));
    // Id and name are two views of one property: setting either one changes what the other
    // returns.
    f.setPropertyName(tevbPropertyName(902));
    EXPECT_EQ(f.getPropertyId(), 902);
    f.setName("Width");
    f.setName("WIDTH"); // same ignoring case: kept
    EXPECT_EQ(f.getName(), "Width");
    f.setUnits("mm");
    f.setUnits("MM"); // units compare byte for byte
    EXPECT_EQ(f.getUnits(), "MM");
}

TEST(PartCatalogData, FindersAndTexts) {
    TevbPartCatalogData data;
    auto* named = field(101);
    named->setName("Width");
    named->setPropertyName("RunWidth");
    named->setInstance(2);
    data.addField(named);
    data.addField(field(640, 3));
    data.addField(field(640, -5));
    // A null pointer is refused with a status and adds nothing.
    EXPECT_EQ(data.addField(nullptr), Zkad::eNullObjectPointer);
    TevbPartCatalogDataField* out = nullptr;
    EXPECT_TRUE(data.findFieldByName("Width", out));
    // The field name must match in case, and a failed search sets the out pointer to null, so a
    // result from an earlier search does not linger.
    EXPECT_FALSE(data.findFieldByName("width", out));
    EXPECT_EQ(out, nullptr);
    // The property name ignores case, unlike the field name, but the instance must match too: 2
    // finds the field and 1 does not.
    EXPECT_TRUE(data.findFieldByPropertyName("runwidth", 2, out));
    EXPECT_FALSE(data.findFieldByPropertyName("runwidth", 1, out));
    EXPECT_TRUE(data.findFieldInstance(640, -5, out));
    // The highest instance counts, not the one added last: of 3 and -5 it is 3. A property without
    // fields gives 0, which looks the same as a single field with instance 0.
    EXPECT_EQ(data.getLastInstance(640), 3);
    EXPECT_EQ(data.getLastInstance(4242), 0);

    std::string text = "kept";
    data.getText803(text);
    EXPECT_EQ(text, "kept");
    data.addField(doubleField(803, 1.0));
    data.getText803(text);
    EXPECT_EQ(text, "kept"); // field 803 holds a double
    data.setText805("Acme");
    // The second call changes the existing field 805 instead of adding another, which the count
    // below proves.
    data.setText805("Acme Inc");
    int fields805 = 0;
    for (int i = 0; i < data.getFieldCount(); ++i)
        if (data.getFieldAt(i)->getPropertyId() == 805) ++fields805;
    EXPECT_EQ(fields805, 1);
    data.getText805(text);
    EXPECT_EQ(text, "Acme Inc");
    EXPECT_EQ(data.getDomain(), 0);
    data.setDomain(2);
    data.setPartType(3);
    EXPECT_EQ(data.getDomain(), 2);
    EXPECT_EQ(data.getPartType(), 3);
    EXPECT_FALSE(data.getFlag305());
    // Valid indexes run from 0 to the count less one, so the count itself is out of range. A
    // getter with a bad index gives null instead of a status.
    EXPECT_EQ(data.removeFieldAt(data.getFieldCount()), Zkad::eInvalidIndex);
    EXPECT_EQ(data.removeFieldAt(0), Zkad::eOk);
    EXPECT_EQ(data.getFieldAt(-1), nullptr);
    data.removeAllFields();
    EXPECT_EQ(data.getFieldCount(), 0);
}

TEST(PartCatalogData, VariablesTakeNumericValuesOfTheSelectedProperties) {
    TevbPartCatalogData data;
    auto* whole = field(600);
    whole->setIntValue(5);
    whole->setName("A");
    data.addField(whole);
    auto* text = field(601);
    text->setStringValue("x");
    data.addField(text);
    data.addField(doubleField(175, 2.5));
    data.addField(doubleField(640, 9.0)); // not a variable
    // Three of the four fields are selected, by property id and in field order. The text field
    // still gets its place, so that positions follow the selected fields.
    std::unique_ptr<TevNamedCollection> vars = data.makeVariables();
    EXPECT_EQ(vars->name(), "TEVB_VARIABLE_ARRAY");
    ASSERT_EQ(vars->count(), 3);
    const auto* v0 = TevbPdVariable::cast(vars->at(0));
    EXPECT_EQ(v0->getValue(), 5.0);
    EXPECT_EQ(v0->getName(), "A");
    EXPECT_EQ(v0->getPropertyId(), 600);
    // Text has no numeric value, so its variable holds 0.0.
    EXPECT_EQ(TevbPdVariable::cast(vars->at(1))->getValue(), 0.0);
    EXPECT_EQ(TevbPdVariable::cast(vars->at(2))->getValue(), 2.5);
}

TEST(PartCatalogData, UnitConversionScalesLengthsButNotCountsOrElectricalValues) {
    TevbPartCatalogData data;
    data.addField(doubleField(600, 2.0));
    data.addField(doubleField(640, 2.0));
    data.addField(doubleField(681, 2.0));
    EXPECT_EQ(data.convertUnits(TevScaleData(25.4)), Zkad::eOk);
    double v = 0;
    data.getFieldAt(0)->getDoubleValue(v);
    EXPECT_DOUBLE_EQ(v, 50.8);
    data.getFieldAt(1)->getDoubleValue(v);
    EXPECT_EQ(v, 2.0);
    data.getFieldAt(2)->getDoubleValue(v);
    EXPECT_EQ(v, 2.0);
}

// A conversion without a scale (a change of units that keeps sizes) leaves every number as it is:
// the record's fields, a lone field and a variable alike.
TEST(PartCatalogData, UnitConversionWithoutAScaleLeavesValuesAlone) {
    TevScaleData plain(2.0);
    // The factor stays at 2.0 on purpose: code that multiplied without looking at hasScale would
    // turn 2.0 into 4.0 and 3.0 into 6.0.
    plain.hasScale = false;
    TevbPartCatalogData data;
    data.addField(doubleField(600, 2.0));
    EXPECT_EQ(data.convertUnits(plain), Zkad::eOk);
    double v = 0;
    data.getFieldAt(0)->getDoubleValue(v);
    EXPECT_EQ(v, 2.0);
    TevbPartCatalogDataField lone;
    lone.setPropertyId(600);
    lone.setDoubleValue(3.0);
    EXPECT_EQ(lone.convertUnits(plain), Zkad::eOk);
    lone.getDoubleValue(v);
    EXPECT_EQ(v, 3.0);
    // The arguments are name, value, instance and property id; the id is one whose values scale.
    TevbPdVariable variable("A", 3.0, 0, 600);
    EXPECT_EQ(variable.convertUnits(plain), Zkad::eOk);
    EXPECT_EQ(variable.getValue(), 3.0);
    // With the scale the same objects do scale.
    EXPECT_EQ(variable.convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_EQ(variable.getValue(), 6.0);
}

TEST(PartCatalogData, RoundTripsThroughDwgAndDxfWithEveryValueType) {
    ZkDbDatabase db;
    // The style has to be in the database before its id goes into a field, because an id that does
    // not resolve is refused.
    ZkDbObjectId styleId;
    auto* style = new TevbDbDictRecord;
    db.addZkDbObject(styleId, style);
    style->close();
    TevbPartCatalogData data;
    data.addField(doubleField(600, 1.25));
    auto* i = field(951, 2);
    i->setIntValue(-3);
    i->setCode(7);
    i->setIndex(2);
    i->setFlagA(true);
    data.addField(i);
    auto* b = field(305);
    b->setBoolValue(true);
    b->setOverridable(false);
    data.addField(b);
    // This adds a field of its own at index 3, which makes the object id field index 4 and the
    // total five.
    data.setText803("Elbow 90");
    auto* idField = field(930);
    ASSERT_EQ(idField->setObjectIdValue(styleId), Zkad::eOk);
    idField->setUnits("none");
    idField->setDisplayName("Style");
    data.addField(idField);

    // Shared by each way of copying the record. A failed ASSERT in a lambda leaves the lambda
    // alone, so it stops the indexing below but not the test.
    auto check = [&](const TevbPartCatalogData& back) {
        ASSERT_EQ(back.getFieldCount(), 5);
        double d = 0;
        back.getFieldAt(0)->getDoubleValue(d);
        EXPECT_EQ(d, 1.25);
        const auto* f = back.getFieldAt(1);
        int32_t n = 0;
        EXPECT_EQ(f->getIntValue(n), Zkad::eOk);
        EXPECT_EQ(n, -3);
        EXPECT_EQ(f->getInstance(), 2);
        EXPECT_EQ(f->getCode(), 7);
        EXPECT_EQ(f->getIndex(), 2);
        EXPECT_TRUE(f->isFlagA());
        EXPECT_EQ(f->getPropertyName(), tevbPropertyName(951));
        EXPECT_TRUE(back.getFlag305());
        EXPECT_FALSE(back.getFieldAt(2)->isOverridable());
        std::string text;
        back.getText803(text);
        EXPECT_EQ(text, "Elbow 90");
        ZkDbObjectId id;
        EXPECT_EQ(back.getFieldAt(4)->getObjectIdValue(id), Zkad::eOk);
        EXPECT_EQ(id, styleId);
        EXPECT_EQ(back.getFieldAt(4)->getUnits(), "none");
        EXPECT_EQ(back.getFieldAt(4)->getDisplayName(), "Style");
    };
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler dwg(type, &db);
        ASSERT_EQ(data.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbPartCatalogData back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        EXPECT_TRUE(dwg.atEnd());
        check(back);
    }
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kBagFiler}) {
        ZkDbDxfFiler dxf(type, &db);
        ASSERT_EQ(data.dxfOutFields(&dxf), Zkad::eOk);
        // A foreign item placed after the record's data. Reading has to stop in front of it, so
        // that whoever reads next still finds it; the check after check(back) reads it as group
        // 70.
        dxf.writeInt16(70, 1);
        TevbPartCatalogData back;
        ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
        check(back);
        ZkDbDxfItem next;
        ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
        EXPECT_EQ(next.groupCode, 70);
    }
    TevbPartCatalogData copy;
    ASSERT_EQ(copy.copyFrom(&data), Zkad::eOk);
    check(copy);
    // i is a field held by data, an object of another class, so copying from it is refused.
    EXPECT_EQ(copy.copyFrom(i), Zkad::eInvalidInput);
    TevReferenceCollector ids;
    copy.collectReferences(ids);
    // One field holds an id, so one reference is collected; fields of other types add nothing.
    EXPECT_EQ(ids, std::vector<ZkDbObjectId>{styleId});
    ZkDbDxfFiler file(ZkDb::kFileFiler, &db);
    // DXF output to a file filer is refused before anything is written, so the filer stays empty.
    EXPECT_EQ(data.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());
}

// The items follow the order in which version 32 is read. The data ends without an id, so the
// field takes the object id type with a null id, and the reader must not look for one more item.
TEST(PartCatalogDataField, AVersion32ObjectIdFieldHasNoIdAndStaysOverridable) {
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
    dwg.writeInt16(32);
    for (const char* s : {"Ref", "Reference", ""})
        dwg.writeString(s);
    dwg.writeBool(false);
    dwg.writeBool(false);
    dwg.writeInt32(0);
    dwg.writeInt16(930);
    dwg.writeInt16(0);
    dwg.writeInt16(-1);
    dwg.writeInt16(5);
    dwg.rewind();
    TevbPartCatalogDataField f;
    // The two false values in the data must not clear this flag.
    f.setOverridable(true);
    ASSERT_EQ(f.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_TRUE(dwg.atEnd());
    ZkDbObjectId id;
    EXPECT_EQ(f.getObjectIdValue(id), Zkad::eOk);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(f.isOverridable());
}

TEST(PartCatalogData, TheOldFormatBecomesFields) {
    ZkDbDwgFiler dwg(ZkDb::kCopyFiler);
    // The version word comes first and selects the old layout: a fixed row of texts and numbers
    // with no field count. Each one that is kept becomes a field, so the order of these writes
    // must not change.
    dwg.writeInt16(30);
    dwg.writeString("Name803");
    dwg.writeString("Desc804");
    dwg.writeUInt16(1); // domain
    dwg.writeUInt16(3); // part type
    dwg.writeString("dropped");
    dwg.writeString("Maker805");
    dwg.writeString("dropped");
    dwg.writeString("Cat806");
    dwg.writeString("Size809");
    dwg.writeString("Key810");
    dwg.writeString("Sub802");
    dwg.writeString("Steel");
    dwg.writeString("24");
    // This becomes field 305, read back through getFlag305.
    dwg.writeBool(true);
    dwg.writeInt32(1); // the variable collection
    // The class name stands before each object of the collection, which lets the reader create the
    // right class before it reads the object's own data.
    dwg.writeString("TevbPdVariable");
    TevbPdVariable v("Width", 12.0, 1, 101);
    v.dwgOutFields(&dwg);
    dwg.rewind();
    TevbPartCatalogData data;
    data.addField(field(810)); // the old format appends without looking
    ASSERT_EQ(data.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_TRUE(dwg.atEnd());
    std::string text;
    data.getText804(text);
    EXPECT_EQ(text, "Desc804");
    data.getMaterial(text);
    EXPECT_EQ(text, "Steel");
    data.getGauge(text);
    EXPECT_EQ(text, "24");
    EXPECT_EQ(data.getDomain(), 1);
    EXPECT_EQ(data.getPartType(), 3);
    EXPECT_TRUE(data.getFlag305());
    TevbPartCatalogDataField* f = nullptr;
    // The old variable comes back as a double field that keeps its property id 101, instance 1,
    // name and value 12.0.
    ASSERT_TRUE(data.findFieldInstance(101, 1, f));
    double d = 0;
    f->getDoubleValue(d);
    EXPECT_EQ(d, 12.0);
    EXPECT_EQ(f->getName(), "Width");

    ZkDbDxfFiler dxf;
    // In DXF the group code tells the values apart, so this shorter set without most of the texts
    // reads as well. Group 63 gives the part type, 304 the text of field 810 and 65 the flag.
    dxf.writeString(100, "TevbPartCatalogData");
    dxf.writeInt16(170, 30);
    dxf.writeString(1, "Name803");
    dxf.writeString(1, "Desc804");
    dxf.writeInt16(63, 3);
    dxf.writeString(304, "Key810");
    dxf.writeInt16(65, 1);
    dxf.writeString(7, "skipped");
    TevbPartCatalogData fromDxf;
    fromDxf.addField(field(810));
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    int keys = 0;
    for (int i = 0; i < fromDxf.getFieldCount(); ++i)
        if (fromDxf.getFieldAt(i)->getPropertyId() == 810) ++keys;
    // One field 810 was there before the read and group 304 appended another.
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(fromDxf.getPartType(), 3);
    EXPECT_TRUE(fromDxf.getFlag305());
}

TEST(PartCatalogData, AuditNullsAMissingIdAndValidateChecksDictionaryRecords) {
    ZkDbDatabase db;
    ZkDbObjectId holderId, styleId, dictId;
    auto* style = new TevbDbDictRecord;
    db.addZkDbObject(styleId, style);
    style->close();
    auto* dict = new ZkDbDictionary;
    db.addZkDbObject(dictId, dict);
    dict->close();
    // The record lives in a style so that it belongs to the drawing.
    auto* holder = new TevbDbDictRecord;
    db.addZkDbObject(holderId, holder);
    TevbPartCatalogData data;
    data.setOwnerObject(holder);
    auto* f = field(930);
    f->setObjectIdValue(styleId);
    data.addField(f);
    // Deep validation opens the id and accepts it because it leads to a dictionary record.
    EXPECT_EQ(data.validate(true), Zkad::eOk);
    TevAuditInfo clean(true);
    data.audit(&clean);
    EXPECT_EQ(clean.numErrors(), 0);
    data.getFieldAt(0)->setObjectIdValue(dictId);
    // The id now leads to a plain dictionary. The shallow check passes, and the deep one looks at
    // the class and refuses it.
    EXPECT_EQ(data.validate(false), Zkad::eOk);
    EXPECT_EQ(data.validate(true), Zkad::eReferenceInvalid);
    // An id that opens, though as no dictionary record, is the deep validation's finding only:
    // the audit reports and clears only ids that do not open.
    TevAuditInfo opens(true);
    EXPECT_EQ(data.audit(&opens), Zkad::eOk);
    EXPECT_EQ(opens.numErrors(), 0);
    ZkDbObjectId kept;
    EXPECT_EQ(data.getFieldAt(0)->getObjectIdValue(kept), Zkad::eOk);
    EXPECT_EQ(kept, dictId);
    // A dangling id: written as a file would carry it.
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    TevbPartCatalogData dangling;
    dangling.addField(field(930));
    dangling.dxfOutFields(&dxf);
    // The setter refuses an id that names no object, so the dangling one is slipped in between
    // filed items. The stream is copied unchanged except for a group 341 item placed right after
    // group 65, where the reader takes it as the field's id.
    ZkDbDxfFiler edited(ZkDb::kCopyFiler, &db);
    for (ZkDbDxfItem item : dxf.items()) {
        if (item.groupCode == 65) {
            edited.writeItem(item);
            edited.writeObjectId(341, ZkDbObjectId(&db, 987654));
            continue;
        }
        edited.writeItem(item);
    }
    TevbPartCatalogData read;
    read.setOwnerObject(holder);
    ASSERT_EQ(read.dxfInFields(&edited), Zkad::eOk);
    TevAuditInfo fix(true);
    EXPECT_EQ(read.audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numErrors(), 1);
    // The one bad id counts as an error and as a repair. The field remains an object id field, now
    // holding null.
    EXPECT_EQ(fix.numFixes(), 1);
    ZkDbObjectId id;
    EXPECT_EQ(read.getFieldAt(0)->getObjectIdValue(id), Zkad::eOk);
    EXPECT_TRUE(id.isNull());
    // The holder stays open until here because both records were given it as their owner.
    holder->close();
}

} // namespace definitions_partcatalogdata_test
