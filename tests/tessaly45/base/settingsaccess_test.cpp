/*
 * Checks how a drawing's settings are read, changed, reset and saved, both through the free
 * tevbGet and tevbSet functions and through the TevbDbVarsTessaly object that holds them in the
 * drawing. That object is filled from the registry when it is created, so a test that needs
 * certain units or stored values must put them in place before its first access to the settings. A
 * reset looks in the user's key, then the machine's, and otherwise uses a built-in value that may
 * depend on the drawing's units. A setter with a save argument changes the drawing and, when that
 * argument is true, the user's key too.
 */
#include "tessaly45/base/settingsaccess.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/base/settingspreferences.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace base_settingsaccess_test {

namespace {

// A working drawing of the test's own and empty preference keys in both hives.
class SettingsAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the drawing is used, because values left in either hive would flow into
        // the settings object as soon as it is created.
        clearPreferences();
        previous = zkdbWorkingDatabase();
        zkdbSetWorkingDatabase(&db);
    }
    void TearDown() override {
        // The earlier working drawing goes back before db is destroyed with the fixture, so the
        // global pointer is not left on a dead object.
        zkdbSetWorkingDatabase(previous);
        clearPreferences();
    }
    static void clearPreferences() {
        const std::string appKey = tevbApp()->registryKeyText();
        // Removes only the Preferences subkey, under the same application key in both hives. A
        // hive where that key cannot be opened gives null and is skipped.
        for (const char* hive : {"HKEY_LOCAL_MACHINE\\", "HKEY_CURRENT_USER\\"})
            if (ZkRegKey* key = zkRegistry()->open(hive + appKey)) key->removeSubKey("Preferences");
    }
    // The machine-wide values (the module reader's) and the user's (the application store's).
    static ZkRegKey* machine() {
        return zkRegistry()->create("HKEY_LOCAL_MACHINE\\" + tevbApp()->registryKeyText() +
                                    "\\Preferences");
    }
    static ZkRegKey* user() {
        return zkRegistry()->create("HKEY_CURRENT_USER\\" + tevbApp()->registryKeyText() +
                                    "\\Preferences");
    }
    // The result of the read is not looked at, so this cannot tell a missing value from an empty
    // one. Tests that care about absence ask hasValue instead; the same goes for userDword and a
    // stored 0.
    static std::string userText(const char* name) {
        std::string text;
        user()->getString(name, text);
        return text;
    }
    static uint32_t userDword(const char* name) {
        uint32_t v = 0;
        user()->getDword(name, v);
        return v;
    }
    // Call this before the drawing's settings are first opened, since their reset depends on the
    // units. The fatal assertion leaves only this helper, not the test that called it, and needs
    // the void return type.
    static void setUnits(ZkDbDatabase& d, int code) {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&d, true), ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(code);
    }
    // Makes the drawing's settings object now, so that it is reset from the registry as it is.
    TevbDbVarsTessaly* openSettings(ZkDb::OpenMode mode) {
        // The object comes back open: each caller checks it for null and closes it when done.
        return TevbDbVarsTessaly::openOrCreate(mode, &db, false);
    }

    ZkDbDatabase db;
    ZkDbDatabase* previous = nullptr;
};

} // namespace

// These fallbacks belong to the getters and differ in places from what a reset stores: the default
// duct connection type is 0 here but 11 in a reset drawing, and a slot length is 0 here but 48 or
// 1200 there.
TEST_F(SettingsAccessTest, FreeGettersAnswerTheirOwnDefaultsWithoutASettingsObject) {
    ZkDbDatabase empty(false); // no named-object dictionary: no settings can be made
    ZkDbDatabase* d = &empty;
    // Flags, integers and lengths all convert to double, so one table serves them all: true
    // compares as 1, and the 3 degree fitting allowance as about 0.05236 radians.
    struct Case {
        const char* what;
        std::function<double()> get;
        double expected;
    } cases[] = {
        {"ConnectorTolerance", [&] { return tevbGetConnectorTolerance(d); }, 0.001},
        {"CollisionColor", [&] { return tevbGetCollisionColor(d); }, 1},
        {"CollisionDetection", [&] { return tevbGetCollisionDetection(d); }, 0},
        {"AlertOnInterferenceDetection", [&] { return tevbGetAlertOnInterferenceDetection(d); }, 1},
        {"UseOfPartSelection", [&] { return tevbGetUseOfPartSelection(d); }, 0},
        {"PromptDissmiliarShapeToConnect", [&] { return tevbGetPromptDissmiliarShapeToConnect(d); },
         1},
        {"FittingAllowanceAngle", [&] { return tevbGetFittingAllowanceAngle(d); },
         3.0 * 3.14159265358979323846 / 180.0},
        {"DuctLiningThickness", [&] { return tevbGetDuctLiningThickness(d); }, 1.0},
        {"FlexDuctSingleLinePattern", [&] { return tevbGetFlexDuctSingleLinePattern(d); }, -1},
        {"CableTrayPatternSpacing", [&] { return tevbGetCableTrayPatternSpacing(d); }, 6.0},
        {"DefaultDuctConnectionType", [&] { return tevbGetDefaultDuctConnectionType(d); }, 0},
        {"ConnectionMarkerSize", [&] { return tevbGetConnectionMarkerSize(d); }, 1.0},
        {"CircuitingTemperature", [&] { return tevbGetCircuitingTemperature(d); }, 30.0},
        {"SettingsBit14", [&] { return tevbGetSettingsBit14(d); }, 1},
        {"SettingsBit15", [&] { return tevbGetSettingsBit15(d); }, 0},
        {"SaveCachedGraphics", [&] { return tevbGetSaveCachedGraphics(d); }, 0},
        {"SettingsBit19", [&] { return tevbGetSettingsBit19(d); }, 0},
        {"SettingsBit20", [&] { return tevbGetSettingsBit20(d); }, 1},
        {"CircuitNamingSecondCode", [&] { return tevbGetCircuitNamingSecondCode(d); }, 1},
        {"CircuitingNumber", [&] { return tevbGetCircuitingNumber(d); }, 80},
        {"CircuitingFlag", [&] { return tevbGetCircuitingFlag(d); }, 1},
        {"PipeSlot2Enabled", [&] { return tevbGetPipeSlot2Enabled(d); }, 1},
        {"PipeSlot2ValueB", [&] { return tevbGetPipeSlot2ValueB(d); }, 0},
        {"ConduitSlot1Length", [&] { return tevbGetConduitSlot1Length(d); }, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.what;
    // The outputs start with something in them, here "x", then a non-null id and a stale list
    // entry, so the checks prove that the getters clear them rather than leave them untouched.
    std::string text = "x";
    tevbGetCatalogHvac(text, d);
    EXPECT_EQ(text, "");
    ZkDbObjectId id(&db, 5);
    tevbGetDuctReferenceId(id, d);
    EXPECT_TRUE(id.isNull());
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(tevbGetElevations(d, list), 0);
    EXPECT_TRUE(list.empty());
    // Setters change nothing and answer 0.
    EXPECT_EQ(tevbSetConnectorTolerance(d, 2.0, true), Zkad::eOk);
    // The save argument was true, so this shows that without a settings object the registry is not
    // written either.
    EXPECT_FALSE(user()->hasValue("ConnectorTolerance"));
}

TEST_F(SettingsAccessTest, FreeAccessorsReadAndWriteTheDrawingsSettings) {
    // A null database means the working drawing, which SetUp made db. That is why the 0.25 set
    // through &db below is read back through nullptr.
    EXPECT_DOUBLE_EQ(tevbGetConnectorTolerance(nullptr), 0.001);
    EXPECT_EQ(tevbSetConnectorTolerance(nullptr, 0.0, false), Zkad::eOk); // refused, not reported
    EXPECT_DOUBLE_EQ(tevbGetConnectorTolerance(nullptr), 0.001);
    EXPECT_EQ(tevbSetConnectorTolerance(&db, 0.25, false), Zkad::eOk);
    EXPECT_DOUBLE_EQ(tevbGetConnectorTolerance(nullptr), 0.25);

    EXPECT_EQ(tevbSetContentPathHvac(&db, "hvac", false), Zkad::eOk);
    EXPECT_EQ(tevbSetContentPathMvPart(&db, "parts", false), Zkad::eOk);
    std::string text;
    tevbGetContentPathHvac(text, &db);
    EXPECT_EQ(text, "hvac");
    tevbGetContentPathMvPart(text, &db);
    EXPECT_EQ(text, "parts");

    // Number, second code and flag are checked together because they share one packed word:
    // writing the number must leave its neighbours as they were.
    EXPECT_EQ(tevbSetCircuitNamingNumber(&db, 5, false), Zkad::eOk);
    EXPECT_EQ(tevbGetCircuitNamingNumber(&db), 5);
    EXPECT_EQ(tevbGetCircuitNamingSecondCode(&db), 1);
    EXPECT_TRUE(tevbGetCircuitNamingFlag(&db));
    // A number that does not fit in 15 bits is refused and keeps the flag.
    EXPECT_EQ(tevbSetCircuitNamingNumber(&db, 0x8000, false), Zkad::eOk);
    // 0x8000 is 32768, the smallest number that needs a sixteenth bit; 32767 is the largest that
    // fits.
    EXPECT_EQ(tevbGetCircuitNamingNumber(&db), 5);
    EXPECT_TRUE(tevbGetCircuitNamingFlag(&db));

    ZkDbObjectId slotId(&db, 0x77);
    EXPECT_EQ(tevbSetCableTraySlot2ObjectId(&db, slotId), Zkad::eOk);
    ZkDbObjectId out;
    tevbGetCableTraySlot2ObjectId(out, &db);
    EXPECT_EQ(out, slotId);
    // The setter still answers eOk for a value it drops, so only reading back, which gives the
    // earlier 1, shows that nothing changed.
    EXPECT_EQ(tevbSetDuctSlot1ValueA(&db, -2), Zkad::eOk); // ignored
    EXPECT_EQ(tevbGetDuctSlot1ValueA(&db), 1);
    EXPECT_EQ(tevbSetDuctSlot1Enabled(&db, true), Zkad::eOk);
    EXPECT_TRUE(tevbGetDuctSlot1Enabled(&db));

    EXPECT_EQ(tevbSetSettingsBit19(&db, true, false), Zkad::eOk);
    EXPECT_TRUE(tevbGetSettingsBit19(&db));
    // With the save argument false the bit changes in the drawing alone. The value name is that of
    // the whole word of bits, as there is no registry value for a single bit.
    EXPECT_FALSE(user()->hasValue("OsnapTooltipStates"));

    std::vector<std::string> list;
    EXPECT_EQ(tevbSetElevations(&db, {"A|1|a", "B|2|b"}, false), Zkad::eOk);
    EXPECT_EQ(tevbGetElevations(&db, list), 2);
    EXPECT_EQ(list[1], "B|2|b");
}

TEST_F(SettingsAccessTest, RetryGettersAnswerWhileTheSettingsAreOpenForWriteElsewhere) {
    TevbDbVarsTessaly* writer = openSettings(ZkDb::kForWrite);
    ASSERT_NE(writer, nullptr);
    writer->setCollisionColor(5);
    writer->setHaloedLinesGap(2.5);
    // The writer still has the object open, so a plain read cannot get at the 2.5 and falls back.
    // Once the object is closed, the same call answers 2.5.
    EXPECT_DOUBLE_EQ(tevbGetHaloedLinesGap(&db), 0.0); // no retry: the getter's default
    EXPECT_EQ(tevbGetCollisionColor(&db), 5);          // opened for notify
    // The host's stand-in cannot tell which open a close ends: the notify close above ended
    // the write open too, so this close may find the object closed already.
    writer->close();
    EXPECT_DOUBLE_EQ(tevbGetHaloedLinesGap(&db), 2.5);
}

TEST_F(SettingsAccessTest, SavingFreeSettersWriteTheApplicationStore) {
    // Millimetres make the conversion visible: lengths are stored in inches, so a tolerance of
    // 25.4 is saved as "1". The radius factor of 2.5 is a ratio and is saved as it is.
    setUnits(db, kTevUnitMillimeters);
    EXPECT_EQ(tevbSetCollisionColor(&db, 200, true), Zkad::eOk);
    EXPECT_EQ(tevbSetConnectorTolerance(&db, 25.4, true), Zkad::eOk);
    EXPECT_EQ(tevbSetFlexDuctRadiusFactor(&db, 2.5, true), Zkad::eOk);
    EXPECT_EQ(tevbSetEnablePipeInsulation(&db, true, true), Zkad::eOk);
    EXPECT_EQ(tevbSetDefaultConduitConnectionType(&db, 7, true), Zkad::eOk);
    EXPECT_EQ(tevbSetDuctGauge(&db, "16 ga", true), Zkad::eOk);
    EXPECT_EQ(tevbSetSettingsBit15(&db, true, true), Zkad::eOk);
    EXPECT_EQ(tevbSetCircuitingNumber(&db, 81, true), Zkad::eOk);
    // 200 is 0xC8, which as a signed byte is -56; widened to 32 bits that becomes 0xFFFFFFC8.
    EXPECT_EQ(userDword("CollisionColor"), 0xFFFFFFC8u); // the sign-extended byte
    EXPECT_EQ(userText("ConnectorTolerance"), "1");      // in inches
    EXPECT_EQ(userText("FlexDuctRadiusFactor"), "2.5");
    EXPECT_EQ(userDword("EnablePipeInsulation"), 1u);
    EXPECT_EQ(userDword("DefaultConduitConnectionType"), 7u);
    EXPECT_EQ(userText("DuctGauge"), "16 ga");
    // Saving one bit writes the whole word: the reset value 0x1403FF with bit 15 added.
    EXPECT_EQ(userDword("OsnapTooltipStates"), 0x1403FFu | (1u << 15));
    // This word is saved as decimal text, not as a DWORD. 81 is 0x51 and sits from bit 16 up,
    // above an unchanged 0x0100, so the text is "5308672".
    EXPECT_EQ(userText("CircuitingVarCollection"), std::to_string(0x510100u));
}

TEST_F(SettingsAccessTest, DrawingDirectoriesAnswerFromTheRegistry) {
    // Not saved, so the getter below still answers an empty string although the setter reported
    // eOk: this getter looks in the registry, not at what was set in the drawing.
    EXPECT_EQ(tevbSetDrawingDirDevice(&db, "C:\\devices", false), Zkad::eOk);
    std::string text = "x";
    tevbGetDrawingDirDevice(text, &db);
    EXPECT_EQ(text, "");
    machine()->setValue("DrawingDirDevice", std::string("C:\\machine"));
    tevbGetDrawingDirDevice(text, &db);
    EXPECT_EQ(text, "C:\\machine");
    // Saving writes the user's key, which then wins over the machine value that is still there.
    EXPECT_EQ(tevbSetDrawingDirDevice(&db, "C:\\mine", true), Zkad::eOk);
    tevbGetDrawingDirDevice(text, &db);
    EXPECT_EQ(text, "C:\\mine");
}

TEST_F(SettingsAccessTest, AResetOfAnImperialOrMetricDrawingFromEmptyStores) {
    // The defaults are round figures for each system, not conversions: 1 inch becomes 25 mm rather
    // than 25.4, and 48 becomes 1200. Inches and feet share one set, millimetres and metres the
    // other.
    struct Case {
        int unitCode;
        double thickness, spacing, markerSize, slotLength;
    } cases[] = {{kTevUnitInches, 1, 6, 1, 48},
                 {kTevUnitFeet, 1, 6, 1, 48},
                 {kTevUnitMillimeters, 25, 150, 25, 1200},
                 {kTevUnitMeters, 25, 150, 25, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitCode);
        // Each case needs a drawing of its own, because the unit-dependent defaults are taken when
        // the settings object is created.
        ZkDbDatabase d;
        setUnits(d, c.unitCode);
        TevbDbVarsTessaly* v = TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, &d, false);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->getDuctLiningThickness(), c.thickness);
        EXPECT_DOUBLE_EQ(v->getPipeInsulationThickness(), c.thickness);
        EXPECT_DOUBLE_EQ(v->getFlexDuctSingleLineSpacing(), c.spacing);
        EXPECT_DOUBLE_EQ(v->getCableTrayPatternSpacing(), c.spacing);
        EXPECT_DOUBLE_EQ(v->getConnectionMarkerSize(), c.markerSize);
        EXPECT_DOUBLE_EQ(v->getAnnotationScaleLimit(), c.markerSize);
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_DOUBLE_EQ(v->getSlotLength(slot), c.slotLength);
        // 0x1403FF has bits 0 to 9, 18 and 20 set. From here down the expected values are the same
        // for all four units.
        EXPECT_EQ(v->getOsnapTooltipStates(), 0x1403FFu);
        EXPECT_EQ(v->getCircuitNamingVarCollection(), 0x80010100u);
        EXPECT_FALSE(v->getCollisionDetection());
        EXPECT_EQ(v->getDrawingDirPanel(), "");
        EXPECT_EQ(v->getDefaultDuctConnectionType(), 11);
        EXPECT_EQ(v->getDefaultConduitConnectionType(), 21);
        v->close();
    }
}

TEST_F(SettingsAccessTest, AResetTakesTheUsersValueOverTheMachinesOverTheCurrentOne) {
    setUnits(db, kTevUnitMillimeters);
    // Three situations follow: a value only in the machine's key is used, one in both keys comes
    // from the user's, and one in neither keeps what the object already has.
    machine()->setValue("FlexDuctRoutingMode", uint32_t{3});
    machine()->setValue("FlexPipeRoutingMode", uint32_t{4});
    user()->setValue("FlexPipeRoutingMode", uint32_t{5});
    machine()->setValue("CollisionDetection", uint32_t{1});
    user()->setValue("CollisionColor", uint32_t{9}); // the colour is read from the machine only
    machine()->setValue("OsnapTooltipStates", uint32_t{0x10});
    user()->setValue("DuctLiningThickness", std::string("25")); // inches, converted
    user()->setValue("CircuitNamingVarCollection", std::string("2147549440"));
    user()->setValue("CircuitNamingPrefix", std::string("CKT"));
    machine()->setValue("PromptDissmiliarShapeToConnect", uint32_t{2});

    TevbDbVarsTessaly* v = openSettings(ZkDb::kForWrite);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getFlexDuctRoutingMode(), 3);
    EXPECT_EQ(v->getFlexPipeRoutingMode(), 5);
    EXPECT_TRUE(v->getCollisionDetection());
    EXPECT_EQ(v->getCollisionColor(), 1);
    // The stored word replaces the default 0x1403FF whole; the two are not combined.
    EXPECT_EQ(v->getOsnapTooltipStates(), 0x10u);
    EXPECT_DOUBLE_EQ(v->getDuctLiningThickness(), 25 * 25.4);
    EXPECT_EQ(v->getCircuitNamingVarCollection(), 0x80010100u);
    EXPECT_EQ(v->getCircuitNamingPrefix(), "CKT");
    EXPECT_EQ(v->getPromptDissmiliarShapeToConnect(), 2);

    // A reset leaves the tolerance and every object id alone.
    v->setConnectorTolerance(0.5);
    v->setDuctReferenceId(ZkDbObjectId(&db, 0x99));
    v->setSlotObjectId(3, ZkDbObjectId(&db, 0x98));
    // The second reset runs with the same registry values still in place. Neither store holds a
    // tolerance, and the 0.5 survives instead of going back to 0.001.
    EXPECT_EQ(v->setDefaults(&db), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v->getConnectorTolerance(), 0.5);
    ZkDbObjectId id;
    EXPECT_EQ(v->getDuctReferenceId(id).handle(), 0x99u);
    EXPECT_EQ(v->getSlotObjectId(3, id).handle(), 0x98u);
    v->close();
}

TEST_F(SettingsAccessTest, ThePackedWordSavedAsDecimalReadsBackUnchanged) {
    TevbDbVarsTessaly* v = openSettings(ZkDb::kForWrite);
    ASSERT_NE(v, nullptr);
    v->setCircuitNamingVarCollection(0x80010100u);
    // The first code is the low byte, so 0xAB turns the word into 0x800101AB, which is 2147549611
    // in decimal. That is above the largest signed 32-bit integer, so the text must be read back
    // as unsigned.
    v->setCircuitNamingFirstCode(0xAB);
    v->saveCircuitNamingFirstCode();
    EXPECT_EQ(userText("CircuitNamingVarCollection"), "2147549611");
    // Zeroed in the object so that the value checked after the reset can only have come from the
    // registry.
    v->setCircuitNamingVarCollection(0);
    EXPECT_EQ(v->setDefaults(&db), Zkad::eOk);
    EXPECT_EQ(v->getCircuitNamingVarCollection(), 0x800101ABu);
    v->close();
}

TEST_F(SettingsAccessTest, ElevationsExportOnlyEntriesOfThreeParts) {
    TevbDbVarsTessaly* v = openSettings(ZkDb::kForWrite);
    ASSERT_NE(v, nullptr);
    // An empty list writes nothing at all, not even a count of 0.
    v->setElevations({});
    v->saveElevations();
    EXPECT_FALSE(user()->hasValue("Elevations"));
    // Only the bars divide an entry, so the comma stays in the description. The second entry has
    // no three parts and is skipped, and the saved count is 1, the number exported rather than the
    // length of the list.
    v->setElevations({"UCS|0.0|UCS, UCS", "no bars"});
    v->saveElevations();
    v->close();
    EXPECT_EQ(userText("Elevations_Name_1"), "UCS");
    EXPECT_EQ(userText("Elevations_Elevation_1"), "0.0");
    EXPECT_EQ(userText("Elevations_Description_1"), "UCS, UCS");
    EXPECT_FALSE(user()->hasValue("Elevations_Name_2"));
    EXPECT_EQ(userDword("Elevations"), 1u);
}

TEST_F(SettingsAccessTest, TheFreeParserCutsTrailingWhiteSpace) {
    std::string elevation, name, description;
    // The text runs name, elevation, description, but the output arguments start with the
    // elevation. Swapping the first two strings would still compile.
    EXPECT_TRUE(tevbParseElevationEntry({"Roof  |12.5 |top\t"}, 0, elevation, name, description));
    EXPECT_EQ(name, "Roof");
    EXPECT_EQ(elevation, "12.5");
    EXPECT_EQ(description, "top");
    // Index 3 is past the end of a list of one. The parser answers false and also clears the name
    // left by the call above.
    EXPECT_FALSE(tevbParseElevationEntry({"Roof"}, 3, elevation, name, description));
    EXPECT_EQ(name, "");
}

TEST(SettingsPreferenceNames, SixtyEightDistinctNamesAndThePath) {
    std::vector<std::string> names;
// Expanded once for each name in the list, this ties every accessor to its own identifier: the
// text returned must be spelled exactly as the macro argument.
#define COLLECT(Name)                                                                              \
    names.push_back(tevbPreferenceName##Name());                                                   \
    EXPECT_EQ(names.back(), #Name);
    TEVB_PREFERENCE_NAMES(COLLECT)
#undef COLLECT
    EXPECT_EQ(names.size(), 68u);
    // A set drops duplicates, so a size of 68 here means that no two names are equal.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 68u);
    // The spelling is part of the stored value's name: a corrected one would no longer find
    // settings already saved.
    EXPECT_EQ(tevbPreferenceNameHideLowerCrosseDuct(), "HideLowerCrosseDuct");
    EXPECT_EQ(tevbPreferencesKeyName(), "Preferences");
    // Here Preferences comes before the application key text, the reverse of the order in which
    // the fixture builds its registry keys.
    EXPECT_EQ(tevbGetPreferencesPath(), "Preferences\\" + tevbApp()->registryKeyText());
}

TEST_F(SettingsAccessTest, FacetmodelerFittingDisplayIsTheUsersValueOverTheMachines) {
    EXPECT_FALSE(tevbIsFacetmodelerFittingDisplay());
    machine()->setValue("FacetmodelerFittingDisplay", uint32_t{1});
    EXPECT_TRUE(tevbIsFacetmodelerFittingDisplay());
    // A user value of 0 still beats the machine's 1: what counts is that the value exists, not
    // that it is non-zero.
    user()->setValue("FacetmodelerFittingDisplay", uint32_t{0});
    EXPECT_FALSE(tevbIsFacetmodelerFittingDisplay());
    user()->setValue("FacetmodelerFittingDisplay", uint32_t{1});
    // Without a working drawing there is nothing to display.
    zkdbSetWorkingDatabase(nullptr);
    EXPECT_FALSE(tevbIsFacetmodelerFittingDisplay());
    zkdbSetWorkingDatabase(&db);
    // The user's 1 was in the registry all along; only the missing working drawing made the answer
    // false.
    EXPECT_TRUE(tevbIsFacetmodelerFittingDisplay());
}

} // namespace base_settingsaccess_test
