// A drawing closed while another keeps values made from it: members copied from the second
// drawing into the working one (their styles and definitions coming with them), drawn in the
// working drawing's haloed view while the second drawing's own members were drawn and read, and
// then the second drawing closed as the host closes one. The working drawing still draws as it
// did, its member index answers, and a member moved draws where it moved, with nothing looking at
// the drawing that went.
#include "samples.h"

#include "support/haloedview.h"

#include "host/host.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/indexquery.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace frame_drawingclosedbeside_test {

namespace {

// A drawing as the host makes one, with the module linked into this program: made the working
// drawing, and the module hears it loaded.
std::unique_ptr<ZkDbDatabase> newHostDrawing(VhHost& host) {
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    return db;
}

// The drawing closed as the host closes one: the module hears of it first.
void closeHostDrawing(VhHost& host, std::unique_ptr<ZkDbDatabase>& db) {
    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
    host.closeDrawing(db);
}

// The pending member updates carried out, as at the end of a command.
void endCommand() {
    TessalyServices::instance()->setDeferredUpdates(false, true);
}

// The members the drawing's member index finds anywhere, in the order it answers them.
std::vector<ZkDbObjectId> indexed(ZkDbDatabase* db) {
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(data ? data->getMemberIndex() : nullptr, ids, ZkGePoint3d(-1e6, -1e6, -1e6),
                      ZkGePoint3d(1e6, 1e6, 1e6));
    return ids;
}

// Moves the member by offset, as one command; true when the member index then finds it where
// it stands.
bool moveAndFind(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeVector3d& offset) {
    {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
        EXPECT_TRUE(entity);
        if (!entity) return false;
        EXPECT_EQ(entity->transformBy(ZkGeMatrix3d::translation(offset)), Zkad::eOk);
    }
    endCommand();
    ZkDbExtents at;
    {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        EXPECT_EQ(entity->getGeomExtents(at), Zkad::eOk);
    }
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(data->getMemberIndex(), ids, at.minPoint, at.maxPoint);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The model-space entities of the drawing made since the ones given.
std::vector<ZkDbObjectId> addedSince(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& before) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    std::vector<ZkDbObjectId> added;
    for (const ZkDbObjectId& id : space->entityIds())
        if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
    return added;
}

std::vector<ZkDbObjectId> modelSpace(ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    return space->entityIds();
}

} // namespace

// The second drawing's ducts and run members copied into the working drawing (by a copy and by
// a write-block), shifted across the working drawing's own ducts, drawn beside them; the second
// drawing drawn between; then closed while it is the working drawing, and the first made working
// again, as the host does. The working drawing draws exactly as before the close, finds every
// member it found, and a moved member of its own and a moved copy are found and drawn where they
// went, and back.
TEST(DrawingClosedBeside, TheDrawingThatKeptValuesFromItDrawsQueriesAndMovesAfterItCloses) {
    using Copy = std::function<Zkad::ErrorStatus(ZkDbDatabase*, const std::vector<ZkDbObjectId>&,
                                                 const ZkDbObjectId&, ZkDbIdMapping&)>;
    struct Case {
        const char* name;
        Copy copy;
    } cases[] = {
        {"copied",
         [](ZkDbDatabase* from, const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& owner,
            ZkDbIdMapping& mapping) { return from->deepCloneObjects(ids, owner, mapping); }},
        {"written as a block",
         [](ZkDbDatabase* from, const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& owner,
            ZkDbIdMapping& mapping) { return from->wblockCloneObjects(ids, owner, mapping); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VhHost host;
        std::unique_ptr<ZkDbDatabase> working = newHostDrawing(host);
        ZkDbDatabase* db = working.get();
        const SampleBuilding own = sampleBuildBuilding(db);
        const size_t ownMembers = indexed(db).size();
        size_t alonePrimitives = 0;
        haloedView(db, &alonePrimitives);

        std::unique_ptr<ZkDbDatabase> second = newHostDrawing(host);
        const SampleBuilding theirs = sampleBuildBuilding(second.get());
        const std::string secondDrawn = haloedView(second.get());
        ASSERT_NE(secondDrawn.find("<path"), std::string::npos) << "the second drawing draws";

        // Its run members copied into the working drawing, a quarter of a room over, so that
        // they cross the working drawing's own.
        const std::vector<ZkDbObjectId> runs = {theirs.duct,  theirs.riser, theirs.lower,
                                                theirs.upper, theirs.tray,  theirs.conduit,
                                                theirs.pipe,  theirs.tee};
        const std::vector<ZkDbObjectId> was = modelSpace(db);
        ZkDbIdMapping mapping;
        ASSERT_EQ(c.copy(second.get(), runs, db->modelSpaceId(), mapping), Zkad::eOk);
        const std::vector<ZkDbObjectId> copies = addedSince(db, was);
        ASSERT_EQ(copies.size(), runs.size()) << "every run member is copied";
        for (const ZkDbObjectId& id : copies) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
            ASSERT_TRUE(entity);
            ASSERT_EQ(entity->transformBy(ZkGeMatrix3d::translation({15, 10, 0})), Zkad::eOk);
        }
        endCommand();

        // The working drawing drawn while the second is the working one, and the second drawn
        // again with the working drawing's values kept, then the working drawing made working.
        size_t copiedPrimitives = 0;
        const std::string beside = haloedView(db, &copiedPrimitives);
        ASSERT_GT(copiedPrimitives, alonePrimitives) << "the copies draw";
        EXPECT_EQ(haloedView(second.get()), secondDrawn);
        zkdbSetWorkingDatabase(db);
        endCommand();
        const std::string before = haloedView(db);
        EXPECT_EQ(before, beside);
        const std::vector<ZkDbObjectId> found = indexed(db);
        ASSERT_EQ(found.size(), ownMembers + copies.size()) << "the index finds the copies";

        // The second drawing closed while it is the working drawing, as a user closes the
        // drawing they are in; the host makes the first working again.
        zkdbSetWorkingDatabase(second.get());
        closeHostDrawing(host, second);
        zkdbSetWorkingDatabase(db);

        EXPECT_EQ(haloedView(db), before) << "drawn as before the close";
        EXPECT_EQ(indexed(db), found);
        for (const ZkDbObjectId& id : {own.lower, copies.front()}) {
            EXPECT_TRUE(moveAndFind(db, id, {0, 200, 0}));
            EXPECT_NE(haloedView(db), before) << "drawn where it moved";
            EXPECT_TRUE(moveAndFind(db, id, {0, -200, 0}));
            EXPECT_EQ(haloedView(db), before) << "and back";
        }
        EXPECT_EQ(indexed(db), found);
        closeHostDrawing(host, working);
    }
}

} // namespace frame_drawingclosedbeside_test
