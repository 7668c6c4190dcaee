/*
 * Exercises variable objects stored in a drawing database, unit conversion, and preferences kept
 * in the registry. A small derived class counts how often its defaults are set, which shows
 * whether a lookup created an object or found an existing one. The unit tests change a drawing's
 * unit code through a shared helper and then read lengths that depend on it. The preference test
 * writes through a per-user store, reads back through the same store, then compares that with a
 * machine-wide reader, and finally deletes the registry keys it caused to exist.
 */
#include "tevbase/app.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/preferences.h"
#include "tevbase/units.h"
#include "tevbase/vars.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

namespace vars_test {

namespace {

class TestVars : public TevDbVars {
    ZK_RX_DECLARE_MEMBERS(TestVars);

public:
    static ZkRxObject* create() { return new TestVars; }
    // Counting calls lets a test tell a fresh object, which has run this once, from one that was
    // initialised again on a later lookup.
    Zkad::ErrorStatus setDefaults(ZkDbDatabase*) override {
        ++defaultsRun;
        return Zkad::eOk;
    }
    int defaultsRun = 0;
};
ZK_RX_DEFINE_MEMBERS(TestVars, TevDbVars, &TestVars::create)

void setUnits(ZkDbDatabase& db, int code) {
    // The pointer holds the setup open for write only until this function returns, so callers can
    // query lengths straight afterwards.
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    setup->setUnitCode(code);
}

} // namespace

TEST(Vars, FoundUnderTheirKeyAndMadeOnceWithDefaults) {
    ZkDbDatabase db;
    // With the last argument false a lookup must not create anything, so an empty database yields
    // a null id.
    EXPECT_TRUE(tevVarsFindId(&db, "TEST_VARS", TestVars::desc(), false).isNull());
    ZkDbObjectId id = tevVarsFindId(&db, "TEST_VARS", TestVars::desc(), true);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(tevVarsFindId(&db, "TEST_VARS", TestVars::desc(), true), id);
    ZkDbObjectPointer<TestVars> vars(id, ZkDb::kForRead);
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->defaultsRun, 1);
    EXPECT_EQ(vars->ownerId(), db.namedObjectsDictionaryId());
    EXPECT_FALSE(vars->isLocked());
    // A class that does not make variables creates nothing.
    EXPECT_TRUE(tevVarsFindId(&db, "OTHER", ZkDbDictionary::desc(), true).isNull());
    // A null database gives a null id even when creation is requested.
    EXPECT_TRUE(tevVarsFindId(nullptr, "TEST_VARS", TestVars::desc(), true).isNull());
}

TEST(Vars, AnExternalReferencesVariablesAreLocked) {
    ZkDbDatabase xref;
    // The block id is set before the variables are created and opened; the same steps without it
    // leave them unlocked in the first test.
    xref.setXrefBlockId(ZkDbObjectId(&xref, 7));
    ZkDbObjectPointer<TestVars> vars(tevVarsFindId(&xref, "TEST_VARS", TestVars::desc(), true),
                                     ZkDb::kForRead);
    ASSERT_TRUE(vars);
    EXPECT_TRUE(vars->isLocked());
}

TEST(Units, UnitsPerInchAndImperialCodes) {
    struct Case {
        int code;
        // Drawing units that make up one inch: 25.4 for code 24, 1/12 for code 30. Code 99 falls
        // back to 1.0 yet is not imperial, so the factor alone does not decide the flag.
        double perInch;
        bool imperial;
    } cases[] = {{31, 1.0, true},   {30, 1.0 / 12, true}, {24, 25.4, false},
                 {23, 2.54, false}, {2, 0.0254, false},   {99, 1.0, false}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(tevUnitsPerInch(c.code), c.perInch) << c.code;
        EXPECT_EQ(tevIsImperialUnitCode(c.code), c.imperial) << c.code;
    }
}

// The gap follows the drawing's units; without a setup the drawing counts in inches.
TEST(Units, GapLengthIsAnEighthInchInTheDrawingsUnits) {
    EXPECT_DOUBLE_EQ(tevGapLength(nullptr), 0.125);
    ZkDbDatabase db;
    EXPECT_DOUBLE_EQ(tevGapLength(&db), 0.125);
    setUnits(db, kTevUnitMillimeters);
    // 0.125 inch times 25.4 gives 3.175.
    EXPECT_DOUBLE_EQ(tevGapLength(&db), 3.175);
    setUnits(db, kTevUnitFeet);
    EXPECT_DOUBLE_EQ(tevGapLength(&db), 0.125 / 12);
}

// The offset distance follows the drawing's units as well: 0.01 inch.
TEST(Units, DrawingOffsetIsAHundredthInchInTheDrawingsUnits) {
    EXPECT_DOUBLE_EQ(tevDrawingOffset(nullptr), 0.01);
    ZkDbDatabase db;
    EXPECT_DOUBLE_EQ(tevDrawingOffset(&db), 0.01);
    setUnits(db, kTevUnitMillimeters);
    // 0.01 inch times 25.4 gives 0.254.
    EXPECT_DOUBLE_EQ(tevDrawingOffset(&db), 0.254);
    setUnits(db, kTevUnitFeet);
    EXPECT_DOUBLE_EQ(tevDrawingOffset(&db), 0.01 / 12);
}

namespace {
// Only the address of this variable goes to the base constructor; nothing here dereferences the
// value it holds.
void* gPrefHandle = reinterpret_cast<void*>(0x7777);
class PrefApp : public TevAppZor {
public:
    PrefApp() : TevAppZor("TestPrefs", "TestPrefs", &gPrefHandle, nullptr) {}
};
} // namespace

TEST(Preferences, TheUserStoreWritesAndTheMachineReaderReads) {
    PrefApp app;
    ZkDbDatabase db;
    // Units must be millimetres before lengths are written, since the expected conversions depend
    // on them.
    setUnits(db, kTevUnitMillimeters);
    TevAppPreferenceStore store(&db, &app, "Preferences", app.registryKeyText());
    ASSERT_TRUE(store.isOpen());
    store.writeBool("Flag", true);
    store.writeInt("Count", -5);
    store.writeDouble("Factor", 1.5);
    store.writeLength("Gap", 254.0, true); // 254 mm is 10 inches
    store.writeString("Name", "duct");
    EXPECT_TRUE(store.readBool("Flag", false));
    EXPECT_EQ(store.readInt("Count", 0), -5);
    EXPECT_EQ(store.readDouble("Factor", 0.0), 1.5);
    // The last argument selects the result's units: false returns the 10 inches, true converts
    // them back to 254 drawing units.
    EXPECT_DOUBLE_EQ(store.readLength("Gap", 0.0, false), 10.0);
    EXPECT_DOUBLE_EQ(store.readLength("Gap", 0.0, true), 254.0);
    EXPECT_EQ(store.readString("Name", ""), "duct");
    EXPECT_EQ(store.readString("Missing", "dflt"), "dflt");
    EXPECT_FALSE(store.isImperial());

    // The machine-wide reader sees only what the installer put under HKEY_LOCAL_MACHINE.
    TevPreferenceReader reader(&db, &app, "Preferences", 0, 1);
    EXPECT_FALSE(reader.isOpen());
    // The user store holds -5 for this name, so getting the default 3 shows that the reader does
    // not fall back to user values.
    EXPECT_EQ(reader.readInt("Count", 3), 3);
    ZkRegKey* machine = zkRegistry()->create(app.registryKeyPath() + "\\Preferences");
    machine->setValue("Count", uint32_t{12});
    machine->setValue("Factor", std::string("not a number"));
    // The first reader was built before the machine key existed, so a new one is constructed to
    // pick it up.
    TevPreferenceReader reopened(&db, &app, "Preferences", 0, 1);
    EXPECT_EQ(reopened.readInt("Count", 3), 12);
    // Text that is no number yields the caller's default, 2.0.
    EXPECT_EQ(reopened.readDouble("Factor", 2.0), 2.0);
    // The stored 12 is nonzero and reads as true, overriding the false default.
    EXPECT_EQ(reopened.readBool("Count", false), true);
    // Values written here would otherwise remain in the registry and could upset the check that
    // the reader starts out closed.
    zkRegistry()
        ->open("HKEY_LOCAL_MACHINE\\" + std::string(kTevProductRegistryKey) + "\\TEV\\4.5")
        ->removeSubKey("TestPrefs");
    zkRegistry()
        ->open("HKEY_CURRENT_USER\\" + std::string(kTevProductRegistryKey) + "\\TEV\\4.5")
        ->removeSubKey("TestPrefs");
}

} // namespace vars_test
