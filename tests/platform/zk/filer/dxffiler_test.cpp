/*
 * Tests an in-memory DXF filer that keeps group-code/value items in a list and plays them back in
 * write order. A typed write checks its value against the kind that the group code stands for,
 * then either appends one item or refuses and records an error status. Reading moves a separate
 * position through the list, which rewind, pushBackItem and atSubclassData adjust, and a recorded
 * error blocks reading until it is reset. The later tests build on this with the group-reading
 * loop and with database objects that file themselves out and back in. Each test creates its own
 * filers, so nothing carries over between tests.
 */
#include "zk/filer/dxffiler.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

namespace filer_dxffiler_test {

namespace {

// Sets just the group code and the text; the other fields keep their defaults. Comparing a whole
// item with this one therefore also checks that the filer put nothing into the unused fields.
ZkDbDxfItem stringItem(int code, const std::string& text) {
    ZkDbDxfItem item;
    item.groupCode = code;
    item.text = text;
    return item;
}

ZkDbDxfItem intItem(int code, int64_t value) {
    ZkDbDxfItem item;
    item.groupCode = code;
    item.integer = value;
    return item;
}

} // namespace

// Samples the edges of the code ranges as well as their insides, for example 79 (still 16-bit)
// against 80 (invalid). Codes 20, 30 and 220 are invalid on their own because a point's y and z
// travel inside the item of its x group, 10 or 210.
TEST(DxfFiler, GroupCodesCarryTheValueKindOfTheirRange) {
    struct Case {
        int code;
        ZkDb::DxfValueKind kind;
    };
    const Case cases[] = {
        {0, ZkDb::kDxfString},     {1, ZkDb::kDxfString},     {9, ZkDb::kDxfString},
        {10, ZkDb::kDxfPoint},     {18, ZkDb::kDxfPoint},     {20, ZkDb::kDxfInvalid},
        {30, ZkDb::kDxfInvalid},   {38, ZkDb::kDxfDouble},    {50, ZkDb::kDxfDouble},
        {60, ZkDb::kDxfInt16},     {79, ZkDb::kDxfInt16},     {80, ZkDb::kDxfInvalid},
        {90, ZkDb::kDxfInt32},     {99, ZkDb::kDxfInt32},     {100, ZkDb::kDxfString},
        {160, ZkDb::kDxfInt64},    {170, ZkDb::kDxfInt16},    {179, ZkDb::kDxfInt16},
        {210, ZkDb::kDxfPoint},    {212, ZkDb::kDxfPoint},    {220, ZkDb::kDxfInvalid},
        {270, ZkDb::kDxfInt16},    {280, ZkDb::kDxfInt8},     {290, ZkDb::kDxfBool},
        {300, ZkDb::kDxfString},   {310, ZkDb::kDxfBinary},   {320, ZkDb::kDxfObjectId},
        {341, ZkDb::kDxfObjectId}, {369, ZkDb::kDxfObjectId}, {1000, ZkDb::kDxfString},
        {1004, ZkDb::kDxfBinary},  {1010, ZkDb::kDxfPoint},   {1040, ZkDb::kDxfDouble},
        {1070, ZkDb::kDxfInt16},   {1071, ZkDb::kDxfInt32},   {-1, ZkDb::kDxfInvalid},
        {5000, ZkDb::kDxfInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZkDb::dxfValueKind(c.code), c.kind) << c.code;
}

TEST(DxfFiler, ItemsOfEveryKindRoundTripInOrder) {
    ZkDbDatabase db(false);
    ZkDbDxfFiler f(ZkDb::kCopyFiler, &db);
    const uint8_t raw[] = {9, 8, 7};
    // The writes after this one go unchecked. A refused write would leave an error status and add
    // no item, so the status and count checks below catch it.
    ASSERT_EQ(f.writeString(100, "TevbImpProfileDef"), Zkad::eOk);
    f.writeInt16(170, 45);
    f.writeDouble(40, 12.5);
    f.writePoint3d(10, ZkGePoint3d(1, 2, 3));
    f.writeVector3d(210, ZkGeVector3d(0, 0, 1));
    f.writePoint2d(11, ZkGePoint2d(4, 5));
    // A scale is stored as a point, so it needs a point group: 41 - 30 gives 11. The 2D point
    // above already used group 11; a repeated code makes a second item and does not replace the
    // first.
    f.writeScale3d(41 - 30, ZkGeScale3d(2, 2, 2)); // group 11
    f.writeInt32(90, -70000);
    f.writeInt8(280, -3);
    f.writeBool(290, true);
    f.writeObjectId(341, ZkDbObjectId(&db, 0x1F));
    f.writeBytes(310, raw, sizeof raw);
    ASSERT_EQ(f.filerStatus(), Zkad::eOk);
    ASSERT_EQ(f.items().size(), 12u);
    // Writing does not move the read position, so reading would start at the first item even
    // without this call, as it does in the tests that skip it.
    f.rewind();

    ZkDbDxfItem item;
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.groupCode, 100);
    EXPECT_EQ(item.text, "TevbImpProfileDef");
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.integer, 45);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.real, 12.5);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.groupCode, 10); // x, y and z in one item
    EXPECT_EQ(item.point, ZkGePoint3d(1, 2, 3));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.point, ZkGePoint3d(0, 0, 1));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    // The 2D point comes back through the same 3D field, with z filled in as 0.
    EXPECT_EQ(item.point, ZkGePoint3d(4, 5, 0));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.point, ZkGePoint3d(2, 2, 2));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.integer, -70000);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.integer, -3);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    // Booleans have no field of their own; true arrives as 1 in the integer field.
    EXPECT_EQ(item.integer, 1);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.id, ZkDbObjectId(&db, 0x1F));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.bytes, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(f.readItem(&item), Zkad::eEndOfObject);
}

// The group code, not the write method, decides how an integer is stored: the value is cut to the
// group's width and kept sign-extended in 64 bits.
TEST(DxfFiler, IntegersTakeTheWidthOfTheirGroup) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        Zkad::ErrorStatus (*write)(ZkDbDxfFiler&);
        int64_t stored;
    };
    // Worked values: 65535 has all 16 bits set and reads as -1; 0xFFFFFFFE in 32 bits is -2; 200
    // in 8 bits is 200 - 256 = -56. A Boolean group reduces any non-zero value, here 7, to 1.
    const Case cases[] = {
        {"UInt16 65535 in a 16-bit group", [](ZkDbDxfFiler& f) { return f.writeUInt16(70, 65535); },
         -1},
        {"UInt32 in a 32-bit group", [](ZkDbDxfFiler& f) { return f.writeUInt32(99, 0xFFFFFFFEu); },
         -2},
        {"Bool in a 16-bit group", [](ZkDbDxfFiler& f) { return f.writeBool(64, true); }, 1},
        {"Int32 in an 8-bit group", [](ZkDbDxfFiler& f) { return f.writeInt32(280, 200); }, -56},
        {"Int16 in a Boolean group", [](ZkDbDxfFiler& f) { return f.writeInt16(290, 7); }, 1},
        {"Int32 in a 64-bit group", [](ZkDbDxfFiler& f) { return f.writeInt32(160, -5); }, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDxfFiler f;
        ASSERT_EQ(c.write(f), Zkad::eOk);
        ZkDbDxfItem item;
        ASSERT_EQ(f.readItem(&item), Zkad::eOk);
        EXPECT_EQ(item.integer, c.stored);
        // What a reader makes of it at the width it expects.
        if (c.stored == -1) {
            // Casting back recovers the unsigned value: -1 + 65536 = 65535. A reader that expects
            // an unsigned number has to do this cast itself.
            EXPECT_EQ(static_cast<uint16_t>(item.integer), 65535);
        }
    }
}

// Integers may change width between integer groups, but a value of a different kind is not
// converted. The refusal shows in the return value, the lasting status and the message, and the
// item list stays empty.
TEST(DxfFiler, AValueForAGroupOfAnotherKindIsRefused) {
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*write)(ZkDbDxfFiler&);
    };
    const Case cases[] = {
        {"double to a 16-bit group", [](ZkDbDxfFiler& f) { return f.writeDouble(70, 1.0); }},
        {"string to a double group", [](ZkDbDxfFiler& f) { return f.writeString(40, "x"); }},
        {"point to the y group", [](ZkDbDxfFiler& f) { return f.writePoint3d(20, ZkGePoint3d()); }},
        {"integer to a string group", [](ZkDbDxfFiler& f) { return f.writeInt16(1, 3); }},
        {"id to a 32-bit group",
         [](ZkDbDxfFiler& f) { return f.writeObjectId(90, ZkDbObjectId()); }},
        {"an unknown group", [](ZkDbDxfFiler& f) { return f.writeInt16(5000, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDxfFiler f;
        EXPECT_EQ(c.write(f), Zkad::eInvalidInput);
        EXPECT_TRUE(f.items().empty());
        EXPECT_EQ(f.filerStatus(), Zkad::eInvalidInput);
        EXPECT_FALSE(f.errorMessage().empty());
    }
}

TEST(DxfFiler, TheEndAnswers41AndLeavesTheStatusAlone) {
    ZkDbDxfFiler f;
    // Filled beforehand to show that a read at the end resets the caller's item and leaves no
    // stale values in it.
    ZkDbDxfItem item = stringItem(1, "left over");
    EXPECT_EQ(f.readItem(&item), Zkad::eEndOfObject);
    EXPECT_EQ(item.groupCode, 0);
    EXPECT_EQ(item.text, "");
    EXPECT_EQ(f.readItem(&item), Zkad::eEndOfObject);
    EXPECT_EQ(f.filerStatus(), Zkad::eOk);
    // Reads that hit the end deliver no item, so there is nothing to push back.
    EXPECT_EQ(f.pushBackItem(), Zkad::eBadDxfSequence);
}

TEST(DxfFiler, APushedBackItemIsReadAgainOnce) {
    ZkDbDxfFiler f;
    f.writeItem(intItem(63, 2));
    f.writeItem(stringItem(7, "name"));
    ZkDbDxfItem item;
    EXPECT_EQ(f.pushBackItem(), Zkad::eBadDxfSequence); // nothing read yet
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(f.pushBackItem(), Zkad::eOk);
    EXPECT_EQ(f.pushBackItem(), Zkad::eBadDxfSequence); // only the last item, only once
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item, intItem(63, 2));
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item, stringItem(7, "name"));
    // The allowance of one push-back is renewed by each successful read, and it also works on the
    // last item, which delays the end by one read.
    ASSERT_EQ(f.pushBackItem(), Zkad::eOk);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.text, "name");
    EXPECT_EQ(f.readItem(&item), Zkad::eEndOfObject);
}

// A failed match leaves the read position where it was, so a caller can try several class names in
// turn against the same marker.
TEST(DxfFiler, SubclassDataIsConsumedOnlyWhenTheMarkerMatches) {
    ZkDbDxfFiler f;
    f.writeString(100, "TevbRlRule");
    f.writeInt16(170, 45);
    ZkDbDxfItem item;
    EXPECT_FALSE(f.atSubclassData("TevbRlDomain"));
    EXPECT_FALSE(f.atSubclassData("tevbrlrule")); // the marker's spelling is exact
    // A null name counts as no match, even with a marker waiting.
    EXPECT_FALSE(f.atSubclassData(nullptr));
    EXPECT_TRUE(f.atSubclassData("TevbRlRule"));
    EXPECT_FALSE(f.atSubclassData("TevbRlRule")); // next is group 170, left in place
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.groupCode, 170);
    EXPECT_FALSE(f.atSubclassData("TevbRlRule")); // at the end
    // Consuming the marker counts as a read: it can be pushed back.
    f.rewind();
    ASSERT_TRUE(f.atSubclassData("TevbRlRule"));
    ASSERT_EQ(f.pushBackItem(), Zkad::eOk);
    ASSERT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.text, "TevbRlRule");
}

TEST(DxfFiler, AnErrorEndsReadingUntilItIsReset) {
    ZkDbDxfFiler f(ZkDb::kFileFiler);
    f.writeInt16(170, 45);
    f.setError(Zkad::eWrongSubclassMarker, "DXF filing through a file filer");
    EXPECT_EQ(f.filerStatus(), Zkad::eWrongSubclassMarker);
    EXPECT_EQ(f.errorMessage(), "DXF filing through a file filer");
    ZkDbDxfItem item;
    // The read returns the recorded status and consumes nothing: after the reset below, the same
    // item, 45, is still next.
    EXPECT_EQ(f.readItem(&item), Zkad::eWrongSubclassMarker);
    EXPECT_FALSE(f.atSubclassData("x"));
    f.resetFilerStatus();
    // Resetting clears the message together with the status.
    EXPECT_EQ(f.errorMessage(), "");
    EXPECT_EQ(f.readItem(&item), Zkad::eOk);
    EXPECT_EQ(item.integer, 45);
}

TEST(DxfFiler, TheReadingLoopEndsOnAForeignGroupOrTheEndAndReports51ForErrors) {
    ZkDbDxfFiler f;
    f.writeInt16(63, 1);
    f.writeInt16(63, 2);
    f.writeString(1, "next reader's");
    std::vector<int64_t> seen;
    // The callback signals a group it does not own by returning eEndOfObject. The loop takes that
    // as a normal finish, pushes the item back for the next reader and returns eOk.
    auto apply = [&](const ZkDbDxfItem& item) {
        if (item.groupCode != 63) return Zkad::eEndOfObject;
        seen.push_back(item.integer);
        return Zkad::eOk;
    };
    EXPECT_EQ(zkdbReadDxfGroups(&f, apply), Zkad::eOk);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
    ZkDbDxfItem item;
    ASSERT_EQ(f.readItem(&item), Zkad::eOk); // the foreign group was pushed back
    EXPECT_EQ(item.text, "next reader's");
    EXPECT_EQ(zkdbReadDxfGroups(&f, apply), Zkad::eOk); // at the end: 41 ends it normally

    ZkDbDxfFiler failing;
    failing.writeInt16(63, 1);
    failing.setError(Zkad::eFilerError);
    // The loop does not pass on the filer's own eFilerError; its caller sees eBadDxfSequence.
    EXPECT_EQ(zkdbReadDxfGroups(&failing, apply), Zkad::eBadDxfSequence);
}

TEST(DxfFiler, DatabaseObjectsRoundTripThroughACopyFiler) {
    ZkDbDatabase db;
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
    ASSERT_TRUE(nod);
    ZkDbObjectId a, b;
    ASSERT_EQ(nod->setAt("TEVB_DUCT_STYLES", new ZkDbDictionary, a), Zkad::eOk);
    // The objects are closed through their handles because setAt took the raw pointers and
    // returned ids.
    db.objectAt(a.handle())->close(); // setAt leaves the new object open for write
    // The name is changed on insertion: "*A" is stored as "*A1", which is the key looked up in the
    // copy further down.
    ASSERT_EQ(nod->setAt("*A", new ZkDbDictionary, b), Zkad::eOk);
    db.objectAt(b.handle())->close();

    ZkDbDxfFiler f(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(nod->dxfOutFields(&f), Zkad::eOk);
    f.rewind();
    // This dictionary is a local object that was never added to the database. After reading it
    // holds the same ids a and b, so it refers to the original entries and not to clones of them.
    ZkDbDictionary copy;
    ASSERT_EQ(copy.dxfInFields(&f), Zkad::eOk);
    ASSERT_EQ(copy.numEntries(), nod->numEntries());
    ZkDbObjectId id;
    // Looked up in lower case on purpose: keys match without regard to case, unlike subclass
    // markers.
    EXPECT_EQ(copy.getAt("tevb_duct_styles", id), Zkad::eOk);
    EXPECT_EQ(id, a);
    EXPECT_EQ(copy.getAt("*A1", id), Zkad::eOk);
    EXPECT_EQ(id, b);

    // A layer record: the record's part, then the layer's.
    ZkDbLayerTableRecord layer;
    layer.setName("Walls");
    layer.setIsLocked(true);
    ZkDbDxfFiler lf;
    ASSERT_EQ(layer.dxfOutFields(&lf), Zkad::eOk);
    lf.rewind();
    ZkDbLayerTableRecord layerCopy;
    ASSERT_EQ(layerCopy.dxfInFields(&lf), Zkad::eOk);
    EXPECT_EQ(layerCopy.getName(), "Walls");
    EXPECT_TRUE(layerCopy.isLocked());

    // Without its subclass marker the data is refused with 52.
    ZkDbDxfFiler bad;
    // The data starts directly with group 3, where dxfInFields expects a group 100 marker first.
    bad.writeString(3, "X");
    ZkDbDictionary none;
    EXPECT_EQ(none.dxfInFields(&bad), Zkad::eWrongSubclassMarker);
}

} // namespace filer_dxffiler_test
