#pragma once

// The check every family table's test makes of its rows: each row names classes of the
// module's class list, of the kind and under the parent its family kind expects.

#include "tessaly45/family/familyrecord.h"
#include "tessaly45/frame/registration.h"
#include "tevbase/registries.h"
#include "zk/rx/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace familycheck {

inline bool listed(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return true;
    return false;
}

// The parents a family kind's classes stand under.
struct KindParents {
    const char* member;   // "TevbDbSegment"
    const char* imp;      // "TevbImpSegment"
    const char* style;    // "TevbDbSegmentStyle"
    const char* styleImp; // "TevbImpSegmentStyle"
};

inline std::string parentName(const ZkRxClass* cls) {
    return cls && cls->myParent() ? cls->myParent()->name() : std::string();
}

// The row's classes exist, are named after the family, stand under the kind's parents and are
// registered as the class list says a member family's classes are: the member and the style
// persistent (with a DXF name and the module's application name), the implementations with
// persistent ids at their places, the style among the style classes or (styleListed clear) not,
// the component description
// (where there is one) among the component descriptions; the type word begins with the
// domain's.
inline void expectRowNamesListedClasses(const TevbFamilyRecord& f, const KindParents& parents,
                                        bool styleListed = true) {
    SCOPED_TRACE(f.name);
    const std::string name = f.name;
    struct Row {
        ZkRxClass* (*cls)();
        std::string name;
        const char* parent;
        bool persistent;
    } rows[] = {
        {f.dbClass, "TevbDb" + name, parents.member, true},
        {f.impClass, "TevbImp" + name, parents.imp, false},
        {f.styleClass, "TevbDb" + name + "Style", parents.style, true},
        {f.styleImpClass, "TevbImp" + name + "Style", parents.styleImp, false},
        {f.dictClass, "TevbDict" + name + "Style", "TevDict", false},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.cls, nullptr) << r.name;
        const ZkRxClass* cls = r.cls();
        ASSERT_NE(cls, nullptr) << r.name;
        EXPECT_EQ(cls->name(), r.name);
        EXPECT_EQ(parentName(cls), r.parent) << r.name;
        if (r.persistent) {
            EXPECT_FALSE(cls->dxfName().empty()) << r.name;
            EXPECT_EQ(cls->appName(), "Tessaly45|Custom Application") << r.name;
        }
    }
    for (ZkRxClass* (*imp)() : {f.impClass, f.styleImpClass}) {
        const int id = tevPersistentIdOf(imp());
        ASSERT_GE(id, kTessalyFirstPersistentId) << imp()->name();
        ASSERT_LT(static_cast<size_t>(id - kTessalyFirstPersistentId), kTessalyPersistentIdCount);
        EXPECT_EQ(kTessalyPersistentIdClasses[id - kTessalyFirstPersistentId], imp()->name());
    }
    EXPECT_EQ(listed(kTessalyStyleClasses, kTessalyStyleClassCount, f.styleClass()->name()),
              styleListed);
    if (f.compSpecClass) {
        ASSERT_NE(f.compSpecClass(), nullptr);
        EXPECT_EQ(f.compSpecClass()->name(), "TevbCompSpec" + name);
        EXPECT_TRUE(
            listed(kTessalyCompSpecClasses, kTessalyCompSpecClassCount, f.compSpecClass()->name()));
    }
    const TevbDomainRecord& domain = f.domainRecord();
    EXPECT_EQ(name.rfind(domain.name, 0), 0u);
    EXPECT_EQ(std::string(f.typeWord).rfind(domain.typeWord, 0), 0u);
    EXPECT_EQ(f.styleDictionary, "TEVB_" + std::string(f.typeWord) + "_STYLES");
    EXPECT_EQ(f.classification, name + " Type");
}

} // namespace familycheck
