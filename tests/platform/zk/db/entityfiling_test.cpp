// Entity traits, the new entity kinds and the drawing's settings through DWG, DXF and drawing
// files, with data of the first format still read.

#include "support/drawing.h"
#include "vellum_test_paths.h"
#include "support/filing.h"

#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/hatch.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db_entityfiling_test {

namespace {

// Traits away from their defaults.
void giveTraits(ZkDbEntity& e) {
    // The ASSERT macros need a void function and return only from this one, so a refused setter
    // records a failure but the calling test still runs on. Every value here differs from a new
    // entity's: the colour would otherwise be 256 and the linetype "ByLayer".
    ASSERT_EQ(e.setColorIndex(3), Zkad::eOk);
    ASSERT_EQ(e.setLinetype("DASHED"), Zkad::eOk);
    ASSERT_EQ(e.setLinetypeScale(2.5), Zkad::eOk);
    ASSERT_EQ(e.setVisibility(ZkDb::kInvisible), Zkad::eOk);
    ASSERT_EQ(e.setLayer("Pipes"), Zkad::eOk);
}

// One entity of each kind with every field away from its default.
std::vector<std::pair<std::string, std::function<ZkDbEntity*()>>> fullEntities() {
    // Each entry is a factory rather than an object because the round trip test calls it twice,
    // once for an entity it owns itself and once for one it places in a drawing. Values must be
    // ones the setters accept, since their results are not checked here.
    return {
        {"3d polyline",
         [] {
             return new ZkDb3dPolyline({{0, 0, 0}, {1, 2, 3}, {4, 0, -1}}, true);
         }},
        {"point",
         [] {
             auto* p = new ZkDbPoint({3, 4, 5});
             p->setNormal({0, 1, 0});
             return p;
         }},
        {"text",
         [] {
             return new ZkDbText({1, 2, 3}, "Valve <A&B>", 0.75, 0.5);
         }},
        {"slanted text placed by its alignment point",
         [] {
             auto* t = new ZkDbText({1, 2, 3}, "DN 100", 0.75, 0.5);
             // The slant is in radians: -0.5 is about -28.6 degrees, well inside the 85 degree
             // limit that the damaged streams below step over.
             t->setOblique(-0.5);
             t->setHorizontalMode(ZkDbText::kHorzRight);
             t->setVerticalMode(ZkDbText::kVertTop);
             t->setAlignmentPoint({4, 5, 6});
             return t;
         }},
        {"mtext",
         [] {
             auto* m = new ZkDbMText;
             m->setLocation({1, 1, 1});
             m->setNormal({0, 0, -1});
             // The direction has to stand off the normal; a direction along the normal is one of
             // the damaged cases below. Here (0, 1, 0) is perpendicular to (0, 0, -1).
             m->setDirection({0, 1, 0});
             m->setTextHeight(0.3);
             m->setWidth(12.0);
             m->setAttachment(ZkDbMText::kBottomRight);
             m->setContents("one\\Ptwo");
             return m;
         }},
        {"hatch",
         [] {
             auto* h = new ZkDbHatch;
             h->setNormal({1, 0, 0});
             h->setElevation(-2.0);
             h->setPattern("ANSI31");
             // The second list runs beside the vertices, one value for each: three for the first
             // loop, two for the second. Two vertices are enough for a loop, while one is refused
             // on reading.
             h->appendLoop({{0, 0}, {3, 0}, {3, 2}}, {0.0, 0.5, 0.0});
             h->appendLoop({{1, 1}, {2, 1}}, {1.0, 1.0});
             return h;
         }},
        {"line",
         [] {
             return new ZkDbLine({1, 2, 3}, {4, 5, 6});
         }},
        {"spline of fit data",
         [] {
             auto* sp = new ZkDbSpline;
             // Fit data and control data are filed in different shapes, told apart by a flag after
             // the degree, so the spline needs an entry for each.
             sp->setFitData({{0, 0, 0}, {2, 1, 0}, {5, 0, 1}}, 4, 0.25, {1, 1, 0}, {0, -1, 0});
             return sp;
         }},
        {"spline of control data",
         [] {
             auto* sp = new ZkDbSpline;
             // The counts must agree: degree 2 with three control points takes 3 + 2 + 1 = 6
             // knots, and there is one weight per control point. The knots may repeat but not
             // fall.
             sp->setNurbsData(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 0, 1, 1, 1},
                              {1, 0.5, 1});
             return sp;
         }},
        {"polyline",
         [] {
             auto* pl = new ZkDbPolyline;
             pl->addVertexAt(0, {0, 0}, 0.5, 0.1, 0.2);
             pl->addVertexAt(1, {2, 0});
             pl->setClosed(true);
             return pl;
         }},
    };
}

} // namespace

// Compares filed bytes instead of fields, so a field added to a kind is covered as soon as it is
// filed and its factory sets it away from the default.
TEST(EntityFiling, EveryKindRoundTripsThroughDwgDxfAndADrawingFile) {
    TestDrawing drawing;
    for (const auto& make : fullEntities()) {
        SCOPED_TRACE(make.first);
        std::unique_ptr<ZkDbEntity> loose(make.second());
        giveTraits(*loose);
        // Taken once from the original, these bytes are the reference for the three DWG filer
        // types and for the DXF copy alike.
        const std::vector<uint8_t> bytes = dwgBytes(*loose);
        for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler, ZkDb::kUndoFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*loose, type), bytes)) << type;
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*loose), bytes));

        // A second object is made because the first stays with its unique_ptr. This one is handed
        // to the drawing and is not deleted here.
        ZkDbEntity* placed = make.second();
        giveTraits(*placed);
        const ZkDbObjectId id = drawing.appendToModelSpace(placed);
        ASSERT_FALSE(id.isNull());
        // The reference is filed again from the placed entity through its id, not reused from the
        // loose one.
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), dwgBytesOf(id)));
    }
}

// Reads the groups of an unstyled line one by one to see what was left out, then sends a styled
// copy through both filers and checks the same five traits on each result.
TEST(EntityFiling, TraitsComeBackAndDxfWritesOnlyThoseAwayFromTheirDefaults) {
    ZkDbLine plain({0, 0, 0}, {1, 0, 0});
    ZkDbDxfFiler out;
    ASSERT_EQ(plain.dxfOutFields(&out), Zkad::eOk);
    out.rewind();
    std::vector<int> groups;
    ZkDbDxfItem item;
    while (out.readItem(&item) == Zkad::eOk)
        groups.push_back(item.groupCode);
    // In DXF these groups are colour (62), linetype (6), linetype scale (48) and visibility (60).
    // The layer, group 8, is not among those expected to be missing.
    for (int trait : {62, 6, 48, 60})
        EXPECT_EQ(std::count(groups.begin(), groups.end(), trait), 0) << trait;

    ZkDbLine styled = plain;
    giveTraits(styled);
    ZkDbDxfFiler dxf;
    ASSERT_EQ(styled.dxfOutFields(&dxf), Zkad::eOk);
    ZkDbDwgFiler dwg;
    ASSERT_EQ(styled.dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    // Both start as default lines, so a styled value found on them afterwards can only have come
    // out of the filer.
    ZkDbLine fromDxf, fromDwg;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Zkad::eOk);
    for (const ZkDbLine* read : {&fromDxf, &fromDwg}) {
        EXPECT_EQ(read->colorIndex(), 3);
        EXPECT_EQ(read->linetype(), "DASHED");
        EXPECT_EQ(read->linetypeScale(), 2.5);
        EXPECT_EQ(read->visibility(), ZkDb::kInvisible);
        EXPECT_EQ(read->layer(), "Pipes");
    }
}

TEST(EntityFiling, DataOfTheFirstFormatReadsWithoutTraits) {
    // A line as the first format filed it: the layer, then the line's own points.
    ZkDbDwgFiler old;
    old.writeString("Walls");
    old.writePoint3d({1, 2, 3});
    old.writePoint3d({4, 5, 6});
    // The format number is set on the filer, not written into the data. It is what tells the
    // reader that no traits stand between the layer and the points.
    old.setDataFormat(1);
    old.rewind();
    ZkDbLine line;
    // Set so that the read has something to overwrite: had the reader merely skipped the missing
    // traits, the colour would still be 5 below.
    line.setColorIndex(5);
    ASSERT_EQ(line.dwgInFields(&old), Zkad::eOk);
    // Reaching the end shows that the layer and two points were the whole of what was read, with
    // nothing left over.
    EXPECT_TRUE(old.atEnd());
    EXPECT_EQ(line.layer(), "Walls");
    EXPECT_EQ(line.colorIndex(), 256); // the default, not what the line held
    EXPECT_EQ(line.linetype(), "ByLayer");
    EXPECT_EQ(line.endPoint(), ZkGePoint3d(4, 5, 6));

    // The same bytes taken for the current format are refused.
    old.setDataFormat(ZkDb::kCurrentDataFormat);
    old.rewind();
    // The first read ran to the end, so both the position and the filer's status are put back
    // before the bytes are read again.
    old.resetFilerStatus();
    ZkDbLine strict;
    // A current reader expects colour, linetype, scale and visibility after the layer, so it takes
    // the bytes of the first point for traits and cannot come out right.
    EXPECT_NE(strict.dwgInFields(&old), Zkad::eOk);

    // A block of the first format: no base point, no overlay flag.
    ZkDbDwgFiler block;
    block.writeString("Door");
    block.writeUInt32(0);
    block.writeString("");
    block.setDataFormat(1);
    block.rewind();
    ZkDbBlockTableRecord record;
    ASSERT_EQ(record.dwgInFields(&block), Zkad::eOk);
    EXPECT_TRUE(block.atEnd());
    EXPECT_EQ(record.getName(), "Door");
    // Neither value is in the data, so the record has to supply both itself: the origin for the
    // base point and false for the overlay flag.
    EXPECT_EQ(record.origin(), ZkGePoint3d::kOrigin);
    EXPECT_FALSE(record.isFromOverlayReference());
}

TEST(EntityFiling, TraitsOutsideTheirRangeAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        int16_t color;
        std::string linetype;
        double scale;
        int16_t visibility;
    };
    // Each case spoils one trait and keeps the others sound, so a refusal can be laid to that
    // trait. Colours run from 0 to 257 and visibility is 0 or 1.
    const Case cases[] = {
        {"colour below 0", -1, "ByLayer", 1.0, 0},
        {"colour above 257", 300, "ByLayer", 1.0, 0},
        {"no linetype", 7, "", 1.0, 0},
        {"zero scale", 7, "ByLayer", 0.0, 0},
        {"infinite scale", 7, "ByLayer", HUGE_VAL, 0},
        {"visibility 2", 7, "ByLayer", 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbDwgFiler dwg;
        dwg.writeString("0");
        dwg.writeInt16(c.color);
        dwg.writeString(c.linetype);
        dwg.writeDouble(c.scale);
        dwg.writeInt16(c.visibility);
        // The line's own points follow in full, so the DWG read is not refused merely for running
        // out of data.
        dwg.writePoint3d({0, 0, 0});
        dwg.writePoint3d({1, 0, 0});
        dwg.rewind();
        // The points and the colour differ from those in the stream. A reader that stored values
        // before checking them all would leave (0, 0, 0) or the stream's colour behind.
        ZkDbLine line({5, 5, 5}, {6, 6, 6});
        line.setColorIndex(4);
        EXPECT_EQ(line.dwgInFields(&dwg), Zkad::eFilerError);
        EXPECT_EQ(line.colorIndex(), 4);
        EXPECT_EQ(line.startPoint(), ZkGePoint3d(5, 5, 5));

        ZkDbDxfFiler dxf;
        // The same traits as DXF groups, under the entity's subclass marker. The refusal arrives
        // here as eInvalidInput, where the DWG read gives eFilerError.
        dxf.writeString(100, "ZkDbEntity");
        dxf.writeString(8, "0");
        dxf.writeInt16(62, c.color);
        dxf.writeString(6, c.linetype);
        dxf.writeDouble(48, c.scale);
        dxf.writeInt16(60, c.visibility);
        dxf.writeString(100, "ZkDbLine");
        ZkDbLine viaDxf;
        viaDxf.setColorIndex(4);
        EXPECT_EQ(viaDxf.dxfInFields(&dxf), Zkad::eInvalidInput);
        EXPECT_EQ(viaDxf.colorIndex(), 4);
    }
}

TEST(EntityFiling, DamagedNewKindsAreRefused) {
    // Each stream is the kind's own part after a sound entity part.
    struct Case {
        const char* what;
        std::function<ZkDbEntity*()> make;
        std::function<void(ZkDbDwgFiler&)> write;
    };
    const Case cases[] = {
        {"3d polyline counting more points than it holds", [] { return new ZkDb3dPolyline; },
         [](ZkDbDwgFiler& f) {
             // The count claims 4294967295 points and one follows. At 24 bytes a point, reserving
             // room on the count's word would ask for about 96 GiB, so it has to be held against
             // the data first.
             f.writeUInt32(0xFFFFFFFFu);
             f.writeBool(false);
             f.writePoint3d({0, 0, 0});
         }},
        {"spline counting more fit points than it may hold", [] { return new ZkDbSpline; },
         [](ZkDbDwgFiler& f) {
             f.writeInt16(3);
             f.writeBool(true);
             // One above the limit, the smallest count that the limit itself must turn away.
             f.writeUInt32(ZkDbSpline::kMaxPoints + 1);
             f.writePoint3d({0, 0, 0});
         }},
        {"spline counting more knots than it may hold", [] { return new ZkDbSpline; },
         [](ZkDbDwgFiler& f) {
             f.writeInt16(1);
             f.writeBool(false);
             f.writeUInt32(2);
             f.writePoint3d({0, 0, 0});
             f.writePoint3d({1, 0, 0});
             // Degree 1 and two control points are sound and would take 2 + 1 + 1 = 4 knots, so
             // the reader gets as far as the knot count before it meets the damage.
             f.writeUInt32(0xFFFFFFFFu);
             f.writeDouble(0.0);
         }},
        {"spline of one fit point", [] { return new ZkDbSpline; },
         [](ZkDbDwgFiler& f) {
             f.writeInt16(3);
             f.writeBool(true);
             // The tolerance and both tangents follow as they should, which leaves the single
             // point as the only thing wrong.
             f.writeUInt32(1);
             f.writePoint3d({0, 0, 0});
             f.writeDouble(0.0);
             f.writeVector3d({0, 0, 0});
             f.writeVector3d({0, 0, 0});
         }},
        {"spline with decreasing knots", [] { return new ZkDbSpline; },
         [](ZkDbDwgFiler& f) {
             f.writeInt16(1);
             f.writeBool(false);
             f.writeUInt32(2);
             f.writePoint3d({0, 0, 0});
             f.writePoint3d({1, 0, 0});
             f.writeUInt32(4);
             // Four knots is the right number for degree 1 and two points; only the order is
             // wrong, as the third falls from 1 back to 0.
             for (double k : {0.0, 1.0, 0.0, 1.0})
                 f.writeDouble(k);
             f.writeUInt32(0);
         }},
        {"hatch counting more loops than it holds", [] { return new ZkDbHatch; },
         [](ZkDbDwgFiler& f) {
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeString("SOLID");
             // Two counts in a row: the number of loops, then the number of vertices in the first
             // loop. No vertex follows either.
             f.writeUInt32(0x7FFFFFFFu);
             f.writeUInt32(0x7FFFFFFFu);
         }},
        {"hatch loop of one vertex", [] { return new ZkDbHatch; },
         [](ZkDbDwgFiler& f) {
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeString("SOLID");
             f.writeUInt32(1);
             f.writeUInt32(1);
             f.writePoint2d({0, 0});
             f.writeDouble(0.0);
         }},
        {"text of no height", [] { return new ZkDbText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeDouble(0.0);
             f.writeString("x");
         }},
        {"text slanted past 85 degrees", [] { return new ZkDbText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeDouble(1.0);
             f.writeString("x");
             // 1.5 radians is about 85.9 degrees, just past the limit of 85, which is about
             // 1.4835.
             f.writeDouble(1.5);
             f.writeInt16(0);
             f.writeInt16(0);
             f.writePoint3d({0, 0, 0});
         }},
        {"text of horizontal mode 3 (two-point)", [] { return new ZkDbText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeDouble(1.0);
             f.writeString("x");
             f.writeDouble(0.0);
             // The vertical mode beside it is a valid 0, so only the horizontal mode can cause the
             // refusal; the next case turns this round.
             f.writeInt16(3);
             f.writeInt16(0);
             f.writePoint3d({0, 0, 0});
         }},
        {"text of vertical mode 4", [] { return new ZkDbText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             f.writeDouble(0.0);
             f.writeDouble(1.0);
             f.writeString("x");
             f.writeDouble(0.0);
             f.writeInt16(0);
             f.writeInt16(4);
             f.writePoint3d({0, 0, 0});
         }},
        {"mtext attached at 10", [] { return new ZkDbMText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             f.writeVector3d({1, 0, 0});
             f.writeDouble(1.0);
             f.writeDouble(0.0);
             // Attachment points are numbered 1 to 9, so 10 is the first value above the range.
             f.writeInt16(10);
             f.writeString("x");
         }},
        {"mtext direction along its normal", [] { return new ZkDbMText; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 1});
             // Twice the normal rather than equal to it: the check has to find the two parallel
             // whatever their lengths, not compare them for equality.
             f.writeVector3d({0, 0, 2});
             f.writeDouble(1.0);
             f.writeDouble(0.0);
             f.writeInt16(1);
             f.writeString("x");
         }},
        {"point with a zero normal", [] { return new ZkDbPoint; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             f.writeVector3d({0, 0, 0});
         }},
        {"point with a normal that is not a number", [] { return new ZkDbPoint; },
         [](ZkDbDwgFiler& f) {
             f.writePoint3d({0, 0, 0});
             // Comparisons with NaN are false, so a check that asks only whether the normal is too
             // short would let this one pass.
             f.writeVector3d({0, NAN, 1});
         }},
        {"hatch with an infinite normal", [] { return new ZkDbHatch; },
         [](ZkDbDwgFiler& f) {
             f.writeVector3d({0, 0, HUGE_VAL});
             f.writeDouble(0.0);
             f.writeString("SOLID");
             f.writeUInt32(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZkDbEntity> e(c.make());
        // Filed before the damaged read, so that the comparison at the end covers every filed
        // field of any kind without naming them.
        const std::vector<uint8_t> before = dwgBytes(*e);
        ZkDbDwgFiler f;
        // This part must follow the current format's order: layer, colour, linetype, scale,
        // visibility. If the format gains a trait, add it here too, or the cases would be refused
        // for the wrong reason and still pass.
        f.writeString("0");
        f.writeInt16(256);
        f.writeString("ByLayer");
        f.writeDouble(1.0);
        f.writeInt16(0);
        c.write(f);
        f.rewind();
        // Any failure status will do, as the damage is met at different points in different kinds.
        EXPECT_NE(e->dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(sameDwgBytes(before, dwgBytes(*e)));
    }
}

TEST(DrawingSettings, KeptThroughASaveAndRefusedOutOfRange) {
    TestDrawing drawing;
    ZkDbDatabase& db = drawing.db();
    // A new drawing's values, checked first because the refusals below must leave the scale at 1.0
    // and the save must carry something different.
    EXPECT_EQ(db.annotationScale(), 1.0);
    EXPECT_EQ(db.saveProxyGraphics(), 1);
    EXPECT_EQ(db.extmax().x, ZkDbDatabase::kNoExtents);

    EXPECT_EQ(db.setAnnotationScale(0.0), Zkad::eInvalidInput);
    EXPECT_EQ(db.setAnnotationScale(-4.0), Zkad::eInvalidInput);
    EXPECT_EQ(db.setAnnotationScale(HUGE_VAL), Zkad::eInvalidInput);
    EXPECT_EQ(db.setSaveProxyGraphics(2), Zkad::eInvalidInput);
    EXPECT_EQ(db.setExtmax({0, NAN, 0}), Zkad::eInvalidInput);
    EXPECT_EQ(db.annotationScale(), 1.0);

    ASSERT_EQ(db.setAnnotationScale(48.0), Zkad::eOk);
    ASSERT_EQ(db.setSaveProxyGraphics(0), Zkad::eOk);
    drawing.appendToModelSpace(new ZkDbLine({-1, 2, 0}, {3, 7, 4}));
    drawing.appendToModelSpace(new ZkDbCircle({10, 0, 0}, {0, 0, 1}, 2.0));
    ASSERT_EQ(db.updateExt(), Zkad::eOk);
    // The circle reaches x = 10 + 2 = 12, while the line gives the larger y and z, 7 and 4. The
    // corner therefore mixes both entities.
    EXPECT_EQ(db.extmax(), ZkGePoint3d(12, 7, 4));

    ReopenedDrawing again = saveAndReopen(db);
    ASSERT_EQ(again.status, Zkad::eOk);
    EXPECT_EQ(again.db->annotationScale(), 48.0);
    EXPECT_EQ(again.db->saveProxyGraphics(), 0);
    EXPECT_EQ(again.db->extmax(), ZkGePoint3d(12, 7, 4));
}

TEST(DrawingSettings, ADrawingOfTheFirstFormatOpensWithNewDrawingsSettings) {
    // Written before entities filed traits and drawings kept settings; never regenerated.
    std::unique_ptr<ZkDbDatabase> db;
    // The path is built from a directory fixed at compile time, so the test does not depend on
    // where it is run from.
    ASSERT_EQ(zkdbOpenDrawingFile(std::string(VELLUM_TEST_DATA_DIR) + "/zelcor45-vars.vdw", db),
              Zkad::eOk);
    EXPECT_EQ(db->annotationScale(), 1.0);
    EXPECT_EQ(db->saveProxyGraphics(), 1);
    EXPECT_EQ(db->extmax().z, ZkDbDatabase::kNoExtents);
    ZkDbObjectId ms = db->modelSpaceId();
    {
        // The inner scope closes the block record before the drawing is saved below.
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(ms, ZkDb::kForRead);
        ASSERT_TRUE(block) << block.openStatus();
        EXPECT_EQ(block->origin(), ZkGePoint3d::kOrigin);
    }
    // Saved again it is a drawing of the current format that opens with the same content.
    ReopenedDrawing again = saveAndReopen(*db);
    ASSERT_EQ(again.status, Zkad::eOk);
    EXPECT_EQ(describeDrawing(*again.db), describeDrawing(*db));
}

} // namespace db_entityfiling_test
