#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/matrix3d.h"

#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace run_runnetwork_test {

namespace fs = std::filesystem;

namespace {

class RunNetworkTest : public GraphDrawingTest {
protected:
    // A run of the family's class from (from, 0, 0) to (from + 10, 0, 0), its connectors
    // styled.
    // With place, the run is carried there before it is added.
    template <class Run>
    ZkDbObjectId addRun(double from, double rotation = 0.0,
                        const ZkGeMatrix3d& place = ZkGeMatrix3d()) {
        auto* run = new Run;
        run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
        run->getImpForWrite()->setRotation(rotation);
        run->syncConnectionComponents(styleId, 0);
        run->transformBy(place);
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

// A tray whose end may join the other's side is cut at the face of the other's box its end lies
// on. Carried anywhere, its end lies on that face only within rounding, on either side of it:
// the cut is the same as the pair's at the origin, and is never lost.
TEST_F(RunNetworkTest, ATrayEndOnTheOthersBoxIsCutAtThatFaceWhereverThePairStands) {
    const ZkGeMatrix3d places[] = {
        ZkGeMatrix3d(),
        ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)) *
            ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal(), ZkGePoint3d::kOrigin),
        ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -2e6, 3e5)) *
            ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis, ZkGePoint3d::kOrigin),
        ZkGeMatrix3d::rotation(2.2, ZkGeVector3d(0, 1, 1).normal(), ZkGePoint3d::kOrigin),
    };
    for (double rotation : {-M_PI / 4, -2.0}) {
        struct Cut {
            bool on;
            ZkGeVector3d normal; // in the first tray's own coordinates
            double offset;
        };
        std::vector<Cut> cuts;
        for (const ZkGeMatrix3d& place : places) {
            const ZkDbObjectId first = addRun<TevbDbCableTray>(0, 0.0, place);
            const ZkDbObjectId second = addRun<TevbDbCableTray>(10, rotation, place);
            ASSERT_TRUE(joined(first, second));
            { ZkDbObjectPointer<TevbDbCableTray> tray(first, ZkDb::kForWrite); }
            {
                ZkDbObjectPointer<TevbDbCableTray> tray(first, ZkDb::kForRead);
                const TevbGeCurveSweep* sweep = tray->getImpForRead()->getCurveSweep();
                cuts.push_back(
                    {sweep->isEndCut(), sweep->getEndCutNormal(), sweep->getEndCutOffset()});
            }
            erase(first);
            erase(second);
        }
        // At the origin the end lies on the face it leaves through: cut there, at no distance,
        // along a face of the other tray's box.
        ASSERT_TRUE(cuts[0].on) << rotation;
        EXPECT_NEAR(cuts[0].offset, 0.0, 1e-12);
        const ZkGeVector3d along(std::cos(rotation), std::sin(rotation), 0);
        const ZkGeVector3d across(-std::sin(rotation), std::cos(rotation), 0);
        EXPECT_NEAR(std::max(std::fabs(cuts[0].normal.dotProduct(along)),
                             std::fabs(cuts[0].normal.dotProduct(across))),
                    1.0, 1e-9);
        for (size_t k = 1; k < cuts.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << ", place " << k);
            EXPECT_TRUE(cuts[k].on);
            EXPECT_NEAR(cuts[k].normal.dotProduct(cuts[0].normal), 1.0, 1e-9);
            EXPECT_NEAR(cuts[k].offset, cuts[0].offset, 1e-9);
        }
    }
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

// A point on a face, rounded to either side of it, lies on it: that face is found at no
// distance, before a farther one.
TEST(BoxFaceSearch, APointRoundedAcrossAFaceLiesOnIt) {
    const ZkGePoint3d lo(0, 0, 0), hi(10, 4, 2);
    struct Case {
        const char* name;
        ZkGePoint3d point;
        ZkGeVector3d outward;
        ZkGeVector3d normal;
    } cases[] = {
        {"outside along x", {-1e-13, 2, 1}, {1, 0, 0}, {-1, 0, 0}},
        {"inside along x", {1e-13, 2, 1}, {1, 0, 0}, {-1, 0, 0}},
        {"outside slanted", {-1e-13, 2, 1}, {1, 1, 0}, {-1, 0, 0}},
        {"outside slanted, the y face", {5, 4 + 1e-13, 1}, {-1, -1, 0}, {0, 1, 0}},
        // At a corner both faces are at no distance: the earlier axis keeps it.
        {"at a corner, rounded", {-1e-16, 1e-15, 1}, {1, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGeVector3d normal;
        double distance = -1.0;
        ASSERT_TRUE(tevbBoxFaceSearch(lo, hi, c.point, c.outward, normal, distance));
        EXPECT_EQ(normal, c.normal);
        EXPECT_NEAR(distance, 0.0, 1e-12);
    }
}

} // namespace

// A point moved by a rounding finds the face it found before, at the distance it found, unless
// two faces were as near: wherever a tray's end lies on the other's box, it is cut alike.
RC_GTEST_PROP(BoxFaceSearchProperty, ARoundingMovesNeitherTheFaceNorTheDistance, ()) {
    const auto size = [] { return *rc::gen::element(0.5, 1.0, 4.0, 2e-5, 300.0); };
    // The box of a tray in its own coordinates, where the search is made.
    const ZkGePoint3d lo(*rc::gen::element(0.0, -1.0, -30.0), *rc::gen::element(0.0, 3.0, -1e-5),
                         *rc::gen::element(0.0, -2.0));
    const ZkGePoint3d hi = lo + ZkGeVector3d(size(), size(), size());
    // A point inside, each coordinate often on a face.
    auto coordinate = [](double a, double b) {
        const int pick = *rc::gen::inRange(0, 4);
        if (pick == 0) return a;
        if (pick == 1) return b;
        return a + (b - a) * *rc::gen::inRange(0, 1001) / 1000.0;
    };
    const ZkGePoint3d p(coordinate(lo.x, hi.x), coordinate(lo.y, hi.y), coordinate(lo.z, hi.z));
    const ZkGeVector3d v(*rc::gen::inRange(-4, 5), *rc::gen::inRange(-4, 5),
                         *rc::gen::inRange(-4, 5));
    RC_PRE(!v.isZeroLength());
    // The rounding: a few units in the last place of the box's coordinates, either way.
    const double scale = std::max(
        {1.0, std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y), std::fabs(hi.z)});
    const double ulp = scale * 1e-15;
    const ZkGeVector3d nudge(ulp * *rc::gen::inRange(-4, 5), ulp * *rc::gen::inRange(-4, 5),
                             ulp * *rc::gen::inRange(-4, 5));
    ZkGeVector3d n0, n1;
    double d0 = -1.0, d1 = -1.0;
    RC_ASSERT(tevbBoxFaceSearch(lo, hi, p, v, n0, d0));
    RC_ASSERT(tevbBoxFaceSearch(lo, hi, p + nudge, v, n1, d1));
    RC_ASSERT(d0 >= 0.0);
    RC_ASSERT(std::fabs(d1 - d0) <= 1e-9 * std::max(1.0, scale));
    // Two faces as near as each other keep the earlier axis either way.
    const double u[3] = {-v.x, -v.y, -v.z};
    const double lows[3] = {lo.x, lo.y, lo.z}, highs[3] = {hi.x, hi.y, hi.z};
    const double at[3] = {p.x, p.y, p.z};
    int near = 0;
    for (int a = 0; a < 3; ++a) {
        if (u[a] == 0.0) continue;
        const double face = u[a] > 0 ? highs[a] : lows[a];
        if (std::fabs(std::fabs((face - at[a]) / u[a]) * v.length() - d0) <= 1e-9) ++near;
    }
    RC_TAG(near > 1 ? "tie" : "one face");
    RC_ASSERT(n0 == n1);
}

} // namespace run_runnetwork_test
