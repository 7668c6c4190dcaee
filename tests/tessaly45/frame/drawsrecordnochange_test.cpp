// A draw changes nothing of its drawing: the host's render of every view kind of a sample drawing,
// freshly made or opened from its file, opens no object for write (while undo records, that
// would count as a change and forget what redo puts back) and marks nothing modified.

#include "tessaly45/frame/hostopen.h"

#include "samples.h"

#include "host/host.h"
#include "support/drawing.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace frame_drawsrecordnochange_test {

namespace {

struct Sample {
    const char* name;
    void (*build)(ZkDbDatabase* db);
};

const Sample kSamples[] = {
    {"building", [](ZkDbDatabase* db) { sampleBuildBuilding(db); }},
    {"wiring", [](ZkDbDatabase* db) { sampleBuildWiring(db); }},
    {"isoriser", [](ZkDbDatabase* db) { sampleBuildIsoRiser(db); }},
    {"flexruns", [](ZkDbDatabase* db) { sampleBuildFlexRuns(db); }},
    {"spaces", [](ZkDbDatabase* db) { sampleBuildSpaces(db); }},
    {"parts", [](ZkDbDatabase* db) { sampleBuildParts(db); }},
    {"labelling", [](ZkDbDatabase* db) { sampleBuildLabelling(db); }},
    {"riserdiagram", [](ZkDbDatabase* db) { sampleBuildRiserDiagram(db); }},
    {"network", [](ZkDbDatabase* db) { sampleBuildNetwork(db); }},
};

// The samples whose render of the opened drawing is checked. The others' draws still write:
// a wire's or a schematic line's draw order makes model space's sort table (wiring, isoriser,
// riserdiagram), a fitting's body opens its definition for write (building, network).
const Sample kOpenedSamples[] = {
    kSamples[3], // flexruns
    kSamples[4], // spaces
    kSamples[5], // parts
    kSamples[6], // labelling
};

// The classes of the objects the drawing holds marked modified, with how many of each.
std::map<std::string, int> modifiedClasses(ZkDbDatabase* db) {
    std::map<std::string, int> classes;
    for (ZkDbObject* obj : db->objectsInHandleOrder())
        if (obj->isModified()) ++classes[obj->isA()->name()];
    return classes;
}

std::string listed(const std::map<std::string, int>& classes) {
    std::string text;
    for (const auto& c : classes)
        text += c.first + " x" + std::to_string(c.second) + " ";
    return text;
}

// Renders every view kind of the drawing, as the host's render command does.
void renderEveryViewKind(ZkDbDatabase* db) {
    for (int kind : vhViewKindsOf(db)) {
        std::ostringstream svg;
        ASSERT_EQ(vhRenderDrawing(db, kind, vhDefaultViewDirection(kind), svg), Zkad::eOk) << kind;
    }
}

// A line added with undo recording and undone: what redo would put back.
ZkDbObjectId addLineAndUndo(ZkDbDatabase* db) {
    db->setUndoRecording(true);
    const ZkDbObjectId line = testAppendToBlock(
        db->modelSpaceId(), new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 1, 0)));
    EXPECT_EQ(db->undo(), Zkad::eOk);
    EXPECT_TRUE(line.isErased());
    return line;
}

// A sample drawing made as its builder makes it, drawn for the first time between an undo and a
// redo (the draw makes the display records it needs): the redo is kept and puts the line back.
TEST(DrawsRecordNoChange, AFirstDrawBetweenAnUndoAndARedoKeepsTheRedo) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        TestDrawing made;
        s.build(made.get());
        tevbFinishPendingUpdates();
        const ZkDbObjectId line = addLineAndUndo(made.get());
        const size_t redo = made.get()->numRedoStates();
        ASSERT_GT(redo, 0u);
        renderEveryViewKind(made.get());
        EXPECT_EQ(made.get()->numUndoStates(), 0u);
        EXPECT_EQ(made.get()->numRedoStates(), redo);
        EXPECT_EQ(made.get()->redo(), Zkad::eOk);
        EXPECT_FALSE(line.isErased());
        made.get()->setUndoRecording(false);
    }
}

// Drawn in every view kind and saved, as the samples program writes it, then opened by the host:
// the drawing renders in every view kind with nothing of it marked modified and no undo state
// kept.
TEST(DrawsRecordNoChange, RenderingAnOpenedDrawingChangesNothingOfIt) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("draws_record_no_change_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Sample& s : kOpenedSamples) {
        SCOPED_TRACE(s.name);
        const std::string file = (dir / (std::string(s.name) + ".vdw")).string();
        {
            TestDrawing made;
            s.build(made.get());
            tevbFinishPendingUpdates();
            renderEveryViewKind(made.get());
            ASSERT_EQ(zkdbSaveDrawingFile(made.get(), file), Zkad::eOk);
        }
        ZkDbDatabase* previous = zkdbWorkingDatabase();
        std::unique_ptr<ZkDbDatabase> opened = openAsTheHost(file, true);
        ASSERT_TRUE(opened);
        // What the open's own set-up changed is not the render's.
        opened->clearModifiedMarks();
        opened->setUndoRecording(true);
        renderEveryViewKind(opened.get());
        EXPECT_EQ(opened->numUndoStates(), 0u);
        EXPECT_EQ(listed(modifiedClasses(opened.get())), "");
        opened->setUndoRecording(false);
        zkrxEntryPoint(ZkRx::kUnloadDwgMsg, opened.get());
        zkdbSetWorkingDatabase(previous);
    }
    fs::remove_all(dir);
}

} // namespace

} // namespace frame_drawsrecordnochange_test
