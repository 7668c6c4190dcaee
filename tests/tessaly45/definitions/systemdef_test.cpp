/*
 * Tests the system definitions: a common base with duct, pipe, electrical and schematic kinds,
 * from single setters up to dictionaries in a saved drawing. The recurring subject is where design
 * defaults come from: a definition that belongs to a drawing uses that drawing's measurement,
 * while a bare duct implementation uses the working drawing's. The working drawing is global
 * state, so the tests change it through a scoped helper that puts the former one back. Filing
 * tests write to a filer and read into a fresh object; DWG carries the design data and the values,
 * DXF does not.
 */
#include "tessaly45/definitions/systemdef.h"

#include "support/filing.h"
#include "tessaly45/run/runcreators.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/registries.h"
#include "tevbase/units.h"
#include "tevbenummap/enummap.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_systemdef_test {

namespace {

// The unit code decides between the two sets of design defaults, so it has to be set before the
// definition under test gets its fields. A failed open ends this helper only, not the test.
void setUnitCode(ZkDbDatabase* db, int unitCode) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    setup->setUnitCode(unitCode);
}

// Makes db the working drawing (none for null), with the unit code given, for the test's
// lifetime.
class WorkingDrawing {
public:
    // The former drawing is saved in the initializer, before the body replaces it. Declare this
    // object after the database it names: it is then destroyed first, and the global pointer is
    // put back while that database still exists. With a null db the unit code is ignored.
    WorkingDrawing(ZkDbDatabase* db, int unitCode) : previous_(zkdbWorkingDatabase()) {
        zkdbSetWorkingDatabase(db);
        if (db) setUnitCode(db, unitCode);
    }
    ~WorkingDrawing() { zkdbSetWorkingDatabase(previous_); }

private:
    ZkDbDatabase* previous_;
};

// Looks the field up by its property name and expects it to carry no units. units starts as "x" so
// that a getter which leaves it untouched is caught. A failed check does not stop the caller.
double designValue(const TevbImpSystemDef& def, int32_t id) {
    double v = 0;
    std::string units = "x";
    EXPECT_EQ(def.getDesignDouble(tevbPropertyName(id), v, units), Zkad::eOk) << id;
    EXPECT_EQ(units, "") << id;
    return v;
}

// The DWG items of a system definition's implementation up to its own level, as a version-30
// file carries them: no system type and no design data.
void writeVersion30SystemDef(ZkDbDwgFiler& dwg) {
    // The levels go from the base class down, and each one opens with its own version number. The
    // reader takes items strictly in this order, so one missing or extra item would shift the
    // rest.
    dwg.writeInt16(45); // TevImpDictRecord
    dwg.writeString("");
    dwg.writeString("");
    dwg.writeInt16(45); // TevbImpDictRecord
    dwg.writeUInt32(0);
    dwg.writeInt16(45); // TevbImpCollectionDef
    dwg.writeInt32(0);
    // This level alone claims version 30; the ones above stay at 45. It is this number that tells
    // the reader to expect no system type or design data.
    dwg.writeInt16(30); // TevbImpSystemDef
    dwg.writeInt32(0);
    dwg.writeString("P-ELEC");
    // The second string is the one that comes back as the system group.
    dwg.writeString("Power");
    dwg.writeString("PWR");
    dwg.writeInt32(0);
}

} // namespace

TEST(SystemDef, ClassesAreRegisteredAsTheirRecordsSay) {
    EXPECT_EQ(TevbDbSchematicSystemDef::desc()->dxfName(), "TEVB_DUCTSYSTEMDEF");
    EXPECT_EQ(TevbDbSystemDef::desc()->dxfName(), "TEVB_SYSTEMDEF");
    EXPECT_EQ(TevbDbDuctSystemDef::desc()->myParent(), TevbDbSystemDef::desc());
    struct Case {
        ZkRxClass* cls;
        int id;
    } cases[] = {{TevbImpSystemDef::desc(), 10006},
                 {TevbImpDuctSystemDef::desc(), 10065},
                 {TevbImpElecSystemDef::desc(), 10067},
                 {TevbImpPipeSystemDef::desc(), 10077},
                 {TevbImpSchematicSystemDef::desc(), 10085}};
    for (const Case& c : cases)
        EXPECT_EQ(tevPersistentIdOf(c.cls), c.id) << c.cls->name();
    TevbDbSchematicSystemDef schematic;
    EXPECT_EQ(schematic.getFirstVersion(), 33);
    TevbImpElecSystemDef elec;
    // Since this level starts at version 31, a version-30 electrical record holds nothing here but
    // its version number.
    EXPECT_EQ(elec.getFirstVersion(), 31);
    EXPECT_EQ(elec.getElectricalKind(), 3);
}

// Inches and feet share one set of defaults, millimeters and meters the other, so the measurement
// matters and not the single unit.
TEST(SystemDef, DuctDesignDefaultsFollowTheWorkingDrawingsMeasurement) {
    struct Case {
        int unitCode;
        double velocity, friction, density, roughness;
    } cases[] = {
        {kTevUnitInches, 4.064, 0.65408, 1.2026181691741, 0.0899922},
        {kTevUnitFeet, 4.064, 0.65408, 1.2026181691741, 0.0899922},
        {kTevUnitMillimeters, 4.0, 0.65, 1.203, 0.09},
        {kTevUnitMeters, 4.0, 0.65, 1.203, 0.09},
    };
    for (const Case& c : cases) {
        ZkDbDatabase db;
        WorkingDrawing working(&db, c.unitCode);
        // This bare implementation belongs to no drawing. It has to be made after the working
        // drawing is set, because it gets its fields on construction.
        TevbImpDuctSystemDef def;
        EXPECT_EQ(def.designData().getFieldCount(), 5);
        EXPECT_EQ(designValue(def, 961), c.velocity);
        EXPECT_EQ(designValue(def, 962), c.friction);
        EXPECT_EQ(designValue(def, 963), c.density);
        EXPECT_EQ(designValue(def, 964), c.roughness);
        // Starting from true proves that the false comes from the stored field.
        bool flag = true;
        EXPECT_EQ(def.getDesignBool(tevbPropertyName(960), flag), Zkad::eOk);
        EXPECT_FALSE(flag);
        const TevbPartCatalogDataField* f = def.designData().getFieldAt(1);
        EXPECT_TRUE(f->isFlagA());
        EXPECT_EQ(f->getIndex(), 2);
    }
}

TEST(SystemDef, DesignFieldsAnswerMissingAndWrongTypes) {
    TevbImpPipeSystemDef def;
    double v = 5;
    std::string units = "u";
    // A missing field clears both results, 5 to 0 and "u" to "", so a caller cannot keep a
    // fallback in them. getLayerKey, by contrast, leaves its argument alone.
    EXPECT_EQ(def.getDesignDouble("Nothing", v, units), Zkad::eNoSuchProperty);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(units, "");
    EXPECT_EQ(def.addDesignField(4242), Zkad::eNoSuchProperty);
    ASSERT_EQ(def.addDesignField(960), Zkad::eOk);
    // Property 960 holds a yes/no value. The field exists but has the wrong type, which gives
    // another status than a missing one.
    EXPECT_EQ(def.getDesignDouble(tevbPropertyName(960), v, units), Zkad::eInvalidInput);
    def.setDesignDouble("velocity", 3.0, "m/s");
    def.setDesignDouble("VELOCITY", 3.5, ""); // found ignoring case; units kept
    EXPECT_EQ(def.getDesignDouble("Velocity", v, units), Zkad::eOk);
    EXPECT_EQ(v, 3.5);
    EXPECT_EQ(units, "m/s");
    TevbPartCatalogDataField templ;
    // The property id is all the template needs; the initializer fills in the units from it,
    // without a definition object.
    templ.setPropertyId(962);
    EXPECT_EQ(TevbDbSystemDef::initDesignField(templ), Zkad::eOk);
    EXPECT_EQ(templ.getUnits(), "Pa/m");
}

TEST(SystemDef, DuctValuesAreSetOnlyAboveZeroAndBeyondTheTolerance) {
    TevbImpDuctSystemDef def;
    double v = 0;
    // An unset value is reported by a status of its own: -37 for A, -38 for B and -35 for C.
    EXPECT_EQ(def.getValueA(v), static_cast<Zkad::ErrorStatus>(-37));
    EXPECT_EQ(def.getValueC(v), static_cast<Zkad::ErrorStatus>(-35));
    // A negative input is dropped without an error, so B still counts as unset and reads as -1.
    def.setValueB(-5);
    EXPECT_EQ(def.getValueB(v), static_cast<Zkad::ErrorStatus>(-38));
    EXPECT_EQ(v, -1.0);
    def.setValueB(2.0);
    // The change of 1e-12 lies within the tolerance and is ignored. The exact comparison with 2.0
    // below would fail if the new number had been stored.
    def.setValueB(2.0 + 1e-12);
    EXPECT_EQ(def.getValueB(v), Zkad::eOk);
    EXPECT_EQ(v, 2.0);
    TevbImpPipeSystemDef pipe;
    EXPECT_EQ(pipe.getValueC(v), static_cast<Zkad::ErrorStatus>(-35));
    pipe.setValueC(7);
    TevListWriter out;
    pipe.list(out);
    // The value comes after three other lines. With no drawing to give a precision, it is listed
    // with four decimals.
    ASSERT_EQ(out.lines().size(), 4u);
    EXPECT_EQ(out.lines()[3], "Value C: 7.0000");
}

TEST(SystemDef, TextsLayerOverridesAndCatalogRecords) {
    TevbImpSystemDef def;
    std::string text = "kept";
    EXPECT_EQ(def.getLayerKey(text), Zkad::eKeyNotFound);
    EXPECT_EQ(text, "kept");
    def.setLayerKey("DUCT");
    EXPECT_EQ(def.getLayerKey(text), Zkad::eOk);
    EXPECT_EQ(text, "DUCT");
    def.setLayerOverride("Duct", "M-DUCT");
    // The key matches the earlier "Duct" ignoring case, so this replaces that layer and the count
    // stays 1.
    def.setLayerOverride("DUCT", "M-DUCT-SUPPLY");
    EXPECT_EQ(def.getLayerOverrideCount(), 1);
    std::string out;
    EXPECT_EQ(def.getLayerOverride("duct", out), "M-DUCT-SUPPLY");
    std::string key = "unchanged";
    // An index out of range gives an empty layer and leaves key as it was.
    EXPECT_EQ(def.getLayerOverrideAt(5, key, out), "");
    EXPECT_EQ(key, "unchanged");
    // Indexes count from zero, so with a single override 1 is already out of range.
    EXPECT_EQ(def.removeLayerOverrideAt(1), Zkad::eIndexOutOfRange);
    EXPECT_EQ(def.removeAllLayerOverrides(), Zkad::eOk);
    EXPECT_EQ(def.getLayerOverrideCount(), 0);

    EXPECT_EQ(def.findCatalogDataByType(3), -1);
    // The records are made with new and handed over by appendCatalogData; the test does not delete
    // them afterwards.
    auto* a = new TevbPartCatalogData;
    a->setPartType(2);
    auto* b = new TevbPartCatalogData;
    b->setPartType(3);
    def.appendCatalogData(a);
    def.appendCatalogData(b);
    // The result is a position and not a type: type 2 sits at 0 and type 3 at 1. The -1 above
    // means not found.
    EXPECT_EQ(def.findCatalogDataByType(3), 1);
    EXPECT_EQ(def.removeAllCatalogData(), Zkad::eOk);
    EXPECT_EQ(def.getCatalogDataCount(), 0);
}

TEST(SystemDef, AVersion30FileSetsTheOldFileMarkAndTheElectricalUpgradeUsesIt) {
    ZkDbDwgFiler dwg(ZkDb::kFileFiler);
    writeVersion30SystemDef(dwg);
    dwg.writeInt16(30); // TevbImpElecSystemDef: no kind before 31
    dwg.rewind();
    TevbImpElecSystemDef def;
    ASSERT_EQ(def.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_TRUE(dwg.atEnd());
    // The file has no system type, so it reads as 0, and the old-file mark records why. The
    // upgrade needs that mark: it turns the 0 into 100 and clears it.
    EXPECT_EQ(def.getSystemType(), 0);
    EXPECT_TRUE(def.isOldFile());
    std::string group;
    def.getSystemGroup(group);
    EXPECT_EQ(group, "Power");
    def.upgradeSystemType();
    EXPECT_EQ(def.getSystemType(), 100);
    EXPECT_FALSE(def.isOldFile());
    // With the mark gone, a 0 set on purpose must survive another upgrade call.
    def.setSystemType(0);
    def.upgradeSystemType(); // only once after opening
    EXPECT_EQ(def.getSystemType(), 0);
}

// The duct definition gets a non-default entry of several sorts, so a level skipped on reading
// would show up as a default or a missing entry.
TEST(SystemDef, DomainDefinitionsRoundTripThroughDwgAndDxf) {
    ZkDbDatabase db;
    TevbImpDuctSystemDef duct;
    duct.setLayerKey("DUCT");
    duct.setSystemGroup("Air");
    duct.setAbbreviation("SA");
    duct.setSystemType(6);
    duct.setValueA(1.5);
    duct.setLayerOverride("Duct", "M-DUCT");
    duct.setDesignDouble(tevbPropertyName(961), 9.0, "");
    auto* data = new TevbPartCatalogData;
    data->setPartType(4);
    duct.appendCatalogData(data);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler dwg(type, &db);
        ASSERT_EQ(duct.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbImpDuctSystemDef back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        EXPECT_TRUE(dwg.atEnd());
        double v = 0;
        EXPECT_EQ(back.getValueA(v), Zkad::eOk);
        EXPECT_EQ(v, 1.5);
        EXPECT_EQ(designValue(back, 961), 9.0);
        EXPECT_EQ(back.getSystemType(), 6);
        EXPECT_EQ(back.findCatalogDataByType(4), 0);
        std::string out;
        EXPECT_EQ(back.getLayerOverride("DUCT", out), "M-DUCT");
        // Current files carry the system type, so reading one must not set the old-file mark.
        EXPECT_FALSE(back.isOldFile());
    }
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(duct.dxfOutFields(&dxf), Zkad::eOk);
    // A foreign group closes the stream. The reader has to stop in front of it, which the last
    // read from this filer checks.
    dxf.writeInt16(70, 0);
    TevbImpDuctSystemDef back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    std::string text;
    back.getAbbreviation(text);
    EXPECT_EQ(text, "SA");
    EXPECT_EQ(back.getSystemType(), 6);
    EXPECT_EQ(back.findCatalogDataByType(4), 0);
    EXPECT_EQ(back.getLayerOverrideCount(), 1);
    double v = 0;
    // Neither the values nor the design data are in DXF.
    EXPECT_EQ(back.getValueA(v), static_cast<Zkad::ErrorStatus>(-37));
    // The 9.0 set on the source is not carried over, so the fresh object still shows the default
    // it was constructed with.
    EXPECT_EQ(designValue(back, 961), 4.064);
    ZkDbDxfItem next;
    ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 70);

    TevbImpElecSystemDef elec;
    // 5 differs from the default kind 3, so the match below can come only from the filer.
    elec.setElectricalKind(5);
    ZkDbDxfFiler elecDxf(ZkDb::kBagFiler, &db);
    ASSERT_EQ(elec.dxfOutFields(&elecDxf), Zkad::eOk);
    TevbImpElecSystemDef elecBack;
    ASSERT_EQ(elecBack.dxfInFields(&elecDxf), Zkad::eOk);
    EXPECT_EQ(elecBack.getElectricalKind(), 5);
    // Copying between two kinds of system definition is refused; from duct to duct it works and
    // brings the catalog record along.
    EXPECT_EQ(elecBack.copyFrom(&duct), Zkad::eInvalidInput);
    TevbImpDuctSystemDef copy;
    EXPECT_EQ(copy.copyFrom(&duct), Zkad::eOk);
    EXPECT_EQ(copy.getCatalogDataCount(), 1);
}

TEST(SystemDef, DictionariesMakeTheirDefaultsAndKeepThemThroughTheDrawingFile) {
    ZkDbDatabase db;
    WorkingDrawing working(&db, kTevUnitMillimeters);
    ZkDbObjectId holder;
    {
        // A plain dictionary serves as an ordinary object of the drawing. It must be closed before
        // it can be opened again below.
        auto* obj = new ZkDbDictionary;
        db.addZkDbObject(holder, obj);
        obj->close();
    }
    ZkDbObjectPointer<ZkDbDictionary> anObject(holder, ZkDb::kForRead);
    ZkDbObjectId ductId, elecId;
    // The drawing is found through the object passed in, so any object living in it will do.
    // Without one there is no drawing to make the default in, and the id stays null.
    EXPECT_EQ(TevbDictDuctSystemDef::getDefaultId(ductId, anObject.object()), Zkad::eOk);
    EXPECT_EQ(TevbDictElecSystemDef::getDefaultId(elecId, anObject.object()), Zkad::eOk);
    anObject.close();
    ZkDbObjectId none;
    EXPECT_EQ(TevbDictPipeSystemDef::getDefaultId(none, nullptr), Zkad::eNoDatabase);
    EXPECT_TRUE(none.isNull());
    ASSERT_FALSE(ductId.isNull());
    {
        ZkDbObjectPointer<TevbDbElecSystemDef> elec(elecId, ZkDb::kForRead);
        ASSERT_TRUE(elec);
        // A new electrical default starts with system type 100, the same value the upgrade of an
        // old file gives.
        EXPECT_EQ(elec->getSystemType(), 100);
    }
    {
        // The block ends the write access before the drawing is saved.
        ZkDbObjectPointer<TevbDbDuctSystemDef> duct(ductId, ZkDb::kForWrite);
        duct->setAbbreviation("SA");
        duct->setValueC(3.0);
        duct->setLayerOverride("Duct", "M-DUCT");
    }
    ReopenedDrawing reopened = saveAndReopen(db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    TevbDictDuctSystemDef dict(reopened.db.get());
    ZkDbObjectId id;
    ASSERT_EQ(dict.getAt("Standard", id), Zkad::eOk);
    ZkDbObjectPointer<TevbDbDuctSystemDef> duct(id, ZkDb::kForWrite);
    ASSERT_TRUE(duct);
    std::string text;
    EXPECT_EQ(duct->getAbbreviation(text), Zkad::eOk);
    EXPECT_EQ(text, "SA");
    double v = 0;
    EXPECT_EQ(duct->getValueC(v), Zkad::eOk);
    EXPECT_EQ(v, 3.0);
    std::string units;
    EXPECT_EQ(duct->getDesignDouble(tevbPropertyName(961), v, units), Zkad::eOk);
    // 4.0 is the millimeter default that the entry received when getDefaultId made it, here read
    // back from the file.
    EXPECT_EQ(v, 4.0);
    std::string out;
    EXPECT_EQ(duct->getLayerOverride("duct", out), "M-DUCT");
}

// The definition holds a catalog record, the record a field, and the field the id of another
// object. Erasing that object leaves the reference dangling, and the audit has to reach it through
// these levels.
TEST(SystemDef, AuditNullsADanglingCatalogReferenceAndCountsIt) {
    ZkDbDatabase db;
    ZkDbObjectId defId, styleId;
    auto* style = new TevbDbDictRecord;
    db.addZkDbObject(styleId, style);
    style->close();
    auto* def = new TevbDbPipeSystemDef;
    db.addZkDbObject(defId, def);
    auto* data = new TevbPartCatalogData;
    auto* f = new TevbPartCatalogDataField;
    f->setPropertyId(930);
    f->setObjectIdValue(styleId);
    data->addField(f);
    def->appendCatalogData(data);
    def->close();
    {
        ZkDbObjectPointer<TevbDbDictRecord> gone(styleId, ZkDb::kForWrite);
        // Erased only after the definition refers to it; the field still holds a non-null id until
        // the audit clears it.
        gone->erase();
    }
    // Opened for writing because the audit changes the field it repairs.
    ZkDbObjectPointer<TevbDbPipeSystemDef> pipe(defId, ZkDb::kForWrite);
    TevAuditInfo info(true);
    EXPECT_EQ(pipe->audit(&info), Zkad::eOk);
    EXPECT_EQ(info.numErrors(), 1);
    EXPECT_EQ(info.numFixes(), 1);
    ZkDbObjectId id;
    pipe->getCatalogDataAt(0)->getFieldAt(0)->getObjectIdValue(id);
    EXPECT_TRUE(id.isNull());
}

// The duct and pipe values are listed as lengths in decimal units at the drawing's current
// precision.
TEST(SystemDef, ValuesAreListedAtTheDrawingsPrecision) {
    ZkDbDatabase db;
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        ASSERT_EQ(setup->setLinearPrecision(2), Zkad::eOk);
    }
    auto* def = new TevbDbPipeSystemDef;
    ZkDbObjectId id;
    // After add, the definition belongs to the drawing and is still open, so it can be changed and
    // listed through the same pointer until it is closed.
    ASSERT_EQ(TevbDictPipeSystemDef(&db).add("Listed", def, id), Zkad::eOk);
    ASSERT_EQ(def->setValueC(7.126), Zkad::eOk);
    TevListWriter out;
    def->getImpForRead()->list(out);
    def->close();
    ASSERT_FALSE(out.lines().empty());
    // At precision 2, 7.126 is rounded to 7.13. A definition outside a drawing would show four
    // decimals.
    EXPECT_EQ(out.lines().back(), "Value C: 7.13");
}

// A design field added to a definition of one drawing takes that drawing's measurement, whether
// no drawing is working or another drawing, of the other measurement, is.
TEST(SystemDef, AnAddedDesignFieldTakesTheMeasurementOfTheDefinitionsOwnDrawing) {
    struct Case {
        int ownUnit;
        int workingUnit; // -1: no working drawing
        double velocity;
    } cases[] = {
        {kTevUnitMillimeters, -1, 4.0},
        {kTevUnitMillimeters, kTevUnitInches, 4.0},
        {kTevUnitInches, kTevUnitMeters, 4.064},
        {kTevUnitFeet, -1, 4.064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ownUnit) + " with " + std::to_string(c.workingUnit));
        ZkDbDatabase own, other;
        setUnitCode(&own, c.ownUnit);
        // A workingUnit of -1 passes null, so no drawing is working. Otherwise the other drawing
        // gets the opposite measurement: with own millimeters and working inches, taking the wrong
        // one would give 4.064 instead of 4.0.
        WorkingDrawing working(c.workingUnit < 0 ? nullptr : &other, c.workingUnit);
        auto* def = new TevbDbPipeSystemDef;
        ZkDbObjectId id;
        // The definition must be in its drawing before the field is added, since the measurement
        // is looked up through that drawing.
        ASSERT_EQ(TevbDictPipeSystemDef(&own).add("Added", def, id), Zkad::eOk);
        EXPECT_EQ(def->addDesignField(961), Zkad::eOk);
        EXPECT_EQ(designValue(*def->getImpForRead(), 961), c.velocity);
        def->close();
    }
}

// A duct definition made for a drawing, as its dictionary's default or by the creator, takes
// that drawing's measurement for its design fields, whether no drawing is working or another
// one, of the other measurement, is. A field set before the drawing's defaults keeps its value.
TEST(SystemDef, ANewDuctDefinitionTakesTheMeasurementOfItsOwnDrawing) {
    struct Case {
        int ownUnit;
        int workingUnit; // -1: no working drawing
        double velocity;
    } cases[] = {
        {kTevUnitMillimeters, -1, 4.0},      {kTevUnitMillimeters, kTevUnitInches, 4.0},
        {kTevUnitMeters, kTevUnitFeet, 4.0}, {kTevUnitInches, kTevUnitMeters, 4.064},
        {kTevUnitFeet, -1, 4.064},
    };
    for (const Case& c : cases) {
        // Both ways of making a definition run against every unit pair, because each has to apply
        // the drawing's own defaults.
        for (const bool byCreator : {false, true}) {
            SCOPED_TRACE(std::to_string(c.ownUnit) + " with " + std::to_string(c.workingUnit) +
                         (byCreator ? ", by the creator" : ", the default"));
            ZkDbDatabase own, other;
            setUnitCode(&own, c.ownUnit);
            WorkingDrawing working(c.workingUnit < 0 ? nullptr : &other, c.workingUnit);
            ZkDbObjectId id;
            if (byCreator) {
                ASSERT_EQ(tevbCreateDuctSystemDef("Supply", &own), Zkad::eOk);
                ASSERT_EQ(TevbDictDuctSystemDef(&own).getAt("Supply", id), Zkad::eOk);
            } else {
                ASSERT_EQ(TevbDictDuctSystemDef::getDefaultId(id, &own), Zkad::eOk);
            }
            ZkDbObjectPointer<TevbDbDuctSystemDef> def(id, ZkDb::kForRead);
            ASSERT_TRUE(def);
            // Taking over the drawing's defaults must not add a second set of fields: the count
            // remains five.
            ASSERT_EQ(def->getImpForRead()->designData().getFieldCount(), 5);
            EXPECT_EQ(designValue(*def->getImpForRead(), 961), c.velocity);
            // Roughness is checked along with velocity to show that the fields switch together:
            // 4.0 goes with 0.09 and 4.064 with 0.0899922.
            EXPECT_EQ(designValue(*def->getImpForRead(), 964),
                      c.velocity == 4.0 ? 0.09 : 0.0899922);
        }
    }
    ZkDbDatabase metric;
    setUnitCode(&metric, kTevUnitMillimeters);
    WorkingDrawing working(nullptr, 0);
    TevbImpDuctSystemDef def;
    // The order matters: the explicit 5.5 comes before the drawing's defaults are applied and must
    // survive them. Field 962 was not set by hand, so it takes the metric 0.65.
    ASSERT_EQ(def.setDesignDouble(tevbPropertyName(961), 5.5, ""), Zkad::eOk);
    def.setDatabaseDefaults(&metric);
    EXPECT_EQ(designValue(def, 961), 5.5);
    EXPECT_EQ(designValue(def, 962), 0.65);
}

} // namespace definitions_systemdef_test
