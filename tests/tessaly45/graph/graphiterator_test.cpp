/*
 * Exercises walks along connected members, and the operations that find paths, collect runs and
 * set a system on what is connected. Pipes join where their connectors share a point, so the
 * coordinates in each test decide the graph. The state in common is the graph manager's suspend
 * flag: it is up while an iterator lives, guarded changes are then refused, and moved members keep
 * their old edges until the iterator is destroyed and the graph rebuilt. Tests therefore put a
 * walk in its own scope before checking what it leaves behind.
 */
#include "graphfixture.h"

#include "tessaly45/graph/graphiterator.h"

namespace graph_graphiterator_test {

namespace {

// Returns the ids in visiting order, the start included. For an unconnected member the result is
// empty, because isDone is already true after first. The iterator dies on return, so the suspend
// flag is down again for the caller.
std::vector<ZkDbObjectId> walkFrom(const ZkDbObjectId& id) {
    std::vector<ZkDbObjectId> visited;
    TevbRgGraphIterator walk(id);
    walk.setOption(true);
    walk.first();
    while (!walk.isDone()) {
        visited.push_back(walk.getObjectId());
        walk.next();
    }
    return visited;
}

} // namespace

TEST_F(GraphDrawingTest, AWalkVisitsThreePipesInLineOrderAndFindsTheirPath) {
    // The pipes meet at 10 and 20, which gives a single line from a to c.
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    ZkDbObjectId c = addPipe(20, 30);
    EXPECT_EQ(walkFrom(a), (std::vector<ZkDbObjectId>{a, b, c}));
    TevbRgPathFinder finder;
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(finder.findPathBetweenObjects(a, c, ids), Zkad::eOk);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{a, b, c}));
    ZkDbDatabase other;
    // The far end belongs to another drawing and is not a member, so the search is refused, and
    // the flag must be down after this failure too.
    EXPECT_EQ(finder.findPathBetweenObjects(a, other.namedObjectsDictionaryId(), ids),
              Zkad::eInvalidInput);
    EXPECT_FALSE(manager()->getSuspendFlag());
}

TEST_F(GraphDrawingTest, FirstOnAnUnconnectedMemberIsDoneWithTheMemberCurrent) {
    ZkDbObjectId a = addPipe(0, 10);
    TevbRgGraphIterator walk(a);
    // Success and being done come together here, so a loop that tests isDone before reading the id
    // skips a lone member. A caller that needs it must read getObjectId itself.
    EXPECT_EQ(walk.first(), Zkad::eOk);
    EXPECT_TRUE(walk.isDone());
    EXPECT_EQ(walk.getObjectId(), a);
    EXPECT_EQ(walk.getPreviousObjectId(), ZkDbObjectId());
    EXPECT_EQ(walk.rewind(), Zkad::eInvalidInput);
    // With no start object, first reports an error instead of an empty walk.
    TevbRgGraphIterator nowhere;
    EXPECT_EQ(nowhere.first(), Zkad::eNullObjectPointer);
}

TEST_F(GraphDrawingTest, AGraphOperationInsideAWalkIsRefusedAndTheFlagIsReleasedAfter) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    {
        TevbRgGraphIterator walk(a);
        EXPECT_TRUE(manager()->getSuspendFlag());
        // Taken before the refused calls, to show that neither of them changed the number of
        // groups.
        const int32_t groups = standard()->getMemberGraph()->getNodeCount();
        ZkDbObjectPointer<TevbDbBuildingServiceMember> pb(b, ZkDb::kForRead);
        EXPECT_EQ(standard()->addMemberGuarded(pb.object()), Zkad::eGraphBusy);
        EXPECT_EQ(standard()->removeMemberGuarded(pb.object()), Zkad::eGraphBusy);
        EXPECT_EQ(standard()->getMemberGraph()->getNodeCount(), groups);
        // Ends the read access to b before moveTo opens the same member for write.
        pb.close();
        // A member moved meanwhile is not updated under the walk ...
        moveTo(b, ZkGePoint3d(40, 0, 0));
        // The edge is stale by now: a ends at 10 while b has moved to 40.
        EXPECT_TRUE(joined(a, b));
    }
    // ... but the walk's end rebuilds the graph.
    EXPECT_FALSE(manager()->getSuspendFlag());
    EXPECT_FALSE(joined(a, b));
}

TEST_F(GraphDrawingTest, CollectingRunsAlwaysReleasesTheBusyFlag) {
    // The last member in handle order has no node: the walk's last start finds nothing.
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    // Without a style its connectors get no rule sets, which keeps this member out of the graph.
    addMember({ZkGePoint3d(50, 0, 0)}, ZkGePoint3d::kOrigin, ZkDbObjectId(), false);
    TevbRgPathFinder finder;
    EXPECT_EQ(finder.collectRuns(db.get()), Zkad::eOk);
    EXPECT_FALSE(manager()->getSuspendFlag());
    ASSERT_EQ(finder.getRunCount(), 1);
    std::vector<ZkDbObjectId> run;
    EXPECT_EQ(finder.getRun(0, run), Zkad::eOk);
    EXPECT_EQ(run, (std::vector<ZkDbObjectId>{a, b}));
    // Later updates still reach the graph.
    moveTo(b, ZkGePoint3d(40, 0, 0));
    // b now starts at 40, away from a's end at 10. Had the flag stayed up, the old edge would
    // still be found.
    EXPECT_FALSE(joined(a, b));
    EXPECT_EQ(finder.collectRuns(nullptr), Zkad::eInvalidInput);
}

TEST_F(GraphDrawingTest, RestartingAWalkOnAnIdWithoutNodeStillReleasesTheFlag) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId loose =
        addMember({ZkGePoint3d(50, 0, 0)}, ZkGePoint3d::kOrigin, ZkDbObjectId(), false);
    {
        TevbRgGraphIterator walk(a);
        EXPECT_TRUE(manager()->getSuspendFlag());
        // The new start has no node, yet the walk must remember that it raised the flag: it stays
        // up until the iterator is destroyed, and is lowered then.
        walk.setStartObject(loose, true);
        EXPECT_EQ(walk.getStartNode(), nullptr);
        EXPECT_TRUE(manager()->getSuspendFlag());
    }
    EXPECT_FALSE(manager()->getSuspendFlag());
}

TEST_F(GraphDrawingTest, ATeeSplitsRunsAndLiesInNoneWhateverWasMadeFirst) {
    // The tee made at each place in handle order: the runs are the same three single pipes.
    for (int teeAt = 0; teeAt < 4; ++teeAt) {
        SCOPED_TRACE(teeAt);
        // Each round needs a fresh drawing, or the members of the previous round would lie on the
        // same points and join with the new ones.
        startDrawing();
        std::vector<ZkDbObjectId> pipes;
        ZkDbObjectId tee;
        auto addTee = [&] {
            tee = addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(20, 0, 0), ZkGePoint3d(15, 10, 0)});
        };
        // Each pipe shares one end with a tee connector: (10, 0), (20, 0) and (15, 10). No two
        // pipes touch each other, so they connect only through the tee.
        const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ends = {
            {ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)},
            {ZkGePoint3d(20, 0, 0), ZkGePoint3d(30, 0, 0)},
            {ZkGePoint3d(15, 10, 0), ZkGePoint3d(15, 20, 0)}};
        for (int i = 0; i < 3; ++i) {
            if (i == teeAt) addTee();
            pipes.push_back(addMember({ends[i].first, ends[i].second}));
        }
        // The loop places the tee before pipe 0, 1 or 2; the fourth place, after the last pipe, is
        // handled here.
        if (teeAt == 3) addTee();
        TevbRgPathFinder finder;
        ASSERT_TRUE(finder.isBranchPoint(tee));
        for (const ZkDbObjectId& pipe : pipes) {
            ASSERT_TRUE(joined(pipe, tee));
            EXPECT_FALSE(finder.isBranchPoint(pipe));
        }
        ASSERT_EQ(finder.collectRuns(db.get()), Zkad::eOk);
        std::vector<std::vector<ZkDbObjectId>> runs;
        for (int32_t i = 0; i < finder.getRunCount(); ++i) {
            std::vector<ZkDbObjectId> run;
            finder.getRun(i, run);
            runs.push_back(run);
        }
        // Runs are expected in the order the pipes were made, wherever the tee falls in handle
        // order.
        EXPECT_EQ(runs,
                  (std::vector<std::vector<ZkDbObjectId>>{{pipes[0]}, {pipes[1]}, {pipes[2]}}));
        std::vector<ZkDbObjectId> run;
        // Run indexes start at 0, so with three runs index 3 is the first one out of range.
        EXPECT_EQ(finder.getRun(finder.getRunCount(), run), Zkad::eInvalidInput);
        EXPECT_FALSE(manager()->getSuspendFlag());
    }
}

TEST_F(GraphDrawingTest, SettingTheSystemReachesEveryConnectedMember) {
    ZkDbObjectId a = addPipe(0, 10);
    ZkDbObjectId b = addPipe(10, 20);
    ZkDbObjectId apart = addPipe(40, 50);
    // The layer table's id serves here just as a non-null id to store and compare.
    const ZkDbObjectId system = db->layerTableId();
    EXPECT_EQ(tevbSetSystemOnConnected(ZkDbObjectId(), system), Zkad::eNullObjectId);
    EXPECT_EQ(tevbSetSystemOnConnected(a, system), Zkad::eOk);
    auto systemOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForRead);
        return m->getSystemId();
    };
    EXPECT_EQ(systemOf(a), system);
    EXPECT_EQ(systemOf(b), system);
    // This pipe starts at 40, beyond b's end at 20, so the change must not reach it.
    EXPECT_EQ(systemOf(apart), ZkDbObjectId());
    // Alone, the member gets it itself.
    EXPECT_EQ(tevbSetSystemOnConnected(apart, system), Zkad::eOk);
    EXPECT_EQ(systemOf(apart), system);
    EXPECT_FALSE(manager()->getSuspendFlag());
    // Writing the system id to both members must leave their edge in place.
    EXPECT_TRUE(joined(a, b));
}

} // namespace graph_graphiterator_test
