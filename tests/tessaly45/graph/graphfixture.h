#pragma once

#include "support/drawing.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/member.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Connector styles for graph tests: every style names the default rule set and lets any two
// connectors of it connect. The test installs the graph's calls with these style calls behind
// them, and puts back what was installed before.
class GraphTestStyles : public TevbMemberConnectivity {
public:
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember&,
                         const TevbConnectionComponentMember&) const override {
        return !styleId.isNull() && ruleSetName == TevbRgGraphManager::defaultCollectionName();
    }
    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        if (styleId.isNull()) return Zkad::eNullObjectId;
        names.push_back(TevbRgGraphManager::defaultCollectionName());
        return Zkad::eOk;
    }
};

// A connector edge of the default collection: from member and key to member and key, by
// handle, so that two drawings' graphs compare.
using GraphEdge = std::tuple<uint64_t, int32_t, uint64_t, int32_t>;

// A drawing whose graph follows it as the frame sets it up: per-drawing data made, the
// message object hearing every member, graph tracking on, stored connections not used.
class GraphDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = TessalyServices::instance();
        ASSERT_NE(services, nullptr);
        // A haloed-line drawing leaves the services' flag set for good: each test starts clear.
        services->setPlanCacheInUse(false);
        previousCalls = &tevbMemberConnectivity();
        previousStyles = tevbGraphStyleCalls();
        tevbSetMemberConnectivity(tevbGraphConnectivity());
        tevbGraphSetStyleCalls(&styles);
        previousWorking = zkdbWorkingDatabase();
        startDrawing();
    }
    // A new, empty drawing in place of the test's drawing, set up as the test's first one.
    void startDrawing() {
        if (db) services->setCurrentDatabase(nullptr);
        db = std::make_unique<ZkDbDatabase>();
        zkdbSetWorkingDatabase(db.get());
        prepare(db.get());
        styleId = db->namedObjectsDictionaryId();
    }
    void TearDown() override {
        services->setCurrentDatabase(nullptr);
        services->setPlanCacheInUse(false);
        db.reset();
        zkdbSetWorkingDatabase(previousWorking);
        tevbGraphSetStyleCalls(previousStyles);
        tevbSetMemberConnectivity(previousCalls);
    }

    // A drawing just read from a file registered as the frame registers an opened drawing:
    // stored connections in use while its members are registered, then tracking on and the
    // flag off.
    void registerAsOpened(ZkDbDatabase* d) {
        prepare(d);
        manager(d)->setCollectionsFlag(true);
        data(d)->getMessageObject()->setGraphTracking(false);
        services->processMemberUpdates(d, 0);
        manager(d)->setCollectionsFlag(false);
    }

    // The drawing saved to a file of the test's own and opened from it that many times, none of
    // the opens registered; empty, with a failure, when the save or an open fails.
    std::vector<std::unique_ptr<ZkDbDatabase>> savedAndReadBack(ZkDbDatabase* saved, size_t opens) {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(::testing::TempDir()) /
                             (std::string("graph_reopen_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        const std::string file = (dir / "network.zdw").string();
        std::vector<std::unique_ptr<ZkDbDatabase>> read(opens);
        bool ok = zkdbSaveDrawingFile(saved, file) == Zkad::eOk;
        for (std::unique_ptr<ZkDbDatabase>& opened : read)
            ok = ok && zkdbOpenDrawingFile(file, opened) == Zkad::eOk;
        fs::remove_all(dir);
        EXPECT_TRUE(ok) << file;
        if (!ok) read.clear();
        return read;
    }

    // The drawing saved to a file of the test's own and opened again, registered as the frame
    // registers an opened drawing; null, with a failure, when the save or the open fails.
    std::unique_ptr<ZkDbDatabase> savedAndReopened(ZkDbDatabase* saved) {
        std::vector<std::unique_ptr<ZkDbDatabase>> read = savedAndReadBack(saved, 1);
        if (read.empty()) return nullptr;
        registerAsOpened(read.front().get());
        return std::move(read.front());
    }

    void prepare(ZkDbDatabase* d) {
        TevbDatabaseDataTessaly* data = services->getDatabaseData(d);
        ASSERT_NE(data, nullptr);
        data->getMessageObject()->subscribeClasses({TevbDbBuildingServiceMember::desc()});
        data->getMessageObject()->setGraphTracking(true);
        data->graphManager()->setCollectionsFlag(false);
    }

    TevbDatabaseDataTessaly* data(ZkDbDatabase* d = nullptr) {
        return services->getDatabaseData(d ? d : db.get());
    }
    TevbRgGraphManager* manager(ZkDbDatabase* d = nullptr) { return data(d)->graphManager(); }
    TevbRgGraphCollection* standard(ZkDbDatabase* d = nullptr) {
        return manager(d)->findCollection(TevbRgGraphManager::defaultCollectionName());
    }
    TevbRgNodeGroup* group(const ZkDbObjectId& id) { return standard()->findGroup(id); }

    // A member with a connector at each point (in the block's coordinates), shifted by `at`,
    // appended to a block (model space by default). As a drawn member, it is located at its
    // first connector and its connector points are relative to that location, so its extents
    // are those of its connectors. A null style leaves its connectors without rule sets.
    ZkDbObjectId addMember(const std::vector<ZkGePoint3d>& points,
                           const ZkGePoint3d& at = ZkGePoint3d::kOrigin,
                           ZkDbObjectId block = ZkDbObjectId(), bool styled = true) {
        auto* member = new TevbDbBuildingServiceMember;
        TevbImpBuildingServiceMember* imp = member->getImpForWrite();
        const ZkGePoint3d first = points.empty() ? ZkGePoint3d::kOrigin : points.front();
        imp->setLocation(first + at.asVector());
        for (size_t i = 0; i < points.size(); ++i)
            imp->addConnector(static_cast<int32_t>(i + 1),
                              ZkGePoint3d::kOrigin + (points[i] - first));
        member->syncConnectionComponents(styled ? styleId : ZkDbObjectId(), 0);
        if (block.isNull()) block = db->modelSpaceId();
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(block, ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, member), Zkad::eOk);
        member->close();
        return id;
    }
    // A new, empty block of that name, its base point at the origin.
    ZkDbObjectId addBlock(const std::string& name) {
        ZkDbObjectId id;
        EXPECT_EQ(zkdbCreateBlock(db.get(), name, ZkGePoint3d::kOrigin, id), Zkad::eOk) << name;
        return id;
    }
    // A reference in model space that shows the block at `at`.
    ZkDbObjectId addReference(const ZkDbObjectId& block, const ZkGePoint3d& at) {
        return testAppendToBlock(db->modelSpaceId(), new ZkDbBlockReference(at, block));
    }
    ZkDbObjectId addPipe(double from, double to) {
        return addMember({ZkGePoint3d(from, 0, 0), ZkGePoint3d(to, 0, 0)});
    }
    // Moves the member's location (its first connector) to `at`.
    void moveTo(const ZkDbObjectId& id, const ZkGePoint3d& at) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
        ASSERT_TRUE(m);
        m->getImpForWrite()->setLocation(at);
    }
    void erase(const ZkDbObjectId& id, bool erasing = true) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite, true);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->erase(erasing), Zkad::eOk);
    }

    // Whether the member-level edge a -> b exists in the default collection.
    bool joined(const ZkDbObjectId& a, const ZkDbObjectId& b) {
        TevbRgNodeGroup* ga = group(a);
        TevbRgNodeGroup* gb = group(b);
        if (!ga || !gb) return false;
        const auto& s = ga->successors();
        return std::find(s.begin(), s.end(), gb) != s.end();
    }

    // Every connector edge of the default collection.
    std::set<GraphEdge> connectorEdges(ZkDbDatabase* d) {
        std::set<GraphEdge> edges;
        TevbRgNodeMap* map = standard(d)->getConnectorGraph();
        for (int32_t i = 0; i < map->getNodeCount(); ++i) {
            TevbRgNode* n = map->getNode(i);
            for (TevbRgNode* s : n->successors())
                edges.emplace(n->getObjectId().handle(), n->getComponent()->getKey(),
                              s->getObjectId().handle(), s->getComponent()->getKey());
        }
        return edges;
    }

    TessalyServices* services = nullptr;
    GraphTestStyles styles;
    TevbMemberConnectivity* previousStyles = nullptr;
    TevbMemberConnectivity* previousCalls = nullptr;
    ZkDbDatabase* previousWorking = nullptr;
    std::unique_ptr<ZkDbDatabase> db;
    ZkDbObjectId styleId;
};
