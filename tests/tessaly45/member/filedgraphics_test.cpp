// The graphics a drawing file carries for its members, read back.

#include "tessaly45/member/filedgraphics.h"

#include "support/drawing.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/run/runs.h"
#include "zk/db/dictionary.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace member_filedgraphics_test {

namespace {

std::vector<TevObjectPath> gPending;

void recordPending(const TevObjectPath& path) {
    gPending.push_back(path);
}

} // namespace

// A member read from a drawing saved with cached graphics is handed to the services' pending
// objects when the drawing is opened as the working one, so that its plan graphics are brought
// up to date against the neighbours as they are now; read into another drawing it is not.
TEST(TevbFiledGraphics, AMemberReadWithCachedGraphicsIsQueuedInTheWorkingDrawingOnly) {
    TestDrawing d;
    ASSERT_EQ(tevbSetSaveCachedGraphics(d.get(), true, false), Zkad::eOk);
    ZkDbObjectId defId;
    {
        TevbDictFittingDef dict(d.get());
        auto* def = new TevbDbFittingDef;
        ASSERT_EQ(dict.add("STRAIGHT", def, defId), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        ASSERT_EQ(def->appendSegmentFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
        def->close();
    }
    auto* fitting = new TevbDbFitting;
    ASSERT_EQ(fitting->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(fitting);
    const std::string path = ::testing::TempDir() + "filedgraphics_pending." +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), path), Zkad::eOk);

    const TevbMemberHaloRoutines installed = tevbMemberHaloRoutines();
    TevbMemberHaloRoutines recording = installed;
    recording.addPendingObject = &recordPending;
    tevbSetMemberHaloRoutines(&recording);
    struct Case {
        const char* name;
        bool anotherWorking;
        bool queued;
    } cases[] = {{"opened by the host", false, true}, {"read into another drawing", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPending.clear();
        zkdbSetWorkingDatabase(c.anotherWorking ? d.get() : nullptr);
        std::unique_ptr<ZkDbDatabase> reopened;
        const Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, reopened);
        zkdbSetWorkingDatabase(d.get());
        ASSERT_EQ(es, Zkad::eOk);
        const ZkDbObjectId read = reopened->getObjectId(id.handle());
        const bool found =
            std::find(gPending.begin(), gPending.end(), TevObjectPath(read)) != gPending.end();
        EXPECT_EQ(found, c.queued);
    }
    tevbSetMemberHaloRoutines(&installed);
    gPending.clear();
    std::remove(path.c_str());
}

// A member's filing asks the drawing's setting whether to file its cached graphics, and the
// accessor makes the settings object on first use: a save of a drawing that has none adds no
// object to the drawing it writes (the setting answers its default, off), and succeeds.
TEST(TevbFiledGraphics, ASaveOfADrawingWithoutSettingsAddsNone) {
    TestDrawing d;
    auto* duct = new TevbDbDuct;
    ASSERT_EQ(duct->getImpForWrite()->setLineLength(10.0), Zkad::eOk);
    d.appendToModelSpace(duct);
    auto hasSettings = [&] {
        ZkDbObjectPointer<ZkDbDictionary> nod(d.db().namedObjectsDictionaryId(), ZkDb::kForRead);
        return nod && nod->has(kTevbVarsTessalyKey);
    };
    // The member's defaults made the settings: they are taken out again, as for a drawing
    // written without them.
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(d.db().namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_TRUE(nod);
        ZkDbObjectId settings;
        ASSERT_EQ(nod->remove(kTevbVarsTessalyKey, &settings), Zkad::eOk);
        ZkDbObjectPointer<ZkDbObject> vars(settings, ZkDb::kForWrite);
        ASSERT_TRUE(vars);
        ASSERT_EQ(vars->erase(), Zkad::eOk);
    }
    ASSERT_FALSE(hasSettings());
    const size_t objects = d.db().numObjects();
    const std::string path = ::testing::TempDir() + "filedgraphics_nosettings." +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), path), Zkad::eOk);
    EXPECT_EQ(d.db().numObjects(), objects);
    EXPECT_FALSE(hasSettings());
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, reopened), Zkad::eOk);
    EXPECT_EQ(reopened->numObjects(), objects);
    zkdbSetWorkingDatabase(d.get());
    std::remove(path.c_str());
}

} // namespace member_filedgraphics_test
