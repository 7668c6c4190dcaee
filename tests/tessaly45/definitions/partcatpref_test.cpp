/*
 * Tests the preference definitions of the building domains and the records they list, each of
 * which has nine numeric criteria, a flag, a name and a text. Signed codes are taken through each
 * filer and a saved drawing, older data is written by hand and read back, and the class-dependent
 * defaults are compared. Lookups run on a key of criteria plus flag, on that key with a text, or
 * on a name. The helpers build records and keys from short criteria lists and leave the rest at
 * their defaults, so that both sides agree.
 */
#include "tessaly45/definitions/partcatpref.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace definitions_partcatpref_test {

namespace {

// Criteria are numbered from 1, hence the added one. Those not listed keep the record's defaults,
// for example -3 for the fourth and 0 for the fifth. The caller hands the new record on to a
// definition.
TevbPartCatPref* record(std::vector<int32_t> criteria, bool flag, const std::string& name,
                        const std::string& text) {
    auto* r = new TevbPartCatPref;
    for (size_t i = 0; i < criteria.size(); ++i)
        r->setCriterion(static_cast<int>(i) + 1, criteria[i]);
    r->setFlag(flag);
    r->setName(name);
    r->setText(text);
    return r;
}

// The key's array counts from 0, where a record's criteria count from 1. A key from {1, 2} finds a
// record from {1, 2} only because the unlisted criteria have equal defaults on both sides.
TevbPartCatPrefKey key(std::vector<int32_t> criteria, bool flag) {
    TevbPartCatPrefKey k;
    for (size_t i = 0; i < criteria.size(); ++i)
        k.criteria[i] = criteria[i];
    k.flag = flag;
    return k;
}

} // namespace

TEST(PartCatPref, ClassesCarryTheirIdsNamesAndDefaults) {
    EXPECT_EQ(tevPersistentIdOf(TevbPartCatPref::desc()), 10009);
    EXPECT_EQ(tevPersistentIdOf(TevbImpPartCatPrefDef::desc()), 10010);
    EXPECT_EQ(tevPersistentIdOf(TevbImpDuctPartCatPrefStyle::desc()), 10011);
    EXPECT_EQ(tevPersistentIdOf(TevbImpPipePartCatPrefStyle::desc()), 10012);
    EXPECT_EQ(tevPersistentIdOf(TevbImpCableTrayPartCatPrefStyle::desc()), 10045);
    EXPECT_EQ(tevPersistentIdOf(TevbImpConduitPartCatPrefStyle::desc()), 10054);
    EXPECT_EQ(TevbDbPartCatPrefDef::desc()->dxfName(), "TEVB_PARTCATPREFTDEF");
    EXPECT_EQ(TevbDbPipePartCatPrefStyle::desc()->dxfName(), "TEVB_PIPE_PARTCATPREF_STYLE");
    TevbImpPartCatPrefDef def;
    EXPECT_EQ(def.getDomain(), 0);
    // The first code starts at -3, not 0, so code that treats 0 as unset would misread a new
    // definition.
    EXPECT_EQ(def.getFirstCode(), -3);
    EXPECT_EQ(def.getSecondCode(), 0);
    EXPECT_EQ(def.getFlags(), 0u);
    TevbPartCatPref r;
    EXPECT_EQ(r.getCriterion1(), -3);
    EXPECT_EQ(r.getCriterion4(), -3);
    EXPECT_EQ(r.getCriterion5(), 0);
}

// Negative codes (and -3, the first code's default) come back as they were through both DWG
// and DXF, and through a saved and reopened drawing.
TEST(PartCatPref, CodesSurviveEveryFilerSigned) {
    // The pair -32768 and 32767 covers both ends of a signed 16-bit number; a filer that lost the
    // sign would bring -3 back as 65533.
    struct Case {
        int32_t domain, first, second;
    } cases[] = {{1, -3, 0}, {5, 0, -3}, {-2, -32768, 32767}, {6, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        TestDrawing d;
        auto* style = new TevbDbPipePartCatPrefStyle;
        style->setDomain(c.domain);
        style->setFirstCode(c.first);
        style->setSecondCode(c.second);
        style->setText1("one");
        style->setText3("three");
        style->setFlag5(true);
        style->appendPartCatPref(record({1, 2, 3, 4, 5, 6, 7, 8, 9}, true, "N", "T"));
        const ZkDbObjectId id = d.add(style);
        // The bytes taken here are the yardstick for the three round trips below, so they are read
        // while the style is still open and unchanged.
        const std::vector<uint8_t> bytes = dwgBytes(*style);
        EXPECT_TRUE(givesBack(dwgRoundTrip(*style, ZkDb::kFileFiler), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*style), bytes));
        // Closed before the drawing is saved and reopened, since that trip goes by the id.
        style->close();
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));

        // Equal bytes would not show a sign lost in the same way each time, so the codes are also
        // read back through the getters.
        TevbImpPartCatPrefDef imp;
        imp.setDomain(c.domain);
        imp.setFirstCode(c.first);
        imp.setSecondCode(c.second);
        ZkDbDwgFiler dwg(ZkDb::kFileFiler, &d.db());
        ASSERT_EQ(imp.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbImpPartCatPrefDef back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        EXPECT_EQ(back.getDomain(), c.domain);
        EXPECT_EQ(back.getFirstCode(), c.first);
        EXPECT_EQ(back.getSecondCode(), c.second);
    }
}

// A duct style files its domain and first code as two group-91 items, in that order.
TEST(PartCatPref, DxfCarriesTwoGroup91ItemsDomainFirst) {
    ZkDbDatabase db;
    TevbImpPartCatPrefDef def;
    def.setDomain(1);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(def.dxfOutFields(&dxf), Zkad::eOk);
    std::vector<int64_t> codes91;
    for (const ZkDbDxfItem& item : dxf.items())
        if (item.groupCode == 91) codes91.push_back(item.integer);
    // The domain 1 comes first, then the default first code -3 as an unsigned 16-bit number: 65536
    // - 3 = 65533. Both share group 91, so their order is the one thing that tells them apart, and
    // reading turns 65533 back into -3.
    EXPECT_EQ(codes91, (std::vector<int64_t>{1, 65533}));
    TevbImpPartCatPrefDef back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(back.getDomain(), 1);
    EXPECT_EQ(back.getFirstCode(), -3);

    ZkDbDxfFiler file(ZkDb::kFileFiler, &db);
    EXPECT_EQ(def.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());
    EXPECT_EQ(back.dxfInFields(&file), static_cast<Zkad::ErrorStatus>(52));
    TevbPartCatPref r;
    EXPECT_EQ(r.dxfOutFields(&file), Zkad::eNotImplementedYet);
}

// Version-30 data has neither the definition's first text nor the record's text: both stay
// empty and the rest reads in place.
TEST(PartCatPref, Version30DataReadsWithoutTheTexts) {
    ZkDbDatabase db;
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &db);
    // The base level's data has to stand in front of the definition's own version word, and the
    // same holds for the record further down, whose base part precedes its version.
    TevbImpDictRecord base;
    ASSERT_EQ(base.dwgOutFields(&dwg), Zkad::eOk);
    dwg.writeInt16(30);
    // One record follows, introduced by its class name.
    dwg.writeInt32(1);
    dwg.writeString("TevbPartCatPref");
    TevImpObj recordBase;
    ASSERT_EQ(recordBase.dwgOutFields(&dwg), Zkad::eOk);
    dwg.writeInt16(30);
    // The criteria become 10, 20 and so on to 90, so a reader that slipped by one place would show
    // up in the ninth.
    for (int i = 1; i <= 9; ++i)
        dwg.writeInt32(i * 10);
    dwg.writeString("Name");
    dwg.writeBool(true);
    // Domain, first code and second code, each as an unsigned 16-bit word; 65533 reads as -3.
    dwg.writeUInt16(2);
    dwg.writeUInt16(65533);
    dwg.writeUInt16(7);
    // The texts begin with the second. If the reader looked for a first text here, each later text
    // would land one place too early and the flags would be read from the wrong place.
    dwg.writeString("two");
    dwg.writeString("three");
    dwg.writeString("four");
    // 0x45 is binary 1000101, so bits 0, 2 and 6 are set. The whole word is kept, including bit 6,
    // and bit 1 reads as clear.
    dwg.writeUInt32(0x45u);
    dwg.rewind();
    TevbImpPartCatPrefDef def;
    ASSERT_EQ(def.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_EQ(def.getText1(), "");
    ASSERT_EQ(def.partCatPrefCount(), 1);
    EXPECT_EQ(def.getPartCatPref(0)->getCriterion9(), 90);
    EXPECT_EQ(def.getPartCatPref(0)->getName(), "Name");
    EXPECT_EQ(def.getPartCatPref(0)->getText(), "");
    EXPECT_EQ(def.getDomain(), 2);
    EXPECT_EQ(def.getFirstCode(), -3);
    EXPECT_EQ(def.getSecondCode(), 7);
    EXPECT_EQ(def.getText4(), "four");
    EXPECT_EQ(def.getFlags(), 0x45u);
    EXPECT_TRUE(def.getFlag0());
    EXPECT_TRUE(def.getFlag2());
    EXPECT_FALSE(def.getFlag1());
}

TEST(PartCatPref, ObjectDefaultsSetFlagsByDomain) {
    // The default first code depends on the class: 0 for cable tray, 1 for conduit and -3 for duct
    // and pipe. Flag 4 is set for pipe alone.
    struct Case {
        ZkDbObject* style;
        int32_t first;
        bool flag4;
    } cases[] = {{new TevbDbCableTrayPartCatPrefStyle, 0, false},
                 {new TevbDbConduitPartCatPrefStyle, 1, false},
                 {new TevbDbDuctPartCatPrefStyle, -3, false},
                 {new TevbDbPipePartCatPrefStyle, -3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style->isA()->name());
        // The styles are not added to a database, so the test has to delete them itself.
        std::unique_ptr<ZkDbObject> owned(c.style);
        auto* def = TevbDbPartCatPrefDef::cast(c.style);
        ASSERT_NE(def, nullptr);
        // Flags 3 and 5 are set first so that finding them false afterwards proves the defaults
        // clear them, instead of leaving them as they were.
        def->setFlag3(true);
        def->setFlag5(true);
        EXPECT_EQ(def->setObjectDefaults(), Zkad::eOk);
        EXPECT_EQ(def->getFirstCode(), c.first);
        EXPECT_TRUE(def->getFlag0() && def->getFlag1() && def->getFlag2());
        EXPECT_FALSE(def->getFlag3());
        EXPECT_EQ(def->getFlag4(), c.flag4);
        EXPECT_FALSE(def->getFlag5());
    }
}

TEST(PartCatPref, LookupsFindTheFirstMatch) {
    TevbImpPartCatPrefDef def;
    def.appendPartCatPref(record({1, 2}, false, "Elbow", "Long Radius"));
    def.appendPartCatPref(record({1, 2}, true, "Tee", "Branch"));
    def.appendPartCatPref(record({1, 2}, false, "Elbow 2", "SHORT"));
    // Inserting at 0 moves the three earlier records up by one, so the first "Elbow" goes from
    // index 0 to 1.
    def.insertPartCatPref(0, record({9}, false, "Cap", ""));
    int32_t index = 7;
    EXPECT_TRUE(def.findPartCatPref(key({1, 2}, false), index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(def.findPartCatPref(key({1, 2}, true), index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(def.findPartCatPref(key({1, 3}, false), index));
    // A failed search writes -1 and does not leave the previous index in place.
    EXPECT_EQ(index, -1);
    // Record 1 has the same key but the text "Long Radius", so the search goes on to record 3,
    // whose "SHORT" matches because case is ignored.
    EXPECT_TRUE(def.findPartCatPrefWithText(key({1, 2}, false), "short", index));
    EXPECT_EQ(index, 3);
    // The text exists, but on a record whose flag is false; key and text must match on the same
    // record.
    EXPECT_FALSE(def.findPartCatPrefWithText(key({1, 2}, true), "long radius", index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(def.findPartCatPrefByName("Tee", index));
    EXPECT_EQ(index, 2);
    // Names must match in case, unlike texts.
    EXPECT_FALSE(def.findPartCatPrefByName("tee", index));
    EXPECT_EQ(index, -1);

    TevbImpPartCatPrefDef copy;
    ASSERT_EQ(copy.copyFrom(&def), Zkad::eOk);
    EXPECT_EQ(copy.partCatPrefCount(), 4);
    EXPECT_EQ(copy.getPartCatPref(3)->getText(), "SHORT");
    TevbImpDuctPartCatPrefStyle duct;
    // The source must be of the target's own class: a general definition cannot be copied into a
    // duct style, nor into a single record.
    EXPECT_EQ(duct.copyFrom(&def), Zkad::eInvalidInput);
    TevbPartCatPref r;
    EXPECT_EQ(r.copyFrom(&def), Zkad::eInvalidInput);
    ASSERT_EQ(def.removeAllPartCatPrefs(), Zkad::eOk);
    EXPECT_EQ(def.partCatPrefCount(), 0);
}

} // namespace definitions_partcatpref_test
