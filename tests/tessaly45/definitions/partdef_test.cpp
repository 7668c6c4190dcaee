/*
 * Tests a part definition, an object in a drawing that holds an ordered list of view definitions,
 * an ordered list of connectors and a part type number. The fixture builds the definition from
 * short tables, adds it to the drawing and returns its id. A test then opens that id for read or
 * for write, so access rules are exercised along with the answers. Blocks are compared by name:
 * each view definition gets a block of its own name, so a result shows which definitions were
 * picked. Further tests cover the nearest connector, filing, validation, audit and copying.
 */
#include "tessaly45/definitions/partdef.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/viewindex.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "tevbase/impobj.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace definitions_partdef_test {

namespace {

// One view definition as a test table gives it. The name is used for the block as well as for the
// definition, so the name of a returned block identifies the row it came from. Rows may leave out
// the last field, which then stays -1.
struct ViewDefRow {
    const char* name;
    const char* rep;
    bool allReps;
    std::vector<int32_t> views;
    int32_t viewKind = -1; // none
};

// A drawing with one part definition whose records the test gives; the definition is closed
// between steps, as a display finds it.
class PartDefTest : public ::testing::Test {
protected:
    // Builds the records, hands them to a new definition and returns the definition's id in the
    // drawing. Nothing is deleted here because a successful add passes the record to the
    // definition; a refused one would stay with the caller. Callers reopen the id in the mode they
    // need.
    ZkDbObjectId addDefinition(const std::vector<ViewDefRow>& views,
                               const std::vector<ZkGePoint3d>& connectors = {}) {
        auto* def = new TevbDbMvPartBaseDef;
        for (const ViewDefRow& v : views) {
            auto* view = new TevbMvPartViewDef;
            // EXPECT rather than ASSERT: GoogleTest's ASSERT macros return without a value, which
            // a function returning an id cannot do.
            EXPECT_EQ(view->setBlockId(drawing.addBlock(v.name)), Zkad::eOk);
            view->setName(v.name);
            view->setDisplayRepName(v.rep);
            view->setAppliesToAllReps(v.allReps ? 1 : 0);
            for (int32_t index : v.views)
                view->setViewDirection(index, true);
            // The default of -1 must not reach setViewKind, which takes kinds 0 to 2; skipping the
            // call leaves the definition without a view kind.
            if (v.viewKind >= 0) view->setViewKind(v.viewKind);
            EXPECT_EQ(def->addViewDef(view), Zkad::eOk);
        }
        for (size_t i = 0; i < connectors.size(); ++i) {
            auto* connector = new TevbMvPartConnector;
            connector->setPosition(connectors[i]);
            // Names count from 1 while list positions count from 0: the connector at index 1 is
            // C2. The tests on record order rely on this.
            connector->setName("C" + std::to_string(i + 1));
            EXPECT_EQ(def->addConnector(connector), Zkad::eOk);
        }
        // The counter gives each definition of one test its own key, PART1, then PART2. GoogleTest
        // makes a new fixture for each test, so the count starts again from 0.
        return drawing.addToNamedObjects("PART" + std::to_string(++count_), def);
    }

    // The names of the view definitions that gave the blocks, in order.
    std::vector<std::string> namesOf(const TevbBlockIdList& ids) {
        std::vector<std::string> names;
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
            // A block that cannot be opened still yields an entry, so the list keeps its length
            // and the mismatch shows up in the failure message.
            names.push_back(block ? block.object()->getName() : "?");
        }
        return names;
    }
    // Drops the keys and keeps the map's own order, so that the list form and the map form of a
    // query can be checked against one list of names.
    std::vector<std::string> namesOf(const TevbViewBlockMap& map) {
        TevbBlockIdList ids;
        for (const auto& entry : map)
            ids.push_back(entry.second);
        return namesOf(ids);
    }

    TestDrawing drawing;

private:
    int count_ = 0;
};

} // namespace

// Ties the four record classes to their persistent numbers and checks the parent class of the
// definition, so a changed registration fails here and not in a drawing that is read later.
TEST_F(PartDefTest, TheClassesAreRegisteredWithTheirPersistentIds) {
    struct Case {
        ZkRxClass* cls;
        int id;
    } cases[] = {
        {TevbImpMvPartBaseDef::desc(), 10022},
        {TevbMvPartAnnotationBlock::desc(), 10023},
        {TevbMvPartConnector::desc(), 10024},
        {TevbMvPartViewDef::desc(), 10025},
    };
    for (const Case& c : cases) {
        // Has to stop the test on null, since the failure message of the next check calls name()
        // on the class.
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(tevPersistentIdOf(c.cls), c.id) << c.cls->name();
    }
    EXPECT_EQ(TevbDbMvPartBaseDef::desc()->myParent(), TevbDbDictRecord::desc());
}

// Runs each lookup against the same four definitions. Representation names compare without regard
// to case, and a definition for all representations passes any representation test, so "2 LINE"
// gives A, B and C. An empty name matches D, whose own is empty, and again A.
TEST_F(PartDefTest, LookupsTestDirectionAndRepresentationAsEachFormSays) {
    // A: all reps, view 0 only; B: "2 line" in another case, view 3; C: "2 Line", view 0;
    // D: no representation, view 3.
    const ZkDbObjectId id = addDefinition({{"A", "1 Line", true, {0}},
                                           {"B", "2 line", false, {3}},
                                           {"C", "2 Line", false, {0}},
                                           {"D", "", false, {3}}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    // One query in its list form and its map form. A form is left null where the two disagree: for
    // view 3 with "2 Line" the list wants the direction from A as well, which shows view 0 only,
    // and gives B; the map takes A whatever its view and gives A and B.
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(const TevbDbMvPartBaseDef&, TevbBlockIdList&)> ids;
        std::function<Zkad::ErrorStatus(const TevbDbMvPartBaseDef&, TevbViewBlockMap&)> map;
        std::vector<std::string> want;
    } cases[] = {
        {"view 3 and \"2 Line\"",
         [](auto& d, auto& out) { return d.collectViewRepViewBlockIds(3, "2 Line", out); },
         nullptr,
         {"B"}},
        {"view 3 and \"2 Line\", map: all-reps ones whatever their view",
         nullptr,
         [](auto& d, auto& out) { return d.collectViewRepViewBlockMap(3, "2 Line", out); },
         {"A", "B"}},
        {"view 0",
         [](auto& d, auto& out) { return d.collectViewBlocks(0, out); },
         [](auto& d, auto& out) { return d.collectViewBlockMap(0, out); },
         {"A", "C"}},
        {"rep \"2 LINE\"",
         [](auto& d, auto& out) { return d.collectRepViewBlockIds("2 LINE", out); },
         [](auto& d, auto& out) { return d.collectRepViewBlocks("2 LINE", out); },
         {"A", "B", "C"}},
        {"an empty rep matches only an empty one",
         [](auto& d, auto& out) { return d.collectRepViewBlockIds("", out); },
         [](auto& d, auto& out) { return d.collectRepViewBlocks("", out); },
         {"A", "D"}},
        {"all",
         [](auto& d, auto& out) { return d.collectAllViewBlockIds(out); },
         [](auto& d, auto& out) { return d.collectAllViewBlockMap(out); },
         {"A", "B", "C", "D"}},
        {"view 5: none",
         [](auto& d, auto& out) { return d.collectViewBlocks(5, out); },
         [](auto& d, auto& out) { return d.collectViewBlockMap(5, out); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lookup that leaves its output empty answers eInvalidInput, so the expected status
        // follows from the expected names and needs no column of its own.
        const Zkad::ErrorStatus want = c.want.empty() ? Zkad::eInvalidInput : Zkad::eOk;
        if (c.ids) {
            // Declared inside the loop because the lookups add to what the output already holds,
            // and a filled output would also change the status.
            TevbBlockIdList ids;
            EXPECT_EQ(c.ids(*def.object(), ids), want);
            EXPECT_EQ(namesOf(ids), c.want);
        }
        if (c.map) {
            TevbViewBlockMap map;
            EXPECT_EQ(c.map(*def.object(), map), want);
            EXPECT_EQ(namesOf(map), c.want);
        }
    }
}

// The status reflects what the output holds after the call, not what the call found. A caller that
// gathers blocks from several definitions in one list therefore cannot tell from eOk that the last
// one added something.
TEST_F(PartDefTest, OutputsHeldBeforeTheCallAreKeptAndNeverAnswerEmpty) {
    const ZkDbObjectId id = addDefinition({{"A", "", false, {0}}, {"B", "", false, {1}}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    const ZkDbObjectId held = drawing.addBlock("HELD");

    TevbBlockIdList ids{held};
    // No definition shows view 5, yet the answer is eOk because HELD is still in the list. The
    // same call on an empty list gives eInvalidInput.
    EXPECT_EQ(def.object()->collectViewBlocks(5, ids), Zkad::eOk);
    EXPECT_EQ(ids, TevbBlockIdList{held});
    EXPECT_EQ(def.object()->collectViewBlocks(1, ids), Zkad::eOk);
    EXPECT_EQ(namesOf(ids), (std::vector<std::string>{"HELD", "B"}));

    // An entry already in the map is not overwritten: HELD sits at key 0, where A, the first
    // definition, would go, so A is left out and B is added after it.
    TevbViewBlockMap map{{0, held}};
    EXPECT_EQ(def.object()->collectAllViewBlockMap(map), Zkad::eOk);
    EXPECT_EQ(namesOf(map), (std::vector<std::string>{"HELD", "B"}));
}

// Each find narrows the search by block with a view, a representation or both. C applies to all
// representations, so the unknown name "x" still finds it, but its view is tested all the same:
// view 2 succeeds and view 3 fails.
TEST_F(PartDefTest, FindsAnswerTheFirstDefinitionOfTheBlockThatPassesTheTest) {
    const ZkDbObjectId id = addDefinition(
        {{"A", "1 Line", false, {0}}, {"B", "2 Line", false, {1}}, {"C", "", true, {2}}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    // The const reference selects the reading overload of getViewDef. The non-const one needs
    // write access and would answer null here.
    const TevbDbMvPartBaseDef& reading = *def.object();
    const TevbMvPartViewDef* b = reading.getViewDef(1);
    ASSERT_NE(b, nullptr);
    // Taken before the table is built, because the lambdas capture both ids by reference and use
    // them when the loop below runs.
    const ZkDbObjectId blockB = b->getBlockId();
    const ZkDbObjectId blockC = reading.getViewDef(2)->getBlockId();
    struct Case {
        const char* what;
        std::function<bool(const TevbDbMvPartBaseDef&, int32_t&)> find;
        int32_t want; // -1: not found
    } cases[] = {
        {"by block", [&](auto& d, auto& i) { return d.findViewDefByBlock(blockB, i); }, 1},
        {"by block and view",
         [&](auto& d, auto& i) { return d.findViewDefByBlockAndView(blockB, 1, i); }, 1},
        {"by block and another view",
         [&](auto& d, auto& i) { return d.findViewDefByBlockAndView(blockB, 0, i); }, -1},
        {"by block and rep",
         [&](auto& d, auto& i) { return d.findViewDefByBlockAndRep(blockB, "2 LINE", i); }, 1},
        {"by block and another rep",
         [&](auto& d, auto& i) { return d.findViewDefByBlockAndRep(blockB, "1 Line", i); }, -1},
        {"all reps",
         [&](auto& d, auto& i) { return d.findViewDefByBlockViewAndRep(blockC, 2, "x", i); }, 2},
        {"all reps, another view",
         [&](auto& d, auto& i) { return d.findViewDefByBlockViewAndRep(blockC, 3, "x", i); }, -1},
    };
    for (const Case& c : cases) {
        // 77 is no valid position among three definitions. Finding it unchanged after a failed
        // search shows that the index is written on success only.
        int32_t index = 77;
        EXPECT_EQ(c.find(reading, index), c.want >= 0) << c.what;
        EXPECT_EQ(index, c.want >= 0 ? c.want : 77) << c.what;
    }
    // Valid positions are 0 to 2. One past the end and a negative position both answer null, so
    // callers have to test the pointer.
    EXPECT_EQ(reading.getViewDef(3), nullptr);
    EXPECT_EQ(reading.getViewDef(-1), nullptr);
}

// Displays hold a definition open for read: every query answers through the reading form.
TEST_F(PartDefTest, AReadOpenDefinitionAnswersItsQueriesAndRefusesChanges) {
    const ZkDbObjectId id = addDefinition({{"A", "", false, {0}}}, {{1, 0, 0}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    // Overload choice depends on whether the object is const, not on how it was opened. Everything
    // called through this reference takes the reading form; the calls through def.object() further
    // down take the writing form.
    const TevbDbMvPartBaseDef& reading = *def.object();
    EXPECT_NE(reading.getViewDef(0), nullptr);
    EXPECT_NE(reading.getConnectorAt(0), nullptr);
    int32_t index = -1;
    EXPECT_TRUE(reading.findViewDefByBlock(reading.getViewDef(0)->getBlockId(), index));
    TevbBlockIdList ids;
    EXPECT_EQ(reading.collectAllViewBlockIds(ids), Zkad::eOk);
    ZkGePoint3d point;
    ZkGeVector3d direction;
    ZkDbObjectId profile;
    int32_t reserved = 0;
    // This overload has no up vector among its outputs; the other tests call the longer one.
    EXPECT_EQ(reading.findNearestConnectorPoint(ZkGePoint3d(), ZkGeMatrix3d(), point, direction,
                                                profile, reserved),
              Zkad::eOk);
    // The writing forms need write access.
    EXPECT_EQ(def.object()->getViewDef(0), nullptr);
    EXPECT_EQ(def.object()->setPartType(3), Zkad::eWasNotOpen);
    EXPECT_EQ(def.object()->removeAllViewDefs(), Zkad::eWasNotOpen);
    // The count is read again to show that the refused removal left the list as it was.
    EXPECT_EQ(reading.getViewDefCount(), 1);
}

// Measures from the pick to each connector after the transform. In the tie, 1 and -1 become 11 and
// 9, both 1 away from the pick at 10, and the first in the list wins. In the next row they become
// 11 and 15, and the pick at 15 takes the second.
TEST_F(PartDefTest, TheNearestConnectorIsTheFirstOfTheNearestAndCarriesItsFrame) {
    struct Case {
        const char* what;
        std::vector<ZkGePoint3d> connectors;
        ZkGePoint3d from;
        Zkad::ErrorStatus status;
        ZkGePoint3d wantPoint;
    } cases[] = {
        {"none", {}, {0, 0, 0}, Zkad::eInvalidInput, {9, 9, 9}},
        {"a tie goes to the first", {{1, 0, 0}, {-1, 0, 0}}, {10, 0, 0}, Zkad::eOk, {11, 0, 0}},
        {"the nearer", {{1, 0, 0}, {5, 0, 0}}, {15, 0, 0}, Zkad::eOk, {15, 0, 0}},
        {"too far", {{2e9, 0, 0}}, {0, 0, 0}, Zkad::eInvalidInput, {9, 9, 9}},
    };
    // Connectors are moved 10 along X by the transform.
    const ZkGeMatrix3d shift = ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new definition for each row, since the connector list is what varies. The pointer ends
        // with the pass and so closes the definition before the next one is made.
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(addDefinition({}, c.connectors), ZkDb::kForRead);
        ASSERT_TRUE(def);
        // The point starts at the value that the failing rows expect, which shows that a search
        // without a result does not write it. A connector 2e9 away counts as no result, just like
        // an empty list.
        ZkGePoint3d point(9, 9, 9);
        ZkGeVector3d direction, up;
        ZkDbObjectId profile;
        // The last output is left alone on success and on failure, so callers must not read a
        // result from it.
        int32_t reserved = 1234;
        EXPECT_EQ(def.object()->findNearestConnector(c.from, shift, point, direction, up, profile,
                                                     reserved),
                  c.status);
        EXPECT_TRUE(point.isEqualTo(c.wantPoint));
        EXPECT_EQ(reserved, 1234);
        if (c.status != Zkad::eOk) continue;
        // The connectors were given no direction, so this is the default +X. The transform only
        // shifts, which moves points and leaves vectors as they are.
        EXPECT_TRUE(direction.isEqualTo(ZkGeVector3d::kXAxis));
        // No up vector of its own: the X axis carried into the direction's frame, so it is
        // perpendicular to the direction.
        EXPECT_NEAR(up.dotProduct(direction), 0.0, 1e-12);
        EXPECT_NEAR(up.length(), 1.0, 1e-12);
    }
}

// The up vector a connector was given is turned about its direction by the connector's rotation
// before the search returns it. Here the direction is the default +X.
TEST_F(PartDefTest, AnOwnUpVectorIsTurnedByTheRotationAboutTheDirection) {
    const ZkDbObjectId id = addDefinition({}, {{0, 0, 0}});
    {
        // The inner scope ends the write access before the definition is opened for read below.
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        TevbMvPartConnector* connector = def.object()->getConnectorAt(0);
        ASSERT_NE(connector, nullptr);
        // The vector has length 2 while the expected answer has length 1, so the search returns a
        // unit vector whatever length was stored.
        ASSERT_EQ(connector->setUpVector(ZkGeVector3d(0, 0, 2)), Zkad::eOk);
        ASSERT_EQ(connector->setRotation(M_PI / 2), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ZkGePoint3d point;
    ZkGeVector3d direction, up;
    ZkDbObjectId profile;
    int32_t reserved = 0;
    ASSERT_EQ(def.object()->findNearestConnector(ZkGePoint3d(), ZkGeMatrix3d(), point, direction,
                                                 up, profile, reserved),
              Zkad::eOk);
    // +Z turned a quarter about +X is -Y.
    EXPECT_TRUE(up.isEqualTo(ZkGeVector3d(0, -1, 0))) << up.x << " " << up.y << " " << up.z;
}

// Connector numbers count from 1 here, unlike the positions taken by getConnectorAt. Numbers below
// 1 answer as 1 does, so 0 and -4 give the first connector; with a single connector, 2 and 3 are
// refused.
TEST_F(PartDefTest, TheStartProfileIsThatOfTheNumberedConnector) {
    // A plain block will do, because setProfileId stores the id without checking its class; a
    // wrong class is noticed by the audit.
    const ZkDbObjectId profile = drawing.addBlock("PROFILE_STAND_IN");
    const ZkDbObjectId id = addDefinition({}, {{0, 0, 0}});
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        def.object()->getConnectorAt(0)->setProfileId(profile);
    }
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    struct Case {
        int32_t number;
        Zkad::ErrorStatus status;
    } cases[] = {{0, Zkad::eOk},
                 {1, Zkad::eOk},
                 {-4, Zkad::eOk},
                 {2, Zkad::eInvalidInput},
                 {3, Zkad::eInvalidInput}};
    for (const Case& c : cases) {
        ZkDbObjectId out;
        EXPECT_EQ(def.object()->getStartProfileId(c.number, out), c.status) << c.number;
        // A refused number leaves the output as it was passed in, here a null id.
        EXPECT_EQ(out, c.status == Zkad::eOk ? profile : ZkDbObjectId()) << c.number;
    }
}

// Edits both lists first, then checks that the resulting order, the names and the part type
// survive each way of writing the definition out and reading it back.
TEST_F(PartDefTest, RecordsKeepTheirOrderThroughEveryFilerAndTheDrawingFile) {
    const ZkDbObjectId id = addDefinition(
        {{"V1", "1 Line", false, {0}}, {"V2", "2 Line", true, {1, 2}}, {"V3", "", false, {6}, 2}},
        {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        // 0xBEEF is 48879, above the largest signed 16-bit value of 32767, so a signed read
        // anywhere on the way would return a different number.
        ASSERT_EQ(def.object()->setPartType(0xBEEF), Zkad::eOk);
        // An insert at the front and a removal in the middle leave V0 V1 V3 and C1 C3.
        auto* first = new TevbMvPartViewDef;
        // This definition has no block, so it needs a name of its own: an empty name is answered
        // with the block's, and without either getName fails.
        first->setName("V0");
        ASSERT_EQ(def.object()->insertViewDefAt(0, first), Zkad::eOk);
        // Positions have already shifted by the insert: the list is V0 V1 V2 V3, so index 2 is V2.
        // Swapping the two calls would remove V3.
        ASSERT_EQ(def.object()->removeViewDefAt(2), Zkad::eOk);
        ASSERT_EQ(def.object()->removeConnectorAt(1), Zkad::eOk);
        // Two connectors remain, so position 5 lies beyond the end. A refused insert does not take
        // the record over, which is why it is deleted here.
        auto* outside = new TevbMvPartConnector;
        EXPECT_EQ(def.object()->insertConnectorAt(5, outside), Zkad::eInvalidIndex);
        delete outside;
    }
    // Flattens the definition into one list: view names, connector names, then the part type. A
    // definition that does not open gives an empty list, which fails the comparison and does not
    // crash the test.
    auto order = [](const ZkDbObjectId& defId) {
        std::vector<std::string> names;
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(defId, ZkDb::kForRead);
        if (!def) return names;
        const TevbDbMvPartBaseDef& reading = *def.object();
        for (int32_t i = 0; i < reading.getViewDefCount(); ++i) {
            std::string name;
            reading.getViewDef(i)->getName(name);
            names.push_back(name);
        }
        for (int32_t i = 0; i < reading.getConnectorCount(); ++i)
            names.push_back(reading.getConnectorAt(i)->getName());
        names.push_back(std::to_string(reading.getPartType()));
        return names;
    };
    const std::vector<std::string> want{"V0", "V1", "V3", "C1", "C3", std::to_string(0xBEEF)};
    ASSERT_EQ(order(id), want);

    // The reference bytes are taken after the edits and once the write access has ended, so they
    // describe the edited lists.
    const std::vector<uint8_t> bytes = dwgBytesOf(id);
    {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), type), bytes)) << type;
        // DXF is tried with a copy filer only, because the definition refuses to write DXF to a
        // file filer.
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes));
    }
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    // An id belongs to its own drawing, so it is translated into the reopened one before the
    // definition is looked up there.
    EXPECT_EQ(order(reopened.idOf(id)), want);
}

// The refusal has to come before the first item is written; otherwise a file would hold part of a
// record.
TEST_F(PartDefTest, DxfOutputToAFileFilerWritesNothing) {
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(addDefinition({{"A", "", false, {0}}}),
                                               ZkDb::kForRead);
    ZkDbDxfFiler filer(ZkDb::kFileFiler, &drawing.db());
    EXPECT_EQ(def.object()->dxfOutFields(&filer), Zkad::eNotImplementedYet);
    EXPECT_TRUE(filer.items().empty());
}

TEST_F(PartDefTest, RemovingEverythingEmptiesBothLists) {
    const ZkDbObjectId id =
        addDefinition({{"A", "", false, {0}}, {"B", "", false, {0}}}, {{0, 0, 0}, {1, 1, 1}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
    EXPECT_EQ(def.object()->removeAllViewDefs(), Zkad::eOk);
    EXPECT_EQ(def.object()->removeAllConnectors(), Zkad::eOk);
    EXPECT_EQ(def.object()->getViewDefCount(), 0);
    EXPECT_EQ(def.object()->getConnectorCount(), 0);
    EXPECT_EQ(def.object()->getConnectorAt(0), nullptr);
    // The definition is open for write at this point, so the status comes from the null record and
    // not from missing access.
    EXPECT_EQ(def.object()->addViewDef(nullptr), Zkad::eNullObjectPointer);
}

// A block is picked when its definition has the view kind of the plane and shows the view index
// that the angle maps to. NO_KIND shows view 0 but has no kind, so the 100 degree row leaves it
// out. Plane 2 has no definition at all and is refused.
TEST_F(PartDefTest, IsometricViewBlocksComeFromTheDefinitionOpenForRead) {
    // Plane 1 (top): 100 degrees shows view index 0, 10 degrees index 5.
    const ZkDbObjectId id = addDefinition({{"TOP_0", "", false, {0}, 1},
                                           {"TOP_5", "", false, {5}, 1},
                                           {"LEFT_5", "", false, {5}, 0},
                                           {"NO_KIND", "", false, {0}},
                                           {"TOP_0_TOO", "", false, {0}, 1}});
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        // An annotation template is never a view block.
        def.object()->getViewDef(4)->setIsAnnotation(1);
    }
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    const double degree = M_PI / 180.0;
    struct Case {
        double angle;
        int plane;
        Zkad::ErrorStatus status;
        std::vector<std::string> want;
    } cases[] = {
        {100 * degree, 1, Zkad::eOk, {"TOP_0"}},
        {10 * degree, 1, Zkad::eOk, {"TOP_5"}},
        {10 * degree, 0, Zkad::eOk, {"LEFT_5"}},
        {10 * degree, 2, Zkad::eInvalidInput, {"KEPT"}},
    };
    for (const Case& c : cases) {
        // The output starts with one block. On success that block is gone, so this function
        // replaces the list, unlike the collect methods, which add to it; on failure it stays. The
        // angle is in radians, so 100 degrees contributes 1 and 10 degrees contributes 0, which
        // keeps the four block names apart.
        TevbBlockIdList out{drawing.addBlock("KEPT" + std::to_string(c.plane) +
                                             std::to_string(static_cast<int>(c.angle)))};
        EXPECT_EQ(tevbIsoViewBlocks(def.object(), c.angle, c.plane, out), c.status);
        std::vector<std::string> names = namesOf(out);
        // Cuts the digits off the generated name so that one expected word fits the failing row.
        // at() throws if the list was emptied.
        if (c.status != Zkad::eOk) names = {names.at(0).substr(0, 4)};
        EXPECT_EQ(names, c.want) << c.angle / degree << " " << c.plane;
    }
}

// Validation returns a status, while the audit returns eOk even when it finds errors and leaves
// the result in the counts of its info object.
TEST_F(PartDefTest, ValidationAndAuditFindViewDefinitionsWithoutABlock) {
    const ZkDbObjectId block = drawing.addBlock("GOOD");
    const ZkDbObjectId id = addDefinition({});
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        auto* good = new TevbMvPartViewDef;
        ASSERT_EQ(good->setBlockId(block), Zkad::eOk);
        ASSERT_EQ(def.object()->addViewDef(good), Zkad::eOk);
    }
    // The rows share one definition and depend on their order. The third adds a view definition
    // without a block, and the fourth finds it still there, which is why its own addBroken is
    // false.
    struct Case {
        const char* what;
        bool addBroken;
        bool deep;
        Zkad::ErrorStatus status;
    } cases[] = {
        {"a good block, shallow", false, false, Zkad::eOk},
        {"a good block, deep", false, true, Zkad::eOk},
        {"no block, shallow", true, false, Zkad::eReferenceInvalid},
        {"no block, deep", false, true, Zkad::eReferenceInvalid},
    };
    for (const Case& c : cases) {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
        if (c.addBroken) def.object()->addViewDef(new TevbMvPartViewDef);
        EXPECT_EQ(def.object()->getImpForRead()->validate(c.deep), c.status) << c.what;
    }
    // The record without a block is reported; fixing leaves the good one alone.
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForWrite);
    // The first audit only counts, so it leaves the broken record in place for the second one to
    // fix. Run the other way round, the counting audit would have nothing left to report.
    TevAuditInfo check(false), fix(true);
    EXPECT_EQ(def.object()->getImpForWrite()->audit(&check), Zkad::eOk);
    EXPECT_EQ(check.numErrors(), 1);
    EXPECT_EQ(check.numFixes(), 0);
    EXPECT_EQ(def.object()->getImpForWrite()->audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numFixes(), 1);
    const TevbDbMvPartBaseDef& reading = *def.object();
    EXPECT_EQ(reading.getViewDef(0)->getBlockId(), block);
}

// copyFrom replaces the lists of the target and does not add to them: OLD is gone and the two
// definitions of the source stand in its place.
TEST_F(PartDefTest, CopyingTakesBothListsAndThePartTypeButNotAnotherClass) {
    const ZkDbObjectId from =
        addDefinition({{"A", "", false, {0}}, {"B", "", false, {1}}}, {{1, 1, 1}});
    const ZkDbObjectId to = addDefinition({{"OLD", "", false, {0}}});
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> source(from, ZkDb::kForWrite);
        source.object()->setPartType(42);
    }
    ZkDbObjectPointer<TevbDbMvPartBaseDef> source(from, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbMvPartBaseDef> target(to, ZkDb::kForWrite);
    TevbImpMvPartBaseDef* imp = target.object()->getImpForWrite();
    ASSERT_EQ(imp->copyFrom(source.object()->getImpForRead()), Zkad::eOk);
    TevbBlockIdList ids;
    ASSERT_EQ(imp->collectAllViewBlockIds(ids), Zkad::eOk);
    EXPECT_EQ(namesOf(ids), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(imp->getConnectorCount(), 1);
    EXPECT_EQ(imp->getPartType(), 42);
    TevbImpDictRecord other;
    // An object of another record class is refused, and the count checked afterwards shows that
    // the refusal did not empty the target.
    EXPECT_EQ(imp->copyFrom(&other), Zkad::eInvalidInput);
    EXPECT_EQ(imp->getViewDefCount(), 2);
}

// Writes a filed definition by hand, field by field, and reads it back. The stream carries no
// field names, so the order of the writes is the format. Version 25 has an extra boolean after its
// number that version 30 no longer has, and 46 is newer than this code reads.
TEST(TevbImpMvPartBaseDef, OlderVersionsDropTheirLegacyBooleanAndNewerAreRefused) {
    struct Case {
        int16_t version;
        bool legacyBoolean;
        Zkad::ErrorStatus status;
    } cases[] = {
        {45, false, Zkad::eOk},
        {30, false, Zkad::eOk},
        {25, true, Zkad::eOk},
        {46, false, Zkad::eMakeMeProxy},
    };
    for (const Case& c : cases) {
        // The two dictionary-record levels as the current version writes them, then this level.
        ZkDbDwgFiler filer(ZkDb::kFileFiler);
        filer.writeInt16(45);
        filer.writeString("Pump");
        filer.writeString("");
        filer.writeInt16(45);
        filer.writeUInt32(0);
        filer.writeInt16(c.version);
        if (c.legacyBoolean) filer.writeBoolean(true);
        filer.writeInt32(1);
        // Each record in the list is preceded by its class name, from which the reader knows what
        // to create.
        filer.writeString("TevbMvPartViewDef");
        TevbMvPartViewDef view;
        view.setName("Top");
        view.dwgOutFields(&filer);
        // An empty connector list still files its count, and the part type follows it.
        filer.writeInt32(0);
        filer.writeUInt16(77);
        filer.rewind();
        TevbImpMvPartBaseDef def;
        EXPECT_EQ(def.dwgInFields(&filer), c.status) << c.version;
        // A refused version ends the read early, so the checks on the contents do not apply to it.
        if (c.status != Zkad::eOk) continue;
        // Nothing may be left over. If the boolean of version 25 were not consumed, the counts
        // after it would be read from the wrong place.
        EXPECT_TRUE(filer.atEnd()) << c.version;
        // The object keeps the version it was read with and is not raised to the current one.
        EXPECT_EQ(def.objectVersion(), c.version);
        EXPECT_EQ(def.getPartType(), 77) << c.version;
        ASSERT_EQ(def.getViewDefCount(), 1) << c.version;
        std::string name;
        def.getViewDef(0)->getName(name);
        EXPECT_EQ(name, "Top");
    }
}

// A pick midway between two connectors of a part carried anywhere: the tie goes to the first as
// it does at the origin, whatever the rounding of the carried points.
TEST_F(PartDefTest, ATieGoesToTheFirstConnectorWhereverThePartIsCarried) {
    // All four connectors lie exactly 5 from the origin, and the first is the one expected each
    // time.
    const ZkDbObjectId id = addDefinition({}, {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}, {0, -5, 0}});
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    const ZkGeVector3d slant = ZkGeVector3d(1, 2, 3).normal();
    struct Case {
        const char* what;
        ZkGeMatrix3d placement;
    } cases[] = {
        {"in place", ZkGeMatrix3d()},
        {"at (5000, 3000, 0)", ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0))},
        {"turned and a million out",
         ZkGeMatrix3d::translation(ZkGeVector3d(1e6 + 0.1, -1e6 + 0.3, 7)) *
             ZkGeMatrix3d::rotation(0.7, slant)},
        {"turned and ten million out", ZkGeMatrix3d::translation(ZkGeVector3d(-3e6, 1e7, 0.5)) *
                                           ZkGeMatrix3d::rotation(-2.1, slant)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each placement is combined with three turns, which gives twelve layouts and so twelve
        // different sets of rounding errors.
        for (const ZkGeMatrix3d& turn : {ZkGeMatrix3d(), ZkGeMatrix3d::rotation(0.25, slant),
                                         ZkGeMatrix3d::rotation(1.1, ZkGeVector3d::kZAxis)}) {
            // The part's insertion point, equally near all four connectors; the whole part
            // turned about it as well.
            const ZkGeMatrix3d placement = c.placement * turn;
            // The matrix on the right acts first, so the part is turned about its own origin and
            // then placed. The pick is the image of that origin. Near ten million, neighbouring
            // doubles are about 2e-9 apart, so the four computed distances can differ slightly,
            // and a plain less-than could let a later connector win.
            const ZkGePoint3d pick = placement * ZkGePoint3d::kOrigin;
            ZkGePoint3d point;
            ZkGeVector3d direction, up;
            ZkDbObjectId profile;
            int32_t reserved = 0;
            ASSERT_EQ(
                def->findNearestConnector(pick, placement, point, direction, up, profile, reserved),
                Zkad::eOk);
            const ZkGePoint3d want = placement * ZkGePoint3d(5, 0, 0);
            // The limit lies far above that rounding and far below 7.07, the distance from the
            // first connector to its nearest neighbour, so it cannot accept the wrong one.
            EXPECT_LT(point.distanceTo(want), 1e-6) << point.x << " " << point.y << " " << point.z;
        }
    }
}

} // namespace definitions_partdef_test
