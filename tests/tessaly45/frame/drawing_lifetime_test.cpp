#include "../graph/graphfixture.h"

#include "tessaly45/frame/app.h"
#include "zk/db/idmapping.h"

#include <memory>

namespace frame_drawing_lifetime_test {

namespace {

// The copy operations that bring members from one drawing into another and then destroy one
// of the two, as the commands do: an insert or a copy reads the source from a file and lets
// it go after, a write-block writes the target to a file and lets it go after.
enum class Operation { kInsert, kCopy, kWriteBlock };

class DrawingLifetime : public GraphDrawingTest {
protected:
    void TearDown() override {
        services->setCopyOperationActive(false);
        services->setPlanCacheInUse(false);
        zkdbSetWorkingDatabase(nullptr);
        target.reset();
        GraphDrawingTest::TearDown();
    }

    // Runs the operation from the test drawing (two members) into the target, destroys the
    // drawing the operation lets go and answers its address.
    const ZkDbDatabase* runAndDestroy(Operation op) {
        const std::vector<ZkDbObjectId> ids = {addPipe(0, 10), addPipe(10, 20)};
        target = std::make_unique<ZkDbDatabase>();
        prepare(target.get());
        ZkDbIdMapping mapping;
        switch (op) {
        case Operation::kInsert:
            EXPECT_EQ(target->insert(db.get(), mapping), Zkad::eOk);
            break;
        case Operation::kCopy:
            EXPECT_EQ(db->deepCloneObjects(ids, target->modelSpaceId(), mapping), Zkad::eOk);
            break;
        case Operation::kWriteBlock:
            EXPECT_EQ(db->wblockCloneObjects(ids, target->modelSpaceId(), mapping), Zkad::eOk);
            break;
        }
        std::unique_ptr<ZkDbDatabase>& gone = op == Operation::kWriteBlock ? target : db;
        std::unique_ptr<ZkDbDatabase>& kept = op == Operation::kWriteBlock ? db : target;
        zkdbSetWorkingDatabase(kept.get());
        const ZkDbDatabase* address = gone.get();
        gone.reset();
        return address;
    }

    std::unique_ptr<ZkDbDatabase> target;
};

} // namespace

// After each operation the services hold nothing of the drawing that went: it is not their
// current drawing, it has no data, and the notices that follow (a drawing closing, deferred
// updates ending, a new drawing made and closed) reach only living drawings.
TEST_F(DrawingLifetime, CopyOperationsLeaveNothingOfTheDrawingTheyDestroy) {
    struct Case {
        Operation op;
        bool copyActive;
        bool planCache;
    };
    const Case cases[] = {
        {Operation::kInsert, false, false},    {Operation::kInsert, true, false},
        {Operation::kInsert, true, true},      {Operation::kCopy, false, false},
        {Operation::kCopy, true, true},        {Operation::kWriteBlock, false, false},
        {Operation::kWriteBlock, true, false}, {Operation::kWriteBlock, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op) * 4 + c.copyActive * 2 + c.planCache);
        if (!db) {
            db = std::make_unique<ZkDbDatabase>();
            prepare(db.get());
        }
        // The members of each case take a style of the case's source drawing.
        styleId = db->namedObjectsDictionaryId();
        zkdbSetWorkingDatabase(db.get());
        services->setCopyOperationActive(c.copyActive);
        services->setPlanCacheInUse(c.planCache);
        const ZkDbDatabase* gone = runAndDestroy(c.op);
        EXPECT_NE(services->currentDatabase(), gone);
        EXPECT_EQ(services->findDatabaseData(const_cast<ZkDbDatabase*>(gone)), nullptr);
        EXPECT_EQ(tevbApp()->discardPendingUpdates(), Zkad::eOk);
        services->setDeferredUpdates(true, false);
        services->setDeferredUpdates(false, true);
        {
            ZkDbDatabase fresh;
            zkdbSetWorkingDatabase(&fresh);
            EXPECT_EQ(tevbApp()->setUpWorkingDrawing(), Zkad::eOk);
            EXPECT_EQ(tevbApp()->discardPendingUpdates(), Zkad::eOk);
            zkdbSetWorkingDatabase(nullptr);
        }
        EXPECT_EQ(tevbApp()->discardPendingUpdates(), Zkad::eOk);
        for (const ZkDbObjectId& id : tevbRegenerationRequests())
            EXPECT_NE(id.database(), gone);
        // The kept drawing becomes the next case's source.
        if (!db) db = std::move(target);
        target.reset();
        services->setCopyOperationActive(false);
        services->setCurrentDatabase(nullptr);
    }
}

// The services' current drawing is forgotten when that drawing goes, and a drawing that went
// cannot become current again.
TEST_F(DrawingLifetime, TheCurrentDrawingIsForgottenWhenItGoes) {
    auto other = std::make_unique<ZkDbDatabase>();
    const ZkDbDatabase* address = other.get();
    services->setCurrentDatabase(other.get());
    services->addPendingObject(TevObjectPath(ZkDbObjectId(other.get(), 5)));
    EXPECT_TRUE(services->hasPendingObjects());
    other.reset();
    EXPECT_EQ(services->currentDatabase(), nullptr);
    EXPECT_FALSE(services->hasPendingObjects());
    services->setCurrentDatabase(const_cast<ZkDbDatabase*>(address));
    EXPECT_EQ(services->currentDatabase(), nullptr);
    EXPECT_EQ(services->getDatabaseData(const_cast<ZkDbDatabase*>(address)), nullptr);
}

// The current drawing's pending updates and the queued regenerations lose what lies in a
// drawing that goes (the members of an external reference's drawing), and keep the rest.
TEST_F(DrawingLifetime, PendingUpdatesIntoADrawingThatGoesAreDropped) {
    auto part = std::make_unique<ZkDbDatabase>();
    services->setCurrentDatabase(db.get());
    const ZkDbObjectId own(db.get(), 40);
    const ZkDbObjectId foreign(part.get(), 41);
    const ZkDbObjectId reference(db.get(), 42);
    services->addPendingObject(TevObjectPath(own));
    services->addPendingObject(TevObjectPath(foreign, {reference}, db.get()));
    services->addPendingPaths({TevObjectPath(foreign, {reference}, db.get()), TevObjectPath(own)});
    tevbRegenerationRequests() = {own, foreign};
    part.reset();
    EXPECT_EQ(services->currentDatabase(), db.get());
    EXPECT_EQ(data()->pendingObjects, (std::vector<TevObjectPath>{TevObjectPath(own)}));
    EXPECT_EQ(data()->pendingPaths, (std::vector<TevObjectPath>{TevObjectPath(own)}));
    EXPECT_EQ(tevbRegenerationRequests(), (std::vector<ZkDbObjectId>{own}));
    tevbRegenerationRequests().clear();
    data()->clearPendingSets();
}

} // namespace frame_drawing_lifetime_test
