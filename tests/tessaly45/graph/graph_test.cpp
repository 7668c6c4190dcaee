#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphiterator.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/member/connectioncomponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace graph_graph_test {

namespace {

// Nodes numbered by the handle of their id, for readable expectations.
TevbRgNode* numbered(uint64_t n) {
    auto* node = new TevbRgNode;
    node->setObjectId(ZkDbObjectId(reinterpret_cast<ZkDbDatabase*>(0x1000), n));
    return node;
}

template <class List> std::vector<uint64_t> handles(const List& nodes) {
    std::vector<uint64_t> out;
    for (const TevbRgNode* n : nodes)
        out.push_back(n->getObjectId().handle());
    return out;
}

std::vector<uint64_t> handles(std::initializer_list<TevbRgNode*> nodes) {
    return handles<std::initializer_list<TevbRgNode*>>(nodes);
}

} // namespace

TEST(GraphNodeMap, AnEdgeAddedTwiceIsListedOnce) {
    TevbRgNodeMap map;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    EXPECT_EQ(map.addEdge(a, b), Zkad::eOk);
    EXPECT_EQ(map.addEdge(a, b), Zkad::eOk);
    EXPECT_EQ(map.getNodeCount(), 2);
    EXPECT_EQ(handles(a->successors()), std::vector<uint64_t>{2});
    EXPECT_EQ(handles(b->predecessors()), std::vector<uint64_t>{1});
    EXPECT_EQ(map.addEdge(a, nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(map.getNode(2), nullptr);
    EXPECT_EQ(map.getNode(-1), nullptr);
    EXPECT_EQ(map.findNode(b->getObjectId()), b);
}

TEST(GraphNodeMap, RemovingANodeLeavesNoNeighbourPointingAtIt) {
    TevbRgNodeMap map;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* c = numbered(3);
    map.addEdge(a, b);
    map.addEdge(b, a);
    map.addEdge(b, c);
    map.addEdge(c, b);
    EXPECT_EQ(map.removeNode(b), Zkad::eOk);
    EXPECT_EQ(map.getNodeCount(), 2);
    EXPECT_TRUE(a->successors().empty() && a->predecessors().empty());
    EXPECT_TRUE(c->successors().empty() && c->predecessors().empty());
    EXPECT_FALSE(map.hasEdge(a, b));
    EXPECT_EQ(map.removeEdge(a, c), Zkad::eOk); // absent: still 0
}

TEST(GraphNodeMap, AddingANodeOfAnotherMapBringsThatWholeMap) {
    TevbRgNodeMap left, right;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* c = numbered(3);
    right.addEdge(b, c);
    left.addNode(a);
    EXPECT_EQ(left.addNode(b), Zkad::eOk);
    EXPECT_EQ(handles({left.getNode(0), left.getNode(1), left.getNode(2)}),
              (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_TRUE(right.isEmpty());
    EXPECT_EQ(c->getGraph(), &left);
    EXPECT_TRUE(left.hasEdge(b, c));
}

TEST(GraphNodeMap, PositionsAfterRemovalsAreThoseOfTheListWithTheNodesTakenOut) {
    // Random removals, additions and merges against a plain list of what the map holds.
    TevbRgNodeMap map;
    std::vector<TevbRgNode*> model;
    std::mt19937 random(7);
    uint64_t next = 1;
    for (int step = 0; step < 3000; ++step) {
        const unsigned action = random() % 10;
        if (action < 5 || model.empty()) {
            TevbRgNode* node = numbered(next++);
            if (!model.empty())
                map.addEdge(model[random() % model.size()], node);
            else
                map.addNode(node);
            model.push_back(node);
        } else if (action < 9) {
            const size_t i = random() % model.size();
            ASSERT_EQ(map.removeNode(model[i]), Zkad::eOk);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // A small map with edges of its own joins through one of its nodes.
            TevbRgNodeMap other;
            TevbRgNode* x = numbered(next++);
            TevbRgNode* y = numbered(next++);
            other.addEdge(x, y);
            other.addEdge(y, x);
            if (!model.empty())
                map.addEdge(model.back(), x);
            else
                map.addNode(x);
            model.push_back(x);
            model.push_back(y);
            EXPECT_TRUE(other.isEmpty());
            EXPECT_TRUE(map.hasEdge(y, x));
        }
        if (step % 97 == 0 || step == 2999) {
            ASSERT_EQ(map.getNodeCount(), static_cast<int32_t>(model.size())) << step;
            EXPECT_EQ(map.getFirstNode(), model.empty() ? nullptr : model.front());
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(map.getNode(static_cast<int32_t>(i)), model[i]) << step << " " << i;
        }
    }
    for (TevbRgNode* node : model) {
        for (TevbRgNode* s : node->successors())
            EXPECT_EQ(s->getGraph(), &map);
        EXPECT_EQ(map.findNode(node->getObjectId()), node);
    }
}

TEST(GraphNodeMap, FindNodeAnswersTheFirstOfTheIdInListOrder) {
    TevbRgNodeMap map;
    TevbRgNode* first = numbered(5);
    TevbRgNode* second = numbered(5);
    TevbRgNode* other = numbered(6);
    map.addNode(other);
    map.addNode(first);
    map.addNode(second);
    EXPECT_EQ(map.findNode(first->getObjectId()), first);
    map.removeNode(first);
    EXPECT_EQ(map.findNode(second->getObjectId()), second);
    EXPECT_EQ(map.getNode(1), second);
}

TEST(GraphNodeMap, ANodeDeletedOutsideItsMapLeavesNoListPointingAtIt) {
    TevbRgNodeMap map, elsewhere;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* c = numbered(3);
    map.addEdge(a, b);
    map.addEdge(b, c);
    map.addEdge(c, b);
    // b moves to another map through a link; the edge lists of this map forget it there.
    TevbRgNode* d = numbered(4);
    elsewhere.addNode(d);
    d->addSuccessor(b);
    EXPECT_EQ(b->getGraph(), &elsewhere);
    EXPECT_FALSE(map.hasEdge(a, b));
    EXPECT_FALSE(map.hasEdge(c, b));
    EXPECT_EQ(map.getNodeCount(), 2);
    // c is deleted by hand while listed: the map forgets it and its edges.
    delete c;
    EXPECT_EQ(map.getNodeCount(), 1);
    EXPECT_EQ(map.getNode(0), a);
    // A node given a map directly and then added to it is listed there only, and each map
    // deletes what it lists.
    TevbRgNode* e = numbered(5);
    map.addEdge(a, e);
    e->setGraph(&elsewhere);
    elsewhere.addNode(e);
    EXPECT_EQ(map.getNodeCount(), 1);
    EXPECT_EQ(elsewhere.getNodeCount(), 2);
    EXPECT_TRUE(map.hasEdge(a, e)); // the edge list of a stays with a
    delete b;
}

TEST(GraphNode, LinkingRefusesNullAndDuplicatesAndMovesNodesOfOtherMaps) {
    TevbRgNodeMap mine, theirs;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* c = numbered(3);
    mine.addNode(a);
    theirs.addEdge(b, c);
    EXPECT_EQ(a->addSuccessor(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(a->addSuccessor(b), Zkad::eOk);
    EXPECT_EQ(b->getGraph(), &mine);
    EXPECT_EQ(theirs.getNodeCount(), 1);
    EXPECT_TRUE(c->predecessors().empty());
    EXPECT_EQ(a->addSuccessor(b), Zkad::eDuplicateKey);
    EXPECT_EQ(a->setGraph(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(a->getGraph(), &mine);
    mine.addNode(b);
}

// A hub with more neighbours each way than a node holds inside itself, and a group with more
// sub-nodes: their lists keep the order of a plain list the removals are made from, whichever
// end or middle goes, and a node removed leaves nothing pointing at it.
TEST(GraphNodeMap, LongListsKeepTheirOrderThroughRemovalsAtBothEndsAndInTheMiddle) {
    TevbRgNodeMap map;
    TevbRgNode* hub = numbered(100);
    std::vector<TevbRgNode*> around;
    for (uint64_t n = 1; n <= 9; ++n) {
        around.push_back(numbered(n));
        map.addEdge(hub, around.back());
        map.addEdge(around.back(), hub);
    }
    for (size_t i : {size_t{0}, size_t{7}, size_t{3}, size_t{0}, size_t{4}}) {
        ASSERT_EQ(map.removeNode(around[i]), Zkad::eOk);
        around.erase(around.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_EQ(handles(hub->successors()), handles(around));
        EXPECT_EQ(handles(hub->predecessors()), handles(around));
    }
    EXPECT_EQ(handles(around), (std::vector<uint64_t>{3, 4, 6, 7}));
    // The hub goes while its neighbours stay: none lists it.
    ASSERT_EQ(map.removeNode(hub), Zkad::eOk);
    for (TevbRgNode* n : around) {
        EXPECT_TRUE(n->successors().empty() && n->predecessors().empty());
        EXPECT_FALSE(map.hasEdge(n, hub));
    }

    auto* group = new TevbRgNodeGroup;
    std::vector<TevbRgNode*> subs;
    for (uint64_t n = 11; n <= 16; ++n) {
        subs.push_back(numbered(n));
        group->addSubNode(subs.back());
    }
    map.addEdge(subs[1], subs[4]);
    group->removeSubNode(5);
    group->removeSubNode(0);
    group->insertSubNode(2, around[0]);
    EXPECT_EQ(handles(group->subNodes()), (std::vector<uint64_t>{12, 13, 3, 14, 15}));
    group->removeSubNode(4); // the node 15 leaves its map with its edge
    EXPECT_TRUE(subs[1]->successors().empty());
    const ZkDbObjectId three = around[0]->getObjectId();
    group->removeSubNode(2); // a node of the map goes through it
    EXPECT_EQ(map.findNode(three), nullptr);
    EXPECT_EQ(handles(group->subNodes()), (std::vector<uint64_t>{12, 13, 14}));
    delete group;
}

TEST(GraphNodeGroup, InsertingSubNodesFollowsThePositionRules) {
    struct Case {
        int32_t position;
        bool alreadyListed;
        Zkad::ErrorStatus status;
        std::vector<uint64_t> after;
    };
    const Case cases[] = {
        {-1, false, Zkad::eOk, {1, 2}},
        {2, false, Zkad::eOk, {1, 2, 9}},
        {2, true, Zkad::eOk, {1, 2}}, // the end appends, and only when absent
        {1, false, Zkad::eOk, {1, 9, 2}},
        {0, true, Zkad::eOk, {2, 1, 2}}, // inside: inserted even when listed
        {3, false, Zkad::eInvalidInput, {1, 2}},
    };
    for (const Case& c : cases) {
        TevbRgNodeGroup group;
        TevbRgNode* one = numbered(1);
        TevbRgNode* two = numbered(2);
        group.addSubNode(one);
        group.addSubNode(two);
        TevbRgNode* extra = c.alreadyListed ? two : numbered(9);
        EXPECT_EQ(group.insertSubNode(c.position, extra), c.status) << c.position;
        EXPECT_EQ(handles(group.subNodes()), c.after) << c.position;
        if (!c.alreadyListed && c.after.size() == 2) delete extra;
    }
}

TEST(GraphNodeGroup, RemovingASubNodeDeletesItThroughItsMap) {
    TevbRgNodeMap connectors;
    auto* group = new TevbRgNodeGroup;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* loose = numbered(3);
    group->addSubNode(a);
    group->addSubNode(b);
    group->addSubNode(loose);
    connectors.addEdge(a, b);
    group->removeSubNode(7); // outside: nothing
    group->removeSubNode(0);
    EXPECT_EQ(connectors.getNodeCount(), 1);
    EXPECT_TRUE(b->predecessors().empty());
    TevbRgNode* taken = group->takeSubNode(1);
    EXPECT_EQ(taken, loose);
    EXPECT_EQ(group->takeSubNode(5), nullptr);
    delete taken;
    delete group; // deletes b through the connector map
    EXPECT_TRUE(connectors.isEmpty());
}

// Two maps that go (a member graph and its connector graph) and what stays around them: a map
// whose node is a sub-node of a group that goes, a map holding the edge list of a node that
// goes, and a connection component naming a node that goes.
struct DropScene {
    std::unique_ptr<TevbRgNodeMap> going = std::make_unique<TevbRgNodeMap>();
    std::unique_ptr<TevbRgNodeMap> goingConnectors = std::make_unique<TevbRgNodeMap>();
    TevbRgNodeMap staying;
    TevbConnectionComponentMember component;
    TevbRgNode* kept = numbered(30);
    TevbRgNode* keptSub = numbered(31);
    TevbRgNode* source = numbered(32);
    TevbRgNode* moved = numbered(12);

    DropScene() {
        auto* group = new TevbRgNodeGroup;
        group->setObjectId(ZkDbObjectId(reinterpret_cast<ZkDbDatabase*>(0x1000), 10));
        TevbRgNode* plain = numbered(11);
        TevbRgNode* sub = numbered(20);
        auto* named = new TevbRgNode(&component);
        named->setObjectId(ZkDbObjectId(reinterpret_cast<ZkDbDatabase*>(0x1000), 21));
        going->addEdge(group, plain);
        going->addEdge(plain, group);
        goingConnectors->addEdge(sub, named);
        goingConnectors->addEdge(named, sub);
        group->addSubNode(sub);
        group->addSubNode(keptSub);
        staying.addEdge(kept, keptSub);
        staying.addEdge(keptSub, kept);
        // A node given the member graph directly: the edge list naming it stays behind.
        staying.addEdge(source, moved);
        moved->setGraph(going.get());
        going->addNode(moved);
    }

    // What stays observable once both maps went (a map deleted counts no nodes). The lists of
    // the source are not read: they may name the moved node, which went.
    std::vector<std::vector<uint64_t>> observed() const {
        std::vector<TevbRgNode*> nodes;
        component.getNodes(nodes);
        auto count = [](const std::unique_ptr<TevbRgNodeMap>& map) {
            return static_cast<uint64_t>(map ? map->getNodeCount() : 0);
        };
        std::vector<TevbRgNode*> stayingNodes;
        for (int32_t i = 0; i < staying.getNodeCount(); ++i)
            stayingNodes.push_back(staying.getNode(i));
        return {{count(going), count(goingConnectors), static_cast<uint64_t>(nodes.size())},
                {staying.hasEdge(kept, keptSub) ? 1u : 0u, staying.hasEdge(source, moved) ? 1u : 0u},
                handles(stayingNodes),
                handles(kept->successors()),
                handles(kept->predecessors())};
    }
};

TEST(GraphNodeMap, MapsDroppedWholeLeaveWhatStaysAsRemovingTheirNodesOneByOne) {
    DropScene byNode, whole, byDestructors;
    ASSERT_EQ(whole.going->getNodeCount(), 3);
    ASSERT_TRUE(whole.staying.hasEdge(whole.source, whole.moved));
    // Node by node, groups first: the group deletes its sub-nodes through their maps.
    for (TevbRgNodeMap* map : {byNode.going.get(), byNode.goingConnectors.get()})
        while (!map->isEmpty())
            map->removeNode(map->getNode(0));
    TevbRgNodeMap::dropTogether(
        {whole.going.get(), nullptr, whole.goingConnectors.get(), whole.going.get()});
    // Each map deleted alone, the member graph first.
    byDestructors.going.reset();
    byDestructors.goingConnectors.reset();

    const std::vector<std::vector<uint64_t>> expected{{0, 0, 0}, {0, 0}, {30, 32}, {}, {}};
    EXPECT_EQ(byNode.observed(), expected);
    EXPECT_EQ(whole.observed(), expected);
    EXPECT_EQ(byDestructors.observed(), expected);
    // The maps dropped are empty and take nodes again.
    TevbRgNode* again = numbered(40);
    TevbRgNode* another = numbered(41);
    whole.going->addEdge(again, another);
    EXPECT_EQ(whole.going->getNodeCount(), 2);
    EXPECT_TRUE(whole.going->hasEdge(again, another));
}

TEST(GraphManager, StartsWithThreeCollectionsFoundIgnoringCase) {
    TevbRgGraphManager manager(nullptr);
    ASSERT_EQ(manager.getCollectionCount(), 3);
    EXPECT_EQ(manager.getCollection(0)->getName(), TevbRgGraphManager::defaultCollectionName());
    EXPECT_EQ(manager.getCollection(1)->getName(), "TevbWireCleanup");
    EXPECT_EQ(manager.getCollection(2)->getName(), "TevbSchematicCleanup");
    EXPECT_EQ(manager.getCollection(3), nullptr);
    EXPECT_EQ(manager.findCollection("TEVBWIRECLEANUP"), manager.getCollection(1));
    EXPECT_EQ(manager.addCollection("tevbwirecleanup"), Zkad::eDuplicateKey);
    EXPECT_EQ(manager.removeCollection("Nothing"), Zkad::eKeyNotFound);
    EXPECT_EQ(manager.removeCollection("TevbSchematicCleanup"), Zkad::eOk);
    EXPECT_EQ(manager.getCollectionCount(), 2);
    EXPECT_TRUE(manager.getCollectionsFlag());
    manager.setCollectionsFlag(false);
    EXPECT_FALSE(manager.getCollection(1)->isUsingStoredConnections());
    manager.setHashSize(100);
    EXPECT_EQ(manager.getHashSize(), 256);
    manager.setHashSize(1000);
    EXPECT_EQ(manager.getHashSize(), 1000);
}

TEST(GraphManager, GuardedOperationsAreRefusedWhileBusy) {
    TevbRgGraphManager manager(nullptr);
    TevbRgGraphCollection* c = manager.getCollection(0);
    manager.setSuspendFlag(true);
    EXPECT_EQ(c->addMemberGuarded(nullptr), Zkad::eGraphBusy);
    EXPECT_EQ(c->removeMemberGuarded(nullptr), Zkad::eGraphBusy);
    manager.setSuspendFlag(false);
    EXPECT_EQ(c->removeMemberGuarded(nullptr), Zkad::eOk);
    EXPECT_FALSE(manager.getSuspendFlag());
}

TEST(GraphBusyScope, PutsTheFlagBackOnEveryWayOut) {
    TevbRgGraphManager manager(nullptr);
    {
        TevbRgBusyScope scope(&manager);
        EXPECT_TRUE(manager.getSuspendFlag());
    }
    EXPECT_FALSE(manager.getSuspendFlag());
    // A flag someone else set stays set.
    manager.setSuspendFlag(true);
    { TevbRgBusyScope scope(&manager); }
    EXPECT_TRUE(manager.getSuspendFlag());
}

TEST(GraphPathFinder, FindsShortestChainsAlongDirectedEdges) {
    TevbRgNodeMap map, other;
    TevbRgNode* a = numbered(1);
    TevbRgNode* b = numbered(2);
    TevbRgNode* c = numbered(3);
    TevbRgNode* d = numbered(4);
    TevbRgNode* lonely = numbered(5);
    map.addEdge(a, b);
    map.addEdge(b, c);
    map.addEdge(a, d);
    map.addEdge(d, c);
    map.addNode(lonely);
    TevbRgNode* elsewhere = numbered(6);
    other.addNode(elsewhere);
    TevbRgPathFinder finder;

    std::vector<TevbRgNode*> path;
    EXPECT_EQ(finder.findPath(a, c, path), Zkad::eOk);
    EXPECT_EQ(handles(path), (std::vector<uint64_t>{1, 2, 3})); // the earlier parent wins
    path.clear();
    EXPECT_EQ(finder.findPath(b, b, path), Zkad::eOk);
    EXPECT_EQ(handles(path), std::vector<uint64_t>{2});
    path.clear();
    EXPECT_EQ(finder.findPath(c, a, path), Zkad::eOk); // against the edges: unreachable
    EXPECT_EQ(finder.findPath(a, lonely, path), Zkad::eOk);
    EXPECT_EQ(finder.findPath(a, elsewhere, path), Zkad::eOk);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(finder.findPath(a, nullptr, path), Zkad::eNullObjectPointer);
    TevbRgNode free1, free2;
    EXPECT_EQ(finder.findPath(&free1, &free2, path), Zkad::eNullObjectPointer);
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(finder.getRun(0, ids), Zkad::eInvalidInput);
}

TEST(GraphLink, SettersRefuseNull) {
    int x = 0, y = 0;
    TevbRgLink link(&x, &y);
    EXPECT_EQ(link.setFirst(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(link.getFirst(), &x);
    EXPECT_EQ(link.setSecond(&x), Zkad::eOk);
    EXPECT_EQ(link.getSecond(), &x);
    EXPECT_EQ(link.setWeight(2.5), Zkad::eOk);
    EXPECT_EQ(link.getWeight(), 2.5);
    EXPECT_EQ(TevbRgLink().getWeight(), 0.0);
}

} // namespace graph_graph_test
