// A flexible duct's plan lines through a drawing file saved with cached graphics.

#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"

#include "support/drawing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace flex_multisegmentfiled_test {

// Saved with cached graphics and opened again by the host (read before it becomes the working
// drawing), the duct's plan lines come back into their cell and are drawn from there; a drawing
// read while another one is working keeps none.
TEST(TevbMultiSegmentFiledGraphics, SavedWithCachedGraphicsAndReopenedTheLinesComeBack) {
    TestDrawing d;
    // The setting belongs to this drawing and is made before the duct is added, so it already
    // holds when the file is saved.
    ASSERT_EQ(tevbSetSaveCachedGraphics(d.get(), true, false), Zkad::eOk);
    auto* made = new TevbDbDuctFlex;
    std::unique_ptr<ZkGeCurve3d> c =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(made->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    // Centre (10,5,0), reference direction -Y and radius 5 put the arc's start at (10,0,0), the
    // line's end, heading along +X. A quarter turn about +Z ends it at (15,5,0).
    c = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                        ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(made->setSegmentCurve(c, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    for (int32_t i = 0; i < 2; ++i) {
        // Each profile is moved into its segment, so every pass needs a new one.
        auto p = std::make_unique<TevProfile>();
        ASSERT_EQ(p->makeCircle(1.0), Zkad::eOk);
        ASSERT_EQ(made->getImpForWrite()->setStartProfile(std::move(p), i), Zkad::eOk);
    }
    const ZkDbObjectId id = d.appendToModelSpace(made);
    const int cell = TevbImpMultiSegment::haloedCellOf(21);
    int lineCount = 0;
    {
        ZkDbObjectPointer<TevbDbDuctFlex> duct(id, ZkDb::kForWrite);
        ASSERT_TRUE(duct);
        // Starts false, so the true asserted below can only have been set by the call.
        bool fromCache = false;
        TevbHaloedLines* lines = duct->getImpForWrite()->getHaloedLines(
            ZkGeVector3d::kZAxis, fromCache, 1, ZkGeMatrix3d::kIdentity, false, 0.0);
        ASSERT_NE(lines, nullptr);
        ASSERT_TRUE(fromCache);
        lineCount = lines->lineCount();
        // With no lines at all, the count comparison after reopening would prove nothing.
        ASSERT_GT(lineCount, 0);
    }
    const std::string path = ::testing::TempDir() + "flexfiled_reopen." +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), path), Zkad::eOk);
    // Both cases read the same file; only the working drawing during the read differs.
    struct Case {
        const char* name;
        bool anotherWorking;
        bool kept;
    } cases[] = {{"opened by the host", false, true}, {"read into another drawing", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zkdbSetWorkingDatabase(k.anotherWorking ? d.get() : nullptr);
        std::unique_ptr<ZkDbDatabase> reopened;
        const Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, reopened);
        // Restored before the status is asserted, because a failing ASSERT leaves the test at
        // once.
        zkdbSetWorkingDatabase(d.get());
        ASSERT_EQ(es, Zkad::eOk);
        // An object id is valid only in its own database, so the duct is found again by its
        // handle, which the file keeps.
        ZkDbObjectPointer<TevbDbDuctFlex> duct(reopened->getObjectId(id.handle()),
                                               ZkDb::kForWrite);
        ASSERT_TRUE(duct);
        TevbImpMultiSegment* imp = duct->getImpForWrite();
        // The cell is examined before getHaloedLines is called, so whatever it holds came from the
        // read.
        auto* stored = TevbStorageHaloedLines::cast(imp->cell(cell).get());
        EXPECT_EQ(stored != nullptr, k.kept);
        if (stored) {
            ASSERT_NE(stored->haloedLines(), nullptr);
            EXPECT_EQ(stored->haloedLines()->lineCount(), lineCount);
            bool fromCache = false;
            TevbHaloedLines* lines = imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1,
                                                         ZkGeMatrix3d::kIdentity, false, 0.0);
            // The same pointer, not just equal lines, shows that the stored object is handed out
            // rather than a rebuilt one.
            EXPECT_EQ(lines, stored->haloedLines());
            EXPECT_TRUE(fromCache);
        }
        // The duct lives in reopened, which is destroyed at the end of this pass.
        duct.close();
    }
    std::remove(path.c_str());
}

} // namespace flex_multisegmentfiled_test
