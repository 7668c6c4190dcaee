#include "tessaly45/run/runcreators.h"

#include "tessaly45/definitions/partcatpref.h"

#include "support/drawing.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace run_runcreators_test {

namespace {

using StyleCreator = Zkad::ErrorStatus (*)(ZkDbObjectId&, const std::string&, const std::string&,
                                           double, ZkDbDatabase*);
using PlainCreator = Zkad::ErrorStatus (*)(ZkDbObjectId&, const std::string&, const std::string&,
                                           ZkDbDatabase*);

struct Family {
    const char* name;
    const char* tableName; // the family's name in the run family table
    StyleCreator withProfile;
    PlainCreator plain;
    std::vector<std::string> (*names)(ZkDbDatabase*);
};

const Family kFamilies[] = {
    {"cable tray", "CableTray", &tevbCreateCableTrayStyleWithProfile, &tevbCreateCableTrayStyle,
     [](ZkDbDatabase* db) { return TevbDictCableTrayStyle(db).names(); }},
    {"conduit", "Conduit", &tevbCreateConduitStyleWithProfile, &tevbCreateConduitStyle,
     [](ZkDbDatabase* db) { return TevbDictConduitStyle(db).names(); }},
    {"duct", "Duct", &tevbCreateDuctStyle, &tevbCreateDuctStyleUnrotated,
     [](ZkDbDatabase* db) { return TevbDictDuctStyle(db).names(); }},
    {"pipe", "Pipe", &tevbCreatePipeStyle, &tevbCreatePipeStyleUnrotated,
     [](ZkDbDatabase* db) { return TevbDictPipeStyle(db).names(); }},
};

} // namespace

// A style with a profile and a rotation lands in its family's dictionary; the plain creator
// leaves the rotation at zero, and an empty profile name gives a style without a profile.
TEST(RunStyleCreators, MakeAStyleWithItsProfileAndRotation) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ZkDbObjectId profile;
    ASSERT_EQ(tevbRunDefaultProfileDef(db, false, profile), Zkad::eOk);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        ZkDbObjectId rotated, plain, bare;
        ASSERT_EQ(f.withProfile(rotated, "Rotated", kTevbDefaultRoundProfile, 0.5, db), Zkad::eOk);
        ASSERT_EQ(f.plain(plain, "Plain", kTevbDefaultRoundProfile, db), Zkad::eOk);
        ASSERT_EQ(f.plain(bare, "Bare", "", db), Zkad::eOk);
        struct Expect {
            ZkDbObjectId id;
            ZkDbObjectId profile;
            double rotation;
        } expects[] = {{rotated, profile, 0.5}, {plain, profile, 0.0}, {bare, ZkDbObjectId(), 0.0}};
        for (const Expect& e : expects) {
            ZkDbObjectPointer<TevbDbSegmentStyle> style(e.id, ZkDb::kForRead);
            ASSERT_TRUE(style);
            const TevbRunFamily* family = tevbRunFamilyOf(style.object());
            ASSERT_NE(family, nullptr);
            EXPECT_STREQ(family->name, f.tableName);
            EXPECT_EQ(style->getProfileId(), e.profile);
            EXPECT_DOUBLE_EQ(style->getRotation(), e.rotation);
        }
        const std::vector<std::string> names = f.names(db);
        for (const char* name : {"Rotated", "Plain", "Bare"})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

// A profile the drawing lacks answers the lookup's not-found status, and a taken name 23: in
// both cases nothing is made and the id is left as it was.
TEST(RunStyleCreators, RefuseAMissingProfileAndATakenNameMakingNothing) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ZkDbObjectId profile;
    ASSERT_EQ(tevbRunDefaultProfileDef(db, false, profile), Zkad::eOk);
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        ZkDbObjectId first;
        ASSERT_EQ(f.plain(first, "Taken", "", db), Zkad::eOk);
        const std::vector<std::string> before = f.names(db);
        ZkDbObjectId id = first;
        EXPECT_EQ(f.plain(id, "Other", "NO SUCH PROFILE", db), Zkad::eKeyNotFound);
        EXPECT_EQ(f.withProfile(id, "TAKEN", kTevbDefaultRoundProfile, 1.0, db),
                  Zkad::eDuplicateKey);
        EXPECT_EQ(id, first);
        EXPECT_EQ(f.names(db), before);
    }
}

// The preference creators of cable trays and conduits make their domain's style with its
// defaults; the value forms set the domain code and the second code. A taken name answers 3 and
// leaves the id alone.
TEST(RunStyleCreators, PreferenceCreatorsMakeTheirDomainsStyle) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    struct Case {
        Zkad::ErrorStatus (*plain)(ZkDbObjectId&, const std::string&, ZkDbDatabase*);
        Zkad::ErrorStatus (*withValue)(ZkDbObjectId&, const std::string&, uint16_t, ZkDbDatabase*);
        int32_t domain, firstCode;
    } cases[] = {
        {&tevbCreateCableTrayPartCatPrefStyle, &tevbCreateCableTrayPartCatPrefStyleWithValue, 5, 0},
        {&tevbCreateConduitPartCatPrefStyle, &tevbCreateConduitPartCatPrefStyleWithValue, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        ZkDbObjectId plain, valued;
        ASSERT_EQ(c.plain(plain, "P", db), Zkad::eOk);
        ASSERT_EQ(c.withValue(valued, "V", 65533, db), Zkad::eOk);
        ZkDbObjectId again;
        EXPECT_EQ(c.plain(again, "P", db), Zkad::eInvalidInput);
        EXPECT_EQ(c.withValue(again, "V", 2, db), Zkad::eInvalidInput);
        EXPECT_TRUE(again.isNull());
        ZkDbObjectPointer<TevbDbPartCatPrefDef> p(plain, ZkDb::kForRead), v(valued, ZkDb::kForRead);
        ASSERT_TRUE(p && v);
        EXPECT_EQ(p->getDomain(), 0);
        EXPECT_EQ(p->getFirstCode(), c.firstCode);
        EXPECT_TRUE(p->getFlag0() && p->getFlag2());
        EXPECT_EQ(v->getDomain(), c.domain);
        EXPECT_EQ(v->getSecondCode(), -3);
    }
}

// The duct and pipe preference creators answer the dictionary's own status when it refuses the
// new style (here the dictionary is held open for write elsewhere), and make nothing; the
// cable tray and conduit ones answer 3.
TEST(RunStyleCreators, PlainDuctAndPipePreferenceCreatorsAnswerTheAddsStatus) {
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*create)(ZkDbObjectId&, const std::string&, ZkDbDatabase*);
        ZkDbObjectId (*dictionary)(ZkDbDatabase*);
        Zkad::ErrorStatus refused;
    } cases[] = {
        {"pipe", &tevbCreatePipePartCatPrefStyle,
         [](ZkDbDatabase* db) { return TevbDictPipePartCatPrefStyle(db).dictionaryId(true); },
         Zkad::eNoDatabase},
        {"duct", &tevbCreateDuctPartCatPrefStyle,
         [](ZkDbDatabase* db) { return TevbDictDuctPartCatPrefStyle(db).dictionaryId(true); },
         Zkad::eNoDatabase},
        {"cable tray", &tevbCreateCableTrayPartCatPrefStyle,
         [](ZkDbDatabase* db) { return TevbDictCableTrayPartCatPrefStyle(db).dictionaryId(true); },
         Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        ZkDbDatabase* db = d.get();
        const ZkDbObjectId dictId = c.dictionary(db);
        ASSERT_FALSE(dictId.isNull());
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbDictionary> held(dictId, ZkDb::kForWrite);
            ASSERT_TRUE(held);
            EXPECT_EQ(c.create(id, "P", db), c.refused);
        }
        EXPECT_TRUE(id.isNull());
        ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
        ASSERT_TRUE(dict);
        EXPECT_FALSE(dict->has("P"));
    }
}

} // namespace run_runcreators_test
