#include "tessaly45/frame/names.h"

#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/layerkey.h"
#include "tevbase/dbobject.h"
#include "zk/db/symboltable.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/systemdef.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/impobj.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

namespace {

// A duct system definition named `name` with a description and a layer key.
ZkDbObjectId addSystemDef(ZkDbDatabase& db, const std::string& name,
                          const std::string& description, const std::string& layerKey) {
    TevbDictDuctSystemDef dict(&db);
    auto* def = new TevbDbDuctSystemDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    def->setDescription(description);
    def->setLayerKey(layerKey);
    def->setSystemGroup("Supply group");
    def->close();
    return id;
}

void setLinearUnits(ZkDbDatabase& db, int units, int precision) {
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
    tevbStyleDisplayName(list, ZkDbObjectId(), "Nothing");
    std::string label615 = tevLoadString(tevbResourceModule(), 615);
    ASSERT_FALSE(label615.empty());
    EXPECT_EQ(list.lines(), (std::vector<std::string>{"Style: Standard Supply (Supply)",
                                                      label615 + ": Bare"}));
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
    ZkDbObjectId notARecord = db.namedObjectsDictionaryId();
    EXPECT_EQ(tevbGetSystemDefStrings(&notARecord, name, description, group, key),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbGetSystemDefLayerKey(&id, key), Zkad::eOk);
    EXPECT_EQ(tevbGetSystemDefLayerKey(&notARecord, key), Zkad::eWrongObjectType);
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
    int single = 1, pair = 0;
    tevbFormatSizeText(text, &db, &single, &twelve, "x", &half);
    EXPECT_EQ(text, "12");
    tevbFormatSizeText(text, &db, &pair, &twelve, "x", &half);
    EXPECT_EQ(text, "12x1/2");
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
    ZkDbDatabase other;
    TessalyServices::instance()->getDatabaseData(&other)->storedVersion = 9999;
    EXPECT_TRUE(tevbIsDrawingFromNewerVersion(&other));
}

namespace {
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
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), "DUCT"), Zkad::eOk);
    EXPECT_EQ(ent->layer(), "M-Duct");
    EXPECT_EQ(tevSetLayer(ent.object()), 1);
    EXPECT_EQ(ent->layer(), "P-Pipe");
    EXPECT_EQ(tevbApplyLayerKey(nullptr, nullptr), Zkad::eNoInputObject);
    ZkDbEntity plain;
    EXPECT_EQ(tevbApplyLayerKey(&plain, nullptr), Zkad::eWrongObjectType);
    EXPECT_EQ(tevSetLayer(&plain), 0);
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), "NOSUCHKEY"), Zkad::eKeyNotFound);
    EXPECT_EQ(tevbApplyLayerKey(ent.object(), ""), Zkad::eEmptyLayerKey);
}
