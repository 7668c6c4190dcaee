// An object joins a drawing naming objects of that drawing only: the append refuses one whose
// filed ids name an object of another drawing, open or closed, and leaves it to the caller. The
// setters of an object in no drawing yet cannot know its drawing; the append is where it is
// known.

#include "support/childprocess.h"
#include "support/drawing.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace db_appendcheck_test {

namespace {

// Appends entity to the model space of db; entity stays the caller's unless it was appended
// (then it is closed).
Zkad::ErrorStatus appendToModelSpace(ZkDbDatabase& db, ZkDbEntity* entity, ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    if (!space) return space.openStatus();
    const Zkad::ErrorStatus es = space->appendZkDbEntity(id, entity);
    if (es == Zkad::eOk) entity->close();
    return es;
}

size_t modelSpaceCount(ZkDbDatabase& db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForRead);
    return space ? space->entityIds().size() : 0;
}

} // namespace

// A filer keeping ids only counts the non-null ids written that name another drawing's object;
// emptying it starts the count again, and a filer writing its stream counts nothing.
TEST(AppendCheck, AnIdsOnlyFilerCountsTheIdsOfOtherDrawings) {
    ZkDbDatabase here, there;
    const ZkDbObjectId own(&here, 5), foreign(&there, 5);
    ZkDbDwgFiler ids(ZkDb::kPurgeFiler, &here);
    ids.setKeepsIdsOnly(true);
    ids.writeHardPointerId(own);
    ids.writeSoftPointerId(ZkDbObjectId());
    EXPECT_EQ(ids.idsOfOtherDrawings(), 0u);
    ids.writeHardPointerId(foreign);
    ids.writeSoftOwnershipId(foreign);
    EXPECT_EQ(ids.idsOfOtherDrawings(), 2u);
    ids.clear();
    EXPECT_EQ(ids.idsOfOtherDrawings(), 0u);
    ZkDbDwgFiler stream(ZkDb::kFileFiler, &here);
    stream.writeHardPointerId(foreign);
    EXPECT_EQ(stream.idsOfOtherDrawings(), 0u);
}

// A block reference made on a block of another drawing is refused at the append (3): the
// drawing takes no handle for it and its model space stays as it was; given a block of the
// drawing it joins. Once in the drawing its setter refuses another drawing's block itself (35).
TEST(AppendCheck, AnObjectNamingAnotherDrawingsObjectIsRefusedAndStaysTheCallers) {
    TestDrawing here;
    TestDrawing there(false);
    const ZkDbObjectId ownBlock = here.addBlock("OWN");
    const ZkDbObjectId foreignBlock = there.addBlock("FOREIGN");
    auto reference = std::make_unique<ZkDbBlockReference>(ZkGePoint3d(1, 2, 0), foreignBlock);
    const size_t objects = here.db().numObjects();
    ZkDbObjectId id;
    const Zkad::ErrorStatus es = appendToModelSpace(here.db(), reference.get(), id);
    if (es == Zkad::eOk) reference.release();
    ASSERT_EQ(es, Zkad::eInvalidInput);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(reference->objectId().isNull());
    EXPECT_EQ(here.db().numObjects(), objects);
    EXPECT_EQ(modelSpaceCount(here.db()), 0u);

    ASSERT_EQ(reference->setBlockTableRecord(ownBlock), Zkad::eOk);
    ASSERT_EQ(appendToModelSpace(here.db(), reference.get(), id), Zkad::eOk);
    reference.release();
    EXPECT_EQ(modelSpaceCount(here.db()), 1u);
    ZkDbObjectPointer<ZkDbBlockReference> open(id, ZkDb::kForWrite);
    EXPECT_EQ(open->setBlockTableRecord(foreignBlock), Zkad::eWrongDatabase);
    EXPECT_EQ(open->blockTableRecord(), ownBlock);
}

// The other drawing closes between the setter and the append: the append refuses the object
// without reading the closed drawing (in a child process with freed memory filled, so that a
// read of it fails the case). Taken, the reference's next draw read the freed block.
TEST(AppendCheck, AnIdOfADrawingClosedBeforeTheAppendIsRefusedWithoutReadingIt) {
    const ChildEnd end = runInChildWithFilledFreedMemory([] {
        TestDrawing here;
        auto there = std::make_unique<TestDrawing>(false);
        const ZkDbObjectId foreignBlock = there->addBlock("FOREIGN");
        there->appendToBlock(
            foreignBlock, new ZkDbBlockReference(ZkGePoint3d::kOrigin, there->addBlock("INNER")));
        auto reference = std::make_unique<ZkDbBlockReference>(ZkGePoint3d::kOrigin, foreignBlock);
        there.reset();
        ZkDbObjectId id;
        const Zkad::ErrorStatus es = appendToModelSpace(here.db(), reference.get(), id);
        EXPECT_EQ(es, Zkad::eInvalidInput);
        if (es != Zkad::eOk) return;
        reference.release();
        ZkDbObjectPointer<ZkDbBlockReference> open(id, ZkDb::kForRead);
        ZkGiRecorder recorder;
        open->worldDraw(&recorder);
    });
    EXPECT_TRUE(end.clean()) << "the child " << end;
}

// The child process runner: a body that runs through exits 0, a failed check in it exits with
// kChildCheckFailed (the parent's case is not failed by it), a signal that ends it is told.
// (The sanitizer build turns a crash into its report and exit code 1 instead of the signal.)
TEST(ChildProcess, TellsHowTheChildEnded) {
    EXPECT_TRUE(runInChildWithFilledFreedMemory([] {}).clean());
    const ChildEnd failed = runInChildWithFilledFreedMemory(
        [] { ADD_FAILURE() << "a check failed in the child on purpose"; });
    EXPECT_EQ(failed.exitCode, kChildCheckFailed);
    EXPECT_EQ(failed.signal, 0);
    const ChildEnd killed = runInChildWithFilledFreedMemory([] { std::raise(SIGKILL); });
    EXPECT_EQ(killed.signal, SIGKILL) << killed;
    EXPECT_FALSE(killed.clean());
}

} // namespace db_appendcheck_test
