#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "zk/db/drawingfile.h"

#include <cmath>
#include <filesystem>

namespace run_runnetwork_test {

namespace fs = std::filesystem;

namespace {

class RunNetworkTest : public GraphDrawingTest {
protected:
    // A run of the family's class from (from, 0, 0) to (from + 10, 0, 0), its connectors
    // styled.
    template <class Run> ZkDbObjectId addRun(double from, double rotation = 0.0) {
        auto* run = new Run;
        run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
        run->getImpForWrite()->setRotation(rotation);
        run->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }
};

// Runs of every family joined end to end find each other, and a saved drawing of them reopens
// to the same graph.
TEST_F(RunNetworkTest, ConnectedRunsOfEveryFamilySaveReopenAndRebuildTheirGraph) {
    const ZkDbObjectId ids[] = {addRun<TevbDbDuct>(0), addRun<TevbDbPipe>(10),
                                addRun<TevbDbCableTray>(20), addRun<TevbDbConduit>(30)};
    for (size_t i = 0; i + 1 < std::size(ids); ++i) {
        EXPECT_TRUE(joined(ids[i], ids[i + 1])) << i;
        EXPECT_TRUE(joined(ids[i + 1], ids[i])) << i;
    }
    const std::set<GraphEdge> before = connectorEdges(db.get());
    // The end of each run meets the start of the next, both ways.
    for (size_t i = 0; i + 1 < std::size(ids); ++i) {
        EXPECT_EQ(before.count({ids[i].handle(), 2, ids[i + 1].handle(), 1}), 1u) << i;
        EXPECT_EQ(before.count({ids[i + 1].handle(), 1, ids[i].handle(), 2}), 1u) << i;
    }

    const fs::path dir = fs::path(::testing::TempDir()) /
                         (std::string("run_network_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const std::string file = (dir / "runs.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(file, reopened), Zkad::eOk);
    registerAsOpened(reopened.get());
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    // The runs come back as their classes.
    for (size_t i = 0; i < std::size(ids); ++i) {
        const ZkDbObjectId id = reopened->getObjectId(ids[i].handle());
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, id, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(tevbRunFamilyOf(obj), &tevbRunFamilies()[i]);
        obj->close();
    }
    reopened.reset();
    fs::remove_all(dir);
}

// Styles under which only the ends of runs meet: a connector bound to a run's geometry (its
// side) joins nothing.
class EndsOnlyStyles : public GraphTestStyles {
public:
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember& a,
                         const TevbConnectionComponentMember& b) const override {
        return !a.isBoundToGeometry() && !b.isBoundToGeometry() &&
               GraphTestStyles::styleMayConnect(styleId, ruleSetName, a, b);
    }
};

// Trays that meet end to end at an angle are cut on the plane that halves the angle; trays in
// line are not cut. Where a tray's end may also join the other's side, the cut follows the
// face of the other's box it leaves through.
TEST_F(RunNetworkTest, TraysMeetingAtAnAngleGetEndCutsCollinearOnesNone) {
    EndsOnlyStyles endsOnly;
    struct Case {
        const char* name;
        double rotation; // of the second tray, which starts where the first ends
        bool sides;      // side connectors join too
        bool cut;
        ZkGeVector3d normal; // of the first tray's end cut, in its own coordinates
        bool atJoint;        // the cut passes through the joint
    } cases[] = {
        {"in line", 0.0, false, false, {}, true},
        {"square", M_PI / 2, false, true, {std::cos(M_PI / 4), std::sin(M_PI / 4), 0}, true},
        {"oblique", M_PI / 4, false, true, {std::cos(M_PI / 8), std::sin(M_PI / 8), 0}, true},
        {"square into a side", M_PI / 2, true, true, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tevbGraphSetStyleCalls(c.sides ? static_cast<GraphTestStyles*>(&styles) : &endsOnly);
        const ZkDbObjectId first = addRun<TevbDbCableTray>(0);
        const ZkDbObjectId second = addRun<TevbDbCableTray>(10, c.rotation);
        ASSERT_TRUE(joined(first, second));
        {
            // A write close of the first tray recomputes its cuts.
            ZkDbObjectPointer<TevbDbCableTray> tray(first, ZkDb::kForWrite);
        }
        {
            ZkDbObjectPointer<TevbDbCableTray> tray(first, ZkDb::kForRead);
            const TevbGeCurveSweep* sweep = tray->getImpForRead()->getCurveSweep();
            EXPECT_FALSE(sweep->isStartCut());
            EXPECT_EQ(sweep->isEndCut(), c.cut);
            if (c.cut) {
                EXPECT_NEAR(sweep->getEndCutNormal().dotProduct(c.normal), 1.0, 1e-9);
                if (c.atJoint) {
                    EXPECT_NEAR(sweep->getEndCutOffset(), 0.0, 1e-9);
                } else {
                    EXPECT_GT(sweep->getEndCutOffset(), 0.0);
                }
            }
        }
        erase(first);
        erase(second);
    }
    tevbGraphSetStyleCalls(&styles);
}

// A tray refreshes the trays joined to it (not other runs), with the graph's updates held
// meanwhile and the hold released as it was.
TEST_F(RunNetworkTest, TrayRefreshesTheTraysJoinedToIt) {
    const ZkDbObjectId pipe = addRun<TevbDbPipe>(-10);
    const ZkDbObjectId first = addRun<TevbDbCableTray>(0);
    const ZkDbObjectId second = addRun<TevbDbCableTray>(10);
    ASSERT_TRUE(joined(first, second));
    ASSERT_TRUE(joined(first, pipe));
    auto changes = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        return run->graphicsChangeCount();
    };
    const unsigned secondBefore = changes(second), pipeBefore = changes(pipe);
    for (bool held : {false, true}) {
        manager()->setSuspendFlag(held);
        ZkDbObjectPointer<TevbDbCableTray> tray(first, ZkDb::kForRead);
        EXPECT_EQ(tray->refreshConnectedTrays(), Zkad::eOk);
        EXPECT_EQ(manager()->getSuspendFlag(), held);
    }
    manager()->setSuspendFlag(false);
    EXPECT_EQ(changes(second), secondBefore + 2);
    EXPECT_EQ(changes(pipe), pipeBefore);
}

// The face a point inside a box leaves through going against the outward direction.
TEST(BoxFaceSearch, FindsTheNearestFaceAndFailsWithoutADirection) {
    const ZkGePoint3d lo(0, 0, 0), hi(10, 4, 2);
    struct Case {
        const char* name;
        ZkGePoint3d point;
        ZkGeVector3d outward;
        bool found;
        ZkGeVector3d normal;
        double distance;
    } cases[] = {
        {"along -x", {3, 2, 1}, {1, 0, 0}, true, {-1, 0, 0}, 3.0},
        {"along +x", {3, 2, 1}, {-1, 0, 0}, true, {1, 0, 0}, 7.0},
        // The nearer face along a slanted direction wins.
        {"slanted", {3, 1, 1}, {1, 1, 0}, true, {0, -1, 0}, std::sqrt(2.0)},
        {"outside", {30, 2, 1}, {1, 0, 0}, false, {}, 0.0},
        // No axis carries a zero direction: no face, no cut.
        {"no direction", {3, 2, 1}, {0, 0, 0}, false, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGeVector3d normal(9, 9, 9);
        double distance = 99.0;
        EXPECT_EQ(tevbBoxFaceSearch(lo, hi, c.point, c.outward, normal, distance), c.found);
        if (c.found) {
            EXPECT_EQ(normal, c.normal);
            EXPECT_NEAR(distance, c.distance, 1e-9);
        } else {
            EXPECT_EQ(distance, 99.0);
        }
    }
}

} // namespace

} // namespace run_runnetwork_test
