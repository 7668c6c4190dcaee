/*
 * Checks three numeric constants for exact values and a registry that maps an object id or a raw
 * pointer to a solver node. Two dummy nodes serve the registry tests, and their fixture notes the
 * entry count before a test and demands the same count after it. A test that stores a node
 * therefore has to take it out again, by setting null for the same key.
 */
#include "zelcor45/frame/solverconstants.h"
#include "zelcor45/solving/solvernodes.h"

#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frame_solver_test {

TEST(SolverConstants, AreTheResolutionTheSizeAndTheirQuotient) {
    EXPECT_EQ(tevbSolverResolution(), 1e-8);
    EXPECT_EQ(tevbSolverSize(), 1000.0);
    // The quotient itself, one unit in the last place above the double nearest to 1e-11.
    EXPECT_EQ(tevbSolverTolerance(), 1e-8 / 1000.0);
    // 1e-8 is already rounded when it is divided, so the quotient lands beside the literal 1e-11.
    // Writing the literal in its place would change the last bit and fail here.
    EXPECT_NE(tevbSolverTolerance(), 1e-11);
    EXPECT_EQ(tevbSolverTolerance(), std::nextafter(1e-11, 1.0));
}

namespace {

// Nodes are the solver's handles; any distinct addresses stand in for them.
int gNodeA, gNodeB;
TevbSolverNode nodeA = &gNodeA;
TevbSolverNode nodeB = &gNodeB;

// Leaves the registry as the test found it.
class SolverNodes : public ::testing::Test {
protected:
    void SetUp() override { start = zelcorSolverNodeCount(); }
    void TearDown() override { EXPECT_EQ(zelcorSolverNodeCount(), start); }
    size_t start = 0;
};

} // namespace

TEST_F(SolverNodes, AnIdKeepsItsNodeUntilANullNodeRemovesIt) {
    ZkDbDatabase db;
    ZkDbObjectId id = db.namedObjectsDictionaryId();
    EXPECT_EQ(tevbSolverNodeForId(id), nullptr);
    tevbSetSolverNodeForId(id, nodeA);
    EXPECT_EQ(tevbSolverNodeForId(id), nodeA);
    tevbSetSolverNodeForId(id, nodeB);
    EXPECT_EQ(tevbSolverNodeForId(id), nodeB) << "a later node replaces the earlier one";
    EXPECT_EQ(zelcorSolverNodeCount(), start + 1);
    tevbSetSolverNodeForId(id, nullptr);
    EXPECT_EQ(tevbSolverNodeForId(id), nullptr);
    tevbSetSolverNodeForId(id, nullptr); // removing what is not there does nothing
}

TEST_F(SolverNodes, NullKeysAndNullNodesAreNeverStored) {
    ZkDbDatabase db;
    tevbSetSolverNodeForId(ZkDbObjectId(), nodeA);
    // An id with a database but handle 0 counts as null, just like the default id.
    tevbSetSolverNodeForId(ZkDbObjectId(&db, 0), nodeA);
    tevbSetSolverNodeForKey(nullptr, nodeA);
    tevbSetSolverNodeForId(db.blockTableId(), nullptr);
    tevbSetSolverNodeForKey(&db, nullptr);
    EXPECT_EQ(zelcorSolverNodeCount(), start);
    EXPECT_EQ(tevbSolverNodeForId(ZkDbObjectId()), nullptr);
    EXPECT_EQ(tevbSolverNodeForKey(nullptr), nullptr);
}

TEST_F(SolverNodes, IdsOfTwoDrawingsAndRawKeysAreKeptApart) {
    ZkDbDatabase a, b;
    int equation = 0;
    // Both ids carry handle 7, so just the database tells them apart.
    ZkDbObjectId idA(&a, 7), idB(&b, 7);
    struct Case {
        bool byId;
        ZkDbObjectId id;
        const void* key;
        TevbSolverNode node;
    } cases[] = {{true, idA, nullptr, nodeA},
                 {true, idB, nullptr, nodeB},
                 {false, {}, &equation, nodeB},
                 {false, {}, &a, nodeA}};
    for (const Case& c : cases) {
        if (c.byId)
            tevbSetSolverNodeForId(c.id, c.node);
        else
            tevbSetSolverNodeForKey(c.key, c.node);
    }
    // Drawing a serves both as the database of idA and as a raw key, and the two entries must not
    // meet.
    EXPECT_EQ(zelcorSolverNodeCount(), start + 4);
    for (const Case& c : cases) {
        TevbSolverNode found = c.byId ? tevbSolverNodeForId(c.id) : tevbSolverNodeForKey(c.key);
        EXPECT_EQ(found, c.node) << c.byId << c.id.asString();
    }
    for (const Case& c : cases) {
        if (c.byId)
            tevbSetSolverNodeForId(c.id, nullptr);
        else
            tevbSetSolverNodeForKey(c.key, nullptr);
    }
}

} // namespace frame_solver_test
