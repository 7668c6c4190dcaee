#include "tessaly45/family/familyrecord.h"

#include "support/drawing.h"
#include "tessaly45/family/familyrecordcheck.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/ge/line3d.h"
#include "zk/rx/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace family_familyrecord_test {

namespace {

// The domains in the order every family table keeps, each with its system definition, type
// word and haloed-line rule; a domain's default system is the drawing's default of its class.
TEST(FamilyDomains, TableNamesEachDomainsSystemAndRules) {
    struct Case {
        TevbDomain domain;
        const char* name;
        const char* typeWord;
        ZkRxClass* system;
        bool insulated;
    } cases[] = {
        {TevbDomain::Duct, "Duct", "DUCT", TevbDbDuctSystemDef::desc(), true},
        {TevbDomain::Pipe, "Pipe", "PIPE", TevbDbPipeSystemDef::desc(), true},
        {TevbDomain::CableTray, "CableTray", "CABLETRAY", TevbDbElecSystemDef::desc(), false},
        {TevbDomain::Conduit, "Conduit", "CONDUIT", TevbDbElecSystemDef::desc(), false},
    };
    ASSERT_EQ(tevbDomainCount(), sizeof cases / sizeof cases[0]);
    TestDrawing d;
    for (size_t i = 0; i < tevbDomainCount(); ++i) {
        const Case& c = cases[i];
        const TevbDomainRecord& r = tevbDomainRecord(c.domain);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(&r, &tevbDomainRecords()[i]);
        EXPECT_EQ(r.domain, c.domain);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_STREQ(r.typeWord, c.typeWord);
        ASSERT_NE(c.system, nullptr);
        EXPECT_EQ(r.systemClass(), c.system);
        EXPECT_EQ(r.insulatedHaloedLines, c.insulated);
        const ZkDbObjectId system = r.defaultSystem(d.get());
        ASSERT_FALSE(system.isNull());
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, system, ZkDb::kForRead), Zkad::eOk);
        EXPECT_TRUE(obj->isKindOf(c.system));
        obj->close();
        EXPECT_TRUE(r.defaultSystem(nullptr).isNull());
    }
}

// The multi-segment families' rows name the classes of the class list they stand for, under the
// multi-segment classes, one per domain they come in.
// The records of a family table whose rows may carry columns of their own.
template <class Family>
std::vector<const TevbFamilyRecord*> familyRecords(const Family* rows, size_t count) {
    std::vector<const TevbFamilyRecord*> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(&rows[i]);
    return records;
}

TEST(FamilyTables, MultiSegmentRowsNameTheClassListsClasses) {
    struct Case {
        std::vector<const TevbFamilyRecord*> rows;
        TevbFamilyKind kind;
        bool styleListed; // among the module's style classes
    } cases[] = {
        {familyRecords(tevbFlexFamilies(), tevbFlexFamilyCount()), TevbFamilyKind::FlexRun, true},
        {familyRecords(tevbCustomFittingFamilies(), tevbCustomFittingFamilyCount()),
         TevbFamilyKind::CustomFitting, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.rows.size(), 2u);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const TevbFamilyRecord& f = *c.rows[i];
            EXPECT_EQ(f.kind, c.kind);
            EXPECT_EQ(f.domain, i == 0 ? TevbDomain::Duct : TevbDomain::Pipe);
            EXPECT_EQ(f.compSpecClass, nullptr);
            familycheck::expectRowNamesListedClasses(f,
                                                     {"TevbDbMultiSegment", "TevbImpMultiSegment",
                                                      "TevbDbMultiSegmentStyle",
                                                      "TevbImpMultiSegmentStyle"},
                                                     c.styleListed);
        }
    }
}

// Every member family's member: its object defaults give it the default style of its family
// and the default system definition of its domain in the drawing its defaults are for, and leave
// a style or system it has alone; its database defaults add neither. A member given both
// defaults for a drawing that is not the working one before it is appended there (as a command
// makes one: the host's append gives no defaults) has that drawing's defaults.
TEST(FamilyMembers, ObjectDefaultsGiveTheStyleAndSystemDatabaseDefaultsDoNot) {
    std::vector<const TevbFamilyRecord*> rows =
        familyRecords(tevbRunFamilies(), tevbRunFamilyCount());
    for (auto more : {familyRecords(tevbFittingFamilies(), tevbFittingFamilyCount()),
                      familyRecords(tevbFlexFamilies(), tevbFlexFamilyCount()),
                      familyRecords(tevbCustomFittingFamilies(), tevbCustomFittingFamilyCount())})
        rows.insert(rows.end(), more.begin(), more.end());
    ASSERT_EQ(rows.size(), 12u);
    // A member of the family with the shape a user's member has: a fitting on the drawing's
    // default definition, a flexible run or custom fitting with one segment (their connection
    // ends hold the system definition).
    auto make = [](const TevbFamilyRecord& f, ZkDbDatabase* db) {
        auto* member = TevbDbBuildingServiceMember::cast(f.dbClass()->create());
        if (auto* fitting = TevbDbFitting::cast(member))
            EXPECT_EQ(fitting->setFittingDefId(TevbDictFittingDef(db).getDefaultId()), Zkad::eOk);
        if (auto* chain = TevbDbMultiSegment::cast(member)) {
            std::unique_ptr<ZkGeCurve3d> line =
                std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
            EXPECT_EQ(chain->setSegmentCurve(line, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
            EXPECT_EQ(chain->updateJointCuts(), Zkad::eOk);
        }
        return member;
    };
    for (const TevbFamilyRecord* f : rows) {
        SCOPED_TRACE(f->name);
        TestDrawing working; // the members are for another drawing
        TestDrawing target(false);
        ZkDbDatabase* db = target.get();
        const ZkDbObjectId style = f->defaultStyle(db);
        const ZkDbObjectId system = f->domainRecord().defaultSystem(db);
        ASSERT_FALSE(style.isNull());
        ASSERT_FALSE(system.isNull());

        TevbDbBuildingServiceMember* bare = make(*f, db);
        ASSERT_NE(bare, nullptr);
        const ZkDbObjectId bareId = target.appendToModelSpace(bare);
        {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> open(bareId, ZkDb::kForWrite);
            ASSERT_TRUE(open);
            ASSERT_EQ(open->setDatabaseDefaults(db), Zkad::eOk);
            EXPECT_TRUE(open->getStyleId().isNull());
            EXPECT_TRUE(open->getSystemId().isNull());
            ASSERT_EQ(open->setObjectDefaults(), Zkad::eOk);
            EXPECT_EQ(open->getStyleId(), style);
            EXPECT_EQ(open->getSystemId(), system);
        }

        TevbDbBuildingServiceMember* made = make(*f, db);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->setDatabaseDefaults(db), Zkad::eOk);
        ASSERT_EQ(tevSetDefaultsIfWritable(made, db), Zkad::eOk);
        const ZkDbObjectId madeId = target.appendToModelSpace(made);
        {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> open(madeId, ZkDb::kForRead);
            ASSERT_TRUE(open);
            EXPECT_EQ(open->getStyleId(), style);
            EXPECT_EQ(open->getSystemId(), system);
        }
    }
}

} // namespace

} // namespace family_familyrecord_test
