#include "objects_support.h"
#include "tevbase/dbrecord.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/msgobject.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace objects_reopen_test {

// A drawing saved with parametric objects and a stored dependency opens with its graph rebuilt:
// every object has its node, the stored edge is back, and a change propagates along it.
TEST(ZelcorReopen, TheGraphIsRebuiltFromTheObjectsAndTheStore) {
    zelcorLoadedApp();
    const std::string path =
        ::testing::TempDir() + "zelcor_reopen_" + std::to_string(getpid()) + ".drw";
    ZkDbObjectId a, b;
    {
        TestDrawing drawing(false);
        a = drawing.appendToModelSpace(new TevbDbColObject);
        b = drawing.appendToModelSpace(new TevbDbColObject);
        ZelcorGraphManager* graph = tevbGetGraphManager(drawing.get());
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->addDependency(b, a), Zkad::eOk);
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    }
    std::unique_ptr<ZkDbDatabase> db;
    ASSERT_EQ(zkdbOpenDrawingFile(path, db), Zkad::eOk);
    std::remove(path.c_str());
    ZkDbDatabase* raw = db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, path); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });

    ZelcorGraphManager* graph = tevbGetGraphManager(raw);
    ASSERT_NE(graph, nullptr);
    const ZkDbObjectId ra = raw->getObjectId(a.handle());
    const ZkDbObjectId rb = raw->getObjectId(b.handle());
    EXPECT_TRUE(graph->hasNode(ra));
    EXPECT_TRUE(graph->hasNode(rb));
    EXPECT_EQ(graph->lockCount(), 0);
    std::vector<ZkDbObjectId> out;
    graph->collectDependents(ra, out);
    EXPECT_EQ(out, std::vector<ZkDbObjectId>{rb});

    // Erasing a erases b, which the graph hears about through its subscription by id.
    {
        ZkDbObjectPointer<TevbDbColObject> obj(ra, ZkDb::kForWrite);
        ASSERT_TRUE(obj);
        obj->erase();
    }
    EXPECT_TRUE(rb.isErased());
}

} // namespace objects_reopen_test
