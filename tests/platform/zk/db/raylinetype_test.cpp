// Rays as intersection probes, and the drawing's linetypes with the linetype file reader.

#include "support/drawing.h"
#include "support/filing.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/linetype.h"
#include "zk/db/polyline3d.h"
#include "zk/db/ray.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace db_raylinetype_test {

namespace {

// Tests two separate things: rays, which begin at a base point and run on without end, and
// linetype records with the loader that reads them from a built-in library or a file. Ray
// intersections are asked for from both curves and matched in any order, within the tolerance of
// isEqualTo. Filing tests take an object's bytes as the reference and compare them with what comes
// back from each filer and from a drawing file. Loader tests look linetypes up by name afterwards
// to see what a load added or left alone.
bool hasPoint(const std::vector<ZkGePoint3d>& pts, const ZkGePoint3d& p) {
    for (const ZkGePoint3d& q : pts)
        if (q.isEqualTo(p)) return true;
    return false;
}

// A unique file name per test, since tests run in parallel processes.
std::string tempName(const char* tag) {
    // There is a current test only while one is running, so this may be called only from within a
    // test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("/tmp/zk_lin_") + info->name() + "_" + tag + ".lin";
}

} // namespace

TEST(Ray, MeetsCurvesOnlyAheadOfItsBasePoint) {
    // A closed square around the origin; a ray from the origin meets it once, a ray from
    // outside pointing away meets it never, one through it twice.
    ZkDb3dPolyline square({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true);
    struct Case {
        const char* what;
        ZkGePoint3d base;
        ZkGeVector3d dir;
        std::vector<ZkGePoint3d> expected;
    };
    // A direction need not have unit length: the first is (2,0,0) and still meets the side at
    // (1,0,0). The second ray starts at y = 0.5 and goes down, so the side at y = 1 is behind it.
    // The last runs parallel to the square one unit above it, which must not count as a crossing
    // seen from the top.
    const Case cases[] = {
        {"inside, along +x", {0, 0, 0}, {2, 0, 0}, {{1, 0, 0}}},
        {"inside, along -y", {0, 0.5, 0}, {0, -1, 0}, {{0, -1, 0}}},
        {"outside, pointing away", {3, 0, 0}, {1, 0, 0}, {}},
        {"outside, pointing through", {3, 0, 0}, {-1, 0, 0}, {{1, 0, 0}, {-1, 0, 0}}},
        {"above the plane", {0, 0, 1}, {1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbRay ray(c.base, c.dir);
        std::vector<ZkGePoint3d> a, b;
        // Each curve is asked in turn, since either one may be the caller and both must leave out
        // what is behind the base point.
        ASSERT_EQ(ray.intersectWith(&square, a), Zkad::eOk);
        ASSERT_EQ(square.intersectWith(&ray, b), Zkad::eOk);
        EXPECT_EQ(a.size(), c.expected.size());
        EXPECT_EQ(b.size(), c.expected.size());
        for (const ZkGePoint3d& p : c.expected) {
            EXPECT_TRUE(hasPoint(a, p));
            EXPECT_TRUE(hasPoint(b, p));
        }
    }
    // A line crossing the ray behind its base point is not met.
    ZkDbRay ray({0, 0, 0}, {1, 0, 0});
    // Both lines cross the x axis, at -2 and at 5, and differ only in the side of the base point
    // they are on.
    ZkDbLine behind({-2, -1, 0}, {-2, 1, 0}), ahead({5, -1, 0}, {5, 1, 0});
    std::vector<ZkGePoint3d> pts;
    ray.intersectWith(&behind, pts);
    EXPECT_TRUE(pts.empty());
    ray.intersectWith(&ahead, pts);
    // pts was empty before the second call, so this one point comes from the line ahead.
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_TRUE(pts[0].isEqualTo({5, 0, 0}));
}

TEST(Ray, HasAStartButNoEndAndRefusesNegativeParameters) {
    // The direction is stored at unit length, so a parameter is a distance from the base point:
    // (1,2,10) is at 10 - 3 = 7.
    ZkDbRay ray({1, 2, 3}, {0, 0, 4});
    EXPECT_TRUE(ray.unitDir().isEqualTo({0, 0, 1}));
    ZkGePoint3d p;
    ASSERT_EQ(ray.getStartPoint(p), Zkad::eOk);
    EXPECT_EQ(p, ZkGePoint3d(1, 2, 3));
    EXPECT_EQ(ray.getEndPoint(p), Zkad::eInvalidInput);
    ASSERT_EQ(ray.getPointAtParam(1e6, p), Zkad::eOk);
    EXPECT_TRUE(p.isEqualTo({1, 2, 3 + 1e6}));
    EXPECT_EQ(ray.getPointAtParam(-1.0, p), Zkad::eInvalidInput);
    double t = 0.0;
    EXPECT_EQ(ray.getParamAtPoint({1, 2, 0}, t), Zkad::eInvalidInput); // behind the base
    ASSERT_EQ(ray.getParamAtPoint({1, 2, 10}, t), Zkad::eOk);
    EXPECT_NEAR(t, 7.0, 1e-12);

    // A direction of no length is refused and changes nothing; a collapsing matrix likewise.
    EXPECT_EQ(ray.setUnitDir({0, 0, 0}), Zkad::eInvalidInput);
    // Scaling by zero would leave the ray with no direction, so the matrix is refused. The check
    // after it covers both refusals.
    EXPECT_EQ(ray.transformBy(ZkGeMatrix3d::scaling(0.0)), Zkad::eTransformRefused);
    EXPECT_TRUE(ray.unitDir().isEqualTo({0, 0, 1}));
    ASSERT_EQ(ray.transformBy(ZkGeMatrix3d::translation({1, 0, 0})), Zkad::eOk);
    // A translation moves the base point only; the direction has no position to move.
    EXPECT_EQ(ray.basePoint(), ZkGePoint3d(2, 2, 3));
}

TEST(Ray, FilesThroughEveryFiler) {
    TestDrawing drawing;
    ZkDbRay loose({1, 2, 3}, {0, 1, 0});
    // These bytes are the reference that each round trip below must give back.
    const std::vector<uint8_t> bytes = dwgBytes(loose);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler, ZkDb::kUndoFiler})
        EXPECT_TRUE(givesBack(dwgRoundTrip(loose, type), bytes)) << type;
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(loose), bytes));
    // A drawing file round trip works from an object id, so it needs a ray that is in a drawing,
    // unlike the loose one above.
    const ZkDbObjectId id = drawing.appendToModelSpace(new ZkDbRay({4, 5, 6}, {1, 1, 0}));
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), dwgBytesOf(id)));
}

TEST(Linetypes, TheBuiltInLibraryLoadsHiddenOnceAndLeavesPresentOnesAlone) {
    TestDrawing drawing;
    ZkDbObjectId id, tableId;
    // A new drawing has no linetype table: nothing is added until a linetype is loaded.
    EXPECT_EQ(zkdbLinetypeTableId(drawing.get(), tableId, false), Zkad::eKeyNotFound);
    EXPECT_EQ(zkdbLinetypeIdByName(drawing.get(), "HIDDEN", id), Zkad::eKeyNotFound);

    // Names are matched without regard to case: the lower-case request loads the record that is
    // named HIDDEN.
    ASSERT_EQ(zkdbLoadLineTypeFile("hidden", kZkDefaultLinetypeFile, drawing.get()), Zkad::eOk);
    ASSERT_EQ(zkdbLinetypeIdByName(drawing.get(), "HIDDEN", id), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbLinetypeTableRecord> lt(id, ZkDb::kForRead);
        ASSERT_TRUE(lt);
        EXPECT_EQ(lt->getName(), "HIDDEN");
        ASSERT_EQ(lt->dashes().size(), 2u);
        EXPECT_GT(lt->dashes()[0], 0.0); // a dash, then a gap
        EXPECT_LT(lt->dashes()[1], 0.0);
        EXPECT_DOUBLE_EQ(lt->patternLength(), 0.375);
    }
    // Loading again finds it present and adds nothing; loading everything adds the rest once.
    ASSERT_EQ(zkdbLinetypeTableId(drawing.get(), tableId, false), Zkad::eOk);
    ASSERT_EQ(zkdbLoadLineTypeFile("HIDDEN", kZkDefaultLinetypeFile, drawing.get()), Zkad::eOk);
    ASSERT_EQ(zkdbLoadLineTypeFile("*", kZkDefaultLinetypeFile, drawing.get()), Zkad::eOk);
    ZkDbObjectId again;
    ASSERT_EQ(zkdbLinetypeIdByName(drawing.get(), "Hidden", again), Zkad::eOk);
    // The id must stay the same, because whatever refers to the linetype does so by id and a
    // replaced record would break that link.
    EXPECT_EQ(again, id);
    ZkDbObjectPointer<ZkDbLinetypeTable> table(tableId, ZkDb::kForRead);
    ASSERT_TRUE(table);
    // A second HIDDEN record would raise this count. The number depends on the built-in library
    // and has to follow it if a linetype is added there.
    EXPECT_EQ(table->recordIds().size(), 6u);
    // A name the library lacks is reported, so a caller can tell it from one that was already
    // present.
    EXPECT_EQ(zkdbLoadLineTypeFile("NOSUCH", kZkDefaultLinetypeFile, drawing.get()),
              Zkad::eKeyNotFound);
}

TEST(Linetypes, FilesOnDiskAreReadWithinTheirBounds) {
    TestDrawing drawing;
    struct Case {
        const char* what;
        std::string text;
        Zkad::ErrorStatus expected;
    };
    // A line holds a name, a description and the dashes, split by semicolons, and a line starting
    // with # is skipped. SOLID2 shows that the dash list may be empty. 1e400 is written as a
    // number but is beyond the range of a double. The last text would be a single comment line, so
    // its size alone is the reason to refuse it.
    const Case cases[] = {
        {"a good file", "# mine\nDOTS; dotted; 0, -0.1\nSOLID2; solid;\n", Zkad::eOk},
        {"a dash that is no number", "BAD; bad; 0.1, x\n", Zkad::eInvalidInput},
        {"thirteen dashes", "LONG; long; 1,-1,1,-1,1,-1,1,-1,1,-1,1,-1,1\n", Zkad::eInvalidInput},
        {"no separators", "just a name\n", Zkad::eInvalidInput},
        {"an infinite dash", "INF; inf; 1e400, -1\n", Zkad::eInvalidInput},
        {"too large", std::string(kZkMaxLinetypeFileSize + 1, '#'), Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tempName("case");
        {
            // The stream has to be closed by the end of this block, or part of the text could
            // still be in its buffer when the loader opens the file.
            std::ofstream out(path, std::ios::binary);
            out << c.text;
        }
        EXPECT_EQ(zkdbLoadLineTypeFile("*", path, drawing.get()), c.expected);
        std::remove(path.c_str());
    }
    ZkDbObjectId id;
    // All cases load into the same drawing, so this also shows that the failed loads after the
    // first left DOTS in place.
    ASSERT_EQ(zkdbLinetypeIdByName(drawing.get(), "DOTS", id), Zkad::eOk);
    EXPECT_EQ(zkdbLinetypeIdByName(drawing.get(), "BAD", id), Zkad::eKeyNotFound);
    // No file was written under this name, and that is told apart from a file with bad contents.
    EXPECT_EQ(zkdbLoadLineTypeFile("*", tempName("missing"), drawing.get()), Zkad::eFileNotFound);
}

TEST(Linetypes, RecordsFileAndRefuseTooManyDashes) {
    TestDrawing drawing;
    ZkDbLinetypeTableRecord loose;
    loose.setName("MINE");
    loose.setComments("mine");
    // Positive values are dashes, negative ones gaps, and zero a dot.
    ASSERT_EQ(loose.setDashes({0.5, -0.25, 0.0, -0.25}), Zkad::eOk);
    const std::vector<uint8_t> bytes = dwgBytes(loose);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler, ZkDb::kUndoFiler})
        EXPECT_TRUE(givesBack(dwgRoundTrip(loose, type), bytes)) << type;
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(loose), bytes));
    EXPECT_EQ(loose.setDashes(std::vector<double>(13, 1.0)), Zkad::eInvalidInput);
    // The refused list of 13 leaves the earlier four dashes as they were.
    EXPECT_EQ(loose.dashes().size(), 4u);

    // A stored count beyond the bound is refused before anything is sized by it.
    ZkDbDwgFiler filer;
    // The record is written by hand with the count last and no dashes behind it. At 8 bytes each,
    // 4294967295 dashes would take about 32 GiB, so reserving room for them first would fail or
    // exhaust memory.
    filer.writeString("HUGE");
    filer.writeString("");
    filer.writeUInt32(0xFFFFFFFFu);
    // Reading has to start at the first field, not where the writing stopped.
    filer.rewind();
    ZkDbLinetypeTableRecord read;
    EXPECT_NE(read.dwgInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(read.dashes().empty());

    // A loaded table travels with the drawing file.
    ASSERT_EQ(zkdbLoadLineTypeFile("HIDDEN", kZkDefaultLinetypeFile, drawing.get()), Zkad::eOk);
    ZkDbObjectId id;
    ASSERT_EQ(zkdbLinetypeIdByName(drawing.get(), "HIDDEN", id), Zkad::eOk);
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), dwgBytesOf(id)));
}

} // namespace db_raylinetype_test
