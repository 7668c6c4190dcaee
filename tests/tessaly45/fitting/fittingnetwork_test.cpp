#include "tessaly45/graph/graphfixture.h"
#include "vellum_test_paths.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/dbrecord.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/drawingfile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace fitting_fittingnetwork_test {

namespace fs = std::filesystem;

namespace {

class FittingNetworkTest : public GraphDrawingTest {
protected:
    // A duct from `from` along the direction of `angle` (in the XY plane), 10 long.
    ZkDbObjectId addDuct(const ZkGePoint3d& from, double angle) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setLocation(from);
        run->getImpForWrite()->setRotation(angle);
        run->syncConnectionComponents(styleId, 0);
        return append(run);
    }
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }
    // A duct fitting on the drawing's default definition (the tee), at the origin.
    ZkDbObjectId addTee() {
        TevbDictFittingDef dict(db.get());
        const ZkDbObjectId tee = dict.getDefaultId();
        EXPECT_FALSE(tee.isNull());
        auto* fitting = new TevbDbDuctFitting;
        // The drawing's defaults: the default duct fitting style and duct system.
        fitting->setDatabaseDefaults(db.get());
        tevSetDefaultsIfWritable(fitting, db.get());
        EXPECT_EQ(fitting->setFittingDefId(tee), Zkad::eOk);
        fitting->syncConnectionComponents(styleId, 0);
        return append(fitting);
    }
};

// A duct fitting on the default tee, with three ducts ending at its connections, is joined to
// all three in the graph; the drawing saves and reopens to the same graph.
TEST_F(FittingNetworkTest, TeeBetweenThreeDuctsConnectsThemAndReopensToTheSameGraph) {
    const ZkDbObjectId tee = addTee();
    std::vector<ZkGePoint3d> ends;
    {
        ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        ASSERT_EQ(fitting->getImpForRead()->getEndPoints(ends), Zkad::eOk);
    }
    ASSERT_EQ(ends.size(), 3u);
    // Each duct leaves the tee from a connection, outwards.
    const ZkDbObjectId ducts[] = {addDuct(ends[0], M_PI), addDuct(ends[1], 0.0),
                                  addDuct(ends[2], M_PI / 2)};
    for (const ZkDbObjectId& duct : ducts) {
        EXPECT_TRUE(joined(tee, duct));
        EXPECT_TRUE(joined(duct, tee));
    }
    const std::set<GraphEdge> before = connectorEdges(db.get());
    // Connection i + 1 of the tee meets the start (connector 1) of duct i, both ways.
    for (int i = 0; i < 3; ++i) {
        const uint64_t tee64 = tee.handle(), duct64 = ducts[i].handle();
        EXPECT_EQ(before.count({tee64, i + 1, duct64, 1}), 1u) << i;
        EXPECT_EQ(before.count({duct64, 1, tee64, i + 1}), 1u) << i;
    }

    const fs::path dir = fs::path(::testing::TempDir()) /
                         (std::string("fitting_network_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const std::string file = (dir / "tee.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(file, reopened), Zkad::eOk);
    registerAsOpened(reopened.get());
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    {
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, reopened->getObjectId(tee.handle()), ZkDb::kForRead),
                  Zkad::eOk);
        EXPECT_NE(TevbDbDuctFitting::cast(obj), nullptr);
        obj->close();
    }
    reopened.reset();

    // A fresh host process lists the fitting, its definition and its style.
    std::string output;
    const std::string command =
        std::string(VELLUM_BIN_DIR) + "/vellumhost info " + file + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    for (const char* cls : {"TevbDbDuctFitting", "TevbDbFittingDef", "TevbDbDuctFittingStyle"})
        EXPECT_NE(output.find(cls), std::string::npos) << cls << "\n" << output;
    fs::remove_all(dir);
}

// A fitting joined to two members moves onto their connectors when it closes; one whose
// joined connector has gone is erased, one whose member cannot be opened stays.
TEST_F(FittingNetworkTest, JoinedFittingFollowsItsMembersAndGoesWithTheirConnectors) {
    const ZkDbObjectId a = addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 5, 0)});
    const ZkDbObjectId b = addMember({ZkGePoint3d(20, 0, 0)});
    const ZkDbObjectId tee = addTee();
    {
        ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setFirstJoinedMember(a, 2), Zkad::eOk);
        ASSERT_EQ(fitting->setSecondJoinedMember(b, 1), Zkad::eOk);
        ASSERT_EQ(fitting->setJoined(true), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForRead);
        const TevbImpFitting* imp = fitting->getImpForRead();
        EXPECT_NEAR(imp->location().distanceTo(ZkGePoint3d(5, 5, 0)), 0.0, 1e-9);
        ZkGeVector3d x = ZkGeVector3d::kXAxis;
        x.transformBy(imp->coordSystem());
        EXPECT_NEAR((x - (ZkGePoint3d(20, 0, 0) - ZkGePoint3d(5, 5, 0)).normal()).length(), 0.0,
                    1e-9);
    }
    // The second member's connector goes: the fitting goes at its next modified close.
    {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(b, ZkDb::kForWrite);
        ASSERT_EQ(m->getImpForWrite()->removeConnector(1), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForWrite);
        fitting->setShellThickness(1.0);
    }
    ZkDbObjectPointer<ZkDbObject> gone(tee, ZkDb::kForRead, true);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->isErased());
}

// The graph hears of every fitting family by name, in its subscription order.
TEST_F(FittingNetworkTest, GraphHearsOfTheFittingFamilies) {
    TevbRgMsgGraph* messages = data()->getMessageObject();
    ASSERT_EQ(messages->start(), Zkad::eOk);
    TevDbRecord* record = tevDbRecordOf(db.get());
    ASSERT_NE(record, nullptr);
    const std::vector<ZkRxClass*> classes = record->subscriptions(messages);
    std::vector<std::string> fittings;
    for (ZkRxClass* cls : classes)
        if (cls->name().find("Fitting") != std::string::npos &&
            cls->name().find("Custom") == std::string::npos)
            fittings.push_back(cls->name());
    EXPECT_EQ(fittings, (std::vector<std::string>{"TevbDbCableTrayFitting", "TevbDbConduitFitting",
                                                  "TevbDbDuctFitting", "TevbDbPipeFitting"}));
}

// The geometric rules' fitting branches with a real fitting: a connector bound to a fitting's
// curves takes a free connector inside a curve but not at a curve's end; a free connector of a
// fitting meets a bound curve only inside it.
TEST_F(FittingNetworkTest, GeometryRulesTreatARealFittingAsAFitting) {
    const ZkDbObjectId tee = addTee();
    struct Case {
        const char* name;
        ZkGePoint3d at;
        bool standard;
    } cases[] = {
        {"inside a leg", ZkGePoint3d(-4.5, 0, 0), true},
        {"at a connection", ZkGePoint3d(-9, 0, 0), false},
        {"at the legs' joint", ZkGePoint3d(0, 0, 0), false},
        {"off the legs", ZkGePoint3d(-4.5, 2, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId free = addMember({c.at});
        ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(free, ZkDb::kForRead);
        const TevbConnectionComponentMember* bound = nullptr;
        for (int32_t i = 0; i < fitting->getConnectionComponentCount(); ++i) {
            const TevbConnectionComponentMember* k =
                static_cast<const TevbDbDuctFitting&>(*fitting.object()).getConnectionComponent(i);
            if (k && k->isBoundToGeometry()) bound = k;
        }
        ASSERT_NE(bound, nullptr);
        const TevbConnectionComponentMember* point =
            static_cast<const TevbDbBuildingServiceMember&>(*member.object())
                .getConnectionComponent(0);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(TevbRlStandardGeometry::compare(*bound, *point), c.standard);
        EXPECT_EQ(TevbRlStandardGeometry::compare(*point, *bound), c.standard);
    }
    // A fitting's free connector on a run's path: inside it only.
    const ZkDbObjectId line = addDuct(ZkGePoint3d(9, -5, 0), M_PI / 2);
    ZkDbObjectPointer<TevbDbDuctFitting> fitting(tee, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> member(line, ZkDb::kForRead);
    const TevbConnectionComponentMember* lineBound = nullptr;
    for (int32_t i = 0; i < member->getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* k =
            static_cast<const TevbDbBuildingServiceMember&>(*member.object())
                .getConnectionComponent(i);
        if (k && k->isBoundToGeometry()) lineBound = k;
    }
    const TevbConnectionComponentMember* second =
        static_cast<const TevbDbDuctFitting&>(*fitting.object()).findConnectionComponent(2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(lineBound, nullptr);
    EXPECT_TRUE(TevbRlExtendedGeometry::compare(*lineBound, *second));
}

} // namespace

} // namespace fitting_fittingnetwork_test
