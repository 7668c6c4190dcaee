#include "tessaly45/frame/entry.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/registration.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

TEST(VersionInfo, DwgVersionWritesThroughAPointerAndAnswersTheRelease) {
    int version = 0;
    EXPECT_EQ(ZkadVersionInfo::getDwgVersion(&version), 39);
    EXPECT_EQ(version, 25);
    EXPECT_EQ(ZkadVersionInfo::getDwgVersion(nullptr), 39);
    EXPECT_EQ(ZkadVersionInfo::releaseMinorVersion(), 1);
}

TEST(SetLayer, AnswersZeroNotAStatusWhenTheLayerKeyCannotBeApplied) {
    EXPECT_EQ(tevSetLayer(nullptr), 0);
    ZkDbEntity entity;
    EXPECT_EQ(tevSetLayer(&entity), 0);
}

TEST(TessalyApp, IsAttachedWithItsNameDependenciesAndDisplayName) {
    ASSERT_TRUE(tessalyLibraryAttached());
    TessalyApp* app = tevbApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->isA()->name(), "TessalyApp");
    EXPECT_EQ(app->isA()->myParent()->name(), "TevAppZor");
    EXPECT_EQ(app->moduleName(), "Tessaly45");
    EXPECT_NE(app->instanceHandle(), nullptr);
    std::vector<std::string> deps;
    app->getDependencyNames(deps);
    EXPECT_EQ(deps, (std::vector<std::string>{"TevArchBase40", "TevScheduleData40"}));
    std::string name;
    EXPECT_EQ(app->getDisplayName(name), tevLoadString(tevbResourceModule(), 713));
    EXPECT_FALSE(name.empty());
}

TEST(ClassTable, RecordsEveryBuiltClassWithItsKind) {
    auto records = tevClassRecordsOf(&gTessalyInstanceHandle);
    ASSERT_EQ(records.size(), tessalyClassRecordCount());
    for (const TevClassRecord* r : records) {
        ZkRxClass* cls = r->info().desc();
        ASSERT_NE(cls, nullptr);
        // A class with one display name carries -1 as its second.
        if (r->info().stringId1 == -1) {
            EXPECT_EQ(r->info().stringId2, -1) << cls->name();
        }
        // Creating a class that exists answers the same descriptor.
        EXPECT_EQ(r->info().createClass(), cls);
    }
    // The frame's own classes have no display names.
    for (const TevClassRecord* r : records) {
        std::string name = r->info().desc()->name();
        if (name == "TessalyApp" || name == "TessalyServices" ||
            name == "TevbDatabaseDataTessaly") {
            EXPECT_EQ(r->info().stringId1, -1) << name;
        }
    }
    auto* data = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDatabaseDataTessaly"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->proxyFlags(), 45);
    EXPECT_NE(data->constructor(), nullptr);
    auto* services = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TessalyServices"));
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->proxyFlags(), 0);
    EXPECT_EQ(services->constructor(), nullptr);
}

TEST(ClassTable, PersistentIdsCountUpFrom10000InTheirOrder) {
    ASSERT_EQ(kTessalyPersistentIdCount, 95u);
    struct Case {
        size_t index;
        const char* name;
    } cases[] = {{0, "TevbImpBuildingServiceMember"},
                 {13, "TevbImpProfileDef"},
                 {66, "TevbPdVariable"},
                 {81, "TevbStorageAcisBody"},
                 {94, "TevbESpaceSurfaceComponent"}};
    for (const Case& c : cases)
        EXPECT_STREQ(kTessalyPersistentIdClasses[c.index], c.name) << 10000 + c.index;
    EXPECT_EQ(kTessalyStyleClassCount, 13u);
    EXPECT_EQ(kTessalyClassificationCount, 12u);
    EXPECT_EQ(kTessalyQueryClassCount, 25u);
    EXPECT_EQ(kTessalyCompSpecClassCount, 20u);
    EXPECT_STREQ(kTessalyClassifications[7].classificationText, "DuctFitting Type");
}

TEST(ResourceModule, CarriesTheRegistrationScript) {
    std::string script = tevLoadString(tevbResourceModule(), 26000);
    for (const char* key : {"'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'", "'Unwanted Class Filter'",
                            "TevbDbPartDefinition", "val LOADCTRLS = d 9", "'Tessaly40'",
                            "%INSTALLDIR%\\\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx"})
        EXPECT_NE(script.find(key), std::string::npos) << key;
}
