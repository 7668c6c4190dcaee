#include "graphfixture.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graphiterator.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/dbrecord.h"
#include "tessaly45/run/runs.h"
#include "zk/db/blockreference.h"
#include "zk/ge/line3d.h"

namespace graph_graphdrawing_test {

TEST_F(GraphDrawingTest, TwoPipesDrawnEndToEndConnectBothWays) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    EXPECT_TRUE(joined(a, b));
    EXPECT_TRUE(joined(b, a));
    // Connector level: a's second connector and b's first, both ways, nothing else.
    EXPECT_EQ(connectorEdges(db.get()), (std::set<GraphEdge>{{a.handle(), 2, b.handle(), 1},
                                                             {b.handle(), 1, a.handle(), 2}}));
    // The members answer through the graph.
    ZkDbObjectPointer<TevbDbBuildingServiceMember> pa(a, ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(pa->getObjectsConnectedAtIndex(2, ids), Zkad::eOk);
    EXPECT_EQ(ids, std::vector<ZkDbObjectId>{b});
    ids.clear();
    EXPECT_EQ(pa->getObjectsConnectedAtIndex(1, ids), Zkad::eOk);
    EXPECT_TRUE(ids.empty());
}

// Asking what is connected at a point changes nothing: a member open for read answers it.
TEST_F(GraphDrawingTest, ObjectsConnectedAtAPointAnswerOnAReadOpen) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> pa(a, ZkDb::kForRead);
    ASSERT_TRUE(pa);
    const struct {
        ZkGePoint3d point;
        std::vector<ZkDbObjectId> expected;
    } cases[] = {
        {ZkGePoint3d(10, 0, 0), {b}}, // the shared end
        {ZkGePoint3d(0, 0, 0), {}},   // a's free end
        {ZkGePoint3d(5, 0, 0), {}},   // no connector there
    };
    for (const auto& c : cases) {
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(pa->getObjectsConnectedAtPoint(c.point, ids), Zkad::eOk);
        EXPECT_EQ(ids, c.expected) << c.point.x;
    }
}

TEST_F(GraphDrawingTest, PipesApartOrWithoutRuleSetsStayUnjoined) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId far = addPipe(13, 20);
    ZkDbObjectId unstyled = addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0)},
                                      ZkGePoint3d::kOrigin, ZkDbObjectId(), false);
    EXPECT_FALSE(joined(a, far));
    EXPECT_EQ(group(unstyled), nullptr);
    EXPECT_TRUE(connectorEdges(db.get()).empty());
}

TEST_F(GraphDrawingTest, MovingOnePipeApartDisconnectsAndMovingBackReconnects) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    moveTo(b, ZkGePoint3d(30, 0, 0));
    EXPECT_FALSE(joined(a, b));
    EXPECT_FALSE(joined(b, a));
    EXPECT_TRUE(connectorEdges(db.get()).empty());
    EXPECT_NE(group(b), nullptr);
    moveTo(b, ZkGePoint3d(10, 0, 0));
    EXPECT_TRUE(joined(a, b));
    EXPECT_TRUE(joined(b, a));
}

TEST_F(GraphDrawingTest, ErasingRemovesTheNodeAndUnerasingRestoresIt) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    const int32_t connectorNodes = standard()->getConnectorGraph()->getNodeCount();
    erase(b);
    EXPECT_EQ(group(b), nullptr);
    EXPECT_EQ(standard()->getMemberGraph()->findNode(b), nullptr);
    EXPECT_EQ(standard()->getConnectorGraph()->getNodeCount(), connectorNodes - 2);
    EXPECT_TRUE(group(a)->successors().empty());
    std::vector<TevObjectPath> paths;
    EXPECT_EQ(data()->getMemberIndex()->getPaths(b, paths), Zkad::eKeyNotFound);
    erase(b, false);
    ASSERT_NE(group(b), nullptr);
    EXPECT_TRUE(joined(a, b));
    EXPECT_TRUE(joined(b, a));
    EXPECT_EQ(data()->getMemberIndex()->getPaths(b, paths), Zkad::eOk);
}

// A collection that goes takes its graph whole: each connector forgets the nodes of that graph
// and keeps those of the others, and the graph that stays still follows erases.
TEST_F(GraphDrawingTest, ACollectionDroppedWholeLeavesTheOtherGraphsAsTheyWere) {
    const std::vector<ZkDbObjectId> ids{addPipe(0, 10), addPipe(10, 20), addPipe(20, 30)};
    // The nodes each connector of each member names, in member and connector order.
    auto connectorNodes = [&] {
        std::vector<std::vector<TevbRgNode*>> all;
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForRead);
            const TevbDbBuildingServiceMember* m = open.object();
            for (int32_t i = 0; m && i < m->getConnectionComponentCount(); ++i) {
                all.emplace_back();
                m->getConnectionComponent(i)->getNodes(all.back());
            }
        }
        return all;
    };
    const auto nodesBefore = connectorNodes();
    const std::set<GraphEdge> edgesBefore = connectorEdges(db.get());
    ASSERT_EQ(nodesBefore.size(), 6u);

    ASSERT_EQ(manager()->addCollection("Dropped whole"), Zkad::eOk);
    TevbRgGraphCollection* dropped = manager()->findCollection("Dropped whole");
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForRead);
        ASSERT_EQ(dropped->addMember(m.object()), Zkad::eOk);
    }
    // Joined end to end as the default graph joins them (the test styles connect in the
    // default rule set only).
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        TevbRgNodeGroup* from = dropped->findGroup(ids[i]);
        TevbRgNodeGroup* to = dropped->findGroup(ids[i + 1]);
        for (auto [x, y] : {std::pair{from, to}, std::pair{to, from}})
            dropped->getMemberGraph()->addEdge(x, y);
        TevbRgNode* end = from->getSubNode(1);
        TevbRgNode* start = to->getSubNode(0);
        end->getGraph()->addEdge(end, start);
        end->getGraph()->addEdge(start, end);
    }
    ASSERT_EQ(dropped->findGroup(ids[1])->getSuccessorCount(), 2);
    for (const auto& nodes : connectorNodes())
        EXPECT_EQ(nodes.size(), 2u);

    ASSERT_EQ(manager()->removeCollection("Dropped whole"), Zkad::eOk);
    EXPECT_EQ(connectorNodes(), nodesBefore);
    EXPECT_EQ(connectorEdges(db.get()), edgesBefore);
    erase(ids[1]);
    EXPECT_TRUE(group(ids[0])->successors().empty());
    EXPECT_TRUE(group(ids[2])->predecessors().empty());
}

TEST_F(GraphDrawingTest, UndoLeavesTheGraphAsItWas) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 2u);

    db->setUndoRecording(true);
    moveTo(b, ZkGePoint3d(30, 0, 0));
    ASSERT_FALSE(joined(a, b));
    EXPECT_EQ(db->undo(), Zkad::eOk);
    EXPECT_EQ(connectorEdges(db.get()), before);
    EXPECT_TRUE(joined(a, b));
    EXPECT_TRUE(joined(b, a));

    db->setUndoRecording(true);
    erase(a);
    ASSERT_EQ(group(a), nullptr);
    EXPECT_EQ(db->undo(), Zkad::eOk);
    EXPECT_EQ(connectorEdges(db.get()), before);
    EXPECT_FALSE(manager()->getSuspendFlag());
    db->setUndoRecording(false);
}

TEST_F(GraphDrawingTest, WithTrackingOffNoticesChangeNeitherGraphNorIndex) {
    data()->getMessageObject()->setGraphTracking(false);
    ZkDbObjectId a = addPipe(0, 10);
    EXPECT_EQ(group(a), nullptr);
    EXPECT_EQ(data()->getMemberIndex()->size(), 0u);
}

TEST_F(GraphDrawingTest, AMemberInsideABlockReferenceIsFoundThroughItsPath) {
    const ZkDbObjectId blockId = addBlock("RISER");
    // Tracking is off while the drawing is registered, as when it is opened.
    data()->getMessageObject()->setGraphTracking(false);
    ZkDbObjectId nested =
        addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 5)}, ZkGePoint3d::kOrigin, blockId);
    const ZkDbObjectId reference = addReference(blockId, ZkGePoint3d(50, 0, 0));
    ZkDbObjectId plain = addPipe(0, 10);

    services->processMemberUpdates(db.get(), 0);
    TevbRgMsgGraph* msg = data()->getMessageObject();
    EXPECT_TRUE(msg->getGraphTracking());
    EXPECT_TRUE(msg->isNestedReference(reference));
    const TevObjectPath expected(nested, {reference});
    ASSERT_NE(msg->nestedPaths(reference), nullptr);
    EXPECT_TRUE(msg->nestedPaths(reference)->contains(expected));
    std::vector<TevObjectPath> paths;
    ASSERT_EQ(data()->getMemberIndex()->getPaths(nested, paths), Zkad::eOk);
    EXPECT_EQ(paths, std::vector<TevObjectPath>{expected});
    // The index measured the member where the reference shows it.
    std::vector<TevObjectPath> found;
    data()->getMemberIndex()->queryBox(ZkGePoint3d(49, -1, 1), ZkGePoint3d(51, 1, 4), found);
    EXPECT_EQ(found, std::vector<TevObjectPath>{expected});
    EXPECT_NE(group(nested), nullptr);
    EXPECT_NE(group(plain), nullptr);
    // Both members were handed back to the drawing's record.
    std::vector<ZkDbObjectId> handed = tevDbRecordOf(db.get())->handedOffIds(msg);
    EXPECT_NE(std::find(handed.begin(), handed.end(), nested), handed.end());

    // Mode 1 ignores the reference it knows already.
    tevbRegenerationRequests().clear();
    services->processMemberUpdates(db.get(), 1);
    EXPECT_TRUE(tevbRegenerationRequests().empty());
}

TEST_F(GraphDrawingTest, ErasingABlockReferenceTakesItsNestedPathsOutOfTheIndex) {
    const ZkDbObjectId blockId = addBlock("UNIT");
    ZkDbObjectId nested = addMember({ZkGePoint3d(0, 0, 0)}, ZkGePoint3d::kOrigin, blockId);
    const ZkDbObjectId reference = addReference(blockId, ZkGePoint3d(5, 0, 0));
    services->processMemberUpdates(db.get(), 1);
    ASSERT_TRUE(data()->getMemberIndex()->contains(TevObjectPath(nested, {reference})));
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
        ref->erase();
    }
    EXPECT_EQ(data()->getMessageObject()->queuedEvent(reference), kTevbRgErased);
    services->processMemberUpdates(db.get(), 2);
    EXPECT_FALSE(data()->getMemberIndex()->contains(TevObjectPath(nested, {reference})));
    EXPECT_EQ(data()->getMessageObject()->queuedEventCount(), 0u);
}

TEST_F(GraphDrawingTest, AnAppendInABlockWhileTheDrawingIsMarkedIsIgnoredEntirely) {
    TevDbRecord* record = tevDbRecordOf(db.get());
    ASSERT_NE(record, nullptr);
    record->setStateByte(1);
    ZkDbObjectId a = addPipe(0, 10);
    record->setStateByte(0);
    EXPECT_EQ(group(a), nullptr);
    EXPECT_EQ(data()->getMemberIndex()->size(), 0u);
    EXPECT_TRUE(record->handedOffIds(data()->getMessageObject()).empty());
}

TEST_F(GraphDrawingTest, ASavedNetworkReopensToTheSameGraph) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    ZkDbObjectId c =
        addMember({ZkGePoint3d(20, 0, 0), ZkGePoint3d(30, 0, 0), ZkGePoint3d(25, 5, 0)});
    (void)a;
    (void)b;
    (void)c;
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 4u);


    const std::unique_ptr<ZkDbDatabase> reopened = savedAndReopened(db.get());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    EXPECT_TRUE(data(reopened.get())->getMessageObject()->getGraphTracking());
}

// Saved to a file of its own and opened again with the connections the file kept, as the frame
// registers an opened drawing; reopened holds the drawing.
class GraphReopenTest : public GraphDrawingTest {
protected:
    void reopen() { reopened = savedAndReopened(db.get()); }
    void TearDown() override {
        reopened.reset();
        GraphDrawingTest::TearDown();
    }
    std::unique_ptr<ZkDbDatabase> reopened;
};

// A copy lying on its original meets it at both ends: each end is joined to the original's end
// there, and the file's connections bring back those edges only, never one from an end to the
// other's far connector (the copy of a drawing cloned into itself).
TEST_F(GraphReopenTest, ACopyLyingOnItsOriginalReopensJoinedEndToEnd) {
    const ZkDbObjectId a = addPipe(0, 10);
    const ZkDbObjectId copy = addPipe(0, 10);
    const ZkDbObjectId b = addPipe(10, 20);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    EXPECT_EQ(before.count({copy.handle(), 2, a.handle(), 2}), 1u);
    EXPECT_EQ(before.count({copy.handle(), 2, a.handle(), 1}), 0u);
    EXPECT_EQ(before.count({b.handle(), 1, copy.handle(), 2}), 1u);
    reopen();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(connectorEdges(reopened.get()), before);
}

// A connector's connections are filed in handle order, whatever order the graph joined them in:
// a neighbour moved away and back comes last in the graph, and the file
// still lists what it listed before.
TEST_F(GraphReopenTest, AConnectorFilesItsConnectionsInHandleOrder) {
    const ZkDbObjectId first = addPipe(10, 20);
    const ZkDbObjectId second = addPipe(10, 30);
    const ZkDbObjectId a = addPipe(0, 10);
    ASSERT_LT(first.handle(), second.handle());
    // The first moved away and back: it is joined again, after the second.
    moveTo(first, ZkGePoint3d(50, 0, 0));
    moveTo(first, ZkGePoint3d(10, 0, 0));
    reopen();
    ASSERT_TRUE(reopened);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(reopened->getObjectId(a.handle()),
                                                     ZkDb::kForRead);
    ASSERT_TRUE(m);
    const TevbConnectionComponentMember* end = m->findConnectionComponentByKey(2);
    ASSERT_NE(end, nullptr);
    std::vector<ZkDbObjectId> ids;
    end->getConnectedIds(ids);
    std::vector<uint64_t> handles;
    for (const ZkDbObjectId& id : ids)
        handles.push_back(id.handle());
    EXPECT_EQ(handles, (std::vector<uint64_t>{first.handle(), second.handle()}));
}

// Erasing a block leaves its entities as they are: the members of a block a reference shows
// stay in the graph, and the drawing opened again, which walks the erased block through the
// reference, has them joined as the drawing saved had.
TEST_F(GraphReopenTest, TheMembersOfAnErasedBlockReopenJoinedAsTheDrawingKeptThem) {
    const ZkDbObjectId blockId = addBlock("UNIT");
    data()->getMessageObject()->setGraphTracking(false);
    addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)}, ZkGePoint3d::kOrigin, blockId);
    addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(20, 0, 0)}, ZkGePoint3d::kOrigin, blockId);
    // At the origin: the block shows its members where they lie in it.
    addReference(blockId, ZkGePoint3d::kOrigin);
    services->processMemberUpdates(db.get(), 0);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 2u);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForWrite);
        ASSERT_EQ(block->erase(), Zkad::eOk);
    }
    EXPECT_EQ(connectorEdges(db.get()), before);
    reopen();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(connectorEdges(reopened.get()), before);
}

// Blocks nested deeper than a reference can show (a chain of references each showing the next
// block, as a damaged or hostile drawing may hold) are not walked past that depth: registering
// the drawing's members ends, where walking every level ran out of stack. The members within
// the depth a reference shows join as usual.
TEST_F(GraphDrawingTest, MembersNestedDeeperThanAReferenceShowsAreNotWalked) {
    data()->getMessageObject()->setGraphTracking(false);
    const int levels = 20000;
    std::vector<ZkDbObjectId> blocks;
    for (int i = 0; i < levels; ++i)
        blocks.push_back(addBlock("NEST" + std::to_string(i)));
    for (int i = 0; i + 1 < levels; ++i)
        testAppendToBlock(blocks[i], new ZkDbBlockReference(ZkGePoint3d::kOrigin, blocks[i + 1]));
    addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)}, ZkGePoint3d::kOrigin, blocks[1]);
    addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(20, 0, 0)}, ZkGePoint3d::kOrigin, blocks[1]);
    addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)}, ZkGePoint3d::kOrigin,
              blocks[levels - 1]);
    addReference(blocks[0], ZkGePoint3d::kOrigin);
    services->processMemberUpdates(db.get(), 0);
    EXPECT_EQ(connectorEdges(db.get()).size(), 2u);
}

// The connectors of a member go on naming their style when it is erased: the graph takes and
// lets go of the member by the erased style's rule sets, the drawing opened again joins its
// members as the drawing saved had them, and an undo that brings the style back changes nothing.
TEST_F(GraphReopenTest, MembersWhoseConnectorStyleIsErasedKeepTheirConnections) {
    tevbGraphSetStyleCalls(tevbConnectorStyleCalls());
    {
        auto* style = new TevbDbConnectorStyle;
        ASSERT_EQ(style->addRule(TevbRgGraphManager::defaultCollectionName(), new TevbRlDomain),
                  Zkad::eOk);
        ASSERT_EQ(TevbDictConnectorStyle(db.get()).add("S", style, styleId), Zkad::eOk);
        style->close();
    }
    const ZkDbObjectId a = addPipe(0, 10);
    const ZkDbObjectId b = addPipe(10, 20);
    const ZkDbObjectId c = addPipe(20, 30);
    const std::set<GraphEdge> before = connectorEdges(db.get());
    ASSERT_EQ(before.size(), 4u);

    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(styleId, ZkDb::kForWrite);
        ASSERT_EQ(style->erase(), Zkad::eOk);
    }
    EXPECT_EQ(connectorEdges(db.get()), before);
    reopen();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    // An erase of a member lets go of it while its style is erased.
    erase(c);
    EXPECT_EQ(group(c), nullptr);
    EXPECT_FALSE(joined(b, c));
    EXPECT_EQ(db->undo(), Zkad::eOk);
    EXPECT_FALSE(ZkDbObjectId(styleId).isErased());
    EXPECT_EQ(connectorEdges(db.get()), before);
    EXPECT_TRUE(joined(a, b));
    db->setUndoRecording(false);
}

namespace {

// A member's connections in the default collection as the graph holds them, in their order:
// the member's own successors and predecessors, then per connector node its key and its
// successors and predecessors (by handle and key), so that two drawings' graphs compare.
std::vector<std::vector<int64_t>> orderedConnections(TevbRgGraphCollection* collection,
                                                     const std::vector<uint64_t>& handles,
                                                     ZkDbDatabase* d) {
    std::vector<std::vector<int64_t>> rows;
    auto nodes = [](std::vector<int64_t>& row, const TevbRgNodeList& list, bool keys) {
        row.push_back(-1);
        for (const TevbRgNode* n : list) {
            row.push_back(static_cast<int64_t>(n->getObjectId().handle()));
            if (keys) row.push_back(n->getComponent() ? n->getComponent()->getKey() : -2);
        }
    };
    for (uint64_t handle : handles) {
        const TevbRgNodeGroup* group = collection->findGroup(d->getObjectId(handle));
        std::vector<int64_t> row{static_cast<int64_t>(handle)};
        if (group) {
            nodes(row, group->successors(), false);
            nodes(row, group->predecessors(), false);
            for (const TevbRgNode* sub : group->subNodes()) {
                row.push_back(sub->getComponent() ? sub->getComponent()->getKey() : -2);
                nodes(row, sub->successors(), true);
                nodes(row, sub->predecessors(), true);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The connections of every member of the handles in each of the drawing's collections, one
// collection after another.
std::vector<std::vector<int64_t>> connectionsInEveryCollection(TevbRgGraphManager* manager,
                                                               const std::vector<uint64_t>& handles,
                                                               ZkDbDatabase* d) {
    std::vector<std::vector<int64_t>> rows;
    for (int32_t i = 0; i < manager->getCollectionCount(); ++i) {
        const auto these = orderedConnections(manager->getCollection(i), handles, d);
        rows.push_back({-3, i});
        rows.insert(rows.end(), these.begin(), these.end());
    }
    return rows;
}

// Graph test styles naming more rule sets: a connector whose style is the drawing's block table
// also names the wire rule set, one whose style is the layer table the schematic rule set, and
// two connectors of the one style join in it.
class StylesOfThreeCollections : public GraphTestStyles {
public:
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string& ruleSetName,
                         const TevbConnectionComponentMember& a,
                         const TevbConnectionComponentMember& b) const override {
        if (ruleSetName == TevbRgGraphManager::defaultCollectionName()) return !styleId.isNull();
        return !styleId.isNull() && ruleSetName == otherSet(styleId) &&
               a.getStyleId() == b.getStyleId();
    }
    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        Zkad::ErrorStatus es = GraphTestStyles::getRuleSetNames(styleId, names);
        if (es == Zkad::eOk && !otherSet(styleId).empty()) names.push_back(otherSet(styleId));
        return es;
    }

private:
    static std::string otherSet(const ZkDbObjectId& styleId) {
        const ZkDbDatabase* d = styleId.database();
        if (!d) return {};
        if (styleId == d->blockTableId()) return "TevbWireCleanup";
        if (styleId == d->layerTableId()) return "TevbSchematicCleanup";
        return {};
    }
};

} // namespace

// A network of the size of a sample drawing, drawn as a user draws it (a main run with tees,
// branches off them drawn later, some members drawn against the flow): opened again from the
// file, where the members reconnect from their stored connections, it has the graph editing
// built, connection for connection and in the same order.
TEST_F(GraphDrawingTest, AReopenedNetworkHasTheGraphEditingBuiltInTheSameOrder) {
    std::vector<ZkDbObjectId> ids;
    for (int i = 0; i < 12; ++i) {
        const double x = 10.0 * i;
        if (i % 4 == 2)
            // A tee: through from x to x + 10, a branch up at its middle.
            ids.push_back(addMember(
                {ZkGePoint3d(x, 0, 0), ZkGePoint3d(x + 10, 0, 0), ZkGePoint3d(x + 5, 5, 0)}));
        else if (i % 3 == 1)
            ids.push_back(addPipe(x + 10, x)); // drawn against the flow
        else
            ids.push_back(addPipe(x, x + 10));
    }
    for (int i = 2; i < 12; i += 4) {
        const double x = 10.0 * i + 5;
        ids.push_back(addMember({ZkGePoint3d(x, 5, 0), ZkGePoint3d(x, 15, 0)}));
        ids.push_back(addMember({ZkGePoint3d(x, 25, 0), ZkGePoint3d(x, 15, 0)}));
    }
    // A member drawn over a joint already made: three connectors meet at one point.
    ids.push_back(addMember({ZkGePoint3d(40, 0, 0), ZkGePoint3d(40, -10, 0)}));
    std::vector<uint64_t> handles;
    for (const ZkDbObjectId& id : ids)
        handles.push_back(id.handle());
    const auto edited = orderedConnections(standard(), handles, db.get());
    ASSERT_GE(connectorEdges(db.get()).size(), 2 * ids.size());

    const std::unique_ptr<ZkDbDatabase> reopened = savedAndReopened(db.get());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(orderedConnections(standard(reopened.get()), handles, reopened.get()), edited);
}

TEST_F(GraphDrawingTest, StoredConnectionsAreUsedAloneWhileTheFlagIsSet) {
    manager()->setCollectionsFlag(true);
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    // Nothing stored: the reconnection answers 0 and no spatial search runs.
    EXPECT_FALSE(joined(a, b));
    manager()->setForceSearch(true);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> pb(b, ZkDb::kForRead);
    manager()->connectInCollections(pb.object());
    EXPECT_TRUE(joined(a, b));
}

// Two members of a block joined end to end are joined wherever a reference shows the block:
// the search measures them where the reference places them, as the index holds them. A member
// of model space lying at a nested member's end as the reference shows it belongs to another
// block and is not joined. The drawing opened again has the same connections.
TEST_F(GraphReopenTest, MembersOfABlockJoinWhereverAReferenceShowsTheBlock) {
    const struct {
        ZkGePoint3d at;
        double rotation;
    } cases[] = {{ZkGePoint3d(100, 50, 0), 0.0}, {ZkGePoint3d(100, 50, 0), 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        db = std::make_unique<ZkDbDatabase>();
        zkdbSetWorkingDatabase(db.get());
        prepare(db.get());
        styleId = db->namedObjectsDictionaryId();
        const ZkDbObjectId blockId = addBlock("UNIT");
        data()->getMessageObject()->setGraphTracking(false);
        const ZkDbObjectId a =
            addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)}, ZkGePoint3d::kOrigin, blockId);
        const ZkDbObjectId b = addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(20, 0, 0)},
                                         ZkGePoint3d::kOrigin, blockId);
        const ZkDbObjectId ref = addReference(blockId, c.at);
        ZkGePoint3d end(20, 0, 0);
        {
            ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForWrite);
            ASSERT_EQ(r->setRotation(c.rotation), Zkad::eOk);
            end.transformBy(r->blockTransform());
        }
        services->processMemberUpdates(db.get(), 0);
        data()->getMessageObject()->setGraphTracking(true);
        const ZkDbObjectId outside = addMember({end, end + ZkGeVector3d(5, 0, 0)});
        const std::set<GraphEdge> edges = connectorEdges(db.get());
        EXPECT_EQ(edges, (std::set<GraphEdge>{{a.handle(), 2, b.handle(), 1},
                                              {b.handle(), 1, a.handle(), 2}}));
        EXPECT_FALSE(joined(b, outside));
        EXPECT_FALSE(joined(outside, b));
        // Moving a member away and back joins it again.
        moveTo(a, ZkGePoint3d(50, 0, 0));
        EXPECT_FALSE(joined(a, b));
        moveTo(a, ZkGePoint3d::kOrigin);
        EXPECT_EQ(connectorEdges(db.get()), edges);
        reopen();
        ASSERT_TRUE(reopened);
        EXPECT_EQ(connectorEdges(reopened.get()), edges);
        reopened.reset();
    }
}

// An open reconnects the drawing's members from their stored connections in bulk; the graph it
// builds is the one reconnecting the members one by one builds from the same file (as a
// registration put off does), in every collection, and, where the file holds what editing
// built, editing's own. The network holds what the bulk reconnection must get right: runs with a
// fitting between each two (a run's connector bound to its body meets both neighbours, which
// keep the run under another connector's key, so the connectors are measured), a copy lying on
// its original, a tee with two connectors joined to one pipe, two members of a block shown by
// two references (placed once for each), members of the wire and schematic rule sets, and a
// pipe whose stored neighbour was erased while the graph did not follow.
TEST_F(GraphReopenTest, AnOpenBuildsInBulkTheGraphOfMemberByMemberAndOfEditing) {
    StylesOfThreeCollections threeSets;
    tevbGraphSetStyleCalls(&threeSets);
    const ZkDbObjectId standardStyle = styleId;
    std::vector<ZkDbObjectId> ids;

    const ZkDbObjectId blockId = addBlock("UNIT");
    data()->getMessageObject()->setGraphTracking(false);
    ids.push_back(addMember({ZkGePoint3d(0, 100, 0), ZkGePoint3d(10, 100, 0)}, ZkGePoint3d::kOrigin,
                            blockId));
    ids.push_back(addMember({ZkGePoint3d(10, 100, 0), ZkGePoint3d(20, 100, 0)},
                            ZkGePoint3d::kOrigin, blockId));
    addReference(blockId, ZkGePoint3d::kOrigin);
    addReference(blockId, ZkGePoint3d(0, 50, 0));
    services->processMemberUpdates(db.get(), 0);
    data()->getMessageObject()->setGraphTracking(true);

    ZkDbObjectId fittingDef;
    {
        auto* def = new TevbDbFittingDef;
        ASSERT_EQ(TevbDictFittingDef(db.get()).add("Straight", def, fittingDef), Zkad::eOk);
        auto* sweep = new TevbGeCurveSweep;
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis);
        def->appendSegment(sweep);
        def->close();
    }
    auto append = [&](ZkDbEntity* member) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, member), Zkad::eOk);
        member->close();
        ids.push_back(id);
    };
    for (int i = 0; i < 5; ++i) {
        const ZkGePoint3d at(10.0 * i, 0, 0);
        if (i % 2 == 0) {
            auto* run = new TevbDbDuct; // from (0, 0, 0) to (10, 0, 0) about its location
            run->getImpForWrite()->setLocation(at);
            run->syncConnectionComponents(styleId, 0);
            append(run);
            continue;
        }
        auto* fitting = new TevbDbFitting;
        TevbImpFitting* imp = fitting->getImpForWrite();
        imp->setFittingDefId(fittingDef);
        imp->setLocation(at);
        imp->addConnector(1, ZkGePoint3d(0, 0, 0));
        imp->addConnector(2, ZkGePoint3d(10, 0, 0));
        fitting->syncConnectionComponents(styleId, 0);
        append(fitting);
    }
    ids.push_back(addPipe(60, 70));
    ids.push_back(addPipe(60, 70));
    ids.push_back(addPipe(70, 80));
    ids.push_back(
        addMember({ZkGePoint3d(90, 0, 0), ZkGePoint3d(100, 0, 0), ZkGePoint3d(100, 10, 0)}));
    ids.push_back(addMember({ZkGePoint3d(100, 0, 0), ZkGePoint3d(100, 10, 0)}));
    for (const ZkDbObjectId& style : {db->blockTableId(), db->layerTableId()}) {
        styleId = style;
        const double y = style == db->blockTableId() ? -20 : -40;
        ids.push_back(addMember({ZkGePoint3d(0, y, 0), ZkGePoint3d(10, y, 0)}));
        ids.push_back(addMember({ZkGePoint3d(10, y, 0), ZkGePoint3d(20, y, 0)}));
        ids.push_back(addMember({ZkGePoint3d(20, y, 0), ZkGePoint3d(10, y, 0)}));
    }
    styleId = standardStyle;
    std::vector<uint64_t> handles;
    for (const ZkDbObjectId& id : ids)
        handles.push_back(id.handle());
    const auto edited = connectionsInEveryCollection(manager(), handles, db.get());
    ASSERT_GE(connectorEdges(db.get()).size(), 2 * ids.size());
    EXPECT_FALSE(manager()->getCollection(1)->getMemberGraph()->isEmpty());
    EXPECT_FALSE(manager()->getCollection(2)->getMemberGraph()->isEmpty());

    const ZkDbObjectId gone = addPipe(120, 130);
    const ZkDbObjectId left = addPipe(130, 140);
    ASSERT_TRUE(joined(left, gone));
    data()->getMessageObject()->setGraphTracking(false);
    erase(gone);
    data()->getMessageObject()->setGraphTracking(true);
    std::vector<uint64_t> all = handles;
    all.push_back(gone.handle());
    all.push_back(left.handle());

    // Two opens of one saved file.
    std::vector<std::unique_ptr<ZkDbDatabase>> read = savedAndReadBack(db.get(), 2);
    ASSERT_EQ(read.size(), 2u);
    reopened = std::move(read[0]);
    std::unique_ptr<ZkDbDatabase> oneByOne = std::move(read[1]);
    registerAsOpened(reopened.get());
    // The registration put off places the members one by one when the graph is first asked for.
    prepare(oneByOne.get());
    services->getDatabaseData(oneByOne.get())->graphManagerForFlags()->setCollectionsFlag(true);
    services->getDatabaseData(oneByOne.get())->messageObjectForFlags()->setGraphTracking(false);
    services->deferMemberRegistration(oneByOne.get());
    ASSERT_TRUE(services->getDatabaseData(oneByOne.get())->graph()->isRegistrationDeferred());
    manager(oneByOne.get())->setCollectionsFlag(false);
    data(oneByOne.get())->getMessageObject()->setGraphTracking(true);

    EXPECT_EQ(connectionsInEveryCollection(manager(reopened.get()), all, reopened.get()),
              connectionsInEveryCollection(manager(oneByOne.get()), all, oneByOne.get()));
    EXPECT_EQ(connectionsInEveryCollection(manager(reopened.get()), handles, reopened.get()),
              edited);
    services->setCurrentDatabase(nullptr);
    oneByOne.reset();
}

} // namespace graph_graphdrawing_test
