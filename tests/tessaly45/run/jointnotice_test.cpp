// A member joined at its end to a duct follows the duct when it moves, in every drawing that
// holds it: the host's own drawing, and drawings whose per-drawing data the module never made.

#include "support/drawing.h"
#include "support/ducts.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace run_jointnotice_test {

namespace {

// The member that follows: drawn from the origin so that its end lies on b's start (10,0,0),
// joined there to b's first connector; and where that joined end lies.
struct Follower {
    const char* name;
    ZkDbObjectId (*draw)(TestDrawing& d, const ZkDbObjectId& b);
    ZkGePoint3d (*joinedEnd)(const ZkDbObjectId& id);
};

const Follower kFollowers[] = {
    {"a duct",
     [](TestDrawing& d, const ZkDbObjectId& b) {
         const ZkDbObjectId id = addDuct(d);
         ZkDbObjectPointer<TevbDbSegment> a(id, ZkDb::kForWrite);
         EXPECT_TRUE(a);
         if (a) {
             EXPECT_EQ(a->setEndConnection(b, 1), Zkad::eOk);
             EXPECT_EQ(a->getImpForWrite()->setConnected(true), Zkad::eOk);
         }
         return id;
     },
     [](const ZkDbObjectId& id) {
         ZkDbObjectPointer<TevbDbSegment> a(id, ZkDb::kForRead);
         return a ? a->getImpForRead()->getEndPoint() : ZkGePoint3d(1e9, 0, 0);
     }},
    {"a flexible duct (a chain)",
     [](TestDrawing& d, const ZkDbObjectId& b) {
         auto* flex = new TevbDbDuctFlex;
         flex->setDatabaseDefaults(d.get());
         tevSetDefaultsIfWritable(flex, d.get());
         const ZkGePoint3d p[] = {{0, 0, 0}, {5, 2, 0}, {10, 0, 0}};
         for (int32_t i = 0; i < 2; ++i) {
             std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
             EXPECT_EQ(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), Zkad::eOk);
         }
         EXPECT_EQ(flex->updateJointCuts(), Zkad::eOk);
         EXPECT_EQ(flex->setEndConnection(b, 1), Zkad::eOk);
         EXPECT_EQ(flex->setConnected(true), Zkad::eOk);
         return d.appendToModelSpace(flex);
     },
     [](const ZkDbObjectId& id) {
         ZkDbObjectPointer<TevbDbDuctFlex> f(id, ZkDb::kForRead);
         ZkGePoint3d end(1e9, 0, 0);
         if (f) EXPECT_EQ(f->getEndPoint(end), Zkad::eOk);
         return end;
     }},
};

ZkGePoint3d startOfDuct(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbSegment> b(id, ZkDb::kForRead);
    return b ? b->getImpForRead()->getStartPoint() : ZkGePoint3d(-1e9, 0, 0);
}

// Moves b by (3,4,0); then how far the follower's joined end lies from b's start, in the drawing
// and in the drawing saved and read back (the joint the file keeps).
struct Gaps {
    double drawn = -1.0, filed = -1.0;
};
Gaps gapsAfterMovingTheJoinedDuct(ZkDbDatabase* db, const Follower& f, uint64_t a, uint64_t b) {
    Gaps gaps;
    {
        ZkDbObjectPointer<TevbDbSegment> moved(db->getObjectId(b), ZkDb::kForWrite);
        EXPECT_TRUE(moved);
        if (!moved) return gaps;
        EXPECT_EQ(moved->transformBy(ZkGeMatrix3d::translation({3, 4, 0})), Zkad::eOk);
    }
    gaps.drawn = f.joinedEnd(db->getObjectId(a)).distanceTo(startOfDuct(db->getObjectId(b)));
    const std::string file =
        ::testing::TempDir() + "jointnotice." + std::to_string(::getpid()) + ".vdw";
    EXPECT_EQ(zkdbSaveDrawingFile(db, file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    EXPECT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
    std::remove(file.c_str());
    if (read)
        gaps.filed =
            f.joinedEnd(read->getObjectId(a)).distanceTo(startOfDuct(read->getObjectId(b)));
    return gaps;
}

// The follower and duct b drawn in d: their handles.
std::pair<uint64_t, uint64_t> drawJoined(TestDrawing& d, const Follower& f) {
    const ZkDbObjectId b = addDuct(d, ZkGePoint3d(10, 0, 0));
    const ZkDbObjectId a = f.draw(d, b);
    // Drawn joined: the follower's end lies on b's start.
    EXPECT_NEAR(f.joinedEnd(a).distanceTo(startOfDuct(b)), 0.0, 1e-9);
    return {a.handle(), b.handle()};
}

} // namespace

// A member joined at its end to a duct follows the duct when it moves, in every drawing that
// holds them, and a save files the joint it keeps: each class that follows its joints, in the
// host's own drawing and in drawings whose per-drawing data the module never made.
TEST(JointNotice, AJoinedMemberFollowsAMovedDuctInEveryDrawing) {
    struct SetUp {
        const char* name;
        Gaps (*run)(const Follower& f);
    };
    const SetUp setUps[] = {
        {"the host's working drawing",
         [](const Follower& f) {
             TestDrawing d;
             EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, d.get()), ZkRx::kRetOK);
             const auto [a, b] = drawJoined(d, f);
             return gapsAfterMovingTheJoinedDuct(d.get(), f, a, b);
         }},
        {"a new drawing never made working",
         [](const Follower& f) {
             TestDrawing d(false);
             const auto [a, b] = drawJoined(d, f);
             return gapsAfterMovingTheJoinedDuct(d.get(), f, a, b);
         }},
        {"a drawing made working once before the members were drawn",
         [](const Follower& f) {
             TestDrawing d(false);
             ZkDbDatabase* previous = zkdbWorkingDatabase();
             zkdbSetWorkingDatabase(d.get());
             zkdbSetWorkingDatabase(previous);
             const auto [a, b] = drawJoined(d, f);
             return gapsAfterMovingTheJoinedDuct(d.get(), f, a, b);
         }},
        {"a drawing read back without the host's open events",
         [](const Follower& f) {
             TestDrawing d(false);
             const auto [a, b] = drawJoined(d, f);
             const std::string file =
                 ::testing::TempDir() + "jointnotice.first." + std::to_string(::getpid()) + ".vdw";
             EXPECT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
             std::unique_ptr<ZkDbDatabase> read;
             EXPECT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
             std::remove(file.c_str());
             if (!read) return Gaps();
             return gapsAfterMovingTheJoinedDuct(read.get(), f, a, b);
         }},
    };
    for (const Follower& f : kFollowers) {
        for (const SetUp& s : setUps) {
            SCOPED_TRACE(std::string(f.name) + ", " + s.name);
            const Gaps gaps = s.run(f);
            EXPECT_NEAR(gaps.drawn, 0.0, 1e-9);
            EXPECT_NEAR(gaps.filed, 0.0, 1e-9);
        }
    }
}

} // namespace run_jointnotice_test
