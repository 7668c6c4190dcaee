/*
 * Checks the schedule queries for runs and fittings in two ways. First a fixture drawing with
 * known lengths, thicknesses and catalog fields is asked for single properties, and each status
 * and value is compared with a table. Then all the queries are run together over the drawing, and
 * every cell of the resulting tables is compared with the same property asked on its own, so that
 * anything shared between rows cannot change an answer. The fixture adds pipe and conduit styles,
 * a fitting definition and the objects themselves to the drawing its base class prepares.
 */
#include "tessaly45/schedule/familyqueries.h"

#include "querytesting.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/familydisplayfixture.h"
#include "tessaly45/run/runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace schedule_familyqueries_test {

// Every getter of the run and fitting queries, asked of real runs and fittings of the four
// families: one row per getter, with the answer a schedule shows.

namespace {

using Field = TevbPartCatalogDataField;

// A text, when given, takes the place of the real, which is then ignored; that is why the text
// fields below pass 0. The field is newly allocated and meant to be handed to a record.
Field* catalogField(int32_t id, double real, const char* text = nullptr) {
    auto* f = new Field;
    f->setPropertyId(id);
    if (text)
        f->setStringValue(text);
    else
        f->setDoubleValue(real);
    return f;
}

class FamilyQueryTest : public FamilyDisplayTest {
protected:
    // The base set-up has to run first, because the profile, the duct and tray styles and the duct
    // system used below come from it. A failed ASSERT in here keeps the test body from running.
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        pipeStyle = addStyle<TevbDbPipeStyle, TevbDictPipeStyle>(rectId);
        conduitStyle = addStyle<TevbDbConduitStyle, TevbDictConduitStyle>(rectId);
        // Section fields of a rectangular profile (603 by 604 reads "604 x 603"), the catalog
        // texts the getters pick up, and a round conduit size (600).
        for (const ZkDbObjectId& style : {ductStyle, trayStyle, pipeStyle, conduitStyle}) {
            ZkDbObjectPointer<TevbDbDictRecord> s(style, ZkDb::kForWrite);
            TevbPartCatalogData* record = s->getPartCatalogData();
            ASSERT_NE(record, nullptr);
            // The fields are made anew on each pass, so that every style's record gets its own
            // objects and none is shared between two records.
            for (Field* f : {catalogField(603, 6), catalogField(604, 8), catalogField(600, 3),
                             catalogField(801, 0, "Galvanised"), catalogField(804, 0, "Sch 40")})
                ASSERT_EQ(record->addField(f), Zkad::eOk);
        }
        // The definition must exist before the runs, since its id is passed to the pipe below.
        auto* def = new TevbDbFittingDef;
        ASSERT_EQ(TevbDictFittingDef(db.get()).add("Long Elbow", def, elbowDef), Zkad::eOk);
        def->close();
        {
            // This one abbreviation is reached by two routes: through a run's system as 1008, and
            // as 4005 asked of the system definition itself.
            ZkDbObjectPointer<TevbDbSystemDef> system(ductSystem, ZkDb::kForWrite);
            system->setAbbreviation("SA");
        }
        // Lengths and thicknesses differ from run to run, so an answer taken from the wrong object
        // would show.
        duct = addRun<TevbDbDuct>(ductStyle, 60, 1.0, 0.5);
        pipe = addRun<TevbDbPipe>(pipeStyle, 42.5, 0.75, 0.0, elbowDef);
        tray = addRun<TevbDbCableTray>(trayStyle, 30);
        conduit = addRun<TevbDbConduit>(conduitStyle, 12);
        // With neither a style nor a fitting definition, this pipe covers two different outcomes:
        // 1009 needs the style and fails with eInvalidInput, while 1200 succeeds with a blank
        // text.
        unstyledPipe = addRun<TevbDbPipe>(ZkDbObjectId(), 5);
        ductFitting = addFitting<TevbDbDuctFitting>(2.0, 0.25, true);
        pipeFitting = addFitting<TevbDbPipeFitting>(0.5, 0.0, false);
    }

    // Every run gets the rectangular profile and the duct system whatever its family, so even a
    // run with a null style has a section of its own.
    template <class Run>
    ZkDbObjectId addRun(const ZkDbObjectId& style, double length, double insulation = 0.0,
                        double lining = 0.0, const ZkDbObjectId& thirdDef = ZkDbObjectId()) {
        auto* run = new Run;
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setStyleId(style);
        imp->setSystemId(ductSystem);
        EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
        EXPECT_EQ(imp->setPathDirection(ZkGeVector3d::kXAxis), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(length), Zkad::eOk);
        imp->setInsulationThickness(insulation);
        imp->setLiningThickness(lining);
        imp->setThirdFittingDefId(thirdDef);
        return append(run);
    }
    template <class Fitting>
    ZkDbObjectId addFitting(double shell, double lining, bool symbolShown) {
        auto* fitting = new Fitting;
        EXPECT_EQ(fitting->setShellThickness(shell), Zkad::eOk);
        EXPECT_EQ(fitting->setLiningThickness(lining), Zkad::eOk);
        // The branch is compiled only for the duct fitting. For another type it is dropped,
        // symbolShown has no effect, and that type need not have such a setter.
        if constexpr (std::is_same_v<Fitting, TevbDbDuctFitting>)
            EXPECT_EQ(fitting->setSymbolShown(symbolShown), Zkad::eOk);
        return append(fitting);
    }
    // The entity is closed once it is in model space, so callers keep only its id and must open it
    // again to change it, as the walk test does to move its ducts.
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }

    ZkDbObjectId pipeStyle, conduitStyle, elbowDef;
    ZkDbObjectId duct, pipe, tray, conduit, unstyledPipe, ductFitting, pipeFitting;
};

TevScheduleValue real(double v) {
    TevScheduleValue value;
    value.setReal(v);
    return value;
}
TevScheduleValue text(const std::string& v) {
    TevScheduleValue value;
    value.setText(v);
    return value;
}
TevScheduleValue boolean(bool v) {
    TevScheduleValue value;
    value.setBoolean(v);
    return value;
}

} // namespace

TEST_F(FamilyQueryTest, EveryGetterAnswersForItsFamily) {
    TevbQueryTevbDbSegment segmentQuery;
    TevbQueryTevbDbDuct ductQuery;
    TevbQueryTevbDbPipe pipeQuery;
    TevbQueryTevbDbCableTray trayQuery;
    TevbQueryTevbDbConduit conduitQuery;
    TevbQueryTevbDbDuctFitting ductFittingQuery;
    TevbQueryTevbDbPipeFitting pipeFittingQuery;
    struct Case {
        const char* what;
        // Cases refer to the queries instead of owning them, so the queries are declared first and
        // must outlive the table. The same query can be asked about objects of other types, which
        // is how the eWrongObjectType rows are made.
        TevQuery& query;
        ZkDbObjectId object;
        // Catalog fields are also reached by adding a threshold to their id: 20801 is 20000 + 801
        // and 15801 is 15000 + 801, both giving "Galvanised", and 20600 gives the 3 stored in
        // field 600. The section size puts field 604 before 603, so 8 and 6 read "8.0000 x
        // 6.0000".
        int32_t id;
        Zkad::ErrorStatus status;
        TevScheduleValue want; // empty: the value is left as it was
    } cases[] = {
        {"duct length", ductQuery, duct, 1000, Zkad::eOk, real(60)},
        {"duct net length without fittings", ductQuery, duct, 1001, Zkad::eOk, real(60)},
        {"duct insulation", ductQuery, duct, 1006, Zkad::eOk, real(1.0)},
        {"duct lining", ductQuery, duct, 1007, Zkad::eOk, real(0.5)},
        {"system abbreviation", segmentQuery, duct, 1008, Zkad::eOk, text("SA")},
        {"duct section size", ductQuery, duct, 1010, Zkad::eOk, text("8.0000 x 6.0000")},
        {"dimension A", segmentQuery, duct, 1011, Zkad::eOk, real(6)},
        {"dimension B", segmentQuery, tray, 1012, Zkad::eOk, real(8)},
        {"duct shape", ductQuery, duct, 1500, Zkad::eOk, text("Rectangular")},
        {"shape asked of a fitting", ductQuery, ductFitting, 1500, Zkad::eWrongObjectType, {}},
        {"pipe style text 804", pipeQuery, pipe, 1009, Zkad::eOk, text("Sch 40")},
        {"804 of a run without a style", pipeQuery, unstyledPipe, 1009, Zkad::eInvalidInput, {}},
        {"pipe fitting definition", pipeQuery, pipe, 1200, Zkad::eOk, text("Long Elbow")},
        {"pipe without one", pipeQuery, unstyledPipe, 1200, Zkad::eOk, text("")},
        {"definition asked of a duct", pipeQuery, duct, 1200, Zkad::eWrongObjectType, text("")},
        {"pipe insulation", pipeQuery, pipe, 1006, Zkad::eOk, real(0.75)},
        {"pipe length", pipeQuery, pipe, 1000, Zkad::eOk, real(42.5)},
        {"tray section size", trayQuery, tray, 1010, Zkad::eOk, text("8.0000 x 6.0000")},
        {"conduit section size", conduitQuery, conduit, 1010, Zkad::eOk, text("8.0000 x 6.0000")},
        {"conduit catalog 600", conduitQuery, conduit, 20600, Zkad::eOk, real(3)},
        {"field 801 through the type threshold", ductQuery, duct, 20801, Zkad::eOk,
         text("Galvanised")},
        {"field 801 through the family threshold", segmentQuery, duct, 15801, Zkad::eOk,
         text("Galvanised")},
        {"fitting first thickness", ductFittingQuery, ductFitting, 4003, Zkad::eOk, real(2.0)},
        {"fitting second thickness", ductFittingQuery, ductFitting, 4004, Zkad::eOk, real(0.25)},
        {"a system definition's own abbreviation", pipeFittingQuery, ductSystem, 4005,
         Zkad::eOk, text("SA")},
        // A fitting's system is its connectors': one without a definition has none.
        {"fitting without connectors", pipeFittingQuery, pipeFitting, 4005, Zkad::eOk, {}},
        {"duct fitting symbol flag", ductFittingQuery, ductFitting, 4006, Zkad::eOk,
         boolean(true)},
        {"symbol flag of a pipe fitting", ductFittingQuery, pipeFitting, 4006,
         Zkad::eWrongObjectType, {}},
        {"symbol flag on the pipe fitting query", pipeFittingQuery, pipeFitting, 4006,
         Zkad::eKeyNotFound, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty value, and the value is checked even when the status is a
        // failure. The two need not go together: 1200 asked of a duct gives eWrongObjectType and
        // yet a blank text.
        TevScheduleValue v;
        EXPECT_EQ(askQuery(c.query, c.object, c.id, v), c.status);
        EXPECT_EQ(v, c.want) << v.display() << " / " << c.want.display();
    }
}

// A style given in place of a run answers the style getters itself.
TEST_F(FamilyQueryTest, AStyleAnswersTheSectionGettersItself) {
    // The id passed is the duct style's, not a run's. The answers match those of the duct in the
    // table above, since its section fields sit on this same style.
    TevbQueryTevbDbDuct ductQuery;
    TevScheduleValue size, a;
    EXPECT_EQ(askQuery(ductQuery, ductStyle, 1010, size), Zkad::eOk);
    EXPECT_EQ(size, text("8.0000 x 6.0000"));
    EXPECT_EQ(askQuery(ductQuery, ductStyle, 1011, a), Zkad::eOk);
    EXPECT_EQ(a, real(6));
}

TEST_F(FamilyQueryTest, TheDuctFittingRegistersItsSymbolFlagAfterTheThicknesses) {
    TevbQueryTevbDbDuctFitting query;
    const std::vector<int32_t> ids = registeredIds(query);
    // Gives the position of an id in registration order, or the size of the list when the id is
    // not there.
    const auto at = [&ids](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    // Without 4006 in the list, the index into properties() at the end would run past its last
    // element.
    ASSERT_LT(at(4006), static_cast<long>(ids.size()));
    EXPECT_EQ(at(4006), at(4004) + 1);
    EXPECT_EQ(at(20502), at(4006) + 1);
    EXPECT_EQ(query.properties()[at(4006)].name, "Fitting Symbol");
}

// A walk keeps what it reads of styles, systems and the drawing's elevations from row to row:
// every cell of every family query answers as the getter does alone, for members sharing and
// not sharing their style and system, at elevations named and not.
TEST_F(FamilyQueryTest, AWalkAnswersEveryCellAsTheGetterAnswersAlone) {
    // The three heights used below meet three situations: 0 has one name, 10 has two (L2 and L3),
    // and 5 has none.
    ASSERT_EQ(tevbSetElevations(db.get(), {"L1|0.0|Floor", "L2|10.0|Ceiling", "L3|10.0"}, false),
              Zkad::eOk);
    // This style gets a profile but none of the catalog fields that SetUp adds to the others. An
    // answer kept from ductStyle and wrongly reused for its run would therefore differ from the
    // one asked alone.
    ZkDbObjectId secondStyle;
    {
        auto* style = new TevbDbDuctStyle;
        style->getImpForWrite()->setProfileId(rectId);
        ASSERT_EQ(TevbDictDuctStyle(db.get()).add("Second", style, secondStyle), Zkad::eOk);
        style->close();
    }
    // Its "RA" against the first system's "SA" makes a system mixed up between rows visible.
    ZkDbObjectId secondSystem;
    {
        auto* system = new TevbDbDuctSystemDef;
        system->setAbbreviation("RA");
        ASSERT_EQ(TevbDictDuctSystemDef(db.get()).add("Return", system, secondSystem), Zkad::eOk);
        system->close();
    }
    addRun<TevbDbDuct>(secondStyle, 12);
    // The three ducts share ductStyle but differ in length (20, 30 and 25) and height, and only
    // the one at 10 is moved to the second system. Rows thus agree in one kept value while
    // differing in another.
    for (double z : {0.0, 10.0, 5.0}) {
        ZkDbObjectPointer<TevbDbDuct> run(addRun<TevbDbDuct>(ductStyle, 20 + z), ZkDb::kForWrite);
        run->getImpForWrite()->setSystemId(z == 10.0 ? secondSystem : ductSystem);
        run->getImpForWrite()->setLocation(ZkGePoint3d(z, 1, z));
    }

    TevbQueryTevbDbBldSrvMember member;
    TevbQueryTevbDbSegment segment;
    TevbQueryTevbDbDuct ductQuery;
    TevbQueryTevbDbPipe pipeQuery;
    TevbQueryTevbDbCableTray trayQuery;
    TevbQueryTevbDbConduit conduitQuery;
    TevbQueryTevbDbFitting fitting;
    TevbQueryTevbDbDuctFitting ductFittingQuery;
    TevbQueryTevbDbPipeFitting pipeFittingQuery;
    // The results are read back by position, results[q] for queries[q], so the order here has to
    // stay the order passed to the walk.
    const std::vector<TevQuery*> queries = {&member,    &segment,          &ductQuery,
                                            &pipeQuery, &trayQuery,        &conduitQuery,
                                            &fitting,   &ductFittingQuery, &pipeFittingQuery};
    std::vector<TevScheduleResult> results;
    ASSERT_EQ(tevEvaluateScheduleQueries(queries, db.get(), results, nullptr), Zkad::eOk);
    size_t cells = 0;
    for (size_t q = 0; q < queries.size(); ++q) {
        const TevScheduleTable& table = results[q].table;
        EXPECT_EQ(results[q].status, Zkad::eOk) << table.queryName;
        // An empty table would pass the cell comparison without comparing anything, so each query
        // must find at least one object.
        EXPECT_FALSE(table.rows.empty()) << table.queryName;
        for (const TevScheduleRow& row : table.rows) {
            for (size_t c = 0; c < table.columns.size(); ++c) {
                SCOPED_TRACE(table.queryName + " " + std::to_string(table.columns[c].id));
                TevScheduleValue alone;
                // Both the status and the value must agree, so a cell that fails in the walk has
                // to fail in the same way when asked alone.
                EXPECT_EQ(askQuery(*queries[q], row.id, table.columns[c].id, alone),
                          row.cells[c].status);
                EXPECT_EQ(alone, row.cells[c].value)
                    << alone.display() << " / " << row.cells[c].value.display();
                ++cells;
            }
        }
    }
    // A lower bound on the comparisons made, so that the test cannot pass merely because the
    // tables lost most of their columns or rows.
    EXPECT_GT(cells, 300u);
}

} // namespace schedule_familyqueries_test
