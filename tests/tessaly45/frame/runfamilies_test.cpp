#include "tessaly45/frame/registration.h"
#include "tessaly45/run/runs.h"
#include "tevbase/registries.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

ZkRxClass* classNamed(const std::string& name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name.c_str()));
}

bool listed(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return true;
    return false;
}

// The family table and the module's registration say the same of every family: the classes
// with their parents, DXF names and proxy flags, the persistent ids, the style class, the
// classification and the component description.
TEST(RunFamilyRegistration, TableAndClassListAgree) {
    ASSERT_EQ(tevbRunFamilyCount(), 4u);
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        SCOPED_TRACE(f.name);
        struct Row {
            const char* name;
            const char* parent;
            int proxyFlags;
            const char* dxfName;
        } rows[] = {
            {f.dbClass, "TevbDbSegment", 893, f.dxfName},
            {f.styleClass, "TevbDbSegmentStyle", 129, f.styleDxfName},
        };
        for (const Row& r : rows) {
            ZkRxClass* cls = classNamed(r.name);
            ASSERT_NE(cls, nullptr) << r.name;
            ASSERT_NE(cls->myParent(), nullptr);
            EXPECT_EQ(cls->myParent()->name(), r.parent);
            EXPECT_EQ(cls->proxyFlags(), r.proxyFlags);
            EXPECT_EQ(cls->dxfName(), r.dxfName);
            EXPECT_EQ(cls->appName(), "Tessaly45|Custom Application");
        }
        for (auto [name, id] :
             {std::pair<const char*, int>{f.impClass, f.impId}, {f.styleImpClass, f.styleImpId}}) {
            ZkRxClass* cls = classNamed(name);
            ASSERT_NE(cls, nullptr) << name;
            EXPECT_EQ(tevPersistentIdOf(cls), id) << name;
            EXPECT_STREQ(kTessalyPersistentIdClasses[id - kTessalyFirstPersistentId], name);
        }
        EXPECT_TRUE(listed(kTessalyStyleClasses, kTessalyStyleClassCount, f.styleClass));
        EXPECT_TRUE(listed(kTessalyCompSpecClasses, kTessalyCompSpecClassCount, f.compSpecClass));
        ASSERT_NE(classNamed(f.compSpecClass), nullptr);
        ASSERT_NE(classNamed(f.dictClass), nullptr);
        bool classified = false;
        for (size_t k = 0; k < kTessalyClassificationCount; ++k) {
            const TessalyClassificationEntry& e = kTessalyClassifications[k];
            if (std::strcmp(e.styleClass, f.styleClass) != 0) continue;
            classified = true;
            EXPECT_STREQ(e.classificationText, f.classification);
        }
        EXPECT_TRUE(classified);
        bool managed = false;
        for (TevClassificationManager* m : tevClassificationManagers())
            managed = managed || (m && m->styleClass() == classNamed(f.styleClass));
        EXPECT_TRUE(managed);
    }
}

// The component description of a family stands for its runs.
TEST(RunFamilyRegistration, ComponentDescriptionNamesTheFamilysRuns) {
    TevbCompSpecPipe pipes;
    TevbDbPipe pipe;
    TevbDbDuct duct;
    EXPECT_EQ(pipes.getObjectClass(), TevbDbPipe::desc());
    EXPECT_TRUE(pipes.describes(&pipe));
    EXPECT_FALSE(pipes.describes(&duct));
    EXPECT_FALSE(pipes.describes(nullptr));
}

} // namespace
