// A run joined at its end to a duct follows the duct when it moves, in every drawing that holds
// them: the host's own drawing, and drawings whose per-drawing data the module never made.

#include "support/drawing.h"
#include "support/ducts.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Duct a's end joined to duct b's first connector, b drawn where a ends.
struct JoinedDucts {
    ZkDbObjectId a, b;
};
JoinedDucts drawJoinedDucts(TestDrawing& d) {
    JoinedDucts j{addDuct(d), addDuct(d, ZkGePoint3d(10, 0, 0))};
    ZkDbObjectPointer<TevbDbSegment> a(j.a, ZkDb::kForWrite);
    EXPECT_TRUE(a);
    if (a) {
        EXPECT_EQ(a->setEndConnection(j.b, 1), Zkad::eOk);
        EXPECT_EQ(a->getImpForWrite()->setConnected(true), Zkad::eOk);
    }
    return j;
}

// How far a's end lies from b's start once b is moved by (3,4,0).
double gapAfterMovingTheJoinedDuct(const ZkDbObjectId& a, const ZkDbObjectId& b) {
    {
        ZkDbObjectPointer<TevbDbSegment> moved(b, ZkDb::kForWrite);
        EXPECT_TRUE(moved);
        if (!moved) return -1.0;
        EXPECT_EQ(moved->transformBy(ZkGeMatrix3d::translation({3, 4, 0})), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> joined(a, ZkDb::kForRead), moved(b, ZkDb::kForRead);
    if (!joined || !moved) return -1.0;
    return joined->getImpForRead()->getEndPoint().distanceTo(
        moved->getImpForRead()->getStartPoint());
}

} // namespace

TEST(JointNotice, AJoinedRunFollowsAMovedDuctInEveryDrawing) {
    struct SetUp {
        const char* name;
        std::function<double()> run;
    };
    const SetUp setUps[] = {
        {"the host's working drawing",
         [] {
             TestDrawing d;
             EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, d.get()), ZkRx::kRetOK);
             const JoinedDucts j = drawJoinedDucts(d);
             return gapAfterMovingTheJoinedDuct(j.a, j.b);
         }},
        {"a new drawing never made working",
         [] {
             TestDrawing d(false);
             const JoinedDucts j = drawJoinedDucts(d);
             return gapAfterMovingTheJoinedDuct(j.a, j.b);
         }},
        {"a drawing made working once before the ducts were drawn",
         [] {
             TestDrawing d(false);
             ZkDbDatabase* previous = zkdbWorkingDatabase();
             zkdbSetWorkingDatabase(d.get());
             zkdbSetWorkingDatabase(previous);
             const JoinedDucts j = drawJoinedDucts(d);
             return gapAfterMovingTheJoinedDuct(j.a, j.b);
         }},
        {"a drawing read back without the host's open events",
         [] {
             TestDrawing d(false);
             const JoinedDucts j = drawJoinedDucts(d);
             const std::string file =
                 ::testing::TempDir() + "jointnotice." + std::to_string(::getpid()) + ".vdw";
             EXPECT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
             std::unique_ptr<ZkDbDatabase> read;
             EXPECT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
             std::remove(file.c_str());
             if (!read) return -1.0;
             return gapAfterMovingTheJoinedDuct(read->getObjectId(j.a.handle()),
                                                read->getObjectId(j.b.handle()));
         }},
    };
    for (const SetUp& s : setUps) {
        SCOPED_TRACE(s.name);
        EXPECT_NEAR(s.run(), 0.0, 1e-9);
    }
}
