/*
 * Checks the texts shown for definitions and lengths, the test for a drawing from a newer release,
 * and the choice of an entity's layer from a layer key. Each test builds its own ZkDbDatabase, so
 * settings and styles changed in one do not reach another. addSystemDef stores a definition whose
 * texts are read back by id; addMemberWithSystem hangs such a definition on a member, whose layer
 * then follows from the definition's key and overrides. Objects are closed, by hand or by the end
 * of a scope, before the tested function has to open them itself.
 */
#include "tessaly45/frame/names.h"

#include "tessaly45/frame/entry.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/dbobject.h"
#include "zk/db/symboltable.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/layerkey.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/impobj.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

namespace frame_names_test {

namespace {

// A duct system definition named `name` with a description and a layer key.
ZkDbObjectId addSystemDef(ZkDbDatabase& db, const std::string& name, const std::string& description,
                          const std::string& layerKey) {
    TevbDictDuctSystemDef dict(&db);
    auto* def = new TevbDbDuctSystemDef;
    ZkDbObjectId id;
    // The add gives out the id while def is still open, so the texts are set afterwards and
    // close() must come before the id is opened again. EXPECT_EQ is used because ASSERT_EQ works
    // only in functions returning void.
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    def->setDescription(description);
    def->setLayerKey(layerKey);
    def->setSystemGroup("Supply group");
    def->close();
    return id;
}

void setLinearUnits(ZkDbDatabase& db, int units, int precision) {
    // Passing true lets a drawing that has no setup yet get one. The pointer closes the setup when
    // the function returns, so the formatters can read the new values.
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    setup->setLinearUnits(units);
    setup->setLinearPrecision(precision);
}

} // namespace

TEST(StyleDisplayName, NameAndDescriptionInBracketsOrTheNameAlone) {
    ZkDbDatabase db;
    ZkDbObjectId supply = addSystemDef(db, "Standard Supply", "Supply", "DUCT");
    ZkDbObjectId bare = addSystemDef(db, "Bare", "", "");
    TevListWriter list;
    tevbStyleDisplayName(list, supply, "Style");
    tevbStyleDisplayName(list, bare, "");
    // A null id writes no line: three calls, two lines expected.
    tevbStyleDisplayName(list, ZkDbObjectId(), "Nothing");
    // An empty label is replaced by string 615 of the resource module. The expected text is loaded
    // from there too, so the test does not depend on its wording.
    std::string label615 = tevLoadString(tevbResourceModule(), 615);
    ASSERT_FALSE(label615.empty());
    EXPECT_EQ(list.lines(),
              (std::vector<std::string>{"Style: Standard Supply (Supply)", label615 + ": Bare"}));
}

TEST(DefinitionTexts, NamesAndSystemStringsOrThree) {
    ZkDbDatabase db;
    ZkDbObjectId id = addSystemDef(db, "Return", "Return air", "RETURNKEY");
    std::string name, display, description, group, key;
    EXPECT_EQ(tevbGetDictRecordNames(&id, name, display, description), Zkad::eOk);
    EXPECT_EQ(name, "Return");
    EXPECT_EQ(description, "Return air");
    EXPECT_EQ(tevbGetSystemDefStrings(&id, name, description, group, key), Zkad::eOk);
    EXPECT_EQ(group, "Supply group");
    EXPECT_EQ(key, "RETURNKEY");
    EXPECT_EQ(tevbGetDictRecordNames(nullptr, name, display, description), Zkad::eInvalidInput);
    // A valid id of an existing object of another class, so it is the class that gets refused, not
    // a missing object.
    ZkDbObjectId notARecord = db.namedObjectsDictionaryId();
    EXPECT_EQ(tevbGetSystemDefStrings(&notARecord, name, description, group, key),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbGetSystemDefLayerKey(&id, key), Zkad::eOk);
    // For the same wrong object this function answers eWrongObjectType, where
    // tevbGetSystemDefStrings answers eInvalidInput.
    EXPECT_EQ(tevbGetSystemDefLayerKey(&notARecord, key), Zkad::eWrongObjectType);
    // A definition with an empty layer key counts as having no key, though the definition itself
    // is found.
    ZkDbObjectId noKey = addSystemDef(db, "NoKey", "", "");
    EXPECT_EQ(tevbGetSystemDefLayerKey(&noKey, key), Zkad::eKeyNotFound);
}

TEST(LengthTexts, FollowTheDrawingsUnitsWithAnInchMarkWhenArchitectural) {
    ZkDbDatabase db;
    double twelve = 12.0, half = 0.5;
    std::string text;
    tevbFormatLength(text, &twelve, &db);
    EXPECT_EQ(text, "12.0000"); // no setup: decimal, four places
    setLinearUnits(db, 4, 4);
    tevbFormatLength(text, &twelve, &db);
    EXPECT_EQ(text, "12\"");
    // The flag picks the form: nonzero gives the first size alone, zero gives both sizes with the
    // separator between them exactly as passed. Size texts carry no inch mark, even in the units
    // where tevbFormatLength adds one.
    int single = 1, pair = 0;
    tevbFormatSizeText(text, &db, &single, &twelve, "x", &half);
    EXPECT_EQ(text, "12");
    tevbFormatSizeText(text, &db, &pair, &twelve, "x", &half);
    EXPECT_EQ(text, "12x1/2");
    // Units 2 with precision 1 are decimal with one place: 12 becomes 12.0 and the half 0.5
    // instead of 1/2.
    setLinearUnits(db, 2, 1);
    tevbFormatSizeText(text, &db, &pair, &twelve, " by ", &half);
    EXPECT_EQ(text, "12.0 by 0.5");
}

TEST(NewerRelease, TheReleaseCodeOrTheStoredSettingsVersionSayIt) {
    ZkDbDatabase db;
    EXPECT_FALSE(tevbIsDrawingFromNewerVersion(&db));
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
        setup->setVersionCode(5);
    }
    EXPECT_TRUE(tevbIsDrawingFromNewerVersion(&db));
    // A second drawing whose setup is left alone, so only the stored settings version can make the
    // answer true.
    ZkDbDatabase other;
    TessalyServices::instance()->getDatabaseData(&other)->settings()->storedVersion = 9999;
    EXPECT_TRUE(tevbIsDrawingFromNewerVersion(&other));
}

namespace {
// An entity with a layer key of its own, which tevSetLayer needs because it is given none.
class KeyedEntity : public TevDbEntity {
public:
    KeyedEntity() : TevDbEntity(0) {}
    std::string defaultLayerKey() const override { return "PIPE"; }
};
} // namespace

TEST(ApplyLayerKey, TheGivenKeyOrTheEntitysOwnAndSetLayerAnswersOneOrZero) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* ent = new KeyedEntity;
        ms->appendZkDbEntity(id, ent);
        ent->close();
    }
    ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForWrite);
    // The key passed in wins over the entity's own PIPE; tevSetLayer below passes none and so
    // lands on the PIPE layer.
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), "DUCT"), Zkad::eOk);
    EXPECT_EQ(ent->layer(), "M-Duct");
    EXPECT_EQ(tevSetLayer(ent.object()), 1);
    EXPECT_EQ(ent->layer(), "P-Pipe");
    EXPECT_EQ(tevbApplyLayerKey(nullptr, nullptr), Zkad::eNoInputObject);
    // A plain ZkDbEntity is not a TevDbEntity and has no default key to ask for.
    ZkDbEntity plain;
    EXPECT_EQ(tevbApplyLayerKey(&plain, nullptr), Zkad::eWrongObjectType);
    EXPECT_EQ(tevSetLayer(&plain), 0);
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), "NOSUCHKEY"), Zkad::eKeyNotFound);
    // An empty key is refused; it does not fall back on the entity's own key.
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), ""), Zkad::eEmptyLayerKey);
}

namespace {

// A member on model space whose system definition names `systemKey` and lends one override.
ZkDbObjectId
addMemberWithSystem(ZkDbDatabase& db, const std::string& systemKey,
                    const std::vector<std::pair<std::string, std::string>>& overrides) {
    ZkDbObjectId systemId = addSystemDef(db, "Supply", "", systemKey);
    {
        // addSystemDef has closed the definition, so it is opened again here, and closed by the
        // scope before the member refers to it.
        ZkDbObjectPointer<TevbDbSystemDef> def(systemId, ZkDb::kForWrite);
        for (const auto& o : overrides)
            def->setLayerOverride(o.first, o.second);
    }
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* member = new TevbDbBuildingServiceMember;
    ms->appendZkDbEntity(id, member);
    // The system of a member is its connectors' system.
    auto* connector = new TevbConnectionComponentMember;
    connector->setKey(1);
    connector->setBoundToGeometry(true); // kept by the sync a system change runs
    member->addConnectionComponent(connector);
    // Must follow addConnectionComponent: with no connector there would be nothing to hold the
    // system.
    member->setSystemId(systemId);
    member->close();
    return id;
}

} // namespace

TEST(ApplyLayerKey, AMemberTakesItsSystemsKeyAndOverridesAndTheStyleStaysAsItWas) {
    ZkDbDatabase db;
    ZkDbObjectId styleId = tevCurrentLayerKeyStyleId(&db);
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(styleId, ZkDb::kForWrite);
        // The names in braces are filled from overrides. Status comes from the system as New-,
        // Zone from the style as -North, which makes M-New-Supply-North.
        style->setLayerKey("SUPPLYDUCT", "M-{Status}Supply{Zone}");
        style->setOverride("Zone", "-North"); // the style fills Zone itself
    }
    // Zone: the style's own value wins over the system's.
    ZkDbObjectId id =
        addMemberWithSystem(db, "SUPPLYDUCT", {{"Status", "New-"}, {"Zone", "-South"}});
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
    // For a member with a system, the system's key SUPPLYDUCT wins over the DUCT passed in, which
    // alone would give M-Duct.
    EXPECT_EQ(tevbApplyLayerKey(member.object(), "DUCT"), Zkad::eOk);
    EXPECT_EQ(member->layer(), "M-New-Supply-North");
    EXPECT_FALSE(member->isWriteEnabled()); // the read open it came with
    member.close();
    ZkDbObjectPointer<TevDbLayerKeyStyle> style(styleId, ZkDb::kForRead);
    // The lent Status key is gone again; Zone keeps the style's value.
    EXPECT_FALSE(style->hasOverride("Status"));
    EXPECT_EQ(style->overrideValue("Zone"), "-North");
    // One override left means that the system's values were lent only for the length of the call.
    EXPECT_EQ(style->overrides().size(), 1u);
}

TEST(ApplyLayerKey, AMemberWithoutAKeyOrSystemIsRefusedOrTakesItsOwnKey) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        // No connector is added, so the member has no system and the passed key decides: empty is
        // refused, PIPE gives P-Pipe.
        auto* member = new TevbDbBuildingServiceMember;
        ms->appendZkDbEntity(id, member);
        member->close();
    }
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
    EXPECT_EQ(tevbApplyLayerKey(member.object(), ""), Zkad::eEmptyLayerKey);
    EXPECT_EQ(tevbApplyLayerKey(member.object(), "PIPE"), Zkad::eOk);
    EXPECT_EQ(member->layer(), "P-Pipe");
}

} // namespace frame_names_test
