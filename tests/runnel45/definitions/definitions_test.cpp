/*
 * Exercises the fitting style, fitting category, rise and drop style and plumbing system
 * definitions inside a test drawing. Most tests add objects to the drawing's named objects, reopen
 * them by id, and then compare the returned status with the state actually held, so that a refused
 * call is also shown to change nothing. The type code of a fitting style links the classes: a
 * system accepts a style for a slot or a typed member only when the code fits. Further tests write
 * a system through the DXF and DWG filers and read it back, and check what the defaults create.
 */
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/definitions/risedropstyle.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace definitions_definitions_test {

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own drawing
// and keys or styles from one test cannot reach another. A failed ASSERT in SetUp keeps the test
// body from running without the module.
class RunnelDefinitionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

    // The type code is set before the style joins the drawing, so tests reopen by id a style that
    // already carries it.
    ZkDbObjectId addStyle(const std::string& key, uint32_t code) {
        auto* style = new TevbDbSchematicPipeFittingStyle;
        EXPECT_EQ(style->setTypeCode(code), Zkad::eOk);
        return drawing.addToNamedObjects(key, style);
    }
    ZkDbObjectId addSystem(const std::string& key) {
        return drawing.addToNamedObjects(key, new TevbDbPlumbingSystemDef);
    }
    // Gives 0 for an id that does not open as a fitting style, such as another kind of member,
    // which cannot be told apart from a style whose code is 0.
    uint32_t typeOf(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(id, ZkDb::kForRead);
        return style ? style->getTypeCode() : 0;
    }

    TestDrawing drawing;
};

} // namespace

TEST_F(RunnelDefinitionsTest, FittingStyleFieldsChangeOnlyWhenTheyDiffer) {
    ZkDbObjectId id = addStyle("S", 301);
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        // Setting the code already held succeeds but must not mark the object as modified.
        EXPECT_EQ(style->setTypeCode(301), Zkad::eOk);
        EXPECT_FALSE(style->isModifiedInOpen());
        // 0x10000 is 65536, the first value that does not fit in 16 bits. It is refused and the
        // code stays 301.
        EXPECT_EQ(style->setTypeCode(0x10000), Zkad::eIndexOutOfRange);
        EXPECT_EQ(style->getTypeCode(), 301u);
    }
    {
        // The text is stored even when it stays the same; an empty one reads as 22.
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(id, ZkDb::kForWrite);
        // Filled beforehand to show that a failed read leaves the caller's string alone.
        std::string text = "kept";
        EXPECT_EQ(style->getTextValue(text), Zkad::eKeyNotFound);
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(style->setTextValue(""), Zkad::eOk);
        EXPECT_TRUE(style->isModifiedInOpen());
        EXPECT_EQ(style->setTextValue("Tee"), Zkad::eOk);
        EXPECT_EQ(style->getTextValue(text), Zkad::eOk);
        EXPECT_EQ(text, "Tee");
    }
    // The length moves only beyond the host's point tolerance.
    const double tol = ZkGeContext::gTol.equalPoint();
    struct Case {
        double value;
        double held;
    };
    // The rows run in order on one style, each starting from the length the row before left. From
    // 2.0, a step of half the tolerance is dropped and 2.0 stays; a step of four tolerances is
    // stored. Reordering the rows would change the expected values.
    const Case cases[] = {
        {2.0, 2.0}, {2.0 + tol / 2, 2.0}, {2.0 + tol * 4, 2.0 + tol * 4}, {-1.0, -1.0}};
    for (const Case& c : cases) {
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(id, ZkDb::kForWrite);
        EXPECT_EQ(style->setLengthValue(c.value), Zkad::eOk);
        // Compared exactly, since a near comparison would hide whether the tiny step was stored.
        EXPECT_EQ(style->getLengthValue(), c.held) << c.value;
    }
}

TEST_F(RunnelDefinitionsTest, FittingStyleKeepsItsCatalogRecordAndScalesOnlyWithoutTheFlag) {
    ZkDbObjectId id = addStyle("S", 303);
    ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(id, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    // A new style already has a record, before any was set.
    TevbPartCatalogData* held = style->getPartCatalogData();
    ASSERT_NE(held, nullptr);
    // A null record is refused and the held one stays.
    EXPECT_EQ(style->setPartCatalogData(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(style->getPartCatalogData(), held);
    // The style takes this very object and not a copy, as the same address comes back below. The
    // test therefore does not delete it, and makes no further use of the earlier record.
    auto* fresh = new TevbPartCatalogData;
    EXPECT_EQ(style->setPartCatalogData(fresh), Zkad::eOk);
    EXPECT_EQ(style->getPartCatalogData(), fresh);

    style->setLengthValue(2.0);
    TevbImpSchematicPipeFittingStyle* imp = style->getImpForWrite();
    ASSERT_NE(imp, nullptr);
    // As constructed, the scale data has hasScale set, and the length must then stay 2.0. With the
    // flag cleared the length is multiplied: 2.0 * 10 = 20.0. Both calls return eOk, so only the
    // length tells them apart.
    TevScaleData flagged(10.0);
    EXPECT_EQ(imp->convertUnits(flagged), Zkad::eOk);
    EXPECT_EQ(style->getLengthValue(), 2.0);
    TevScaleData plain(10.0);
    plain.hasScale = false;
    EXPECT_EQ(imp->convertUnits(plain), Zkad::eOk);
    EXPECT_EQ(style->getLengthValue(), 20.0);
}

TEST_F(RunnelDefinitionsTest, CategoriesTakeFittingStylesOnly) {
    ZkDbObjectId style = addStyle("S", 301);
    ZkDbObjectId system = addSystem("P");
    ZkDbObjectId category =
        drawing.addToNamedObjects("C", new TevbDbSchematicPipeFittingCategoryDef);
    ZkDbObjectPointer<TevbDbSchematicPipeFittingCategoryDef> cat(category, ZkDb::kForWrite);
    ASSERT_TRUE(cat);
    struct Case {
        ZkDbObjectId id;
        Zkad::ErrorStatus want;
        int32_t count;
    };
    // The rows act on one category in turn. A system definition and a null id are refused and the
    // count stays 0; the style brings it to 1, and adding it again reports success without a
    // second entry.
    const Case cases[] = {{system, Zkad::eInvalidInput, 0},
                          {ZkDbObjectId(), Zkad::eInvalidInput, 0},
                          {style, Zkad::eOk, 1},
                          {style, Zkad::eOk, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cat->addMember(c.id), c.want);
        EXPECT_EQ(cat->getMemberCount(), c.count);
    }
    // A category copies only from a category.
    TevbImpSchematicPipeFittingCategoryDef copy;
    // Both are implementation objects, but of different classes, so the copy must be refused.
    TevbImpPlumbingRiseDropStyle other;
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);
}

TEST_F(RunnelDefinitionsTest, RiseDropDefaultsGiveTheDropViewBeforeTheRiseView) {
    auto* style = new TevbDbPlumbingRiseDropStyle;
    TevbImpPlumbingRiseDropStyle* imp = style->getImpForWrite();
    ASSERT_NE(imp, nullptr);
    // The defaults are applied while the style is still outside any drawing, which is why the
    // database is passed in.
    EXPECT_EQ(imp->setDatabaseDefaults(drawing.get()), Zkad::eOk);
    ZkDbObjectId id = drawing.addToNamedObjects("R", style);
    ZkDbObjectPointer<TevbDbPlumbingRiseDropStyle> read(id, ZkDb::kForRead);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getViewDefCount(), 2);
    // Reading through a const reference selects the const form of getViewDef, which suits an
    // object opened only for read.
    const TevbDbPlumbingRiseDropStyle& reading = *read.object();
    const TevbMvPartViewDef* drop = reading.getViewDef(0);
    const TevbMvPartViewDef* rise = reading.getViewDef(1);
    ASSERT_TRUE(drop && rise);
    // The order of the two views matters to callers that use an index: view 0 has direction 1 and
    // not direction 0, while view 1 has direction 0.
    EXPECT_TRUE(drop->hasViewDirection(1));
    EXPECT_FALSE(drop->hasViewDirection(0));
    EXPECT_TRUE(rise->hasViewDirection(0));
    EXPECT_EQ(drop->getDisplayRepName(), "General");
    // Copying a fitting style into a rise and drop style is refused after the base copy.
    TevbImpSchematicPipeFittingStyle fitting;
    TevbImpPlumbingRiseDropStyle target;
    EXPECT_EQ(target.copyFrom(&fitting), Zkad::eInvalidInput);
}

TEST_F(RunnelDefinitionsTest, KindBitsAreExclusiveAndKeepTheSwitch) {
    ZkDbObjectId id = addSystem("P");
    ZkDbObjectPointer<TevbDbPlumbingSystemDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->isKind(0));
    EXPECT_FALSE(def->isSwitchSet());
    // A new definition is already of kind 0, so this call succeeds without marking it modified.
    EXPECT_EQ(def->setKindFlag(0), Zkad::eOk);
    EXPECT_FALSE(def->isModifiedInOpen());
    // Set before the loop, so that every change of kind below is also checked for leaving the
    // switch on.
    EXPECT_EQ(def->setSwitch(true), Zkad::eOk);
    for (int bit = 0; bit <= 4; ++bit) {
        EXPECT_EQ(def->setKindFlag(bit), Zkad::eOk);
        // Each kind is checked against all five bits: after setKindFlag(2), only isKind(2) may be
        // true, so setting one has to clear the one before.
        for (int other = 0; other <= 4; ++other)
            EXPECT_EQ(def->isKind(other), other == bit) << bit << " " << other;
        EXPECT_TRUE(def->isSwitchSet());
    }
    // Valid kinds run from 0 to 4. Both values just outside are refused, and kind 4 from the last
    // pass of the loop remains.
    EXPECT_EQ(def->setKindFlag(5), Zkad::eInvalidInput);
    EXPECT_EQ(def->setKindFlag(-1), Zkad::eInvalidInput);
    EXPECT_TRUE(def->isKind(4));
}

TEST_F(RunnelDefinitionsTest, SlotsAndTypeMembersRefuseOtherCodes) {
    ZkDbObjectId a301 = addStyle("A", 301);
    ZkDbObjectId b301 = addStyle("B", 301);
    ZkDbObjectId c303 = addStyle("C", 303);
    ZkDbObjectId d306 = addStyle("D", 306);
    ZkDbObjectId e306 = addStyle("E", 306);
    ZkDbObjectId other = addSystem("Q");
    ZkDbObjectId id = addSystem("P");
    ZkDbObjectPointer<TevbDbPlumbingSystemDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);

    struct SlotCase {
        ZkDbObjectId id;
        Zkad::ErrorStatus want;
        ZkDbObjectId held;
    };
    // The rows build on each other. The style of code 301 is stored, the style of code 303 and the
    // system definition are refused with the first style still held, and a null id is accepted and
    // empties the slot.
    const SlotCase slots[] = {{a301, Zkad::eOk, a301},
                              {c303, Zkad::eInvalidInput, a301},
                              {other, Zkad::eInvalidInput, a301},
                              {ZkDbObjectId(), Zkad::eOk, ZkDbObjectId()}};
    // Both slots follow the same rules, so each row is run against the primary and the secondary.
    for (const SlotCase& c : slots) {
        ZkDbObjectId out;
        EXPECT_EQ(def->setPrimaryFittingStyleId(c.id), c.want);
        EXPECT_EQ(def->getPrimaryFittingStyleId(out), Zkad::eOk);
        EXPECT_EQ(out, c.held);
        EXPECT_EQ(def->setSecondaryFittingStyleId(c.id), c.want);
        EXPECT_EQ(def->getSecondaryFittingStyleId(out), Zkad::eOk);
        EXPECT_EQ(out, c.held);
    }

    struct TypeCase {
        uint32_t code;
        ZkDbObjectId id;
        Zkad::ErrorStatus want;
        ZkDbObjectId found;
    };
    // Also run in order on one definition. A style must carry the code it is set for, so a301 is
    // refused for 303 and for 302. A null id is accepted and removes the member of that code, as
    // the second-last 306 row shows after d306 was stored.
    const TypeCase types[] = {
        {301, a301, Zkad::eOk, a301},
        {301, b301, Zkad::eOk, b301}, // the second replaces the first
        {303, a301, Zkad::eInvalidInput, ZkDbObjectId()},
        {303, c303, Zkad::eOk, c303},
        {306, d306, Zkad::eOk, d306},
        {306, c303, Zkad::eInvalidInput, d306}, // refused: nothing removed
        {306, ZkDbObjectId(), Zkad::eOk, ZkDbObjectId()},
        {302, a301, Zkad::eInvalidInput, ZkDbObjectId()},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(def->setFittingStyleOfType(c.code, c.id), c.want);
        // Starts null, and the lookup's status is not checked, because several rows expect no
        // style to be found.
        ZkDbObjectId found;
        def->getFittingStyleOfType(c.code, found);
        EXPECT_EQ(found, c.found);
    }
    // Two member styles of code 306 (as a file may hold) both go with a null setting.
    def->getImpForWrite()->addMemberId(d306);
    // addMemberId on the implementation adds the id directly, without the replacement that
    // setFittingStyleOfType does, which is how two styles of code 306 can stand side by side.
    def->getImpForWrite()->addMemberId(e306);
    EXPECT_EQ(def->setFittingStyleOfType(306, ZkDbObjectId()), Zkad::eOk);
    int count301 = 0, count306 = 0;
    for (int32_t i = 0; i < def->getMemberCount(); ++i) {
        const uint32_t code = typeOf(def->getMemberAt(i));
        // A comparison adds 1 when true and 0 when false. One style of code 301 is left, b301,
        // because it replaced a301.
        count301 += code == 301;
        count306 += code == 306;
    }
    EXPECT_EQ(count301, 1);
    EXPECT_EQ(count306, 0);
}

// A fitting style of another open drawing is refused by every setter that would store it (a
// save would file its handle, which names another object of this drawing), and nothing the
// definition held is removed or replaced.
TEST_F(RunnelDefinitionsTest, AFittingStyleOfAnotherDrawingIsRefused) {
    TestDrawing other(false);
    auto* foreignStyle = new TevbDbSchematicPipeFittingStyle;
    // The foreign style has the code the setters want, so the refusal can only come from its
    // drawing and not from a wrong type.
    ASSERT_EQ(foreignStyle->setTypeCode(301), Zkad::eOk);
    const ZkDbObjectId foreign = other.addToNamedObjects("F", foreignStyle);
    ASSERT_FALSE(foreign.isNull());
    const ZkDbObjectId own = addStyle("A", 301);
    const ZkDbObjectId id = addSystem("P");
    ZkDbObjectPointer<TevbDbPlumbingSystemDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    // All three places are filled first; otherwise a setter that cleared the old value before
    // refusing would go unnoticed.
    ASSERT_EQ(def->setFittingStyleOfType(301, own), Zkad::eOk);
    ASSERT_EQ(def->setPrimaryFittingStyleId(own), Zkad::eOk);
    ASSERT_EQ(def->setSecondaryFittingStyleId(own), Zkad::eOk);
    struct Case {
        const char* setter;
        std::function<Zkad::ErrorStatus()> set;
        std::function<ZkDbObjectId()> held;
    };
    // The lambdas capture the open definition by reference, so they may run only while def is in
    // scope.
    const Case cases[] = {
        {"setFittingStyleOfType", [&] { return def->setFittingStyleOfType(301, foreign); },
         [&] {
             ZkDbObjectId found;
             def->getFittingStyleOfType(301, found);
             return found;
         }},
        {"setPrimaryFittingStyleId", [&] { return def->setPrimaryFittingStyleId(foreign); },
         [&] {
             ZkDbObjectId out;
             def->getPrimaryFittingStyleId(out);
             return out;
         }},
        {"setSecondaryFittingStyleId", [&] { return def->setSecondaryFittingStyleId(foreign); },
         [&] {
             ZkDbObjectId out;
             def->getSecondaryFittingStyleId(out);
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        ASSERT_EQ(c.held(), own);
        EXPECT_EQ(c.set(), Zkad::eInvalidInput);
        EXPECT_EQ(c.held(), own);
    }
    // The getters look up one style each, so the whole member list is searched as well for a
    // foreign id added beside the own one.
    for (int32_t i = 0; i < def->getMemberCount(); ++i)
        EXPECT_NE(def->getMemberAt(i), foreign) << i;
}

TEST_F(RunnelDefinitionsTest, DxfKeepsFlagsAsReadAndRefusesWrongSlotStyles) {
    ZkDbObjectId style = addStyle("A", 301);
    ZkDbObjectId id = addSystem("P");
    // One filer serves both directions: the definition is written into it here and a second
    // definition reads from it below.
    ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
    {
        ZkDbObjectPointer<TevbDbPlumbingSystemDef> def(id, ZkDb::kForWrite);
        ASSERT_EQ(def->setPrimaryFittingStyleId(style), Zkad::eOk);
        ASSERT_EQ(def->setSecondaryFittingStyleId(style), Zkad::eOk);
        // Kind bits 0 and 3 and the switch, as a hand-edited file might carry them.
        def->getImpForWrite()->setKindFlag(3);
        def->setSwitch(true);
        ASSERT_EQ(def->dxfOutFields(&out), Zkad::eOk);
    }
    {
        // The style named by group 340 and 341 is no longer of code 301 when read back.
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> s(style, ZkDb::kForWrite);
        // Changing the code after the definition was written makes the filed ids point at a style
        // the slots no longer accept. The definition was closed at the end of the block above.
        s->setTypeCode(303);
    }
    TevbDbPlumbingSystemDef back;
    // A style that no longer fits does not fail the read: the status is eOk, the two slots come
    // back null, and the kind and switch are kept.
    ASSERT_EQ(back.dxfInFields(&out), Zkad::eOk);
    ZkDbObjectId primary, secondary;
    back.getPrimaryFittingStyleId(primary);
    back.getSecondaryFittingStyleId(secondary);
    EXPECT_TRUE(primary.isNull());
    EXPECT_TRUE(secondary.isNull());
    EXPECT_TRUE(back.isKind(3));
    EXPECT_TRUE(back.isSwitchSet());
}

TEST_F(RunnelDefinitionsTest, OlderDwgDataReadsFlagsButNoDirectStyles) {
    ZkDbObjectId style = addStyle("A", 301);
    TevbImpPlumbingSystemDef def;
    // Kind 2 is chosen so that the flags word has a known value, 1 << 2 = 4, which is searched for
    // below.
    ASSERT_EQ(def.setKindFlag(2), Zkad::eOk);
    ASSERT_EQ(def.setPrimaryFittingStyleId(style), Zkad::eOk);
    ZkDbDwgFiler out(ZkDb::kFileFiler, drawing.get());
    ASSERT_EQ(def.dwgOutFields(&out), Zkad::eOk);
    const std::vector<uint8_t> bytes = out.bytes();
    // The definition's own version word comes just before its flags.
    const std::vector<std::string> items = dwgItemTexts(bytes);
    // Finds the first item with the flags value and takes the item before it as the version. An
    // equal item earlier in the data would give the wrong place, so the version text is checked
    // before it is used.
    auto flags = std::find(items.begin(), items.end(), "UInt32 4");
    ASSERT_NE(flags, items.end());
    const size_t version = static_cast<size_t>(flags - items.begin()) - 1;
    ASSERT_EQ(items[version], "Int16 45");
    struct Case {
        int16_t version;
        bool styles;
    };
    // The same bytes are read three times with only the version word changed. 39 and 40 lie on
    // either side of the version from which the style ids are read, and 45 is the one written now.
    for (const Case c : {Case{39, false}, Case{40, true}, Case{45, true}}) {
        ZkDbDwgFiler in(ZkDb::kFileFiler, drawing.get());
        ASSERT_EQ(in.setBytes(withInt16Item(bytes, version, c.version)), Zkad::eOk);
        TevbImpPlumbingSystemDef back;
        // The older version must still read without error and give the kind; only the styles are
        // missing.
        ASSERT_EQ(back.dwgInFields(&in), Zkad::eOk) << c.version;
        EXPECT_TRUE(back.isKind(2));
        ZkDbObjectId primary;
        back.getPrimaryFittingStyleId(primary);
        EXPECT_EQ(primary, c.styles ? style : ZkDbObjectId()) << c.version;
        // Older data leaves the two ids unread.
        EXPECT_EQ(in.atEnd(), c.styles) << c.version;
    }
}

TEST_F(RunnelDefinitionsTest, DefaultsAddTheDefaultRiseDropStyleOnce) {
    auto* def = new TevbDbPlumbingSystemDef;
    TevbImpPlumbingSystemDef* imp = def->getImpForWrite();
    ASSERT_NE(imp, nullptr);
    // Applied before the definition is in the drawing. This call also brings the default rise and
    // drop style into being as its member.
    EXPECT_EQ(imp->setDatabaseDefaults(drawing.get()), Zkad::eOk);
    ZkDbObjectId id = drawing.addToNamedObjects("P", def);
    ZkDbObjectPointer<TevbDbPlumbingSystemDef> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    const ZkDbObjectId riseDrop = TevbDictPlumbingRiseDropStyle::getDefaultId(drawing.get());
    ASSERT_FALSE(riseDrop.isNull());
    ASSERT_EQ(open->getMemberCount(), 1);
    EXPECT_EQ(open->getMemberAt(0), riseDrop);
    // Applying defaults a second time must not add the same style again, so the count stays 1.
    EXPECT_EQ(open->getImpForWrite()->setObjectDefaults(open.object()), Zkad::eOk);
    EXPECT_EQ(open->getMemberCount(), 1);
    // The default rise and drop style got its two views once.
    ZkDbObjectPointer<TevbDbPlumbingRiseDropStyle> style(riseDrop, ZkDb::kForRead);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getViewDefCount(), 2);
    EXPECT_FALSE(TevbDictPlumbingSystemDef::getDefaultId(drawing.get()).isNull());
    EXPECT_FALSE(TevbDictSchematicPipeFittingStyle::getDefaultId(drawing.get()).isNull());
    // Without a database there is no default to find, and the result is a null id.
    EXPECT_TRUE(TevbDictSchematicPipeFittingCategoryDef::getDefaultId(nullptr).isNull());
}

// The style lists its type code as the part-type text; a code without one lists as its number.
TEST_F(RunnelDefinitionsTest, FittingStyleListsItsTypeCodeAsItsPartTypeText) {
    struct Case {
        uint32_t code;
        const char* line;
    };
    // Three codes have a part-type text; 0 and 999 have none and fall back to the number itself.
    const Case cases[] = {
        {301, "Fitting type: Drop Tee"},
        {303, "Fitting type: Drop Branch"},
        {306, "Fitting type: Transition Fitting"},
        {0, "Fitting type: 0"},
        {999, "Fitting type: 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The code is part of the key, as in T301, so that each row adds a style under its own
        // name.
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(
            addStyle("T" + std::to_string(c.code), c.code), ZkDb::kForRead);
        ASSERT_TRUE(style);
        TevListWriter out;
        style->getImpForRead()->list(out);
        const auto& lines = out.lines();
        // Looks for the whole line anywhere in the listing, so other listed lines and their order
        // do not matter.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

} // namespace definitions_definitions_test
