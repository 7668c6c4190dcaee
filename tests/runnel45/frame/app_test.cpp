/*
 * Plays the host's part towards Runnel45 and checks what the module leaves in a drawing: the
 * re-anchoring pass after an open, the variables' ids, the layers of pipes and fittings, and the
 * graph's class subscriptions. Tests send the load message through runnelSetUpDrawingAsTheHost and
 * the unload message through runnelCloseDrawingAsTheHost, then read the outcome from the
 * per-drawing data that RunnelServices and TessalyServices look up by database. The death tests
 * use no fixture, because they unload the modules in a child process while the other tests share
 * one loaded pair.
 */
#include "runnel45/frame/app.h"

#include "loaded_module.h"
#include "runnel45/frame/entry.h"
#include "runnel45/frame/eventreactor.h"
#include "runnel45/frame/services.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/frame/vars.h"
#include "runnel45/pipe/schematicpipe.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/dbrecord.h"
#include "tevbase/layerkey.h"
#include "tessaly45/member/layerkey.h"
#include "zk/db/dictionary.h"
#include "support/drawing.h"
#include "support/typewordlayers.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/frame/app.h"
#include "tevbase/app.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace frame_app_test {

namespace {

class RunnelAppTest : public ::testing::Test {
protected:
    // The first test to get here initialises both modules and later ones find them running. A
    // fatal failure in SetUp makes googletest skip the test body, so the bodies can use the app
    // pointer unchecked.
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }
};

// A drawing saved and opened again the way the host opens one: read from the file, its open
// completed announced, then made the working drawing (the modules' per-drawing set-up).
struct OpenedDrawing {
    std::unique_ptr<ZkDbDatabase> db;
    // Taken by the member initialiser, before the constructor body changes the working database,
    // so the destructor can put the earlier one back.
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    explicit OpenedDrawing(const std::string& name, bool announce, bool presetGraphFlag) {
        std::string path = ::testing::TempDir() + name + ".vdw";
        {
            // The inner scope destroys the source drawing before its file is read back, so the two
            // databases never exist side by side.
            TestDrawing drawing(false);
            EXPECT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
        }
        EXPECT_EQ(zkdbOpenDrawingFile(path, db), Zkad::eOk);
        std::remove(path.c_str());
        // Set before any notification goes out: the test can then tell a re-anchoring that
        // restores the flag it found from one that simply clears it.
        if (presetGraphFlag)
            if (TevbRgGraphManager* graph = graphOf()) graph->setSuspendFlag(true);
        ZkDbDatabase* raw = db.get();
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, path); });
        if (announce)
            zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
        // Comes after the notifications and before the load message, the order in which a host
        // goes from reading a file to working in it.
        zkdbSetWorkingDatabase(raw);
        runnelSetUpDrawingAsTheHost(raw);
    }
    // The unload message goes out while the database still exists and is still the working one.
    // The db member is released after this body, by which time the working database is the
    // previous one again.
    ~OpenedDrawing() {
        runnelCloseDrawingAsTheHost(db.get());
        zkdbSetWorkingDatabase(previous);
    }
    // Looked up on each call, since the constructor asks before the load message has been sent; it
    // skips the flag if there is no graph yet.
    TevbRgGraphManager* graphOf() const {
        return TessalyServices::instance()->getDatabaseData(db.get())->graphManager();
    }
    TevbDatabaseDataRunnel* data() const {
        return RunnelServices::instance()->getDatabaseData(db.get());
    }
};

} // namespace

TEST_F(RunnelAppTest, AnOpenedDrawingIsAnchoredAgainOnceAndTheGraphFlagKept) {
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        OpenedDrawing opened(std::string("runnel_open_") + (flag ? "busy" : "free"), true, flag);
        ASSERT_NE(opened.data(), nullptr);
        // Both the announced completion and the load message have gone out by now, so a count of 1
        // shows that the second of them did not repeat the pass.
        EXPECT_EQ(opened.data()->reanchorPasses(), 1);
        EXPECT_TRUE(opened.data()->afterDwgOpen());
        ASSERT_NE(opened.graphOf(), nullptr);
        EXPECT_EQ(opened.graphOf()->getSuspendFlag(), flag);
        // Made the working drawing again: not anchored a second time.
        runnelSetUpDrawingAsTheHost(opened.db.get());
        EXPECT_EQ(opened.data()->reanchorPasses(), 1);
        // Clears the preset flag before the end of the loop body closes the drawing.
        if (flag) opened.graphOf()->setSuspendFlag(false);
    }
}

TEST_F(RunnelAppTest, AnOpenNotAnnouncedIsAnchoredAgainByTheSetUp) {
    OpenedDrawing opened("runnel_open_quiet", false, false);
    ASSERT_NE(opened.data(), nullptr);
    // Without the completion notice the load message is the last chance to run the pass. Together
    // with the announced case this fixes the count at 1 whichever of the two comes first.
    EXPECT_EQ(opened.data()->reanchorPasses(), 1);
    EXPECT_TRUE(opened.data()->afterDwgOpen());
    EXPECT_FALSE(opened.graphOf()->getSuspendFlag());
}

TEST_F(RunnelAppTest, ANewDrawingIsNotAnchoredButMarked) {
    TestDrawing drawing;
    runnelSetUpDrawingAsTheHost(drawing.get());
    TevbDatabaseDataRunnel* data = RunnelServices::instance()->getDatabaseData(drawing.get());
    ASSERT_NE(data, nullptr);
    // This drawing was never read from a file, so there is nothing to re-anchor, yet afterDwgOpen
    // has to be true as it is for an opened one.
    EXPECT_EQ(data->reanchorPasses(), 0);
    EXPECT_TRUE(data->afterDwgOpen());
    runnelCloseDrawingAsTheHost(drawing.get());
}

TEST_F(RunnelAppTest, NamesDependenciesAndVariablesIds) {
    RunnelApp* app = runnelLoadedApp();
    std::vector<std::string> deps;
    std::vector<std::string> asked;
    app->getDependencyNames(deps);
    EXPECT_EQ(deps, std::vector<std::string>{"Tessaly45"});
    // The message carries a pointer to the caller's vector, which the entry point fills with the
    // same names as the direct call.
    EXPECT_EQ(runnelEntryPoint(ZkRx::kDependencyNamesMsg, &asked), ZkRx::kRetOK);
    EXPECT_EQ(asked, deps);
    std::string name;
    EXPECT_EQ(app->getDisplayName(name), "Runnel45 Plumbing");

    TestDrawing drawing;
    std::vector<ZkDbObjectId> ids;
    // The drawing's variables are made by their first use, not by the id lists.
    {
        TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForRead, drawing.get());
        ASSERT_NE(vars, nullptr);
        // openOrCreate hands the record back open, so it is closed before the app looks it up
        // again.
        vars->close();
    }
    app->collectVarsId(drawing.get(), nullptr, ids, false, false);
    EXPECT_TRUE(ids.empty());
    // One call for each of the two flags: the list still ends with a single id, so a second
    // request must not add a duplicate.
    app->collectVarsId(drawing.get(), nullptr, ids, true, false);
    app->collectVarsId(drawing.get(), nullptr, ids, false, true);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], TevbDbVarsRunnel::findId(drawing.get()));
    app->dropVarsId(drawing.get(), ids);
    EXPECT_TRUE(ids.empty());
}

// Asking for the variables' id to add to a list or to drop from one only looks them up: a
// drawing that has none gets none, and its named objects stay as they were.
TEST_F(RunnelAppTest, VariablesIdListsAddNoVariablesToADrawing) {
    RunnelApp* app = runnelLoadedApp();
    TestDrawing drawing;
    // The pointer closes the dictionary when the lambda returns, so it is not held open while the
    // app's methods run. -1 stands for a dictionary that could not be opened.
    auto namedCount = [&drawing] {
        ZkDbObjectPointer<ZkDbDictionary> nod(drawing.db().namedObjectsDictionaryId(),
                                              ZkDb::kForRead);
        return nod ? static_cast<long>(nod->numEntries()) : -1L;
    };
    const int before = namedCount();
    // An unrelated id is put in first, to show that dropping removes nothing but the variables'
    // id.
    std::vector<ZkDbObjectId> ids{drawing.db().modelSpaceId()};
    app->collectVarsId(drawing.get(), nullptr, ids, true, true);
    app->dropVarsId(drawing.get(), ids);
    EXPECT_EQ(ids, std::vector<ZkDbObjectId>{drawing.db().modelSpaceId()});
    EXPECT_TRUE(TevbDbVarsRunnel::findId(drawing.get()).isNull());
    EXPECT_EQ(namedCount(), before);
}

// The pipe's and the fitting's type words are their layer keys: put on their layer without a
// key, each lands on the layer the drawing's layer-key style gives its word.
TEST_F(RunnelAppTest, TypeWordsAreTheLayerKeysOfPipesAndFittings) {
    EXPECT_EQ(TevbDbSchematicPipe().defaultLayerKey(), "SCHEMATICPIPE");
    EXPECT_EQ(TevbDbSchematicPipeFitting().defaultLayerKey(), "SchematicPipeFitting");
    EXPECT_EQ(TevbDbSchematicPipeFitting().getTypeName(), "SchematicPipeFitting");
    TestDrawing drawing;
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(drawing.get()),
                                                    ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->setLayerKey("SCHEMATICPIPE", "P-Schematic"), Zkad::eOk);
        // The key is in capitals while the fitting's type word is in mixed case, so the fitting
        // reaches its layer only if the lookup ignores case.
        ASSERT_EQ(style->setLayerKey("SCHEMATICPIPEFITTING", "P-Schematic Fitting"), Zkad::eOk);
    }
    struct Case {
        ZkDbEntity* entity;
        const char* layer;
    };
    const Case cases[] = {{new TevbDbSchematicPipe, "P-Schematic"},
                          {new TevbDbSchematicPipeFitting, "P-Schematic Fitting"}};
    for (const Case& c : cases) {
        const ZkDbObjectId id = drawing.appendToModelSpace(c.entity);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
        ASSERT_TRUE(entity);
        EXPECT_EQ(tevbApplyLayerKey(entity.object(), nullptr), Zkad::eOk) << c.layer;
        EXPECT_EQ(entity->layer(), c.layer);
        EXPECT_EQ(runnelSetLayer(entity.object()), 1) << c.layer;
    }
}

// The pipe's and fitting's words are among the standard layer keys of a new drawing (with every
// Tessaly45 word, whose classes this program has too).
TEST_F(RunnelAppTest, EveryTypeWordFindsAStandardLayerKey) {
    // A lower bound, so new classes can join without a change here, while a check that covered
    // fewer words would fail.
    EXPECT_GE(expectEveryTypeWordFindsAStandardLayer(), 22);
}

// googletest runs suites whose names end in DeathTest ahead of the others.
TEST(RunnelServicesDeathTest, AccessAfterShutdownAborts) {
    // In this style the child starts the program afresh and runs just this test, so its modules
    // begin uninitialised and the unloading does not touch the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            runnelLoadedApp();
            runnelEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
            RunnelServices::instance();
        },
        "Attempt to access Runnel after shutdown!");
    EXPECT_DEATH(
        {
            runnelLoadedApp();
            runnelEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
            tevAppDispatch(ZkRx::kUnloadAppMsg, nullptr, tevbApp());
            // Tessaly45's services are shut down: Runnel45's set-up stops there.
            runnelEntryPoint(ZkRx::kInitAppMsg, nullptr);
        },
        "Attempt to access Tessaly after shutdown!");
}

TEST_F(RunnelAppTest, TheGraphHearsSchematicPipesOnceWhileTheDrawingIsSetUp) {
    TestDrawing drawing;
    TevbDatabaseDataTessaly* tessaly = TessalyServices::instance()->getDatabaseData(drawing.get());
    ASSERT_NE(tessaly, nullptr);
    TevbRgMsgGraph* graph = tessaly->getMessageObject();
    ASSERT_NE(graph, nullptr);
    TevDbRecord* record = tevDbRecordOf(drawing.get());
    ASSERT_NE(record, nullptr);
    auto pipeSubscriptions = [&] {
        // Counts matches rather than stopping at the first, because a class subscribed twice is
        // what the test looks for.
        int n = 0;
        for (ZkRxClass* cls : record->subscriptions(graph))
            if (cls == TevbDbSchematicPipe::desc()) ++n;
        return n;
    };
    EXPECT_EQ(pipeSubscriptions(), 0);
    runnelSetUpDrawingAsTheHost(drawing.get());
    // A repeated load message must leave the count at 1; otherwise the single close below could
    // leave a subscription behind.
    runnelSetUpDrawingAsTheHost(drawing.get());
    EXPECT_EQ(pipeSubscriptions(), 1);
    runnelCloseDrawingAsTheHost(drawing.get());
    EXPECT_EQ(pipeSubscriptions(), 0);
}

// A drawing that closes takes its own graph off the plumbing classes: the working drawing's
// graph, set up before, goes on hearing schematic pipes when another drawing closes.
TEST_F(RunnelAppTest, ClosingAnotherDrawingLeavesTheWorkingDrawingsGraphHearingSchematicPipes) {
    TestDrawing working;
    TestDrawing other;
    auto pipeSubscriptions = [](ZkDbDatabase* db) {
        TevbRgMsgGraph* graph =
            TessalyServices::instance()->getDatabaseData(db)->getMessageObject();
        int n = 0;
        for (ZkRxClass* cls : tevDbRecordOf(db)->subscriptions(graph))
            if (cls == TevbDbSchematicPipe::desc()) ++n;
        return n;
    };
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(other.get());
    runnelSetUpDrawingAsTheHost(other.get());
    zkdbSetWorkingDatabase(working.get());
    runnelSetUpDrawingAsTheHost(working.get());
    ASSERT_EQ(pipeSubscriptions(working.get()), 1);
    ASSERT_EQ(pipeSubscriptions(other.get()), 1);
    // The closing drawing is not the working one. If the unload took the graph from the working
    // database instead of the one passed in, the two counts below would come out as 0 and 1
    // instead of 1 and 0.
    runnelCloseDrawingAsTheHost(other.get());
    EXPECT_EQ(pipeSubscriptions(working.get()), 1);
    EXPECT_EQ(pipeSubscriptions(other.get()), 0);
    runnelCloseDrawingAsTheHost(working.get());
    EXPECT_EQ(pipeSubscriptions(working.get()), 0);
    // Both drawings are destroyed at the end of this scope, so the working database must not go on
    // pointing at either.
    zkdbSetWorkingDatabase(previous);
}

} // namespace frame_app_test
