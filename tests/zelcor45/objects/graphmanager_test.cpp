#include "zelcor45/objects/graphmanager.h"

#include "objects_support.h"
#include "tevbase/dbrecord.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/msgobject.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace objects_graphmanager_test {

namespace {

using Ids = std::vector<ZkDbObjectId>;

// a <- b <- c: b depends on a, c on b; d depends on nothing. The graph is built the way an
// opened drawing's is.
struct ChainDrawing : ParametricDrawing {
    ZkDbObjectId a, b, c, d;
    ZelcorGraphManager* graph = nullptr;
    explicit ChainDrawing(bool changesOnUpdate = false) {
        a = add();
        b = add({a}, changesOnUpdate);
        c = add({b}, changesOnUpdate);
        d = add();
        graph = data()->graphManager();
        openComplete();
    }
};

} // namespace

TEST(ZelcorGraph, UnlockNeverGoesBelowZero) {
    ZelcorGraphManager graph;
    graph.unlock();
    EXPECT_EQ(graph.lockCount(), 0);
    graph.lock();
    graph.lock();
    graph.unlock();
    EXPECT_EQ(graph.lockCount(), 1);
}

TEST(ZelcorGraph, TheRebuildAfterOpenLinksEveryObjectAndPropagatesNothing) {
    ChainDrawing s;
    ASSERT_NE(s.graph, nullptr);
    EXPECT_EQ(tevbGetGraphManager(s.drawing.get()), s.graph);
    EXPECT_EQ(tevbGetGraphManager(nullptr), nullptr);
    EXPECT_EQ(s.graph->numNodes(), 4u);
    EXPECT_EQ(s.graph->lockCount(), 0);
    Ids out;
    s.graph->collectDependents(s.a, out);
    EXPECT_EQ(out, Ids{s.b});
    out.clear();
    s.graph->collectAllDependents(s.a, out);
    EXPECT_EQ(out, (Ids{s.b, s.c}));
    for (const ZkDbObjectId& id : {s.a, s.b, s.c, s.d})
        EXPECT_EQ(s.updatesOf(id), 0);
    // Every object is listened to by id.
    TevDbRecord* record = tevDbRecordOf(s.drawing.get());
    EXPECT_TRUE(record->isSubscribedToId(s.data()->msgObject(), s.c));
}

TEST(ZelcorGraph, AChangeReachesEveryDependantOnceUnlessLocked) {
    ChainDrawing s;
    s.touch(s.a);
    EXPECT_EQ(s.updatesOf(s.b), 1);
    EXPECT_EQ(s.updatesOf(s.c), 1);
    EXPECT_EQ(s.updatesOf(s.a), 0);
    EXPECT_EQ(s.updatesOf(s.d), 0);
    s.graph->lock();
    s.touch(s.a);
    s.graph->unlock();
    EXPECT_EQ(s.updatesOf(s.b), 1);
}

TEST(ZelcorGraph, PropagationStopsAtCyclesEvenWhenTheUpdatesChangeTheObjects) {
    // a and b depend on each other, and each update changes the object updated, so each close
    // tells the graph again.
    ParametricDrawing s;
    ZkDbObjectId a = s.add({}, true);
    ZkDbObjectId b = s.add({a}, true);
    ZelcorGraphManager* graph = s.data()->graphManager();
    s.openComplete();
    // a now depends on b, from the store; re-linking a propagates its change to b once.
    ASSERT_EQ(graph->addDependency(a, b), Zkad::eOk);
    Ids out;
    graph->collectDependents(b, out);
    EXPECT_EQ(out, Ids{a});
    EXPECT_EQ(s.updatesOf(b), 1);
    EXPECT_EQ(s.updatesOf(a), 0);

    s.touch(a);
    EXPECT_EQ(s.updatesOf(b), 2);
    EXPECT_EQ(s.updatesOf(a), 0);
    s.touch(b);
    EXPECT_EQ(s.updatesOf(a), 1);
    EXPECT_EQ(s.updatesOf(b), 2);

    // An open object is skipped: propagation straight from the graph with a open.
    ZkDbObjectPointer<TevbDbColObject> open(a, ZkDb::kForRead);
    Ids visited;
    graph->propagate(b, visited);
    EXPECT_EQ(s.updatesOf(b), 3);
    EXPECT_EQ(s.updatesOf(a), 1);
    EXPECT_EQ(visited, Ids{b});
}

TEST(ZelcorGraph, ErasingErasesTheDependantsAndTheirsInTurn) {
    ChainDrawing s;
    {
        ZkDbObjectPointer<TevbDbColObject> a(s.a, ZkDb::kForWrite);
        ASSERT_EQ(a->erase(), Zkad::eOk);
    }
    EXPECT_TRUE(s.isErased(s.b));
    EXPECT_TRUE(s.isErased(s.c));
    EXPECT_FALSE(s.isErased(s.d));
    Ids out;
    s.graph->collectDependents(s.a, out);
    EXPECT_TRUE(out.empty());
}

TEST(ZelcorGraph, StoredDependenciesAreMergedOnceAndRemovedAgain) {
    ChainDrawing s;
    ASSERT_EQ(s.graph->addDependency(s.d, s.a), Zkad::eOk);
    ASSERT_EQ(s.graph->addDependency(s.d, s.a), Zkad::eOk);
    Ids deps;
    {
        ZkDbObjectPointer<TevbDbColObject> d(s.d, ZkDb::kForRead);
        EXPECT_EQ(d->registerDependencies(deps), Zkad::eOk);
    }
    EXPECT_EQ(deps, Ids{s.a});
    // The object's own references come first; a stored one it has already is not repeated.
    ASSERT_EQ(s.graph->addDependency(s.b, s.a), Zkad::eOk);
    ASSERT_EQ(s.graph->addDependency(s.b, s.d), Zkad::eOk);
    deps.clear();
    {
        ZkDbObjectPointer<TevbDbColObject> b(s.b, ZkDb::kForRead);
        b->registerDependencies(deps);
    }
    EXPECT_EQ(deps, (Ids{s.a, s.d}));
    Ids out;
    s.graph->collectDependents(s.a, out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (Ids{s.b, s.d}));

    ASSERT_EQ(s.graph->removeDependency(s.d, s.a), Zkad::eOk);
    out.clear();
    s.graph->collectDependents(s.a, out);
    EXPECT_EQ(out, Ids{s.b});
    // An id that does not open: the store changes, the open's status comes back.
    EXPECT_EQ(s.graph->addDependency(ZkDbObjectId(s.drawing.get(), 99999), s.a),
              Zkad::eUnknownHandle);
}

TEST(ZelcorGraph, ConnectedSetsSpreadBothWaysAndFiltersKeepTheirClasses) {
    ChainDrawing s;
    Ids out;
    s.graph->collectConnected(s.b, out);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (Ids{s.a, s.b, s.c}));
    out.clear();
    s.graph->collectConnected(s.d, out);
    EXPECT_TRUE(out.empty());
    s.graph->collectConnected(ZkDbObjectId(), out);
    EXPECT_TRUE(out.empty());
    // None of the later classes exists yet: the filters keep nothing.
    s.graph->collectConnectedGeometry(s.a, out);
    EXPECT_TRUE(out.empty());
    s.graph->collectConnectedDimensions(s.a, out);
    EXPECT_TRUE(out.empty());
}

TEST(ZelcorGraph, RemovedAndReplacedNodesLeaveNoEdges) {
    ChainDrawing s;
    s.graph->removeObject(s.b);
    EXPECT_FALSE(s.graph->hasNode(s.b));
    Ids out;
    s.graph->collectDependents(s.a, out);
    EXPECT_TRUE(out.empty());
    {
        ZkDbObjectPointer<ZkDbObject> b(s.b, ZkDb::kForRead);
        s.graph->addObject(b.object());
        s.graph->addObject(b.object()); // again: one node
    }
    EXPECT_EQ(s.graph->numNodes(), 4u);
    s.graph->collectDependents(s.a, out);
    EXPECT_EQ(out, Ids{s.b});
    out.clear();
    // The re-added b has lost its edge to c until c re-links.
    s.graph->collectDependents(s.b, out);
    EXPECT_TRUE(out.empty());
}

TEST(ZelcorMsgObject, ListensByIdToTheDrawingsObjectsAndLeavesEverything) {
    ChainDrawing s;
    ZelcorMsgObject* msg = s.data()->msgObject();
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->isSubscribed());
    EXPECT_EQ(ZelcorMsgObject::kClassCount, 35);
    TevDbRecord* record = tevDbRecordOf(s.drawing.get());
    EXPECT_TRUE(record->isSubscribedToId(msg, s.a));
    // All 35 classes, in the subscription order.
    std::vector<std::string> classes;
    for (ZkRxClass* cls : record->subscriptions(msg))
        classes.push_back(cls->name());
    EXPECT_EQ(classes,
              (std::vector<std::string>{"TevbDbColConnector",        "TevbDbColPoint2d",
                                        "TevbDbColLine2d",           "TevbDbColCircArc2d",
                                        "TevbDbColEllipArc2d",       "TevbDbColWorkPlane",
                                        "TevbDbColWorkPlaneRef",     "TevbDbColProfile",
                                        "TevbDbColDimLength",        "TevbDbColDimDistance",
                                        "TevbDbColDimRadius",        "TevbDbColDimDiameter",
                                        "TevbDbColDimMajorRadius",   "TevbDbColDimMinorRadius",
                                        "TevbDbColDimAngle",         "TevbDbColConCoincident",
                                        "TevbDbColConTangent",       "TevbDbColConParallel",
                                        "TevbDbColConPerpendicular", "TevbDbColConConcentric",
                                        "TevbDbColConEqualDistance", "TevbDbColConEqualRadius",
                                        "TevbDbColConMidpoint",      "TevbDbColConSymmetric",
                                        "TevbDbColConNormal",        "TevbDbColModAdd",
                                        "TevbDbColModSubtract",      "TevbDbColModGroup",
                                        "TevbDbColModTransition",    "TevbDbColModExtrusion",
                                        "TevbDbColModPath",          "TevbDbColModCutPlane",
                                        "TevbDbColParameter",        "TevbDbColBlock",
                                        "TevbDbColLayoutData"}));

    // A new object announced to the message object joins the graph and is listened to.
    ZkDbObjectId e = s.add({s.d});
    {
        ZkDbObjectPointer<ZkDbObject> obj(e, ZkDb::kForRead);
        msg->onMessage(obj.object(), kTevMsgAppended);
        msg->onMessage(obj.object(), 4); // nothing
    }
    EXPECT_TRUE(record->isSubscribedToId(msg, e));
    s.touch(s.d);
    EXPECT_EQ(s.updatesOf(e), 1);

    EXPECT_TRUE(msg->unsubscribe());
    EXPECT_FALSE(msg->unsubscribe());
    EXPECT_FALSE(record->hasReceiver(msg));
    s.touch(s.d);
    EXPECT_EQ(s.updatesOf(e), 1);

    // Without a session or graph nothing is done.
    ZelcorMsgObject idle(nullptr, nullptr);
    ZkDbObjectPointer<ZkDbObject> obj(s.a, ZkDb::kForRead);
    idle.onMessage(obj.object(), kTevMsgErased);
    EXPECT_FALSE(s.isErased(s.b));
}

} // namespace objects_graphmanager_test
