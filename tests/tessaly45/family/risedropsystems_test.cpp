// The duct, electrical and pipe system definitions list their families' default rise and drop
// styles and have the default styles made.

#include "support/drawing.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/risedrop.h"

#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace family_risedropsystems_test {

namespace {

// If the definition does not open, the expectation records the failure and an empty list comes
// back, so the caller's comparison fails as well and nothing is dereferenced. Ids come out in the
// definition's own order, which the vector comparisons rely on.
std::vector<ZkDbObjectId> membersOf(const ZkDbObjectId& id) {
    std::vector<ZkDbObjectId> out;
    ZkDbObjectPointer<TevbDbSystemDef> def(id, ZkDb::kForRead);
    EXPECT_TRUE(def);
    if (!def) return out;
    for (int32_t i = 0; i < def->getMemberCount(); ++i)
        out.push_back(def->getMemberAt(i));
    return out;
}

} // namespace

TEST(RiseDropSystems, NewDefinitionsListTheirFamiliesDefaultStyles) {
    struct Case {
        const char* what;
        // Plain function pointers, so the lambdas in the table cannot capture; whatever they need
        // comes in through the database argument.
        ZkDbObjectId (*standardSystem)(ZkDbDatabase*);
        std::vector<ZkDbObjectId> (*expectedMembers)(ZkDbDatabase*);
        std::vector<std::string> madeNames;
    };
    const Case cases[] = {
        {"duct",
         [](ZkDbDatabase* db) { return TevbDictDuctSystemDef(db).getDefaultId(); },
         [](ZkDbDatabase* db) {
             return std::vector<ZkDbObjectId>{TevbDictDuctRiseDropStyle(db).getDefaultId()};
         },
         {"DUCTRECTRISEDROP", "DUCTROUNDRISEDROP", "DUCTOVALRISEDROP"}},
        {"electrical",
         [](ZkDbDatabase* db) { return TevbDictElecSystemDef(db).getDefaultId(); },
         [](ZkDbDatabase* db) {
             // The order counts: vectors compare element by element, so the conduit style must be
             // listed before the cable tray style.
             return std::vector<ZkDbObjectId>{TevbDictConduitRiseDropStyle(db).getDefaultId(),
                                              TevbDictCableTrayRiseDropStyle(db).getDefaultId()};
         },
         {"CONDUITROUNDRISEDROP", "CABLETRAYRECTRISEDROP"}},
        {"pipe",
         [](ZkDbDatabase* db) { return TevbDictPipeSystemDef(db).getDefaultId(); },
         [](ZkDbDatabase* db) {
             return std::vector<ZkDbObjectId>{TevbDictPipeRiseDropStyle(db).getDefaultId()};
         },
         {"PIPEROUNDRISEDROP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own drawing, otherwise styles made for an earlier system could
        // satisfy the name checks of a later one.
        TestDrawing drawing;
        const ZkDbObjectId system = c.standardSystem(drawing.get());
        ASSERT_FALSE(system.isNull());
        // The members are copied before the style dictionaries are asked for their defaults, so
        // that lookup cannot influence the list being checked.
        const std::vector<ZkDbObjectId> members = membersOf(system);
        const std::vector<ZkDbObjectId> expected = c.expectedMembers(drawing.get());
        EXPECT_EQ(members, expected);
        // Two lists holding the same null id would compare equal, so the ids are also checked for
        // being real.
        for (const ZkDbObjectId& id : expected)
            EXPECT_FALSE(id.isNull());
        for (const std::string& name : c.madeNames) {
            // A name counts as found in whichever of the four dictionaries holds it; the check
            // does not tell which one that was.
            bool found = TevbDictDuctRiseDropStyle(drawing.get()).has(name) ||
                         TevbDictConduitRiseDropStyle(drawing.get()).has(name) ||
                         TevbDictCableTrayRiseDropStyle(drawing.get()).has(name) ||
                         TevbDictPipeRiseDropStyle(drawing.get()).has(name);
            EXPECT_TRUE(found) << name;
        }
    }
}

TEST(RiseDropSystems, ObjectDefaultsAddNothingWhenAStyleOfTheFamilyIsListed) {
    TestDrawing drawing;
    // Fetching the default gives a style that is not filed as PIPEROUNDRISEDROP, which is what
    // lets the later has() checks tell whether the named style was made.
    const ZkDbObjectId mine = TevbDictPipeRiseDropStyle(drawing.get()).getDefaultId();
    ZkDbObjectId id;
    {
        auto* system = new TevbDbPipeSystemDef;
        TevbDictPipeSystemDef dict(drawing.get());
        ASSERT_EQ(dict.add("Mine", system, id), Zkad::eOk);
        // The style has to be listed before setObjectDefaults runs, since its presence is the
        // condition under test.
        ASSERT_EQ(system->addMember(mine), Zkad::eOk);
        ASSERT_EQ(system->setObjectDefaults(), Zkad::eOk);
        system->close();
    }
    EXPECT_EQ(membersOf(id), std::vector<ZkDbObjectId>{mine});
    // Equal members alone would only show that nothing was listed twice; the missing name shows
    // that making the style was skipped too.
    EXPECT_FALSE(TevbDictPipeRiseDropStyle(drawing.get()).has("PIPEROUNDRISEDROP"));

    // Without one, object defaults list and make them as database defaults do.
    ZkDbObjectId bare;
    {
        auto* system = new TevbDbPipeSystemDef;
        TevbDictPipeSystemDef dict(drawing.get());
        ASSERT_EQ(dict.add("Bare", system, bare), Zkad::eOk);
        ASSERT_EQ(system->setObjectDefaults(), Zkad::eOk);
        system->close();
    }
    // The listed default is still the style fetched at the start, even though the named style now
    // exists beside it.
    EXPECT_EQ(membersOf(bare), std::vector<ZkDbObjectId>{mine});
    EXPECT_TRUE(TevbDictPipeRiseDropStyle(drawing.get()).has("PIPEROUNDRISEDROP"));
}

} // namespace family_risedropsystems_test
