// What a drawing file keeps beside the objects: the drawing settings the modules read, a
// layer's states and colour, and proxies of older files with the format of their bytes. Undo
// goes back over the settings as over objects.

#include "zk/db/drawingfile.h"
#include "vellum_test_paths.h"

#include "platform/zk/drawingfile/drawingrows.h"
#include "platform/zk/filer/testfiledobject.h"
#include "zk/db/database.h"
#include "zk/db/drawingsettings.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace drawingfile_keptsettings_test {

namespace fs = std::filesystem;

namespace {

class KeptSettings : public DrawingFolderTest {
protected:
    KeptSettings() : DrawingFolderTest("zk_kept_") {}
};

// A UCS turned a quarter turn about Z and moved.
ZkGeMatrix3d turnedUcs() {
    ZkGeMatrix3d m;
    m.setCoordSystem(ZkGePoint3d(10, -2.5, 3), ZkGeVector3d(0, 1, 0), ZkGeVector3d(-1, 0, 0),
                     ZkGeVector3d(0, 0, 1));
    return m;
}

// Every filed setting away from a new drawing's value.
ZkDbDrawingSettings changedSettings() {
    ZkDbDrawingSettings s;
    for (int i = 0; i < 5; ++i)
        s.userReals[i] = -1.5 * (i + 1) + 0.125;
    s.ucs = turnedUcs();
    s.mirrText = 1;
    s.pdsize = -5.0;
    s.textsize = 2.5;
    s.dimstyle.dimscale = 48.0;
    s.dimstyle.dimtxt = 0.125;
    s.dimstyle.dimasz = 0.0625;
    s.dimstyle.dimexe = 0.25;
    s.dimstyle.dimexo = 0.03125;
    s.dimstyle.dimdli = 0.5;
    s.dimstyle.dimlfac = 2.0;
    s.dimstyle.dimlunit = 4;
    s.ltscale = 2.5;
    return s;
}

// The settings side by side, field by field, as the file names them.
void expectSameSettings(const ZkDbDrawingSettings& expected, const ZkDbDrawingSettings& actual) {
    size_t count = 0;
    const ZkDbSettingField* fields = zkdbSettingFields(count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(fields[i].get(actual), fields[i].get(expected)) << fields[i].name;
}

ZkDbObjectId addLayer(ZkDbDatabase& db, const char* name) {
    ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForWrite);
    auto* layer = new ZkDbLayerTableRecord;
    layer->setName(name);
    ZkDbObjectId id;
    EXPECT_EQ(layers->add(id, layer), Zkad::eOk);
    layer->close();
    return id;
}

ZkDbObjectId layerNamed(ZkDbDatabase& db, const char* name) {
    ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForRead);
    ZkDbObjectId id;
    EXPECT_EQ(layers->getAt(name, id), Zkad::eOk);
    return id;
}

} // namespace

TEST_F(KeptSettings, EverySettingTheModulesReadIsSavedAndOpenedAgain) {
    ZkDbDatabase db;
    const ZkDbDrawingSettings changed = changedSettings();
    ASSERT_EQ(db.setDrawingSettings(changed), Zkad::eOk);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    expectSameSettings(changed, read->drawingSettings());
    // Through the getters the modules call.
    EXPECT_EQ(read->userReal(3), changed.userReals[2]);
    EXPECT_EQ(read->mirrText(), 1);
    EXPECT_EQ(read->pdsize(), -5.0);
    EXPECT_EQ(read->textsize(), 2.5);
    EXPECT_EQ(read->dimscale(), 48.0);
    EXPECT_EQ(read->dimstyleData().dimlunit, 4);
    EXPECT_EQ(read->ltscale(), 2.5);
    EXPECT_TRUE(read->ucs().isEqualTo(turnedUcs()));
}

TEST_F(KeptSettings, ALayerKeepsItsOffAndFrozenStatesAndItsColour) {
    ZkDbDatabase db;
    const ZkDbObjectId walls = addLayer(db, "Walls");
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForWrite);
        layer->setIsOff(true);
        layer->setIsFrozen(true);
        ASSERT_EQ(layer->setColorIndex(3), Zkad::eOk);
        layer->setIsLocked(true);
    }
    addLayer(db, "Doors"); // as a new layer: on, thawed, colour 7
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    struct Case {
        const char* name;
        bool off, frozen, locked;
        int16_t color;
    };
    for (const Case& c :
         {Case{"Walls", true, true, true, 3}, Case{"Doors", false, false, false, 7}}) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerNamed(*read, c.name), ZkDb::kForRead);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->isOff(), c.off);
        EXPECT_EQ(layer->isFrozen(), c.frozen);
        EXPECT_EQ(layer->isLocked(), c.locked);
        EXPECT_EQ(layer->colorIndex(), c.color);
    }
}

TEST_F(KeptSettings, UndoAndRedoGoBackOverTheSettingsTheAnnotationScaleAndTheLayerStates) {
    ZkDbDatabase db;
    const ZkDbObjectId walls = addLayer(db, "Walls");
    const ZkDbDrawingSettings before = db.drawingSettings();
    db.setUndoRecording(true);
    ASSERT_EQ(db.setUserReal(2, 7.5), Zkad::eOk);
    ASSERT_EQ(db.setUcs(turnedUcs()), Zkad::eOk);
    ASSERT_EQ(db.setMirrText(1), Zkad::eOk);
    ASSERT_EQ(db.setPdsize(3.0), Zkad::eOk);
    ASSERT_EQ(db.setTextsize(1.0), Zkad::eOk);
    ZkDbDimStyleData dims = db.dimstyleData();
    dims.dimscale = 96.0;
    ASSERT_EQ(db.setDimstyleData(dims), Zkad::eOk);
    // The annotation scale, which the file's header holds, goes back with the settings.
    ASSERT_EQ(db.setAnnotationScale(48.0), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForWrite);
        layer->setIsOff(true);
        layer->setIsFrozen(true);
        ASSERT_EQ(layer->setColorIndex(5), Zkad::eOk);
    }
    const ZkDbDrawingSettings after = db.drawingSettings();

    ASSERT_EQ(db.undo(), Zkad::eOk);
    expectSameSettings(before, db.drawingSettings());
    EXPECT_EQ(db.annotationScale(), 1.0);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForRead);
        EXPECT_FALSE(layer->isOff());
        EXPECT_FALSE(layer->isFrozen());
        EXPECT_EQ(layer->colorIndex(), 7);
    }
    ASSERT_EQ(db.redo(), Zkad::eOk);
    expectSameSettings(after, db.drawingSettings());
    EXPECT_EQ(db.annotationScale(), 48.0);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForRead);
        EXPECT_TRUE(layer->isOff());
        EXPECT_TRUE(layer->isFrozen());
        EXPECT_EQ(layer->colorIndex(), 5);
    }
    // A change after an undo forgets the redo; turning recording off forgets the undo.
    ASSERT_EQ(db.undo(), Zkad::eOk);
    ASSERT_EQ(db.setTextsize(9.0), Zkad::eOk);
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_EQ(db.textsize(), 9.0);
    db.setUndoRecording(false);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(db.textsize(), 9.0);
}

// Suspended recording keeps what was recorded: a change made meanwhile, to the settings or to
// an object, leaves no undo state and does not forget the redo; resumed, changes record again.
TEST_F(KeptSettings, SuspendedRecordingKeepsUndoAndRedo) {
    ZkDbDatabase db;
    const ZkDbObjectId walls = addLayer(db, "Walls");
    db.setUndoRecording(true);
    ASSERT_EQ(db.setTextsize(2.0), Zkad::eOk);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    const double before = db.textsize();
    const size_t states = db.numUndoStates();

    EXPECT_FALSE(db.disableUndoRecording(true));
    EXPECT_TRUE(db.undoRecordingOn());
    ASSERT_EQ(db.setMirrText(1), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForWrite);
        ASSERT_EQ(layer->setColorIndex(3), Zkad::eOk);
    }
    ASSERT_EQ(db.setMirrText(0), Zkad::eOk);
    EXPECT_EQ(db.numUndoStates(), states);
    EXPECT_TRUE(db.disableUndoRecording(false));

    // The redo still puts the undone change back; the suspended layer change stays.
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_EQ(db.textsize(), 2.0);
    EXPECT_NE(before, 2.0);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForRead);
        EXPECT_EQ(layer->colorIndex(), 3);
    }
    // Resumed: a change records and undo takes it back.
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForWrite);
        ASSERT_EQ(layer->setColorIndex(4), Zkad::eOk);
    }
    EXPECT_GT(db.numUndoStates(), states);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(walls, ZkDb::kForRead);
        EXPECT_EQ(layer->colorIndex(), 3);
    }
    db.setUndoRecording(false);
}

TEST_F(KeptSettings, SettingThemAllAtOnceChangesNoneWhenOneIsRefused) {
    ZkDbDatabase db;
    const ZkDbDrawingSettings before = db.drawingSettings();
    struct Case {
        const char* what;
        void (*spoil)(ZkDbDrawingSettings&);
    };
    const Case cases[] = {
        {"USERR5 not finite", [](ZkDbDrawingSettings& s) { s.userReals[4] = NAN; }},
        {"UCS not a rigid frame", [](ZkDbDrawingSettings& s) { s.ucs.entry[0][0] = 2.0; }},
        {"MIRRTEXT 2", [](ZkDbDrawingSettings& s) { s.mirrText = 2; }},
        {"TEXTSIZE 0", [](ZkDbDrawingSettings& s) { s.textsize = 0.0; }},
        {"DIMLFAC infinite", [](ZkDbDrawingSettings& s) { s.dimstyle.dimlfac = INFINITY; }},
        {"DIMLUNIT 7", [](ZkDbDrawingSettings& s) { s.dimstyle.dimlunit = 7; }},
        {"LTSCALE 0", [](ZkDbDrawingSettings& s) { s.ltscale = 0.0; }},
        {"LTSCALE not a number", [](ZkDbDrawingSettings& s) { s.ltscale = NAN; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbDrawingSettings s = changedSettings();
        c.spoil(s);
        EXPECT_EQ(db.setDrawingSettings(s), Zkad::eInvalidInput);
        expectSameSettings(before, db.drawingSettings());
    }
}

TEST_F(KeptSettings, DamagedSettingsAreRefused) {
    using namespace ZkDbDrawingLayout;
    // A setting's row given another value.
    auto valueOf = [](const char* name, const char* value) {
        return updateSql({{kSettingValue, value}}, settingNamed(name));
    };
    struct Case {
        const char* what;
        std::string sql;
    };
    const Case cases[] = {
        {"a setting missing", deleteSql(kSettings, settingNamed("USERR4"))},
        {"an unknown setting", insertSql(kSettings, "'USERR6', 1.0")},
        {"a real as text", valueOf("PDSIZE", "'two'")},
        {"an integer as a real", valueOf("MIRRTEXT", "1.0")},
        {"a real as an integer", valueOf("TEXTSIZE", "1")},
        {"an integer beyond 16 bits", valueOf("MIRRTEXT", "65537")},
        {"MIRRTEXT 2", valueOf("MIRRTEXT", "2")},
        {"TEXTSIZE negative", valueOf("TEXTSIZE", "-1.0")},
        {"DIMLUNIT 0", valueOf("DIMLUNIT", "0")},
        {"LTSCALE negative", valueOf("LTSCALE", "-1.0")},
        {"LTSCALE twice", insertSql(kSettings, "'LTSCALE', 2.0")},
        {"a UCS axis stretched", valueOf("UCSXDIR_X", "3.0")},
        {"a huge user real", valueOf("USERR1", "1e999")},
        {"no settings table", dropTableSql(kSettings)},
        {"a row's data format 0", updateSql({{kDataFormat, "0"}}, rowOf(1))},
        {"a row's data format above the file's",
         updateSql({{kDataFormat, nameOf(kDataFormat) + std::string(" + 1")}}, rowOf(1))},
        {"a row's data format as text", updateSql({{kDataFormat, "'x'"}}, rowOf(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbDatabase db;
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        runSqlOn(path("a.vdwg"), c.sql);
        std::unique_ptr<ZkDbDatabase> read;
        EXPECT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eCorruptDrawingFile);
        fs::remove(path("a.vdwg"));
    }
}

// The linetype scale came after the first files with settings: a file without its row opens
// with a new drawing's scale and its other settings as they were.
TEST_F(KeptSettings, AFileWithoutTheLinetypeScaleKeepsANewDrawingsScale) {
    ZkDbDatabase db;
    ASSERT_EQ(db.setDrawingSettings(changedSettings()), Zkad::eOk);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    runSqlOn(path("a.vdwg"), deleteSql(ZkDbDrawingLayout::kSettings, settingNamed("LTSCALE")));
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    EXPECT_EQ(read->ltscale(), 1.0);
    ZkDbDrawingSettings expected = changedSettings();
    expected.ltscale = 1.0;
    expectSameSettings(expected, read->drawingSettings());
}

TEST_F(KeptSettings, TheSampleDrawingsOfEarlierFormatsOpenWithANewDrawingsSettings) {
    ZkDbDatabase fresh;
    for (const auto& e : fs::directory_iterator(fs::path(VELLUM_TEST_DATA_DIR) / "damaged")) {
        std::unique_ptr<ZkDbDatabase> read;
        if (zkdbOpenDrawingFile(e.path().string(), read) != Zkad::eOk) continue;
        SCOPED_TRACE(e.path().string());
        expectSameSettings(fresh.drawingSettings(), read->drawingSettings());
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerNamed(*read, "0"), ZkDb::kForRead);
        ASSERT_TRUE(layer);
        EXPECT_FALSE(layer->isOff());
        EXPECT_EQ(layer->colorIndex(), 7);
    }
}

// A drawing of format 3, the last before the settings, holding one filed test object. The data
// of a test object of format 3 leaves out `where` (see testfiledobject.h), as a class's data of
// an earlier format may: read as the current format it would not open.
uint64_t writeFormat3Drawing(const std::string& file) {
    ZkTestFiledObject::registerClass();
    ZkDbDatabase db(false);
    auto* obj = new ZkTestFiledObject;
    obj->count = 17;
    obj->label = "from format 3";
    ZkDbObjectId id;
    EXPECT_EQ(db.addZkDbObject(id, obj), Zkad::eOk);
    obj->close();
    EXPECT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
    ZkDbDwgFiler out;
    out.writeInt16(45);
    out.writeInt32(17);
    out.writeString("from format 3");
    out.writeSoftPointerId(ZkDbObjectId());
    setRowDataOf(file, id.handle(), out.bytes());
    using namespace ZkDbDrawingLayout;
    runSqlOn(file, dropColumnSql(kDataFormat) + "; " + dropTableSql(kSettings) + "; " +
                       updateSql({{kFormat, "3"}}) + "; PRAGMA user_version = 3");
    return id.handle();
}

TEST_F(KeptSettings, AProxyFromAnEarlierFormatKeepsTheFormatOfItsBytesWhenSavedInTheCurrentOne) {
    const uint64_t handle = writeFormat3Drawing(path("old.vdwg"));
    {
        // The class reads its data of format 3.
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("old.vdwg"), read), Zkad::eOk);
        ZkDbObjectPointer<ZkTestFiledObject> obj(read->getObjectId(handle), ZkDb::kForRead);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->count, 17);
    }
    // Opened and saved where the class is not loaded: a proxy with bytes of format 3.
    ZkTestFiledObject::unregisterClass();
    {
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("old.vdwg"), read), Zkad::eOk);
        auto* proxy = ZkDbProxyObject::cast(read->objectAt(handle));
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->dataFormat(), 3);
        ASSERT_EQ(zkdbSaveDrawingFile(read.get(), path("new.vdwg")), Zkad::eOk);
    }
    // With the class loaded again the new file opens, and the object reads its old bytes as
    // what they are.
    ZkTestFiledObject::registerClass();
    std::unique_ptr<ZkDbDatabase> again;
    ASSERT_EQ(zkdbOpenDrawingFile(path("new.vdwg"), again), Zkad::eOk);
    ZkDbObjectPointer<ZkTestFiledObject> obj(again->getObjectId(handle), ZkDb::kForRead);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->count, 17);
    EXPECT_EQ(obj->label, "from format 3");
    // Saved again by the loaded class, its data is of the current format.
    ASSERT_EQ(zkdbSaveDrawingFile(again.get(), path("newer.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> newer;
    ASSERT_EQ(zkdbOpenDrawingFile(path("newer.vdwg"), newer), Zkad::eOk);
}

TEST(ProxyObjects, AProxyFilesTheFormatOfItsBytesThroughOtherFilers) {
    ZkDbProxyObject proxy("SomeClass", {1, 2, 3}, 2);
    ZkDbDwgFiler filer(ZkDb::kCopyFiler);
    ASSERT_EQ(proxy.dwgOutFields(&filer), Zkad::eOk);
    ZkDbProxyObject copy;
    const std::vector<uint8_t> bytes = filer.bytes();
    ASSERT_EQ(filer.setBytes(bytes), Zkad::eOk);
    ASSERT_EQ(copy.dwgInFields(&filer), Zkad::eOk);
    EXPECT_EQ(copy.dataFormat(), 2);
    EXPECT_EQ(copy.originalClassName(), "SomeClass");
    EXPECT_EQ(copy.originalData(), (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace drawingfile_keptsettings_test
