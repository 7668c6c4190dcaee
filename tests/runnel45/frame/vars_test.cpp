/*
 * Pins down the rules of the variables record that Runnel45 keeps in a drawing: the ranges its
 * setters accept, the defaults for each unit, what its readers supply when filed data lacks
 * values, and the preference functions that work through it. Tests that edit a drawing's record
 * get it open from openOrCreate and close it themselves. The two reading tests fill a filer with
 * chosen content and let a fresh record read it, so that anything not in the filer shows up as a
 * default.
 */
#include "runnel45/frame/vars.h"

#include "loaded_module.h"
#include "runnel45/frame/app.h"
#include "runnel45/frame/services.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace frame_vars_test {

namespace {

class RunnelVarsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }
};

// The assertions end only this helper, not the test that calls it. The setup object closes on
// return, before the defaults are worked out from its unit.
void setUnits(ZkDbDatabase& db, int code) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->setUnitCode(code), Zkad::eOk);
}

} // namespace

TEST_F(RunnelVarsTest, ValueSettersKeepSixteenBitsAndTheirRules) {
    TestDrawing drawing;
    TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForWrite, drawing.get());
    ASSERT_NE(vars, nullptr);
    // Values 1 and 3 accept 0, while 2 and 4 refuse it: starting from 7, a 0 leaves 0 in the first
    // pair and 7 in the second. The setters of the first pair are judged by the stored value
    // alone.
    struct Case {
        const char* what;
        int value;
        Zkad::ErrorStatus want24; // answer of setValue2 and setValue4
        int want13, want24Value;  // stored afterwards (starting from 7)
    };
    const Case cases[] = {
        {"zero", 0, Zkad::eIndexOutOfRange, 0, 7},
        {"one", 1, Zkad::eOk, 1, 1},
        {"largest", 65535, Zkad::eOk, 65535, 65535},
        // 65536 would be filed as 0: refused.
        {"above 16 bits", 65536, Zkad::eIndexOutOfRange, 7, 7},
        {"negative", -1, Zkad::eIndexOutOfRange, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from 7 again, so a refused value is recognised by the 7 that stays.
        // Without the reset, 65536 would be checked against the 65535 left by the case before it.
        vars->setValue1(7);
        vars->setValue3(7);
        ASSERT_EQ(vars->setValue2(7), Zkad::eOk);
        ASSERT_EQ(vars->setValue4(7), Zkad::eOk);
        vars->setValue1(c.value);
        vars->setValue3(c.value);
        EXPECT_EQ(vars->setValue2(c.value), c.want24);
        EXPECT_EQ(vars->setValue4(c.value), c.want24);
        EXPECT_EQ(vars->value1(), c.want13);
        EXPECT_EQ(vars->value3(), c.want13);
        EXPECT_EQ(vars->value2(), c.want24Value);
        EXPECT_EQ(vars->value4(), c.want24Value);
    }
    // The doubles follow a range rule too: a negative number is refused with the same status as an
    // integer out of range.
    EXPECT_EQ(vars->setDouble1(-1.0), Zkad::eIndexOutOfRange);
    EXPECT_EQ(vars->setDouble2(2.5), Zkad::eOk);
    EXPECT_EQ(vars->double2(), 2.5);
    vars->setFlag2(true);
    EXPECT_TRUE(vars->isFlag2Set());
    EXPECT_FALSE(vars->isFlag1Set());
    vars->close();
}

TEST_F(RunnelVarsTest, DefaultsByUnitsKeepTheFourthValue) {
    for (int code : {kTevUnitMillimeters, kTevUnitInches}) {
        TestDrawing drawing;
        setUnits(drawing.db(), code);
        TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForWrite, drawing.get());
        ASSERT_NE(vars, nullptr);
        // Set to something other than the defaults beforehand, so that the 9 found afterwards
        // proves setDefaults left it alone, while the other three become 2, 1 and 1.
        ASSERT_EQ(vars->setValue4(9), Zkad::eOk);
        ASSERT_EQ(vars->setDefaults(drawing.get()), Zkad::eOk);
        // The metric default is a round figure and not a conversion: 48 inches would be 1219.2
        // millimetres.
        double want = code == kTevUnitInches ? 48.0 : 1200.0;
        EXPECT_EQ(vars->double1(), want);
        EXPECT_EQ(vars->double2(), want);
        EXPECT_EQ(vars->value1(), 2);
        EXPECT_EQ(vars->value2(), 1);
        EXPECT_EQ(vars->value3(), 1);
        EXPECT_EQ(vars->value4(), 9);
        vars->close();
    }
}

TEST_F(RunnelVarsTest, VersionThirtyNineLoadsWithoutValues) {
    TestDrawing drawing;
    TevbDbVarsRunnel source;
    ZkDbDwgFiler filer(ZkDb::kFileFiler, drawing.get());
    // The qualified call bypasses the override and writes only the base class's part, so the test
    // can append a version number and fields of its own.
    ASSERT_EQ(source.TevDbVars::dwgOutFields(&filer), Zkad::eOk);
    filer.writeInt16(39);
    filer.writeHardPointerId(drawing.db().modelSpaceId());
    filer.writeHardPointerId(ZkDbObjectId());
    // 3 has its two lowest bits set, and both flags are expected to read back as set. Nothing is
    // written after it, which is why the values below must come from defaults.
    filer.writeUInt16(3);
    filer.rewind();
    TevbDbVarsRunnel read;
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    EXPECT_EQ(read.objectId1(), drawing.db().modelSpaceId());
    EXPECT_TRUE(read.isFlag1Set());
    EXPECT_TRUE(read.isFlag2Set());
    for (int v : {read.value1(), read.value2(), read.value3(), read.value4()})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(read.double1(), 0.0);
    EXPECT_EQ(read.double2(), 0.0);
}

TEST_F(RunnelVarsTest, DxfKeepsIdsAndFlagsOnly) {
    TestDrawing drawing;
    TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForWrite, drawing.get());
    ASSERT_NE(vars, nullptr);
    vars->setObjectId2(drawing.db().modelSpaceId());
    vars->setFlag1(true);
    // 40 and 3.0 differ from what a fresh record holds, so reading back 1 and 0.0 shows that DXF
    // did not carry them.
    vars->setValue1(40);
    ASSERT_EQ(vars->setDouble1(3.0), Zkad::eOk);
    ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
    ASSERT_EQ(vars->dxfOutFields(&out), Zkad::eOk);
    // The same record is written to a copy filer but refused by a file filer.
    ZkDbDxfFiler refused(ZkDb::kFileFiler, drawing.get());
    EXPECT_NE(vars->dxfOutFields(&refused), Zkad::eOk);
    vars->close();

    // Without group 170 the record reads as the current version, its first group kept.
    ZkDbDxfFiler in(ZkDb::kCopyFiler, drawing.get());
    bool droppedVersion = false;
    ZkDbDxfItem item;
    while (out.readItem(&item) == Zkad::eOk) {
        // Drops only the first group 170 that holds 45; any other group 170 is passed on
        // unchanged.
        if (item.groupCode == 170 && !droppedVersion && item.integer == 45) {
            droppedVersion = true;
            continue;
        }
        in.writeItem(item);
    }
    TevbDbVarsRunnel read;
    EXPECT_EQ(read.dxfInFields(&in), Zkad::eOk);
    EXPECT_EQ(read.objectId2(), drawing.db().modelSpaceId());
    EXPECT_TRUE(read.isFlag1Set());
    EXPECT_EQ(read.value1(), 1);
    EXPECT_EQ(read.double1(), 0.0);
}

TEST_F(RunnelVarsTest, PreferencesGoThroughTheVariables) {
    TestDrawing drawing;
    EXPECT_EQ(RunnelPreferences::setValue2(5), Zkad::eOk);
    EXPECT_EQ(RunnelPreferences::value2(), 5);
    // The record's own setValue2 answers eIndexOutOfRange to 0, but this function answers eOk and
    // keeps the 5. A caller has to read the value back to know whether it was taken.
    EXPECT_EQ(RunnelPreferences::setValue2(0), Zkad::eOk); // refused silently
    EXPECT_EQ(RunnelPreferences::value2(), 5);
    EXPECT_EQ(RunnelPreferences::setFlag1(true, drawing.get()), Zkad::eOk);
    EXPECT_TRUE(RunnelPreferences::isFlag1Set(drawing.get()));
    EXPECT_EQ(RunnelPreferences::registryPath(), "Preferences\\Runnel45");
    // The id is cached in the drawing's data after the first open.
    TevbDatabaseDataRunnel* data = RunnelServices::instance()->getDatabaseData(drawing.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->varsObjectId(), TevbDbVarsRunnel::findId(drawing.get()));

    ZkDbDatabase* previous = zkdbWorkingDatabase();
    // Calls that name no drawing use the working one. With none set, the getters answer 0 and the
    // setter still answers eOk.
    zkdbSetWorkingDatabase(nullptr);
    EXPECT_EQ(RunnelPreferences::value2(), 0);
    EXPECT_EQ(RunnelPreferences::double1(), 0.0);
    EXPECT_EQ(RunnelPreferences::setValue2(3), Zkad::eOk);
    zkdbSetWorkingDatabase(previous);
}

// The two object ids are filed by handle: an object of another drawing is refused (3) and the
// id held stays; one of the drawing is taken.
TEST_F(RunnelVarsTest, ObjectIdsOfAnotherDrawingAreRefused) {
    TestDrawing drawing;
    TestDrawing other(false);
    const ZkDbObjectId own = drawing.add(new ZkDbDictionary);
    const ZkDbObjectId foreign = other.add(new ZkDbDictionary);
    TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForWrite, drawing.get());
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars->setObjectId1(own), Zkad::eOk);
    EXPECT_EQ(vars->setObjectId1(foreign), Zkad::eInvalidInput);
    EXPECT_EQ(vars->objectId1(), own);
    // The second id has never been given an accepted value, so the refusal must leave it null,
    // just as it left the first at its own object.
    EXPECT_EQ(vars->setObjectId2(foreign), Zkad::eInvalidInput);
    EXPECT_TRUE(vars->objectId2().isNull());
    vars->close();
}

} // namespace frame_vars_test
