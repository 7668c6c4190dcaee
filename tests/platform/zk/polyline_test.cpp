/*
 * These tests exercise a polyline entity through vertex edits, segment classification, conversion
 * to world points, and filing by DWG, DXF and a saved drawing. The filing tests share one closed
 * outline: fillSample builds it, and expectSameAsSample checks the copy that comes back. Polylines
 * on the stack are edited without a database, while those appended to a model space also obey the
 * mode they were opened in.
 */
#include "zk/db/polyline.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/lineseg2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace polyline_test {

namespace {

// A closed outline: a straight bottom, a half circle on the right, a straight top and left.
void fillSample(ZkDbPolyline& pl) {
    pl.addVertexAt(0, {0, 0});
    // Bulge, start width and end width all differ, so a filer that swaps two of them is caught.
    pl.addVertexAt(1, {4, 0}, 1.0, 0.5, 0.25);
    pl.addVertexAt(2, {4, 2});
    pl.addVertexAt(3, {0, 2});
    pl.setClosed(true);
    pl.setElevation(3.5);
    // Length 2 on purpose: expectSameAsSample wants (0, 0, 1), so the setter has to normalize.
    pl.setNormal({0, 0, 2});
}

void expectSameAsSample(const ZkDbPolyline& pl) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(pl.numVerts(), 4u);
    ZkGePoint2d p;
    double bulge = 0, sw = 0, ew = 0;
    pl.getPointAt(1, p);
    pl.getBulgeAt(1, bulge);
    pl.getWidthsAt(1, sw, ew);
    EXPECT_EQ(p, ZkGePoint2d(4, 0));
    EXPECT_EQ(bulge, 1.0);
    EXPECT_EQ(sw, 0.5);
    EXPECT_EQ(ew, 0.25);
    EXPECT_TRUE(pl.isClosed());
    EXPECT_EQ(pl.elevation(), 3.5);
    EXPECT_EQ(pl.normal(), ZkGeVector3d(0, 0, 1));
}

} // namespace

TEST(ZkDbPolyline, VertexEditsCheckTheIndexAndTheOpenMode) {
    ZkDbDatabase db;
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* pl = new ZkDbPolyline;
        ASSERT_EQ(ms->appendZkDbEntity(id, pl), Zkad::eOk);
        // An insertion index may equal the vertex count, which appends, but not exceed it: with no
        // vertices, 1 is refused and 0 accepted.
        EXPECT_EQ(pl->addVertexAt(1, {1, 1}), Zkad::eInvalidIndex);
        EXPECT_EQ(pl->addVertexAt(0, {1, 1}), Zkad::eOk);
        EXPECT_EQ(pl->addVertexAt(0, {0, 0}), Zkad::eOk); // inserted before
        // Two vertices exist, so 2 is one past the end; a setter, unlike an insertion, needs an
        // existing vertex.
        EXPECT_EQ(pl->setBulgeAt(2, 0.5), Zkad::eInvalidIndex);
        EXPECT_EQ(pl->setWidthsAt(0, -1.0, 0.0), Zkad::eInvalidInput);
        EXPECT_EQ(pl->setNormal({0, 0, 0}), Zkad::eInvalidInput);
        pl->close();
    }
    ZkDbObjectPointer<ZkDbPolyline> pl(id, ZkDb::kForRead);
    ASSERT_TRUE(pl);
    ZkGePoint2d p;
    ASSERT_EQ(pl->getPointAt(0, p), Zkad::eOk);
    EXPECT_EQ(p, ZkGePoint2d(0, 0));
    // The index and values of these edits are valid, so only the read mode can be the reason for
    // refusal.
    EXPECT_EQ(pl->setPointAt(0, {5, 5}), Zkad::eWasNotOpen);
    EXPECT_EQ(pl->setClosed(true), Zkad::eWasNotOpen);
    EXPECT_EQ(pl->removeVertexAt(0), Zkad::eWasNotOpen);
    EXPECT_FALSE(pl->isClosed());
}

TEST(ZkDbPolyline, SegmentsFollowTheBulges) {
    ZkDbPolyline pl;
    fillSample(pl);
    struct Case {
        unsigned index;
        ZkDbPolyline::SegType want;
    } cases[] = {{0, ZkDbPolyline::kLine},
                 {1, ZkDbPolyline::kArc},
                 {2, ZkDbPolyline::kLine},
                 {3, ZkDbPolyline::kLine},
                 {4, ZkDbPolyline::kEmpty}};
    // Segment i runs from vertex i to the next, wrapping round when closed: 3 joins {0, 2} to {0,
    // 0}, and 4 has no start vertex.
    for (const Case& c : cases)
        EXPECT_EQ(pl.segType(c.index), c.want) << c.index;

    // A bulge of 1 is a half circle, turning counter-clockwise.
    ZkGeCircArc2d arc;
    // The chord from {4, 0} to {4, 2} is 2 long, and a half circle has its chord as diameter,
    // hence radius 1 and center {4, 1}.
    ASSERT_EQ(pl.getArcSegAt(1, arc), Zkad::eOk);
    EXPECT_TRUE(arc.center().isEqualTo({4, 1}));
    EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
    EXPECT_TRUE(arc.startPoint().isEqualTo({4, 0}));
    EXPECT_TRUE(arc.endPoint().isEqualTo({4, 2}));
    // The end points fit either half of the circle; the middle tells them apart, {5, 1} for
    // counter-clockwise against {3, 1}.
    EXPECT_TRUE(arc.evalPoint(0.5 * (arc.startAng() + arc.endAng())).isEqualTo({5, 1}));
    ZkGeLineSeg2d seg;
    EXPECT_EQ(pl.getLineSegAt(1, seg), Zkad::eInvalidIndex);
    ASSERT_EQ(pl.getLineSegAt(3, seg), Zkad::eOk); // the closing segment
    EXPECT_EQ(seg.endPoint(), ZkGePoint2d(0, 0));

    pl.setClosed(false);
    EXPECT_EQ(pl.segType(3), ZkDbPolyline::kEmpty);
    // Vertex 2 moves onto vertex 1, leaving segment 1 without length once its bulge is cleared.
    pl.setPointAt(2, {4, 0});
    pl.setBulgeAt(1, 0.0);
    EXPECT_EQ(pl.segType(1), ZkDbPolyline::kCoincident);
    ZkDbPolyline single;
    single.addVertexAt(0, {1, 1});
    EXPECT_EQ(single.segType(0), ZkDbPolyline::kPoint);
}

TEST(ZkDbPolyline, WorldPointsLieInThePlaneOfTheNormalAtTheElevation) {
    ZkDbPolyline pl;
    pl.addVertexAt(0, {2, 3});
    pl.setElevation(5.0);
    ZkGePoint3d p;
    ASSERT_EQ(pl.getPointAt(0, p), Zkad::eOk);
    EXPECT_TRUE(p.isEqualTo({2, 3, 5}));
    // Elevation is measured along the normal, so 5 now appears as x.
    pl.setNormal({1, 0, 0});
    ASSERT_EQ(pl.getPointAt(0, p), Zkad::eOk);
    EXPECT_NEAR(p.x, 5.0, 1e-12);
}

TEST(ZkDbPolyline, DwgFilingRoundTripsAndAFailedReadChangesNothing) {
    ZkDbPolyline source;
    fillSample(source);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(source.dwgOutFields(&filer), Zkad::eOk);
        filer.rewind();
        ZkDbPolyline read;
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        expectSameAsSample(read);
        // Reaching the end shows that the reader consumed exactly what the writer produced.
        EXPECT_TRUE(filer.atEnd());
    }
    // Cut short after the first vertex's point.
    ZkDbDwgFiler full;
    source.dwgOutFields(&full);
    ZkDbDwgFiler cut;
    full.rewind();
    std::string layer;
    // The layer name comes first in the stream, so a real one is reused to get the reader to the
    // polyline's own fields.
    full.readString(&layer);
    cut.writeString(layer);
    cut.writeUInt32(4);
    cut.writeBool(true);
    // Differs from the sample's 3.5, so an elevation stored before the read fails would show.
    cut.writeDouble(0.0);
    cut.writeVector3d({0, 0, 1});
    cut.writePoint2d({9, 9});
    cut.rewind();
    ZkDbPolyline kept;
    fillSample(kept);
    EXPECT_NE(kept.dwgInFields(&cut), Zkad::eOk);
    expectSameAsSample(kept);
}

TEST(ZkDbPolyline, DxfFilingRoundTripsAndChecksTheVertexCount) {
    ZkDbPolyline source;
    fillSample(source);
    ZkDbDxfFiler filer;
    ASSERT_EQ(source.dxfOutFields(&filer), Zkad::eOk);
    ZkDbPolyline read;
    ASSERT_EQ(read.dxfInFields(&filer), Zkad::eOk);
    expectSameAsSample(read);

    ZkDbDxfFiler wrongCount;
    wrongCount.writeString(100, "ZkDbEntity");
    wrongCount.writeString(8, "0");
    wrongCount.writeString(100, "ZkDbPolyline");
    // Declares three vertices, but only one point follows.
    wrongCount.writeInt32(90, 3);
    wrongCount.writePoint2d(10, {0, 0});
    ZkDbPolyline bad;
    EXPECT_EQ(bad.dxfInFields(&wrongCount), Zkad::eBadDxfSequence);
    EXPECT_EQ(bad.numVerts(), 0u);

    ZkDbDxfFiler bulgeFirst;
    bulgeFirst.writeString(100, "ZkDbEntity");
    bulgeFirst.writeString(8, "0");
    bulgeFirst.writeString(100, "ZkDbPolyline");
    // A bulge applies to the vertex begun by the preceding point, and none has been read yet.
    bulgeFirst.writeDouble(42, 1.0);
    EXPECT_EQ(bad.dxfInFields(&bulgeFirst), Zkad::eBadDxfSequence);
}

TEST(ZkDbPolyline, ADrawingKeepsItsPolylines) {
    namespace fs = std::filesystem;
    // The process id keeps test runs in parallel from sharing a directory.
    fs::path dir = fs::path(::testing::TempDir()) / ("zk_polyline_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "outline.dwg").string();
    ZkDbObjectId id;
    {
        // This database is gone before the file is opened, so what is read can only come from
        // disk.
        ZkDbDatabase db;
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* pl = new ZkDbPolyline;
        ASSERT_EQ(ms->appendZkDbEntity(id, pl), Zkad::eOk);
        fillSample(*pl);
        pl->close();
        ms.close();
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    }
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path, read), Zkad::eOk);
    // An object id belongs to its own database; the handle is what finds the same object in the
    // reloaded one.
    ZkDbObjectPointer<ZkDbPolyline> pl(read->getObjectId(id.handle()), ZkDb::kForRead);
    ASSERT_TRUE(pl) << pl.openStatus();
    expectSameAsSample(*pl.object());
    // The object must be closed before its database is destroyed.
    pl.close();
    read.reset();
    fs::remove_all(dir);
}

} // namespace polyline_test
