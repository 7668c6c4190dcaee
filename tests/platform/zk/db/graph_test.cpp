/*
 * Checks that a graph keeps each edge at both of its ends, refuses duplicates and foreign nodes,
 * and cleans up both ends on removal. Nodes added to a graph are left to it and not deleted here;
 * those on the stack are never successfully added.
 */
#include "zk/db/graph.h"

#include <gtest/gtest.h>

namespace db_graph_test {

TEST(Graph, EdgesAreKeptBothWaysAndOnce) {
    ZkDbGraph graph;
    auto* a = new ZkDbGraphNode(1);
    auto* b = new ZkDbGraphNode(2);
    auto* c = new ZkDbGraphNode(3);
    for (ZkDbGraphNode* n : {a, b, c})
        ASSERT_EQ(graph.addNode(n), Zkad::eOk);
    EXPECT_EQ(graph.addNode(a), Zkad::eInvalidInput);
    EXPECT_EQ(graph.addNode(nullptr), Zkad::eNullObjectPointer);
    ASSERT_EQ(graph.addEdge(a, b), Zkad::eOk);
    ASSERT_EQ(graph.addEdge(a, c), Zkad::eOk);
    ASSERT_EQ(graph.addEdge(c, b), Zkad::eOk);
    EXPECT_EQ(graph.addEdge(a, b), Zkad::eDuplicateKey);
    ZkDbGraphNode stranger(9);
    EXPECT_EQ(graph.addEdge(a, &stranger), Zkad::eInvalidInput);
    EXPECT_EQ(a->numOut(), 2);
    EXPECT_EQ(a->out(0), b);
    EXPECT_EQ(a->out(1), c);
    // An index past the last edge answers null instead of failing.
    EXPECT_EQ(a->out(2), nullptr);
    EXPECT_EQ(b->numIn(), 2);
    EXPECT_EQ(b->in(1), c);

    // Dropping the incoming edges of b must also shorten the outgoing lists of a and c, so a keeps
    // only its edge to c.
    b->disconnectIn();
    EXPECT_EQ(b->numIn(), 0);
    EXPECT_EQ(a->numOut(), 1);
    EXPECT_EQ(c->numOut(), 0);
    EXPECT_EQ(graph.removeEdge(a, b), Zkad::eKeyNotFound);
    EXPECT_EQ(graph.removeEdge(a, c), Zkad::eOk);
    EXPECT_EQ(c->numIn(), 0);
}

TEST(Graph, DeletingANodeLeavesNoEdgeToIt) {
    ZkDbGraph graph;
    auto* a = new ZkDbGraphNode(1);
    auto* b = new ZkDbGraphNode(2);
    graph.addNode(a);
    graph.addNode(b);
    graph.addEdge(a, b);
    // Edges run both ways, so the deletion has to clear a's incoming and outgoing lists.
    graph.addEdge(b, a);
    ASSERT_EQ(graph.delNode(b), Zkad::eOk);
    EXPECT_EQ(graph.numNodes(), 1);
    EXPECT_EQ(graph.node(0), a);
    EXPECT_EQ(a->numOut(), 0);
    EXPECT_EQ(a->numIn(), 0);
    ZkDbGraphNode stranger;
    EXPECT_EQ(graph.delNode(&stranger), Zkad::eInvalidInput);
    graph.reset();
    EXPECT_EQ(graph.numNodes(), 0);
}

} // namespace db_graph_test
