/*
 * Checks the functions that make named styles, preference styles and system definitions for
 * building-service families, mostly ducts and pipes. A test calls a creator with a drawing and a
 * name, then opens the id handed back or asks the family's dictionary whether the name is there.
 * Creators that share a signature run through one body, by function pointers or tables of cases.
 * Names are tried twice to see what a refused call answers, and the tests on system definitions
 * and null drawings hold two drawings side by side to see which one received the entry.
 */
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/partcatpref.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/runs.h"

#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "zk/db/database.h"

#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/family/risedrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fitting_ductpipecreators_test {

// Dimension 2 of 0 is left unset and falls back to dimension 1 when read; a null record is
// skipped and the others keep their order; the records given stay the caller's.
TEST(DuctPipeCreators, FittingStyleTakesItsArgumentsInOrder) {
    TestDrawing d;
    using Creator = Zkad::ErrorStatus (*)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                          uint16_t, const std::vector<const TevbPartStyleData*>&,
                                          double, double, double, double, double);
    // Both creators use the name "Elbow" in the same drawing, so the second pass also shows that
    // duct and pipe fitting styles do not share a dictionary.
    for (Creator create : {&tevbCreateDuctFittingStyle, &tevbCreatePipeFittingStyle}) {
        // The two records differ in their dimension so that a swapped or doubled copy would show
        // when the style is read back.
        TevbPartStyleData a, b;
        a.setDimension(1.5);
        b.setDimension(2.5);
        ZkDbObjectId id;
        // After the type 7 and the records come the angle 0.75 and the dimensions 4, 0, 3, 0. They
        // read back as 4, 4, 3, 3, because dimension 4 given as 0 falls back to dimension 3 in the
        // same way as 2 does to 1.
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
        // Three pointers went in and one was null, so two records are kept and the one with 2.5
        // moves up to index 1 without a gap.
        ASSERT_EQ(style->getPartStyleDataCount(), 2);
        EXPECT_DOUBLE_EQ(style->getDimensionAt(0), 1.5);
        EXPECT_DOUBLE_EQ(style->getDimensionAt(1), 2.5);
        // Closed here, so the second call with the same name meets the stored style with no reader
        // of this test still holding it.
        style.close();
        ZkDbObjectId again;
        // The type and dimensions differ and the record list is empty, yet the call is refused:
        // the name alone decides. The id starts null, so its match with the first shows that the
        // refused call filled it in.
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
    // The system definition creators hand out no id, so a refused name shows only in the status
    // here and in the dictionary checks that follow.
    EXPECT_EQ(tevbCreatePipeSystemDef("Hot", db), Zkad::eInvalidInput);
    ASSERT_EQ(tevbCreateDuctSystemDef("Supply", db), Zkad::eOk);
    EXPECT_EQ(tevbCreateDuctSystemDef("Supply", db), Zkad::eInvalidInput);
    // Asked after the refused second calls, which must leave the first entries in place.
    EXPECT_TRUE(TevbDictPipeSystemDef(db).has("Hot"));
    EXPECT_TRUE(TevbDictDuctSystemDef(db).has("Supply"));

    ZkDbObjectId first, second;
    ASSERT_EQ(tevbCreatePipePartCatPrefStyle(first, "Pref", db), Zkad::eOk);
    EXPECT_EQ(tevbCreatePipePartCatPrefStyle(second, "Pref", db), Zkad::eInvalidInput);
    EXPECT_EQ(second, first);
    ZkDbObjectId keyed;
    // "Pref" already names a pipe preference style, but the duct family keeps its own dictionary,
    // so the name is still free here.
    EXPECT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(keyed, "Pref", 1, 2, db), Zkad::eOk);
    ZkDbObjectId keyedAgain;
    EXPECT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(keyedAgain, "Pref", 1, 2, db),
              Zkad::eInvalidInput);
    EXPECT_EQ(keyedAgain, keyed);

    ZkDbObjectId style, styleAgain;
    ASSERT_EQ(tevbCreateDuctStyleUnrotated(style, "Main", "", db), Zkad::eOk);
    // The rotated and unrotated creators file into the same dictionary: "Main" made by one is
    // taken for the other, whatever rotation is asked for.
    EXPECT_EQ(tevbCreateDuctStyle(styleAgain, "Main", "", 1.0, db), Zkad::eDuplicateKey);
    EXPECT_EQ(styleAgain, style);
    ZkDbObjectId missing;
    // A profile name that cannot be found must stop the call before anything is filed: the id
    // stays null and "Other" is not in the dictionary afterwards.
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
    // One code of each style is negative, and at a different place in each, so a lost sign or two
    // exchanged codes would show.
    ASSERT_EQ(tevbCreatePipePartCatPrefStyleWithKeys(pipe, "P", "Copper", -3, 9, db), Zkad::eOk);
    ASSERT_EQ(tevbCreateDuctPartCatPrefStyleWithKeys(duct, "D", 4, -5, db), Zkad::eOk);
    // Both are opened as the common preference class, which has the getters used below; the casts
    // then tell which family each object really belongs to.
    ZkDbObjectPointer<TevbDbPartCatPrefDef> p(pipe, ZkDb::kForRead), q(duct, ZkDb::kForRead);
    ASSERT_TRUE(p && q);
    EXPECT_TRUE(TevbDbPipePartCatPrefStyle::cast(p.object()));
    EXPECT_EQ(p->getDomain(), 2);
    EXPECT_EQ(p->getFirstCode(), -3);
    EXPECT_EQ(p->getSecondCode(), 9);
    EXPECT_EQ(p->getText3(), "Copper");
    // The mask 0x3f keeps bits 0 to 5 and leaves higher ones unchecked. 0x17 is 1 + 2 + 4 + 16,
    // that is bits 0, 1, 2 and 4.
    EXPECT_EQ(p->getFlags() & 0x3fu, 0x17u);
    EXPECT_TRUE(TevbDbDuctPartCatPrefStyle::cast(q.object()));
    EXPECT_EQ(q->getDomain(), 1);
    EXPECT_EQ(q->getFirstCode(), 4);
    EXPECT_EQ(q->getSecondCode(), -5);
    // 0x07 is 1 + 2 + 4, so within the mask a duct style differs from a pipe style only by bit 4
    // being clear.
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
        // The exact class the new style must have; its name also labels the pass in a failure
        // message.
        ZkRxClass* cls;
    };
    for (const Case& c :
         {Case{&tevbCreateDuctCustomFittingStyle, TevbDbDuctCustomFittingStyle::desc()},
          Case{&tevbCreatePipeCustomFittingStyle, TevbDbPipeCustomFittingStyle::desc()}}) {
        SCOPED_TRACE(c.cls->name());
        ZkDbObjectId id;
        ASSERT_EQ(c.create(d.get(), id, "Custom", {&first, nullptr, &second}), Zkad::eOk);
        {
            // Opened as the multi-segment base that both families share. The inner braces close it
            // again before the name is tried a second time.
            ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(id, ZkDb::kForRead);
            ASSERT_TRUE(style);
            // isA gives the object's own class, so this is stricter than a cast, which would also
            // accept a derived class.
            EXPECT_EQ(style->isA(), c.cls);
            const TevbImpMultiSegmentStyle* imp = style->getImpForRead();
            ASSERT_EQ(imp->getPartStyleDataCount(), 2);
            EXPECT_DOUBLE_EQ(imp->getDimensionAt(0), 1.5);
            EXPECT_DOUBLE_EQ(imp->getDimensionAt(1), 2.5);
        }
        ZkDbObjectId again;
        // Even with a different record list the taken name is refused, and the null id handed in
        // comes back as that of the first style.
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
    for (const Case& c :
         {Case{&tevbCreateDuctFlexStyle, true}, Case{&tevbCreatePipeFlexStyle, false}}) {
        ZkDbObjectId id;
        // The same record is given twice around a null one. The count of 2 below shows that the
        // null is dropped and the repeated record is not merged.
        ASSERT_EQ(c.create(d.get(), id, "Flex", {&record, nullptr, &record}), Zkad::eOk);
        {
            ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(id, ZkDb::kForRead);
            ASSERT_TRUE(style);
            // A cast to the wrong class gives null. For a duct style the duct cast is set and the
            // pipe cast null; for a pipe style both comparisons turn round, so the two lines
            // together fix the family.
            EXPECT_EQ(c.duct, TevbDbDuctFlexStyle::cast(style.object()) != nullptr);
            EXPECT_EQ(c.duct, TevbDbPipeFlexStyle::cast(style.object()) == nullptr);
            EXPECT_EQ(style->getImpForRead()->getPartStyleDataCount(), 2);
        }
        ZkDbObjectId again;
        EXPECT_EQ(c.create(d.get(), again, "Flex", {}), Zkad::eDuplicateKey);
        EXPECT_EQ(again, id);
    }
}

// A system definition made by the creators has the object defaults of the drawing it is made in:
// the drawing's default rise and drop style of its family among its members, and the family's
// default rise and drop styles made there. The working drawing is left alone.
TEST(DuctPipeCreators, SystemDefinitionsListTheirDrawingsRiseAndDropStyle) {
    struct Case {
        const char* what;
        Zkad::ErrorStatus (*create)(const std::string&, ZkDbDatabase*);
        ZkDbObjectId (*system)(ZkDbDatabase*, const std::string&);
        ZkDbObjectId (*riseDropDefault)(ZkDbDatabase*);
        bool (*hasRiseDrop)(ZkDbDatabase*, const std::string&);
        // Names of the rise and drop styles that making one system definition must bring into the
        // drawing: one for pipes, three for ducts.
        std::vector<std::string> made;
    } cases[] = {
        {"pipe",
         &tevbCreatePipeSystemDef,
         [](ZkDbDatabase* db, const std::string& name) {
             ZkDbObjectId id;
             // The status is passed over here; a name that is not found shows when the loop below
             // opens the id.
             TevbDictPipeSystemDef(db).getAt(name, id);
             return id;
         },
         [](ZkDbDatabase* db) { return TevbDictPipeRiseDropStyle(db).getDefaultId(); },
         [](ZkDbDatabase* db, const std::string& name) {
             return TevbDictPipeRiseDropStyle(db).has(name);
         },
         {"PIPEROUNDRISEDROP"}},
        {"duct",
         &tevbCreateDuctSystemDef,
         [](ZkDbDatabase* db, const std::string& name) {
             ZkDbObjectId id;
             TevbDictDuctSystemDef(db).getAt(name, id);
             return id;
         },
         [](ZkDbDatabase* db) { return TevbDictDuctRiseDropStyle(db).getDefaultId(); },
         [](ZkDbDatabase* db, const std::string& name) {
             return TevbDictDuctRiseDropStyle(db).has(name);
         },
         {"DUCTRECTRISEDROP", "DUCTROUNDRISEDROP", "DUCTOVALRISEDROP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool given : {true, false}) {
            SCOPED_TRACE(given ? "given drawing" : "working drawing");
            // New drawings for each pass keep "Hot" free and hold no rise and drop styles left by
            // an earlier pass.
            TestDrawing working;
            // Passing false keeps this drawing from becoming the working one, so a null drawing
            // still means the one made just before.
            TestDrawing other(false);
            ZkDbDatabase* db = given ? other.get() : nullptr;
            // With a drawing given, the entry belongs in the other drawing and must not reach the
            // working one. With null it is the reverse.
            ZkDbDatabase* in = db ? db : working.get();
            ZkDbDatabase* notIn = db ? working.get() : other.get();
            ASSERT_EQ(c.create("Hot", db), Zkad::eOk);
            for (const std::string& name : c.made) {
                EXPECT_TRUE(c.hasRiseDrop(in, name)) << name;
                EXPECT_FALSE(c.hasRiseDrop(notIn, name)) << name;
            }
            const ZkDbObjectId system = c.system(in, "Hot");
            ZkDbObjectPointer<TevbDbSystemDef> def(system, ZkDb::kForRead);
            ASSERT_TRUE(def);
            // One member even for ducts, where three styles were made: only the family's default
            // is listed.
            ASSERT_EQ(def->getMemberCount(), 1);
            const ZkDbObjectId member = def->getMemberAt(0);
            def.close();
            EXPECT_EQ(member, c.riseDropDefault(in));
            // The member must also be an id of the drawing the definition lives in, not of the
            // second one.
            EXPECT_EQ(member.database(), in);
        }
    }
}

// Without a drawing the duct and pipe creators work in the host's working drawing and the cable
// tray and conduit creators in the services' current drawing (none without one: 3); nothing
// lands in the other drawing.
TEST(StyleCreators, ANullDrawingIsTheWorkingOneForDuctsAndPipesAndTheCurrentOneForTheOthers) {
    using Create = Zkad::ErrorStatus (*)(ZkDbDatabase*);
    using Has = bool (*)(ZkDbDatabase*);
    // One creator with its arguments bound except for the drawing, a check for the entry it makes,
    // and whether a null drawing means the working one (true) or the current one (false).
    struct Case {
        const char* what;
        Create create;
        Has has;
        bool inWorking;
    };
    // Static, so the lambdas can use it without capturing it; a lambda with a capture would not
    // convert to the plain function pointers of Case.
    static const std::vector<const TevbPartStyleData*> kNone;
    // The cases run one after another in the same two drawings, so creators that file into the
    // same dictionary need different names: "N" and "K" for preference styles, "N" and "U" for
    // styles. A repeated name would be refused as taken.
    const Case cases[] = {
        {"pipe system", [](ZkDbDatabase* db) { return tevbCreatePipeSystemDef("N", db); },
         [](ZkDbDatabase* db) { return TevbDictPipeSystemDef(db).has("N"); }, true},
        {"duct system", [](ZkDbDatabase* db) { return tevbCreateDuctSystemDef("N", db); },
         [](ZkDbDatabase* db) { return TevbDictDuctSystemDef(db).has("N"); }, true},
        {"pipe fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipeFittingStyle(db, id, "N", 1, kNone, 0, 1, 0, 0, 0);
         },
         [](ZkDbDatabase* db) { return TevbDictPipeFittingStyle(db).has("N"); }, true},
        {"duct fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctFittingStyle(db, id, "N", 1, kNone, 0, 1, 0, 0, 0);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctFittingStyle(db).has("N"); }, true},
        {"pipe custom fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipeCustomFittingStyle(db, id, "N", kNone);
         },
         [](ZkDbDatabase* db) { return TevbDictPipeCustomFittingStyle(db).has("N"); }, true},
        {"duct custom fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctCustomFittingStyle(db, id, "N", kNone);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctCustomFittingStyle(db).has("N"); }, true},
        {"pipe flex style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipeFlexStyle(db, id, "N", kNone);
         },
         [](ZkDbDatabase* db) { return TevbDictPipeFlexStyle(db).has("N"); }, true},
        {"duct flex style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctFlexStyle(db, id, "N", kNone);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctFlexStyle(db).has("N"); }, true},
        {"pipe preference style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipePartCatPrefStyle(id, "N", db);
         },
         [](ZkDbDatabase* db) { return TevbDictPipePartCatPrefStyle(db).has("N"); }, true},
        {"duct preference style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctPartCatPrefStyle(id, "N", db);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctPartCatPrefStyle(db).has("N"); }, true},
        {"pipe preference style with keys",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipePartCatPrefStyleWithKeys(id, "K", "Copper", 1, 2, db);
         },
         [](ZkDbDatabase* db) { return TevbDictPipePartCatPrefStyle(db).has("K"); }, true},
        {"duct preference style with keys",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctPartCatPrefStyleWithKeys(id, "K", 1, 2, db);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctPartCatPrefStyle(db).has("K"); }, true},
        {"pipe style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipeStyle(id, "N", "", 0.5, db);
         },
         [](ZkDbDatabase* db) { return TevbDictPipeStyle(db).has("N"); }, true},
        {"duct style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctStyle(id, "N", "", 0.5, db);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctStyle(db).has("N"); }, true},
        {"pipe style unrotated",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreatePipeStyleUnrotated(id, "U", "", db);
         },
         [](ZkDbDatabase* db) { return TevbDictPipeStyle(db).has("U"); }, true},
        {"duct style unrotated",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateDuctStyleUnrotated(id, "U", "", db);
         },
         [](ZkDbDatabase* db) { return TevbDictDuctStyle(db).has("U"); }, true},
        {"cable tray fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateCableTrayFittingStyle(db, id, "N", 1, kNone, 0, 1, 0, 0, 0);
         },
         [](ZkDbDatabase* db) { return TevbDictCableTrayFittingStyle(db).has("N"); }, false},
        {"conduit fitting style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateConduitFittingStyle(db, id, "N", 1, kNone, 0, 1, 0, 0, 0);
         },
         [](ZkDbDatabase* db) { return TevbDictConduitFittingStyle(db).has("N"); }, false},
        {"cable tray preference style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateCableTrayPartCatPrefStyle(id, "N", db);
         },
         [](ZkDbDatabase* db) { return TevbDictCableTrayPartCatPrefStyle(db).has("N"); }, false},
        {"conduit preference style with value",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateConduitPartCatPrefStyleWithValue(id, "V", 7, db);
         },
         [](ZkDbDatabase* db) { return TevbDictConduitPartCatPrefStyle(db).has("V"); }, false},
        {"cable tray style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateCableTrayStyleWithProfile(id, "N", "", 0.5, db);
         },
         [](ZkDbDatabase* db) { return TevbDictCableTrayStyle(db).has("N"); }, false},
        {"conduit style",
         [](ZkDbDatabase* db) {
             ZkDbObjectId id;
             return tevbCreateConduitStyle(id, "N", "", db);
         },
         [](ZkDbDatabase* db) { return TevbDictConduitStyle(db).has("N"); }, false},
    };
    TestDrawing working;
    TestDrawing current(false);
    // Declared after both drawings and therefore destroyed before them, so no drawing goes away
    // while this object is still in force.
    ScopedCurrentDrawing currentDrawing;
    ASSERT_TRUE(currentDrawing.usable());
    currentDrawing.set(nullptr);
    for (const Case& c : cases) {
        // Run here, these creators would succeed in the working drawing and use up their names,
        // and the second loop would then be refused.
        if (c.inWorking) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.create(nullptr), Zkad::eInvalidInput);
        // Having no current drawing must not send the entry to the working one instead.
        EXPECT_FALSE(c.has(working.get()));
    }
    currentDrawing.set(current.get());
    // All cases run now. The names of the cable tray and conduit cases are still free because
    // their refused calls above made nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.create(nullptr), Zkad::eOk);
        // The two checks are opposites, so each entry must be in exactly one drawing: a pipe style
        // in the working one only, a conduit style in the current one only.
        EXPECT_EQ(c.has(working.get()), c.inWorking);
        EXPECT_EQ(c.has(current.get()), !c.inWorking);
    }
}

} // namespace fitting_ductpipecreators_test
