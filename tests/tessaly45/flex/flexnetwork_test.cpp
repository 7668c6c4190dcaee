#include "tessaly45/graph/graphfixture.h"
#include "vellum_test_paths.h"

#include "samples.h"

#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/run/rundisplays.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevbase/profile.h"
#include "tessaly45/run/runs.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace flex_flexnetwork_test {

namespace fs = std::filesystem;

namespace {

class FlexNetworkTest : public GraphDrawingTest {
protected:
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }
    // A duct from (from, 0, 0) to (from + 10, 0, 0), its connectors styled.
    ZkDbObjectId addDuct(double from) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
        run->syncConnectionComponents(styleId, 0);
        return append(run);
    }
    // A flexible duct of two lines from (10,0,0) over (15,2,0) to (20,0,0), joined to the end
    // of a and the start of b.
    ZkDbObjectId addFlex(const ZkDbObjectId& a, const ZkDbObjectId& b) {
        auto* flex = new TevbDbDuctFlex;
        const ZkGePoint3d p[] = {{10, 0, 0}, {15, 2, 0}, {20, 0, 0}};
        for (int32_t i = 0; i < 2; ++i) {
            std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
            EXPECT_EQ(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), Zkad::eOk);
        }
        EXPECT_EQ(flex->updateJointCuts(), Zkad::eOk);
        flex->syncConnectionComponents(styleId, 0);
        EXPECT_EQ(flex->setStartConnection(a, 2), Zkad::eOk);
        EXPECT_EQ(flex->setEndConnection(b, 1), Zkad::eOk);
        EXPECT_EQ(flex->setConnected(true), Zkad::eOk);
        return append(flex);
    }
};

} // namespace

// A flexible duct between two ducts joins both in the graph, follows a moved duct, and a saved
// A moved duct tells the objects that refer to it: the flexible duct joined to it follows on
// its own, at whichever end; one that keeps no connections stays.
TEST_F(FlexNetworkTest, AMovedDuctIsFollowedWithoutBeingAsked) {
    const ZkDbObjectId a = addDuct(0), b = addDuct(20);
    const ZkDbObjectId flex = addFlex(a, b);
    auto ends = [&](ZkGePoint3d& s, ZkGePoint3d& e) {
        ZkDbObjectPointer<TevbDbDuctFlex> f(flex, ZkDb::kForRead);
        ASSERT_EQ(f->getStartPoint(s), Zkad::eOk);
        ASSERT_EQ(f->getEndPoint(e), Zkad::eOk);
    };
    ZkGePoint3d s, e;
    moveTo(b, ZkGePoint3d(25, 0, 0));
    ends(s, e);
    EXPECT_NEAR(e.distanceTo(ZkGePoint3d(25, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(s.distanceTo(ZkGePoint3d(10, 0, 0)), 0.0, 1e-9);
    moveTo(a, ZkGePoint3d(0, 3, 0));
    ends(s, e);
    EXPECT_NEAR(s.distanceTo(ZkGePoint3d(10, 3, 0)), 0.0, 1e-9);
    EXPECT_NEAR(e.distanceTo(ZkGePoint3d(25, 0, 0)), 0.0, 1e-9);
    EXPECT_TRUE(joined(a, flex));
    EXPECT_TRUE(joined(flex, b));
    {
        ZkDbObjectPointer<TevbDbDuctFlex> f(flex, ZkDb::kForWrite);
        ASSERT_EQ(f->setConnected(false), Zkad::eOk);
    }
    moveTo(b, ZkGePoint3d(30, 0, 0));
    ends(s, e);
    EXPECT_NEAR(e.distanceTo(ZkGePoint3d(25, 0, 0)), 0.0, 1e-9);
}

// drawing reopens to the same graph.
TEST_F(FlexNetworkTest, AFlexibleDuctBetweenTwoDuctsJoinsFollowsAndReopens) {
    const ZkDbObjectId a = addDuct(0), b = addDuct(20);
    const ZkDbObjectId flex = addFlex(a, b);
    EXPECT_TRUE(joined(a, flex));
    EXPECT_TRUE(joined(flex, b));
    EXPECT_FALSE(joined(a, b));

    moveTo(b, ZkGePoint3d(25, 0, 0));
    {
        ZkDbObjectPointer<TevbDbDuctFlex> f(flex, ZkDb::kForWrite);
        ASSERT_EQ(f->onReferenceNotification(b), Zkad::eOk);
        ASSERT_TRUE(f->getImpForRead()->connectionsChanged());
        ASSERT_EQ(f->setDoubleLineSpacing(1.0), Zkad::eOk); // a modified close follows
    }
    {
        ZkDbObjectPointer<TevbDbDuctFlex> f(flex, ZkDb::kForRead);
        ZkGePoint3d e;
        ASSERT_EQ(f->getEndPoint(e), Zkad::eOk);
        EXPECT_NEAR(e.distanceTo(ZkGePoint3d(25, 0, 0)), 0.0, 1e-9);
    }
    EXPECT_TRUE(joined(flex, b));
    const std::set<GraphEdge> before = connectorEdges(db.get());

    const fs::path dir = fs::path(::testing::TempDir()) /
                         (std::string("flex_network_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const std::string file = (dir / "flex.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(file, reopened), Zkad::eOk);
    registerAsOpened(reopened.get());
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    {
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, reopened->getObjectId(flex.handle()), ZkDb::kForRead),
                  Zkad::eOk);
        EXPECT_NE(TevbDbDuctFlex::cast(obj), nullptr);
        obj->close();
    }
    reopened.reset();

    // A fresh host process lists the flexible duct with its pattern lines.
    std::string output;
    const std::string command =
        std::string(VELLUM_BIN_DIR) + "/vellumhost info " + file + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    EXPECT_NE(output.find("TevbDbDuctFlex"), std::string::npos) << output;
    EXPECT_NE(output.find("Double-line pattern"), std::string::npos) << output;
    fs::remove_all(dir);
}

// A sample drawing: a flexible duct between two ducts, a flexible pipe and a duct custom
// fitting, each with round profiles; it reopens with every member and a fresh host process
// renders it in the plan and model views, and refuses kinds its configuration does not list
// (the sample program adds the 1-line and haloed-line kinds to the drawing it writes).
TEST_F(FlexNetworkTest, SampleDrawingRendersInEveryViewKind) {
    services->getDatabaseData(db.get())->openProcessed = true;
    const int refused = sampleRefusedSteps();
    const SampleFlexRuns sample = sampleBuildFlexRuns(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    const ZkDbObjectId a = sample.first, b = sample.second, flex = sample.flex, pipe = sample.pipe,
                       custom = sample.custom;
    // The ducts meet the flexible duct's ends, (10,0,0) and (20,0,0), and do not run past them.
    {
        ZkDbObjectPointer<TevbDbDuct> first(a, ZkDb::kForRead), second(b, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbDuctFlex> between(flex, ZkDb::kForRead);
        ZkGePoint3d start, end;
        ASSERT_EQ(between->getStartPoint(start), Zkad::eOk);
        ASSERT_EQ(between->getEndPoint(end), Zkad::eOk);
        EXPECT_NEAR(first->getImpForRead()->getEndPoint().distanceTo(start), 0.0, 1e-9);
        EXPECT_NEAR(second->getImpForRead()->getStartPoint().distanceTo(end), 0.0, 1e-9);
    }
    const fs::path dir = fs::path(::testing::TempDir()) / "flex_sample_drawing";
    fs::create_directories(dir);
    const std::string file = (dir / "flex_sample.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    {
        std::unique_ptr<ZkDbDatabase> reopened;
        ASSERT_EQ(zkdbOpenDrawingFile(file, reopened), Zkad::eOk);
        for (const ZkDbObjectId& id : {flex, pipe, custom}) {
            ZkDbObject* obj = nullptr;
            ASSERT_EQ(zkdbOpenObject(obj, reopened->getObjectId(id.handle()), ZkDb::kForRead),
                      Zkad::eOk);
            EXPECT_NE(TevbDbMultiSegment::cast(obj), nullptr);
            obj->close();
        }
    }
    // The drawing's view kinds are the standard ones: its display configuration lists no
    // other, and another kind is refused (with the usage status 2) rather than drawn as some
    // representation of the members.
    for (const char* view : {"plan", "model", "11", "15"}) {
        SCOPED_TRACE(view);
        const bool standard = view[0] == 'p' || view[0] == 'm';
        const std::string svg = (dir / (std::string("flex_") + view + ".svg")).string();
        const std::string command = std::string(VELLUM_BIN_DIR) + "/vellumhost render " + file +
                                    " --view " + view + " -o " + svg + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), standard ? 0 : 2);
        EXPECT_EQ(fs::exists(svg) && fs::file_size(svg) > 200, standard);
    }
    fs::remove_all(dir);
}

} // namespace flex_flexnetwork_test
