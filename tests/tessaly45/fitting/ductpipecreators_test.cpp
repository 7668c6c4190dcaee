#include "tessaly45/definitions/partcatpref.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/runs.h"

#include "support/drawing.h"
#include "zk/db/database.h"

#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Dimension 2 of 0 is left unset and falls back to dimension 1 when read; a null record is
// skipped and the others keep their order; the records given stay the caller's.
TEST(DuctPipeCreators, FittingStyleTakesItsArgumentsInOrder) {
    TestDrawing d;
    using Creator = Zkad::ErrorStatus (*)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                          uint16_t, const std::vector<const TevbPartStyleData*>&,
                                          double, double, double, double, double);
    for (Creator create : {&tevbCreateDuctFittingStyle, &tevbCreatePipeFittingStyle}) {
        TevbPartStyleData a, b;
        a.setDimension(1.5);
        b.setDimension(2.5);
        ZkDbObjectId id;
        ASSERT_EQ(create(d.get(), id, "Elbow", 7, {&a, nullptr, &b}, 0.75, 4.0, 0.0, 3.0, 0.0),
                  Zkad::eOk);
        ZkDbObjectPointer<TevbDbFittingStyle> style(id, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->getFittingType(), 7);
        EXPECT_DOUBLE_EQ(style->getAngle(), 0.75);
        EXPECT_DOUBLE_EQ(style->getDimension1(), 4.0);
        EXPECT_DOUBLE_EQ(style->getDimension2(), 4.0);
        EXPECT_DOUBLE_EQ(style->getDimension3(), 3.0);
        EXPECT_DOUBLE_EQ(style->getDimension4(), 3.0);
        ASSERT_EQ(style->getPartStyleDataCount(), 2);
        EXPECT_DOUBLE_EQ(style->getDimensionAt(0), 1.5);
        EXPECT_DOUBLE_EQ(style->getDimensionAt(1), 2.5);
        style.close();
        ZkDbObjectId again;
        EXPECT_EQ(create(d.get(), again, "Elbow", 1, {}, 0, 1, 0, 0, 0), Zkad::eDuplicateKey);
        EXPECT_EQ(again, id);
    }
}

// A taken name answers 3 (system definitions, preference styles) or 23 (styles) and names the
// entry already there; nothing new is made.
TEST(DuctPipeCreators, ATakenNameNamesTheExistingEntry) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ASSERT_EQ(tevbCreatePipeSystemDef("Hot", db), Zkad::eOk);
    EXPECT_EQ(tevbCreatePipeSystemDef("Hot", db), Zkad::eInvalidInput);
    ASSERT_EQ(tevbCreateDuctSystemDef("Supply", db), Zkad::eOk);
    EXPECT_EQ(tevbCreateDuctSystemDef("Supply", db), Zkad::eInvalidInput);
    EXPECT_TRUE(TevbDictPipeSystemDef(db).has("Hot"));
    EXPECT_TRUE(TevbDictDuctSystemDef(db).has("Supply"));

    ZkDbObjectId first, second;
    ASSERT_EQ(tevbCreatePipePartCatPrefStyle(first, "Pref", db), Zkad::eOk);
    EXPECT_EQ(tevbCreatePipePartCatPrefStyle(second, "Pref", db), Zkad::eInvalidInput);
    EXPECT_EQ(second, first);
    ZkDbObjectId keyed;
    EXPECT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(keyed, "Pref", 1, 2, db), Zkad::eOk);
    ZkDbObjectId keyedAgain;
    EXPECT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(keyedAgain, "Pref", 1, 2, db),
              Zkad::eInvalidInput);
    EXPECT_EQ(keyedAgain, keyed);

    ZkDbObjectId style, styleAgain;
    ASSERT_EQ(tevbCreateDuctStyleUnrotated(style, "Main", "", db), Zkad::eOk);
    EXPECT_EQ(tevbCreateDuctStyle(styleAgain, "Main", "", 1.0, db), Zkad::eDuplicateKey);
    EXPECT_EQ(styleAgain, style);
    ZkDbObjectId missing;
    EXPECT_EQ(tevbCreatePipeStyle(missing, "Other", "NO SUCH PROFILE", 0.0, db),
              Zkad::eKeyNotFound);
    EXPECT_TRUE(missing.isNull());
    EXPECT_FALSE(TevbDictPipeStyle(db).has("Other"));
}

// The keyed preference creators set the domain and the codes in the documented order; the pipe
// style then has flags 0, 1, 2 and 4 set and 3 and 5 clear.
TEST(DuctPipeCreators, KeyedPreferenceStylesCarryDomainCodesAndDefaults) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ZkDbObjectId pipe, duct;
    ASSERT_EQ(tevbCreatePipePartCatPrefStyleWithKeys(pipe, "P", "Copper", -3, 9, db), Zkad::eOk);
    ASSERT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(duct, "D", 4, -5, db), Zkad::eOk);
    ZkDbObjectPointer<TevbDbPartCatPrefDef> p(pipe, ZkDb::kForRead), q(duct, ZkDb::kForRead);
    ASSERT_TRUE(p && q);
    EXPECT_TRUE(TevbDbPipePartCatPrefStyle::cast(p.object()));
    EXPECT_EQ(p->getDomain(), 2);
    EXPECT_EQ(p->getFirstCode(), -3);
    EXPECT_EQ(p->getSecondCode(), 9);
    EXPECT_EQ(p->getText3(), "Copper");
    EXPECT_EQ(p->getFlags() & 0x3fu, 0x17u);
    EXPECT_TRUE(TevbDbDuctPartCatPrefStyle::cast(q.object()));
    EXPECT_EQ(q->getDomain(), 1);
    EXPECT_EQ(q->getFirstCode(), 4);
    EXPECT_EQ(q->getSecondCode(), -5);
    EXPECT_EQ(q->getFlags() & 0x3fu, 0x07u);
}

// Custom-fitting styles land in their family's dictionary with copies of the records in order,
// null records passed over; a name already there gives out its id with 23.
TEST(DuctPipeCreators, CustomFittingCreatorsMakeTheirFamilysStyle) {
    TestDrawing d;
    TevbPartStyleData first, second;
    first.setDimension(1.5);
    second.setDimension(2.5);
    struct Case {
        Zkad::ErrorStatus (*create)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                    const std::vector<const TevbPartStyleData*>&);
        ZkRxClass* cls;
    };
    for (const Case& c : {Case{&tevbCreateDuctCustomFittingStyle,
                               TevbDbDuctCustomFittingStyle::desc()},
                          Case{&tevbCreatePipeCustomFittingStyle,
                               TevbDbPipeCustomFittingStyle::desc()}}) {
        SCOPED_TRACE(c.cls->name());
        ZkDbObjectId id;
        ASSERT_EQ(c.create(d.get(), id, "Custom", {&first, nullptr, &second}), Zkad::eOk);
        {
            ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(id, ZkDb::kForRead);
            ASSERT_TRUE(style);
            EXPECT_EQ(style->isA(), c.cls);
            const TevbImpMultiSegmentStyle* imp = style->getImpForRead();
            ASSERT_EQ(imp->getPartStyleDataCount(), 2);
            EXPECT_DOUBLE_EQ(imp->getDimensionAt(0), 1.5);
            EXPECT_DOUBLE_EQ(imp->getDimensionAt(1), 2.5);
        }
        ZkDbObjectId again;
        EXPECT_EQ(c.create(d.get(), again, "Custom", {&first}), Zkad::eDuplicateKey);
        EXPECT_EQ(again, id);
    }
}

// Flexible-run styles land in their family's dictionary with copies of the records; a name
// already there gives out its id with 23.
TEST(DuctPipeCreators, FlexCreatorsMakeTheirFamilysStyle) {
    TestDrawing d;
    TevbPartStyleData record;
    struct Case {
        Zkad::ErrorStatus (*create)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                    const std::vector<const TevbPartStyleData*>&);
        bool duct;
    };
    for (const Case& c : {Case{&tevbCreateDuctFlexStyle, true}, Case{&tevbCreatePipeFlexStyle, false}}) {
        ZkDbObjectId id;
        ASSERT_EQ(c.create(d.get(), id, "Flex", {&record, nullptr, &record}), Zkad::eOk);
        {
            ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(id, ZkDb::kForRead);
            ASSERT_TRUE(style);
            EXPECT_EQ(c.duct, TevbDbDuctFlexStyle::cast(style.object()) != nullptr);
            EXPECT_EQ(c.duct, TevbDbPipeFlexStyle::cast(style.object()) == nullptr);
            EXPECT_EQ(style->getImpForRead()->getPartStyleDataCount(), 2);
        }
        ZkDbObjectId again;
        EXPECT_EQ(c.create(d.get(), again, "Flex", {}), Zkad::eDuplicateKey);
        EXPECT_EQ(again, id);
    }
}
