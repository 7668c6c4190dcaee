/*
 * Exercises the settings object a drawing holds: its defaults, its DWG and DXF filing, its opening
 * and locking, unit conversion and setters. The filing tests fill an object with changeEveryField,
 * write it to a filer, read it into a second object and compare what both write, while handStream
 * and writeDxfStart build input by hand for version checks and odd values. Reading through a DWG
 * file filer also records the version in the drawing's own data, and that record decides whether
 * the drawing counts as newer and gets a settings object. Tests that change the working drawing
 * put the previous one back.
 */
#include "tessaly45/base/settings.h"
#include "vellum_test_paths.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/names.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace base_settings_test {

namespace {

// A drawing of the test's own, and the registry's preference keys emptied before and after,
// so that settings made here get the built-in defaults.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clearPreferences(); }
    void TearDown() override { clearPreferences(); }
    static void clearPreferences() {
        const std::string appKey = tevbApp()->registryKeyText();
        // A hive without the application's key answers null from open and is passed over, so an
        // empty registry is no obstacle.
        for (const char* hive : {"HKEY_LOCAL_MACHINE\\", "HKEY_CURRENT_USER\\"})
            if (ZkRegKey* key = zkRegistry()->open(hive + appKey)) key->removeSubKey("Preferences");
    }
    TevbSettingsDrawingData* dataOf(ZkDbDatabase& d) {
        return tevbDrawingPart<TevbSettingsDrawingData>(&d);
    }
    ZkDbObjectId idOf(uint64_t handle) { return ZkDbObjectId(&db, handle); }

    // The test framework builds a new fixture for each test, so a storedVersion or settings object
    // left in this drawing does not reach the next test.
    ZkDbDatabase db;
};

// Every filed item of a DWG stream as text, to compare streams item by item.
std::vector<std::string> dwgItems(const std::vector<uint8_t>& bytes) {
    // A copy filer parses the bytes here even where a file filer wrote them. It is given no
    // drawing, and ids end up as text, which lets streams from two drawings be compared.
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    EXPECT_EQ(f.setBytes(bytes), Zkad::eOk);
    std::vector<std::string> items;
    ZkDb::DwgItemType type;
    // Peeking leaves the item where it is, so each branch has to read exactly one item of the
    // peeked type to move the loop on. The loop ends when nothing is left to peek.
    while (f.peekItemType(&type)) {
        std::string text = std::string(ZkDb::dwgItemTypeName(type)) + ":";
        switch (type) {
        case ZkDb::kDwgInt8: {
            int8_t v = 0;
            f.readInt8(&v);
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgInt16: {
            int16_t v = 0;
            f.readInt16(&v);
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgInt32: {
            int32_t v = 0;
            f.readInt32(&v);
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgUInt16: {
            uint16_t v = 0;
            f.readUInt16(&v);
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgUInt32: {
            uint32_t v = 0;
            f.readUInt32(&v);
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgBool: {
            bool v = false;
            f.readBool(&v);
            text += v ? "true" : "false";
            break;
        }
        case ZkDb::kDwgDouble: {
            double v = 0;
            f.readDouble(&v);
            // std::to_string keeps six decimals, so 0.001 becomes 0.001000 and a difference below
            // that precision does not show. Tests that need exact equality compare the bytes
            // instead.
            text += std::to_string(v);
            break;
        }
        case ZkDb::kDwgString: {
            std::string v;
            f.readString(&v);
            text += v;
            break;
        }
        case ZkDb::kDwgHardPointerId: {
            ZkDbObjectId v;
            f.readHardPointerId(&v);
            text += v.asString();
            break;
        }
        default:
            // An item of an unlisted type stays unread, and going round again would peek it
            // forever, so the function reports a failure and returns what it has. A new item type
            // in the stream needs a branch of its own above.
            ADD_FAILURE() << "unexpected item " << text;
            return items;
        }
        items.push_back(text);
    }
    return items;
}

std::vector<uint8_t> dwgBytesOf(const TevbDbVarsTessaly& vars, ZkDb::FilerType type,
                                ZkDbDatabase* db) {
    ZkDbDwgFiler f(type, db);
    // EXPECT reports a failed write without leaving the function, so the caller still gets the
    // bytes written up to then.
    EXPECT_EQ(vars.dwgOutFields(&f), Zkad::eOk);
    return f.bytes();
}

// Sets every setting of vars to a value other than its default.
void changeEveryField(TevbDbVarsTessaly& v, ZkDbDatabase& db) {
    // Each id setting gets a handle of its own, counted up from 0x100, so two ids exchanged while
    // filing would show. The function makes no objects for these handles.
    uint64_t handle = 0x100;
    auto nextId = [&] { return ZkDbObjectId(&db, handle++); };
    // The step is added before the value is returned, so the first number is 3.25 and the next
    // 4.5. They stay above zero because some setters, such as the one for the connector tolerance,
    // refuse zero and less.
    double number = 2.0;
    auto nextNumber = [&] { return number += 1.25; };
    // Counting starts with 4 and runs on from the 16-bit list into the 32-bit list, so no two of
    // these settings share a value and none is negative, which setters may refuse.
    int code = 3;
#define CHANGE_BOOL(Name, D, R, F) v.set##Name(!v.get##Name());
    // The setting lists call the macro once for each entry, so a setting added to a list is
    // changed here without further work. One kept outside the lists needs its own line below, or
    // the test that looks for unchanged items will find it.
    TEVB_BOOL_SETTINGS(CHANGE_BOOL)
#undef CHANGE_BOOL
#define CHANGE_DOUBLE(Name, D, R, F, S, C) v.set##Name(nextNumber());
    TEVB_DOUBLE_SETTINGS(CHANGE_DOUBLE)
#undef CHANGE_DOUBLE
#define CHANGE_INT(Name, D) v.set##Name(++code);
    TEVB_INT16_SETTINGS(CHANGE_INT)
    TEVB_INT32_SETTINGS(CHANGE_INT)
#undef CHANGE_INT
#define CHANGE_TEXT(Name) v.set##Name(#Name " text");
    TEVB_TEXT_SETTINGS(CHANGE_TEXT)
#undef CHANGE_TEXT
#define CHANGE_ID(Name) v.set##Name(nextId());
    TEVB_ID_SETTINGS(CHANGE_ID)
#undef CHANGE_ID
    for (int slot = 0; slot < 8; ++slot) {
        // The three number series do not overlap, so a value filed in the wrong series is noticed:
        // slot 3 gets 13, 23 and 33.5.
        v.setSlotObjectId(slot, nextId());
        v.setSlotValueA(slot, 10 + slot);
        v.setSlotValueB(slot, 20 + slot);
        v.setSlotLength(slot, 30.5 + slot);
    }
    // Slots 0 and 5 lie in different halves of the flag byte, as bits 0x10 and 0x02, which makes
    // 0x12 together.
    v.setSlotEnabled(0, true);
    v.setSlotEnabled(5, true);
    // The colour is filed as a signed eight-bit item, where 200 travels as 200 - 256 = -56.
    // Getting 200 back after a round trip shows that the reader undoes the sign.
    v.setCollisionColor(200);
    v.setOsnapTooltipStates(0x1ABCDE);
    // This packs number 0x23 = 35 in bits 16 to 30, second code 4 in the byte at bit 8 and 5 in
    // the low byte, with the flag in bit 31 clear, where the default has it set.
    v.setCircuitNamingVarCollection(0x00230405);
    v.setCircuitingVarCollection(0x80460107);
    // Two entries against the default's one also change the filed count, and make the stream one
    // item longer.
    v.setElevations({"First|1.5|one", "Second|2.5|two"});
}

} // namespace

TEST_F(SettingsTest, ANewObjectHoldsTheDocumentedDefaults) {
    TevbDbVarsTessaly v;
    EXPECT_DOUBLE_EQ(v.getConnectorTolerance(), 0.001);
    // The angle is kept in radians, so three degrees are about 0.05236.
    EXPECT_DOUBLE_EQ(v.getFittingAllowanceAngle(), 3.0 * 3.14159265358979323846 / 180.0);
    EXPECT_EQ(v.getElevations(), std::vector<std::string>{"UCS|0.0|UCS, UCS"});
    // Bit 31 is the flag, the bits from 16 hold number 1, and the byte at bit 8 holds code 1.
    EXPECT_EQ(v.getCircuitNamingVarCollection(), 0x80010100u);
    EXPECT_EQ(v.getCircuitingVarCollection(), 0x500100u);
    // The number is the upper half of 0x500100, and 0x50 is 80. The switch below comes from the 1
    // in the byte at bit 8, and the flag is off because bit 31 is clear.
    EXPECT_EQ(v.getCircuitingNumber(), 80);
    EXPECT_TRUE(v.getCircuitingSwitch());
    EXPECT_FALSE(v.getCircuitingFlag());
    EXPECT_EQ(v.getDefaultDuctConnectionType(), 11);
    EXPECT_EQ(v.getDefaultPipeConnectionType(), 2);
    EXPECT_EQ(v.getDefaultConduitConnectionType(), 21);
    EXPECT_EQ(v.getCollisionColor(), 1);
    EXPECT_EQ(v.getSlotValueA(3), 1);
    EXPECT_EQ(v.getSlotValueB(3), 1);
    EXPECT_DOUBLE_EQ(v.getCircuitingTemperature(), 30.0);
    EXPECT_EQ(v.getFirstVersion(), 30);
    // This is the number filed as the version. Raising it also changes the streams expected below,
    // and 46 would no longer be the first version that is refused.
    EXPECT_EQ(v.getCurrentVersion(), 45);
    EXPECT_EQ(TevbDbVarsTessaly::desc()->dxfName(), "TEV_VARS_TESSALY");
    EXPECT_EQ(TevbDbVarsTessaly::desc()->proxyFlags(), 129);
    EXPECT_EQ(TevbDbVarsTessaly::desc()->myParent()->name(), "TevDbVars");
}

TEST_F(SettingsTest, ChangingEveryFieldChangesEveryFiledItemButTheLegacyOnes) {
    TevbDbVarsTessaly fresh, changed;
    changeEveryField(changed, db);
    // A copy filer is enough here, since only the items are compared and nothing is read back into
    // a settings object.
    std::vector<std::string> a = dwgItems(dwgBytesOf(fresh, ZkDb::kCopyFiler, &db));
    std::vector<std::string> b = dwgItems(dwgBytesOf(changed, ZkDb::kCopyFiler, &db));
    ASSERT_EQ(a.size() + 1, b.size()); // one elevation entry more
    // The version, the legacy text and the legacy number are the same in both.
    EXPECT_EQ(a[0], "Int16:45");
    // The position follows from the filed order: the version at 0, fourteen texts at 1 to 14 and
    // twelve settings at 15 to 26. One more setting stands at 28 between the two legacy items. An
    // item filed earlier than these moves all the fixed positions in this test.
    EXPECT_EQ(a[27], "String:0");
    EXPECT_EQ(a[29], "Double:0.000000");
    std::vector<size_t> same;
    for (size_t i = 0; i < a.size(); ++i) {
        // The elevation count stands at 30 in both streams. The default's only entry at 31 is
        // paired with the changed object's first, the second entry at b[32] is skipped, and a[32]
        // is then compared with b[33].
        size_t j = i < 32 ? i : i + 1; // b's second entry follows a's only one
        if (a[i] == b[j]) same.push_back(i);
    }
    // Any further position in this list means a filed item that changeEveryField did not change,
    // or one that does not follow its setting.
    EXPECT_EQ(same, (std::vector<size_t>{0, 27, 29}));
}

TEST_F(SettingsTest, DwgRoundTripKeepsEveryFieldThroughCopyAndFileFilers) {
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler}) {
        TevbDbVarsTessaly changed, read;
        changeEveryField(changed, db);
        std::vector<uint8_t> bytes = dwgBytesOf(changed, type, &db);
        ZkDbDwgFiler in(type, &db);
        ASSERT_EQ(in.setBytes(bytes), Zkad::eOk);
        EXPECT_EQ(read.dwgInFields(&in), Zkad::eOk) << type;
        // Reaching the end shows that the reader took as many items as the writer filed. Without
        // this check a trailing item left unread could pass unnoticed.
        EXPECT_TRUE(in.atEnd());
        // Filing the read object again compares all filed fields at once, to the last bit. The
        // getters below then check against the values that were set, which a comparison of two
        // streams cannot do.
        EXPECT_EQ(dwgBytesOf(read, type, &db), bytes) << type;
        EXPECT_EQ(read.getCollisionColor(), 200);
        EXPECT_EQ(read.getElevations().size(), 2u);
    }
}

TEST_F(SettingsTest, ADrawingWithChangedSettingsSavesAndReopensEqual) {
    ZkDbObjectId id;
    // With create true the call makes the settings object in the drawing, so there is a stored
    // object to change and save.
    TevbDbVarsTessaly::findId(id, &db, true);
    ASSERT_FALSE(id.isNull());
    std::vector<uint8_t> saved;
    {
        // The inner block ends the write access before the drawing is saved. The bytes taken
        // inside it are what both later readings are measured against.
        ZkDbObjectPointer<TevbDbVarsTessaly> vars(id, ZkDb::kForWrite);
        ASSERT_TRUE(vars);
        changeEveryField(*vars.object(), db);
        saved = dwgBytesOf(*vars.object(), ZkDb::kFileFiler, &db);
    }
    // Per process: test runs of other trees may share the temporary folder.
    const std::string path =
        ::testing::TempDir() + "settings_roundtrip." + std::to_string(::getpid()) + ".vlm";
    // A file left by an earlier process with the same number must not be mistaken for the result
    // of this save.
    std::remove(path.c_str());
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, reopened), Zkad::eOk);
    ZkDbObjectId again;
    // With create false a settings object lost in the file leads to a failed open below. Creating
    // one here would hide the loss behind a fresh object with defaults.
    TevbDbVarsTessaly::findId(again, reopened.get(), false);
    ZkDbObjectPointer<TevbDbVarsTessaly> vars(again, ZkDb::kForRead);
    ASSERT_TRUE(vars);
    // Ids are compared by handle: the reopened drawing's ids name the same handles.
    EXPECT_EQ(dwgItems(dwgBytesOf(*vars.object(), ZkDb::kFileFiler, reopened.get())),
              dwgItems(saved));
    // Opening the file read the settings through a file filer, and that is how the version got
    // into the new drawing's data.
    EXPECT_EQ(dataOf(*reopened)->storedVersion, 45);

    // A fresh host process reads the same settings through their class (it names no object of
    // a class it lacks) and writes them back as it read them.
    const std::string resavedPath = path + ".resaved.vlm";
    std::remove(resavedPath.c_str());
    const std::string command =
        std::string(VELLUM_BIN_DIR) + "/vellumhost resave " + path + " " + resavedPath + " 2>&1";
    // The command joins the error output to the normal output, so this text holds both and can
    // explain a failure.
    std::string output;
    int exitStatus = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // The output is read to its end before pclose waits for the process. A host with more
        // output than the pipe holds would otherwise block on writing and not finish.
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        // pclose gives the wait status, which is 0 only for a normal exit with code 0. If popen
        // fails, the status stays -1 and the check below fails too.
        exitStatus = pclose(pipe);
    }
    ASSERT_EQ(exitStatus, 0) << output;
    EXPECT_EQ(output.find("TevbDbVarsTessaly"), std::string::npos) << output;
    std::unique_ptr<ZkDbDatabase> resaved;
    ASSERT_EQ(zkdbOpenDrawingFile(resavedPath, resaved), Zkad::eOk);
    ZkDbObjectId third;
    TevbDbVarsTessaly::findId(third, resaved.get(), false);
    ZkDbObjectPointer<TevbDbVarsTessaly> read(third, ZkDb::kForRead);
    ASSERT_TRUE(read);
    // The comparison is with the bytes taken before the first save, so it covers both saves and
    // both readings.
    EXPECT_EQ(dwgItems(dwgBytesOf(*read.object(), ZkDb::kFileFiler, resaved.get())),
              dwgItems(saved));
    std::remove(resavedPath.c_str());
    std::remove(path.c_str());
}

// The settings object has no listing of its own: it lists what every variables object lists.
TEST_F(SettingsTest, ListsWhatEveryVariablesObjectLists) {
    TevbDbVarsTessaly changed;
    // The fields are changed first so that a listing that printed any of them would differ from
    // the base object's lines.
    changeEveryField(changed, db);
    TevListWriter own, base;
    changed.list(own);
    TevDbVars().list(base);
    EXPECT_EQ(own.lines(), base.lines());
}

namespace {

// A settings stream written by hand in the filed order, as a module of `version` wrote it.
// Every item carries a value that differs from the defaults.
std::vector<uint8_t> handStream(int version, ZkDbDatabase* db, int16_t elevationCount = 2) {
    ZkDbDwgFiler f(ZkDb::kCopyFiler, db);
    auto id = [&](uint64_t h) { f.writeHardPointerId(ZkDbObjectId(db, h)); };
    f.writeInt16(static_cast<int16_t>(version));
    // Versions 20 to 29 carry one extra Boolean right after the version, which the reader has to
    // take off before the texts. Version 25 in the test below goes this way.
    if (version >= 20 && version <= 29) f.writeBoolean(true);
    // Thirteen texts are in every version and the fourteenth only from 33 on, so a version 32
    // stream goes from text13 straight to the first Boolean.
    for (int i = 1; i <= 13; ++i)
        f.writeString("text" + std::to_string(i));
    if (version > 32) f.writeString("text14");
    f.writeBool(true);      // AllowDifferentSystemsToConnect
    f.writeDouble(0.5);     // ConnectorTolerance
    f.writeBool(true);      // CollisionDetection
    f.writeBool(true);      // ShowBrokenConnectionMarkers
    f.writeDouble(2.5);     // ConnectionMarkerSize
    f.writeInt16(3);        // PromptDissmiliarSystemsToConnect
    f.writeInt16(4);        // UseOfPartSelection
    f.writeInt16(5);        // PromptDissmiliarShapeToConnect
    f.writeBool(false);     // AllowFittingAllowance
    f.writeDouble(0.25);    // FittingAllowanceAngle
    f.writeBool(true);      // AlertOnInterferenceDetection
    f.writeBool(false);     // ShowCrossedObject
    f.writeString("stale"); // legacy text
    f.writeBool(true);      // HideLowerCrosseDuct
    f.writeDouble(9.0);     // legacy number
    // The count is filed as given, while the loop writes no entry for zero or a negative count.
    // The next item is then the tooltip states, which is what the test of such counts relies on.
    f.writeInt16(elevationCount);
    for (int i = 0; i < elevationCount; ++i)
        f.writeString("E" + std::to_string(i) + "|1|d");
    f.writeUInt32(0xABCDE); // OsnapTooltipStates
    f.writeBool(true);
    // From here the numbers count the items: 42 is followed by id 0x43, two strings, a Boolean and
    // then 47. A reader that skips or exchanges items therefore answers with a number that shows
    // where it went wrong.
    f.writeDouble(33.0);
    f.writeBool(true);
    f.writeDouble(35.0);
    f.writeInt16(36);
    f.writeDouble(37.0);
    f.writeInt16(38);
    f.writeDouble(39.0);
    f.writeInt16(40);
    f.writeDouble(41.0);
    f.writeInt16(42);
    id(0x43);
    f.writeString("gauge");
    f.writeString("material");
    f.writeBool(true);
    f.writeDouble(47.0);
    f.writeInt16(48);
    f.writeDouble(49.0);
    f.writeInt16(50);
    f.writeDouble(51.0);
    f.writeInt16(52);
    f.writeDouble(53.0);
    f.writeInt32(54);
    id(0x55);
    f.writeInt32(56);
    f.writeDouble(57.0);
    f.writeInt32(58);
    id(0x59);
    f.writeInt32(60);
    id(0x61);
    if (version > 32) f.writeDouble(62.0); // AnnotationScaleLimit
    // These four ids belong together, and the conduit reference is the last of them, 0x634.
    for (uint64_t h : {0x631, 0x632, 0x633, 0x634})
        id(h);
    id(0x640); // duct slot 1
    id(0x642); // pipe slot 1
    if (version > 39) {
        // These four ids belong to slots 4 to 7. Slots 1 and 3 follow after the flags as 0x671 and
        // 0x673, so the filed order is not the order of the slot numbers.
        for (uint64_t h : {0x654, 0x655, 0x656, 0x657})
            id(h);
        // 0x5A is 0x40 + 0x10 + 0x08 + 0x02, which enables slots 2, 0, 7 and 5.
        f.writeUInt16(0x5A);
        id(0x671);
        id(0x673);
        for (int i = 0; i < 8; ++i)
            f.writeUInt16(static_cast<uint16_t>(10 + i));
        for (int i = 0; i < 8; ++i)
            f.writeUInt16(static_cast<uint16_t>(20 + i));
        for (int i = 0; i < 8; ++i)
            f.writeDouble(70.0 + i);
    }
    // The items of version 33 come after the block of version 40, so the order in the stream is
    // not the order of the versions. A version 33 stream goes from the pipe slot id directly to
    // this gap.
    if (version > 32) {
        f.writeDouble(71.0);     // HaloedLinesGap
        f.writeUInt32(0x12345);  // CircuitNamingVarCollection
        f.writeString("prefix"); // CircuitNamingPrefix
        f.writeInt8(7);          // CollisionColor
    }
    if (version > 39) {
        f.writeUInt32(0x60203);   // CircuitingVarCollection
        f.writeString("project"); // ElectricalProjectDatabaseName
    }
    if (version > 44) f.writeDouble(77.0); // CircuitingTemperature
    return f.bytes();
}

} // namespace

TEST_F(SettingsTest, OlderVersionsReadOnlyTheItemsTheyCarry) {
    // The versions stand on both sides of the limits: 32 is the last without the items of 33, 39
    // the last without those of 40, and 44 the last without the temperature. Version 25 adds the
    // extra Boolean.
    struct Case {
        int version;
    } cases[] = {{25}, {30}, {32}, {39}, {44}, {45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The fresh object supplies the defaults expected for items that a version does not carry.
        TevbDbVarsTessaly fresh, v;
        // Only a file filer leaves its version in the drawing's data, which is checked below. Each
        // turn overwrites the version left by the turn before, so one drawing serves all cases.
        ZkDbDwgFiler in(ZkDb::kFileFiler, &db);
        ASSERT_EQ(in.setBytes(handStream(c.version, &db)), Zkad::eOk);
        ASSERT_EQ(v.dwgInFields(&in), Zkad::eOk);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(dataOf(db)->storedVersion, c.version);
        // Items every version carries.
        EXPECT_EQ(v.getCatalogMvPart(), "text1");
        EXPECT_EQ(v.getContentPathConduit(), "text10");
        EXPECT_DOUBLE_EQ(v.getConnectorTolerance(), 0.5);
        EXPECT_EQ(v.getUseOfPartSelection(), 4);
        EXPECT_TRUE(v.getHideLowerCrosseDuct());
        EXPECT_EQ(v.getElevations(), (std::vector<std::string>{"E0|1|d", "E1|1|d"}));
        EXPECT_EQ(v.getOsnapTooltipStates(), 0xABCDEu);
        EXPECT_EQ(v.getDefaultDuctConnectionType(), 42);
        EXPECT_EQ(v.getDefaultConduitConnectionType(), 60);
        ZkDbObjectId id;
        EXPECT_EQ(v.getConduitReferenceId(id).handle(), 0x634u);
        EXPECT_EQ(v.getSlotObjectId(0, id).handle(), 0x640u);
        EXPECT_EQ(v.getSlotObjectId(2, id).handle(), 0x642u);
        // Version 33 on.
        const bool v33 = c.version > 32;
        EXPECT_DOUBLE_EQ(v.getAnnotationScaleLimit(), v33 ? 62.0 : fresh.getAnnotationScaleLimit());
        EXPECT_DOUBLE_EQ(v.getHaloedLinesGap(), v33 ? 71.0 : fresh.getHaloedLinesGap());
        EXPECT_EQ(v.getCircuitNamingVarCollection(),
                  v33 ? 0x12345u : fresh.getCircuitNamingVarCollection());
        EXPECT_EQ(v.getCircuitNamingPrefix(), v33 ? "prefix" : "");
        EXPECT_EQ(v.getCollisionColor(), v33 ? 7 : 1);
        // Version 40 on.
        const bool v40 = c.version > 39;
        // An id the stream does not carry stays null, with handle 0.
        EXPECT_EQ(v.getSlotObjectId(7, id).handle(), v40 ? 0x657u : 0u);
        EXPECT_EQ(v.getSlotObjectId(1, id).handle(), v40 ? 0x671u : 0u);
        EXPECT_EQ(v.getSlotEnabledFlags(), v40 ? 0x5A : 0);
        // The values are filed in slot order from 10, so slot 3 reads 13. In the same way the
        // second series gives 23 and the lengths give 73.0.
        EXPECT_EQ(v.getSlotValueA(3), v40 ? 13 : 1);
        EXPECT_EQ(v.getSlotValueB(3), v40 ? 23 : 1);
        EXPECT_DOUBLE_EQ(v.getSlotLength(3), v40 ? 73.0 : 0.0);
        EXPECT_EQ(v.getCircuitingVarCollection(), v40 ? 0x60203u : 0x500100u);
        EXPECT_EQ(v.getElectricalProjectDatabaseName(), v40 ? "project" : "");
        // Version 45.
        EXPECT_DOUBLE_EQ(v.getCircuitingTemperature(), c.version > 44 ? 77.0 : 30.0);
    }
}

TEST_F(SettingsTest, AConditionalItemKeepsThePreviousValueOfAnOlderRead) {
    TevbDbVarsTessaly v;
    // Both values differ from the defaults, so the test can tell a kept value from one reset to
    // its default. A version 32 stream carries neither item.
    v.setHaloedLinesGap(4.5);
    v.setCircuitingTemperature(12.0);
    ZkDbDwgFiler in(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(in.setBytes(handStream(32, &db)), Zkad::eOk);
    ASSERT_EQ(v.dwgInFields(&in), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.getHaloedLinesGap(), 4.5);
    EXPECT_DOUBLE_EQ(v.getCircuitingTemperature(), 12.0);
}

TEST_F(SettingsTest, ANewerVersionIsRefusedAndMarksTheDrawingOnlyForAFileFiler) {
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler}) {
        // Each turn has a drawing of its own, because the mark set through a file filer stays in
        // the drawing's data and would decide the other turn's result.
        ZkDbDatabase drawing;
        TevbDbVarsTessaly v;
        ZkDbDwgFiler in(type, &drawing);
        ASSERT_EQ(in.setBytes(handStream(46, &drawing)), Zkad::eOk);
        EXPECT_EQ(v.dwgInFields(&in), Zkad::eMakeMeProxy);
        // The refusal comes before any setting is taken: the stream's first text is text1, yet the
        // object still answers with an empty one.
        EXPECT_EQ(v.getCatalogMvPart(), "");
        // 9999 is the mark of a newer drawing, not the version that was read, which is 46. A copy
        // filer leaves the drawing at 45.
        EXPECT_EQ(dataOf(drawing)->storedVersion, type == ZkDb::kFileFiler ? 9999 : 45);
        EXPECT_EQ(tevbIsDrawingFromNewerVersion(&drawing), type == ZkDb::kFileFiler);
    }
}

TEST_F(SettingsTest, ATruncatedStreamEndsInAnErrorStatus) {
    ZkDbDwgFiler f(ZkDb::kCopyFiler, &db);
    // Version 45 promises fourteen texts and only five follow, so the reader runs out of items at
    // the sixth.
    f.writeInt16(45);
    for (int i = 0; i < 5; ++i)
        f.writeString("text");
    TevbDbVarsTessaly v;
    // The same filer is written and then read, so it has to go back to its start first.
    f.rewind();
    EXPECT_EQ(v.dwgInFields(&f), Zkad::eFilerError);
}

TEST_F(SettingsTest, ElevationCountsOfZeroOrLessReadAsAnEmptyList) {
    // A negative count must not become a huge unsigned one. With -1 no entry is filed or read, and
    // reaching the end shows that the items after the list were still read in their places.
    for (int16_t count : {0, -1}) {
        TevbDbVarsTessaly v;
        ZkDbDwgFiler in(ZkDb::kCopyFiler, &db);
        ASSERT_EQ(in.setBytes(handStream(45, &db, count)), Zkad::eOk);
        ASSERT_EQ(v.dwgInFields(&in), Zkad::eOk) << count;
        EXPECT_TRUE(v.getElevations().empty()) << count;
        EXPECT_TRUE(in.atEnd());
    }
    TevbDbVarsTessaly empty;
    empty.setElevations({});
    std::vector<std::string> items = dwgItems(dwgBytesOf(empty, ZkDb::kCopyFiler, &db));
    // An empty list is filed as a bare count of 0, and the tooltip states follow at once at 31,
    // where a first entry would otherwise stand.
    EXPECT_EQ(items[30], "Int16:0");
    EXPECT_EQ(items[31], "UInt32:0");
}

// ---------------------------------------------------------------------------------------------
// DXF

namespace {

ZkDbDxfFiler dxfOf(const TevbDbVarsTessaly& v, ZkDb::FilerType type = ZkDb::kCopyFiler) {
    ZkDbDxfFiler f(type);
    EXPECT_EQ(v.dxfOutFields(&f), Zkad::eOk);
    // The filer is returned rewound, so a caller can hand it straight to dxfInFields.
    f.rewind();
    return f;
}

// The start of a settings DXF record: subclass marker, optional version, the fourteen texts.
void writeDxfStart(ZkDbDxfFiler& f, int version = 45) {
    f.writeString(100, "TevbDbVarsTessaly");
    // A version of 0 leaves the group out, which gives the record a bag filer writes.
    if (version) f.writeInt16(170, static_cast<int16_t>(version));
    for (int i = 1; i <= 14; ++i)
        f.writeString(1, "t" + std::to_string(i));
}

} // namespace

TEST_F(SettingsTest, DxfRoundTripThroughACopyFilerKeepsEveryGroup) {
    TevbDbVarsTessaly changed, read;
    changeEveryField(changed, db);
    ZkDbDxfFiler out = dxfOf(changed);
    // The record opens with the marker at 0, the version at 1 and the fourteen texts at 2 to 15,
    // which makes the sixteen groups asked for here before they are indexed.
    const std::vector<ZkDbDxfItem>& items = out.items();
    ASSERT_GE(items.size(), 16u);
    EXPECT_EQ(items[0].groupCode, 100);
    EXPECT_EQ(items[0].text, "TevbDbVarsTessaly");
    EXPECT_EQ(items[1].groupCode, 170);
    EXPECT_EQ(items[1].integer, 45);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(items[i].groupCode, 1);
    EXPECT_EQ(items.back().groupCode, 280);

    ASSERT_EQ(read.dxfInFields(&out), Zkad::eOk);
    // Groups the reader did not know would end its loop early and be left over, and this check
    // would find them.
    EXPECT_TRUE(out.atEndOfObject());
    EXPECT_EQ(dxfOf(read).items(), items);
    EXPECT_EQ(read.getElevations(), changed.getElevations());
    EXPECT_EQ(read.getCollisionColor(), 200);
    EXPECT_EQ(read.getCircuitNamingVarCollection(), 0x00230405u);
}

TEST_F(SettingsTest, ABagFilerLeavesOutTheVersion) {
    TevbDbVarsTessaly v;
    ZkDbDxfFiler bag = dxfOf(v, ZkDb::kBagFiler);
    // The first text follows the marker directly, where a copy filer has group 170.
    EXPECT_EQ(bag.items()[1].groupCode, 1);
    TevbDbVarsTessaly read;
    EXPECT_EQ(read.dxfInFields(&bag), Zkad::eOk);
    // Both objects are written through a copy filer for the comparison, so the version the bag
    // lacks is there again on both sides.
    EXPECT_EQ(dxfOf(read).items(), dxfOf(v).items());
}

TEST_F(SettingsTest, TheDxfFileFilerIsRefused) {
    TevbDbVarsTessaly v;
    ZkDbDxfFiler out(ZkDb::kFileFiler);
    EXPECT_EQ(v.dxfOutFields(&out), Zkad::eNotImplementedYet);
    EXPECT_TRUE(out.items().empty());
    ZkDbDxfFiler in(ZkDb::kFileFiler);
    // The input is a proper record start, so the refusal can only come from the kind of filer,
    // although the status speaks of the marker.
    writeDxfStart(in);
    in.rewind();
    EXPECT_EQ(v.dxfInFields(&in), Zkad::eWrongSubclassMarker);
    EXPECT_EQ(in.filerStatus(), Zkad::eWrongSubclassMarker);
}

TEST_F(SettingsTest, DxfReadingAppliesGroupsThroughTheSetters) {
    ZkDbDxfFiler f;
    writeDxfStart(f);
    f.writeDouble(43, 0.0);    // refused: not positive
    f.writeInt16(66, -3);      // refused: negative
    f.writeDouble(44, 5.0);    // taken
    // Group 170 has two meanings told apart by place: directly after the marker it is the version,
    // and after the texts it is the routing mode.
    f.writeInt16(170, 7);      // FlexDuctRoutingMode, after the version
    f.writeInt16(70, 2);       // a Boolean group is true only for 1
    f.writeInt16(72, 0);       // ShowCrossedObject false
    f.writeString(7, "stale"); // ignored
    f.writeString(9, "A|1|x");
    // The value has its top bit set, so it would turn negative if it passed through a signed
    // 32-bit number.
    f.writeUInt32(99, 0x80000001u);
    f.writeString(999, "not ours"); // ends the loop and stays for the next reader
    f.rewind();
    TevbDbVarsTessaly v;
    // A value its setter refuses does not fail the reading. Groups 43 and 66 leave the tolerance
    // at 0.001 and the prompt at 1, and the groups after them are still applied.
    ASSERT_EQ(v.dxfInFields(&f), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.getConnectorTolerance(), 0.001);
    EXPECT_EQ(v.getPromptDissmiliarSystemsToConnect(), 1);
    EXPECT_DOUBLE_EQ(v.getConnectionMarkerSize(), 5.0);
    EXPECT_EQ(v.getFlexDuctRoutingMode(), 7);
    EXPECT_FALSE(v.getAllowFittingAllowance());
    EXPECT_FALSE(v.getShowCrossedObject());
    EXPECT_EQ(v.getCatalogMvPart(), "t1");
    EXPECT_EQ(v.getDrawingDirSchematicPipeFitting(), ""); // the getter answers from the registry
    EXPECT_EQ(v.getElevations(), std::vector<std::string>{"A|1|x"});
    EXPECT_EQ(v.getOsnapTooltipStates(), 0x80000001u);
    ZkDbDxfItem next;
    // The reader has to give back the group that ended its loop. If it kept it, this call would
    // not find 999.
    EXPECT_EQ(f.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 999);
}

// A -0 over a held 0 used to count as no change (-0 == 0), while over any other value it was
// kept: the object that read "46: 1, 46: -0" wrote -0, and the object that read that wrote 0.
TEST_F(SettingsTest, ANegativeZeroReadFromDxfWritesBackTheSame) {
    const int groups[] = {46, 47, 140, 40}; // lengths whose setters take any value
    ZkDbDxfFiler f;
    writeDxfStart(f);
    for (int code : groups) {
        // The 1.0 comes first so that the -0 replaces a value other than zero. The second object
        // then reads a single -0 over whatever it was built with.
        f.writeDouble(code, 1.0);
        f.writeDouble(code, -0.0);
    }
    f.rewind();
    TevbDbVarsTessaly read;
    ASSERT_EQ(read.dxfInFields(&f), Zkad::eOk);
    ZkDbDxfFiler first = dxfOf(read);
    TevbDbVarsTessaly again;
    ASSERT_EQ(again.dxfInFields(&first), Zkad::eOk);
    ZkDbDxfFiler second = dxfOf(again);
    ASSERT_EQ(first.items().size(), second.items().size());
    for (int code : groups) {
        int seen = 0;
        for (size_t i = 0; i < first.items().size(); ++i) {
            if (first.items()[i].groupCode != code) continue;
            ++seen;
            // The sign bit is tested because -0.0 == 0.0 holds, and an ordinary comparison would
            // pass for either zero.
            EXPECT_TRUE(std::signbit(first.items()[i].real)) << code;
            EXPECT_TRUE(std::signbit(second.items()[i].real)) << code;
        }
        // Each group is expected once in the output, although the input had it twice. A count of 0
        // would mean that the sign checks above did not run.
        EXPECT_EQ(seen, 1) << code;
    }
    // The setters store the -0 they are given over a default 0 too.
    TevbDbVarsTessaly v;
    ASSERT_EQ(v.getDuctLiningThickness(), 0.0);
    EXPECT_EQ(v.setDuctLiningThickness(-0.0), Zkad::eOk);
    EXPECT_TRUE(std::signbit(v.getDuctLiningThickness()));
    EXPECT_EQ(v.setSlotLength(2, -0.0), Zkad::eOk);
    EXPECT_TRUE(std::signbit(v.getSlotLength(2)));
}

TEST_F(SettingsTest, DxfVersionAndMarkerChecks) {
    struct Case {
        const char* what;
        bool marker;
        int version;
        // The missing version group reads like a current record, while a missing marker is refused
        // even though the version that stands first is a current one.
        Zkad::ErrorStatus expected;
    } cases[] = {{"current", true, 45, Zkad::eOk},
                 {"no version group", true, 0, Zkad::eOk},
                 {"newer", true, 46, Zkad::eMakeMeProxy},
                 {"no marker", false, 45, Zkad::eWrongSubclassMarker}};
    for (const Case& c : cases) {
        ZkDbDxfFiler f;
        if (c.marker)
            writeDxfStart(f, c.version);
        else
            f.writeInt16(170, 45);
        f.rewind();
        TevbDbVarsTessaly v;
        EXPECT_EQ(v.dxfInFields(&f), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Units, opening, locking

TEST_F(SettingsTest, ConvertingWithAMirroredScaleScalesLengthsByItsSize) {
    TevbDbVarsTessaly v;
    v.setDuctLiningThickness(1.0);
    v.setCableTrayPatternSpacing(3.0);
    v.setHaloedLinesGap(0.5);
    v.setSlotLength(6, 48.0);
    TevScaleData data;
    // The factor is negative as for a mirrored insert, and lengths must grow by its size 2 without
    // changing sign: 1 becomes 2, 3 becomes 6, 0.5 becomes 1 and 48 becomes 96.
    data.scale = ZkGeScale3d(-2.0, 1.0, 1.0);
    EXPECT_EQ(v.convertUnits(data), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.getDuctLiningThickness(), 2.0);
    EXPECT_DOUBLE_EQ(v.getCableTrayPatternSpacing(), 6.0);
    EXPECT_DOUBLE_EQ(v.getHaloedLinesGap(), 1.0);
    EXPECT_DOUBLE_EQ(v.getSlotLength(6), 96.0);
    // The tolerance, the marker size, the radius factor and the temperature are not scaled, so
    // they keep the values they were built with.
    EXPECT_DOUBLE_EQ(v.getConnectorTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(v.getConnectionMarkerSize(), 1.0);
    EXPECT_DOUBLE_EQ(v.getFlexDuctRadiusFactor(), 1.5);
    EXPECT_DOUBLE_EQ(v.getCircuitingTemperature(), 30.0);
}

TEST_F(SettingsTest, OpenOrCreateMakesTheObjectOnceAndCachesItsId) {
    ZkDbObjectId none;
    EXPECT_TRUE(TevbDbVarsTessaly::findId(none, &db, false).isNull());
    // The object is created even though it is asked for reading only. It comes back open, so the
    // test has to close it itself.
    TevbDbVarsTessaly* first = TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, &db, false);
    ASSERT_NE(first, nullptr);
    ZkDbObjectId id = first->objectId();
    // The object is closed before it is asked for again, because the second call below wants it
    // for writing.
    first->close();
    EXPECT_EQ(dataOf(db)->settingsId(), id);
    ZkDbObjectId found;
    EXPECT_EQ(TevbDbVarsTessaly::findId(found, &db, false), id);

    TevbDbVarsTessaly* second = TevbDbVarsTessaly::openOrCreate(ZkDb::kForWrite, &db, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->objectId(), id);
    second->close();
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    // A single entry in the dictionary shows that the second call opened the object made by the
    // first and added no other.
    EXPECT_EQ(nod->numEntries(), 1u);

    // The working drawing stands in for a null one.
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(&db);
    TevbDbVarsTessaly* working = TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, nullptr, false);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->objectId(), id);
    working->close();
    zkdbSetWorkingDatabase(nullptr);
    // With neither a given drawing nor a working one there is nowhere to look, and the answer is
    // null.
    EXPECT_EQ(TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, nullptr, false), nullptr);
    zkdbSetWorkingDatabase(previous);
}

TEST_F(SettingsTest, ADrawingFromANewerVersionGetsNoSettingsObject) {
    // The mark is set by hand, with the value a file filer leaves after reading a newer version.
    dataOf(db)->storedVersion = 9999;
    EXPECT_EQ(TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, &db, false), nullptr);
    ZkDbObjectId id;
    // The refused call must also leave nothing behind: no settings object was made on the way.
    EXPECT_TRUE(TevbDbVarsTessaly::findId(id, &db, false).isNull());
}

TEST_F(SettingsTest, OpenAndCastRefusesAnotherClass) {
    TevbDbVarsTessaly* vars = nullptr;
    // The dictionary is a real object of another class, so the open itself succeeds and the
    // refusal comes from the cast.
    EXPECT_EQ(TevbDbVarsTessaly::openAndCast(vars, db.namedObjectsDictionaryId(), ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(vars, nullptr);
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
    EXPECT_TRUE(nod); // closed again by the refused open
    // The dictionary is released before it is asked for again below.
    nod.close();
    // A null id has its own status. For the dictionary the transaction form answers eInvalidInput,
    // where the plain form above answers eWrongObjectType.
    EXPECT_EQ(TevbDbVarsTessaly::openAndCastInTransaction(vars, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    EXPECT_EQ(TevbDbVarsTessaly::openAndCastInTransaction(vars, db.namedObjectsDictionaryId(),
                                                          ZkDb::kForRead),
              Zkad::eInvalidInput);
}

TEST_F(SettingsTest, IsLockedLooksAtTheObjectsOwnDrawing) {
    ZkDbDatabase newer;
    ZkDbObjectId mine;
    TevbDbVarsTessaly::findId(mine, &db, true);
    ZkDbObjectId theirs;
    TevbDbVarsTessaly::findId(theirs, &newer, true);
    // The mark comes after the object is made, because a drawing already marked as newer gets no
    // settings object.
    dataOf(newer)->storedVersion = 9999;
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    // Each drawing is the working one in turn. A lock that asked the working drawing would give
    // both objects the same answer, and one of the checks would fail in each turn.
    for (ZkDbDatabase* working : {&db, &newer}) {
        zkdbSetWorkingDatabase(working);
        ZkDbObjectPointer<TevbDbVarsTessaly> a(mine, ZkDb::kForRead), b(theirs, ZkDb::kForRead);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(a->isLocked());
        EXPECT_TRUE(b->isLocked());
    }
    zkdbSetWorkingDatabase(previous);
}

TEST_F(SettingsTest, SettersRefuseValuesOutsideTheirRange) {
    ZkDbObjectId id;
    TevbDbVarsTessaly::findId(id, &db, true);
    ZkDbObjectPointer<TevbDbVarsTessaly> vars(id, ZkDb::kForWrite);
    ASSERT_TRUE(vars);
    TevbDbVarsTessaly& v = *vars.object();
    // The filed bytes before the calls are the measure for the end of the test, where they must be
    // the same.
    const std::vector<uint8_t> before = dwgBytesOf(v, ZkDb::kCopyFiler, &db);
    // A packed number has fifteen bits. 32768 is 0x8000, which moved up by sixteen would land on
    // the flag in bit 31, so 32767 is the largest number taken. Slots run from 0 to 7, which puts
    // 8 just outside.
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus()> set;
        Zkad::ErrorStatus expected;
    } cases[] = {
        {"tolerance 0", [&] { return v.setConnectorTolerance(0.0); }, Zkad::eIndexOutOfRange},
        {"tolerance -1", [&] { return v.setConnectorTolerance(-1.0); }, Zkad::eIndexOutOfRange},
        {"negative option", [&] { return v.setUseOfPartSelection(-1); }, Zkad::eIndexOutOfRange},
        {"slot second value 0", [&] { return v.setSlotValueB(2, 0); }, Zkad::eIndexOutOfRange},
        {"negative slot length", [&] { return v.setSlotLength(2, -1.0); }, Zkad::eIndexOutOfRange},
        {"negative first value", [&] { return v.setSlotValueA(2, -4); }, Zkad::eOk},
        {"slot 8", [&] { return v.setSlotLength(8, 1.0); }, Zkad::eIndexOutOfRange},
        {"naming number 32768", [&] { return v.setCircuitNamingNumber(32768); },
         Zkad::eInvalidInput},
        {"naming number -1", [&] { return v.setCircuitNamingNumber(-1); }, Zkad::eInvalidInput},
        {"circuiting number 40000", [&] { return v.setCircuitingNumber(40000); },
         Zkad::eInvalidInput},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set(), c.expected) << c.what;
    // A refused call must store nothing. This also covers the negative first value, which is
    // answered with eOk and still leaves the filed value as it was.
    EXPECT_EQ(dwgBytesOf(v, ZkDb::kCopyFiler, &db), before);
}

TEST_F(SettingsTest, PackedPartsChangeOnlyTheirOwnBits) {
    TevbDbVarsTessaly v;
    EXPECT_EQ(v.setCircuitNamingNumber(5), Zkad::eOk);
    // Only the bits from 16 change, from 0x8001 to 0x8005. The flag and the code in the lower half
    // stay.
    EXPECT_EQ(v.getCircuitNamingVarCollection(), 0x80050100u);
    EXPECT_EQ(v.setCircuitNamingNumber(32767), Zkad::eOk);
    // The largest number fills bits 16 to 30, so this would notice if it spilled over into the
    // flag or the code.
    EXPECT_TRUE(v.getCircuitNamingFlag());
    EXPECT_EQ(v.getCircuitNamingSecondCode(), 1);
    EXPECT_EQ(v.setCircuitNamingSecondCode(0x1FE), Zkad::eOk); // low byte kept
    EXPECT_EQ(v.getCircuitNamingSecondCode(), 0xFE);
    EXPECT_EQ(v.setCircuitNamingFlag(false), Zkad::eOk);
    // Number 32767 gives 0x7FFF, the code gives 0xFE in the byte at bit 8, and the flag is now
    // clear.
    EXPECT_EQ(v.getCircuitNamingVarCollection(), 0x7FFFFE00u);
    EXPECT_EQ(v.setCircuitingSwitch(9), Zkad::eOk);
    EXPECT_EQ(v.getCircuitingVarCollection(), 0x500100u); // stored as 1, so unchanged
    EXPECT_EQ(v.setCircuitingSwitch(0), Zkad::eOk);
    EXPECT_FALSE(v.getCircuitingSwitch());
    EXPECT_EQ(v.setCircuitingNumber(32767), Zkad::eOk);
    EXPECT_FALSE(v.getCircuitingFlag());
    // The number fills the upper half up to bit 30, and the lower half is 0 because the switch was
    // turned off above.
    EXPECT_EQ(v.getCircuitingVarCollection(), 0x7FFF0000u);
}

TEST_F(SettingsTest, AnUnchangedValueDoesNotMarkTheObjectModified) {
    ZkDbObjectId id;
    TevbDbVarsTessaly::findId(id, &db, true);
    ZkDbObjectPointer<TevbDbVarsTessaly> vars(id, ZkDb::kForWrite);
    ASSERT_TRUE(vars);
    // The mark is cleared first, so that anything seen below comes from the setters and not from
    // making the object.
    vars->clearModified();
    EXPECT_EQ(vars->setConnectorTolerance(vars->getConnectorTolerance()), Zkad::eOk);
    EXPECT_EQ(vars->setSettingsBit3(vars->isSettingsBit3Set()), Zkad::eOk);
    EXPECT_EQ(vars->setCatalogHvac(vars->getCatalogHvac()), Zkad::eOk);
    EXPECT_FALSE(vars->isModified());
    // The circuiting temperature and the elevations are stored even when unchanged.
    EXPECT_EQ(vars->setCircuitingTemperature(vars->getCircuitingTemperature()), Zkad::eOk);
    EXPECT_TRUE(vars->isModified());
    vars->clearModified();
    EXPECT_EQ(vars->setElevations(vars->getElevations()), Zkad::eOk);
    EXPECT_TRUE(vars->isModified());
}

TEST_F(SettingsTest, OsnapBitsAndSlotFlagsAnswerTheirOwnBits) {
    TevbDbVarsTessaly v;
    EXPECT_EQ(v.setSaveCachedGraphics(true), Zkad::eOk);
    EXPECT_EQ(v.getOsnapTooltipStates(), 1u << 17);
    EXPECT_EQ(v.setSettingsBit19(true), Zkad::eOk);
    EXPECT_EQ(v.setSaveCachedGraphics(false), Zkad::eOk);
    // Clearing bit 17 must leave bit 19 standing, which shows that the setters change one bit and
    // do not write the whole word.
    EXPECT_EQ(v.getOsnapTooltipStates(), 1u << 19);
    // The two halves of the byte are exchanged: slots 0 to 3 use 0x10 shifted left by the slot,
    // and slots 4 to 7 use 0x01 shifted left by the slot less 4. Slot 6 is therefore 0x04.
    struct Case {
        int slot;
        uint16_t bit;
    } cases[] = {{0, 0x10}, {1, 0x20}, {2, 0x40}, {3, 0x80},
                 {4, 0x01}, {5, 0x02}, {6, 0x04}, {7, 0x08}};
    for (const Case& c : cases) {
        // A new object for each slot starts with no flag set, so the whole flag value can be
        // compared with the one bit.
        TevbDbVarsTessaly s;
        EXPECT_EQ(s.setSlotEnabled(c.slot, true), Zkad::eOk);
        EXPECT_EQ(s.getSlotEnabledFlags(), c.bit) << c.slot;
        EXPECT_TRUE(s.isSlotEnabled(c.slot));
    }
    EXPECT_TRUE([] {
        TevbDbVarsTessaly s;
        // The second conduit slot is slot 7, so its own setter has to set the same bit 0x08.
        s.setConduitSlot2Enabled(true);
        return s.isConduitSlot2EnabledSet() && s.getSlotEnabledFlags() == 0x08;
    }());
}

TEST(SettingsElevations, EntriesSplitIntoNameElevationAndDescription) {
    // An entry needs at least three parts between the bars. Two parts or plain text are not
    // enough, and a fourth part is ignored.
    const std::vector<std::string> list = {"UCS|0.0|UCS, UCS", "Two|1.0", "A|2|b|extra", "plain"};
    struct Case {
        size_t index;
        bool parsed;
        const char* name;
        const char* elevation;
        // Index 4 lies one past the last of the four entries and has to be answered with false
        // like an entry that cannot be split.
        const char* description;
    } cases[] = {{0, true, "UCS", "0.0", "UCS, UCS"},
                 {1, false, "", "", ""},
                 {2, true, "A", "2", "b"},
                 {3, false, "", "", ""},
                 {4, false, "", "", ""}};
    for (const Case& c : cases) {
        // The outputs start as x to show that a failed call empties them and does not leave the
        // caller's old text. The elevation comes before the name in the call, though the entry
        // itself has the name first.
        std::string elevation = "x", name = "x", description = "x";
        EXPECT_EQ(TevbDbVarsTessaly::getElevationEntry(list, c.index, elevation, name, description),
                  c.parsed)
            << c.index;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(elevation, c.elevation);
        EXPECT_EQ(description, c.description);
    }
}

} // namespace base_settings_test
