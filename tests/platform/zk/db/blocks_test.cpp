// Blocks by name, their base point, overlay flag and extents, and block references drawn and
// moved.

#include "support/drawing.h"
#include "support/filing.h"

#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/plane.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace db_blocks_test {

namespace {

// Each case builds its own drawing, fills named blocks through makeBlock and the drawing's append
// helpers, then reads the result back by lookup, by extents or by drawing a reference into a
// recorder. Objects are opened through scoped pointers, so the inner braces matter: a write open
// ends there before the next step opens the same object. The drawing cases check the recorder's
// primitives and also that its transform depth is back at zero, since a transform left pushed
// would displace whatever is drawn next. Expected coordinates come from taking off the block's
// base point, then scaling, turning and moving to the reference's position.
constexpr double kPi = 3.14159265358979323846;

// Compares each coordinate within 1e-9 because a turn by kPi / 2 leaves tiny remainders where
// exact arithmetic gives zero. The text in what tells the calls of one case apart when a check
// fails.
void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// For names expected to be free. A failed creation is recorded but does not stop the case, which
// then goes on with whatever id holds.
ZkDbObjectId makeBlock(ZkDbDatabase& db, const std::string& name, const ZkGePoint3d& origin) {
    ZkDbObjectId id;
    EXPECT_EQ(zkdbCreateBlock(&db, name, origin, id), Zkad::eOk) << name;
    return id;
}

// Hands back the pointer it was given, so a new entity can be styled inside the append call that
// takes it.
ZkDbEntity* styled(ZkDbEntity* e, int16_t color, const std::string& layer) {
    e->setColorIndex(color);
    e->setLayer(layer);
    return e;
}

} // namespace

TEST(Blocks, MadeAndFoundByName) {
    TestDrawing drawing;
    ZkDbDatabase& db = drawing.db();
    const ZkDbObjectId valve = makeBlock(db, "Valve", {1, 2, 0});
    ZkDbObjectId found;
    // Lookup ignores case: the block was made as "Valve" and is found as "VALVE". Its stored name
    // keeps the spelling it was created with, as the end of the case checks.
    EXPECT_EQ(zkdbBlockIdByName(&db, "VALVE", found), Zkad::eOk);
    EXPECT_EQ(found, valve);
    EXPECT_EQ(zkdbBlockIdByName(&db, "*Model_Space", found), Zkad::eOk);
    EXPECT_EQ(found, db.modelSpaceId());

    // The find status is the one expected after the create attempt on the same name. So "Damper"
    // is found because it has just been made, while "*U1" is refused and stays unknown.
    // "*Paper_Space" exists already, yet creating it gives eInvalidInput and not eDuplicateKey.
    struct Case {
        const char* name;
        Zkad::ErrorStatus create, find;
    } cases[] = {
        {"valve", Zkad::eDuplicateKey, Zkad::eOk},
        {"", Zkad::eInvalidInput, Zkad::eKeyNotFound},
        {"*Paper_Space", Zkad::eInvalidInput, Zkad::eOk},
        {"*U1", Zkad::eInvalidInput, Zkad::eKeyNotFound},
        {"Damper", Zkad::eOk, Zkad::eOk},
    };
    for (const Case& c : cases) {
        ZkDbObjectId id;
        EXPECT_EQ(zkdbCreateBlock(&db, c.name, {0, 0, 0}, id), c.create) << c.name;
        EXPECT_EQ(zkdbBlockIdByName(&db, c.name, id), c.find) << c.name;
    }
    ZkDbObjectId id;
    // A null database is answered with a status of its own, distinct from a name that is not
    // found.
    EXPECT_EQ(zkdbBlockIdByName(nullptr, "Valve", id), Zkad::eNullObjectPointer);

    ZkDbObjectPointer<ZkDbBlockTableRecord> block(valve, ZkDb::kForRead);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->getName(), "Valve");
    EXPECT_EQ(block->origin(), ZkGePoint3d(1, 2, 0));
    EXPECT_TRUE(block->entityIds().empty());
}

TEST(Blocks, BasePointAndOverlayFlagAreFiled) {
    TestDrawing drawing;
    const ZkDbObjectId id = makeBlock(drawing.db(), "Overlay", {3, -4, 5});
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForWrite);
        ASSERT_TRUE(block);
        // A base point with a coordinate that is not a number is refused and changes nothing: the
        // reopened drawing below still gives (3, -4, 5).
        EXPECT_EQ(block->setOrigin({NAN, 0, 0}), Zkad::eInvalidInput);
        block->setPathName("site.vdw");
        ASSERT_EQ(block->setIsFromOverlayReference(true), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
        // The setter reports a block open only for read through its status, and the filed base
        // point shows that the zero origin was not taken.
        EXPECT_EQ(block->setOrigin({0, 0, 0}), Zkad::eWasNotOpen);
        EXPECT_TRUE(block->isFromExternalReference());
        EXPECT_TRUE(block->isFromOverlayReference());
    }
    // These bytes are the reference for both round trips, through the drawing file form and
    // through DXF, so a field lost by either one shows as a difference.
    const std::vector<uint8_t> bytes = dwgBytesOf(id);
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*block.object()), bytes));
    ReopenedDrawing again = saveAndReopen(drawing.db());
    // The reopened drawing is a separate database, so the old id has to be mapped to its
    // counterpart there before it can be opened.
    ZkDbObjectPointer<ZkDbBlockTableRecord> read(again.idOf(id), ZkDb::kForRead);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->origin(), ZkGePoint3d(3, -4, 5));
    EXPECT_TRUE(read->isFromOverlayReference());
}

TEST(Blocks, ExtentsOfABlocksEntitiesLeaveErasedOnesOut) {
    TestDrawing drawing;
    const ZkDbObjectId id = makeBlock(drawing.db(), "Box", {0, 0, 0});
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
        ZkDbExtents ext;
        // A block without entities has no box to give; the status says so, and a caller must not
        // use ext after it.
        EXPECT_EQ(block->getGeomExtents(ext), Zkad::eNotApplicable);
    }
    drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {2, 1, 0}));
    drawing.appendToBlock(id, new ZkDbCircle({0, 0, 0}, {0, 0, 1}, 0.5));
    // This line would push the maximum x to 100 if it still counted after its erase.
    const ZkDbObjectId far = drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {100, 0, 0}));
    {
        ZkDbObjectPointer<ZkDbEntity> e(far, ZkDb::kForWrite);
        ASSERT_EQ(e->erase(true), Zkad::eOk);
    }
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
    ZkDbExtents ext;
    ASSERT_EQ(block->getGeomExtents(ext), Zkad::eOk);
    // The minimum comes from the circle, centre 0 less radius 0.5 in x and y, and the maximum from
    // the end of the first line, so both remaining entities must contribute.
    expectNear(ext.minPoint, {-0.5, -0.5, 0}, "min");
    expectNear(ext.maxPoint, {2, 1, 0}, "max");
}

// Every drawing has its layouts and finds its entities through them: an erase of either is
// refused and leaves it as it was, while any other block erases and comes back, its entities
// left as they are.
TEST(Blocks, TheLayoutsCannotBeErasedOtherBlocksCan) {
    TestDrawing drawing;
    ZkDbDatabase& db = drawing.db();
    for (const ZkDbObjectId& id : {db.modelSpaceId(), db.paperSpaceId()}) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> layout(id, ZkDb::kForWrite);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->erase(), Zkad::eCannotBeErased) << layout->getName();
        EXPECT_FALSE(layout->isErased()) << layout->getName();
        // Unerasing a layout that is not erased succeeds; only the erase itself is refused.
        EXPECT_EQ(layout->erase(false), Zkad::eOk) << layout->getName();
    }
    EXPECT_STREQ(Zkad::errorStatusText(Zkad::eCannotBeErased), "eCannotBeErased");
    const ZkDbObjectId id = makeBlock(db, "Box", {0, 0, 0});
    const ZkDbObjectId line = drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {2, 1, 0}));
    // Order matters: the first pass erases the block and the second brings it back. The second can
    // open it only because the last constructor argument admits erased objects.
    for (bool erasing : {true, false}) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForWrite, true);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->erase(erasing), Zkad::eOk);
        EXPECT_EQ(block->isErased(), erasing);
        // Asked of the line's own id in both passes, since erasing a block does not mark the
        // entities in it.
        EXPECT_FALSE(line.isErased());
    }
}

TEST(BlockReferences, DrawTheirBlockUnderTheirTransformWithByBlockTraits) {
    TestDrawing drawing;
    ZkDbDatabase& db = drawing.db();
    const ZkDbObjectId id = makeBlock(db, "Fixture", {1, 1, 0});
    ZkDbEntity* byBlock = styled(new ZkDbLine({1, 1, 0}, {3, 1, 0}), kZkGiColorByBlock, "0");
    byBlock->setLinetype("ByBlock");
    drawing.appendToBlock(id, byBlock);
    drawing.appendToBlock(id, styled(new ZkDbCircle({1, 1, 0}, {0, 0, 1}, 1.0), 1, "Walls"));
    // Were this line drawn, its far end would land at (-6, 16, 18) and stretch the extents checked
    // below.
    auto* hidden = new ZkDbLine({0, 0, 0}, {9, 9, 9});
    hidden->setVisibility(ZkDb::kInvisible);
    drawing.appendToBlock(id, hidden);
    // Erased before the reference is drawn. Counted, its end (-9, 0) would land at (12, -20), far
    // below the expected minimum.
    const ZkDbObjectId gone = drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {-9, 0, 0}));
    {
        ZkDbObjectPointer<ZkDbEntity> e(gone, ZkDb::kForWrite);
        e->erase(true);
    }
    auto* ref = new ZkDbBlockReference({10, 0, 0}, id);
    ref->setRotation(kPi / 2);
    ref->setScaleFactors(ZkGeScale3d(2.0));
    const ZkDbObjectId refId = drawing.appendToModelSpace(ref);

    ZkDbObjectPointer<ZkDbBlockReference> r(refId, ZkDb::kForRead);
    ASSERT_TRUE(r);
    ZkGiRecorder rec;
    // These stand for the traits in force where the reference is drawn. The ByBlock line must take
    // colour 5 and linetype CENTER from them, and its layer "0" gives way to "Doors"; the circle
    // keeps its own colour 1 and layer "Walls".
    rec.subEntityTraits().setColor(5);
    rec.subEntityTraits().setLayer("Doors");
    rec.subEntityTraits().setLineType("CENTER");
    const ZkGiTraits before = rec.subEntityTraits().traits();
    ASSERT_TRUE(r->worldDraw(&rec));
    EXPECT_EQ(rec.transformDepth(), 0u);
    // Drawing the block's entities sets traits one after another, so the caller's must be put back
    // or they would leak into the next entity drawn.
    EXPECT_EQ(rec.subEntityTraits().traits(), before);

    const std::vector<ZkGiPrimitive>& list = rec.primitives();
    ASSERT_EQ(list.size(), 2u);
    // The base point (1, 1) lands on the position; the block's x axis turns to y, doubled.
    const std::vector<ZkGePoint3d> line = list[0].worldPoints();
    // The line starts at the base point, so its offset is zero and it starts at the position. Its
    // end is 2 along x from the base point, doubled to 4 and turned to y, which gives (10, 4).
    expectNear(line[0], {10, 0, 0}, "line start");
    expectNear(line[1], {10, 4, 0}, "line end");
    EXPECT_EQ(list[0].traits.color, 5);
    EXPECT_EQ(list[0].traits.layer, "Doors");
    EXPECT_EQ(list[0].traits.linetype, "CENTER");
    expectNear(list[1].worldCenter(), {10, 0, 0}, "circle centre");
    EXPECT_EQ(list[1].traits.color, 1);
    EXPECT_EQ(list[1].traits.layer, "Walls");
    EXPECT_EQ(list[1].traits.linetype, "ByLayer");

    // The invisible line takes no room either.
    ZkDbExtents ext;
    ASSERT_EQ(r->getGeomExtents(ext), Zkad::eOk);
    // The circle's radius doubles to 2 around (10, 0), giving x from 8 to 12 and y down to -2; the
    // line's end raises the top to 4.
    expectNear(ext.minPoint, {8, -2, 0}, "extents min");
    expectNear(ext.maxPoint, {12, 4, 0}, "extents max");

    // The base point counts while the block is open for write.
    ZkDbObjectPointer<ZkDbBlockTableRecord> editing(id, ZkDb::kForWrite);
    ASSERT_TRUE(editing);
    // With the base point left out, (1, 1) would double to (2, 2), turn to (-2, 2) and land at (8,
    // 2) instead of the position.
    const ZkGePoint3d shown = r->blockTransform() * ZkGePoint3d(1, 1, 0);
    expectNear(shown, {10, 0, 0}, "base point at the position");
}

TEST(BlockReferences, NestedBlocksComposeTheirTransforms) {
    TestDrawing drawing;
    const ZkDbObjectId inner = makeBlock(drawing.db(), "Inner", {0, 0, 0});
    const ZkDbObjectId outer = makeBlock(drawing.db(), "Outer", {0, 0, 0});
    drawing.appendToBlock(inner, new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    drawing.appendToBlock(outer, new ZkDbBlockReference({5, 0, 0}, inner));
    const ZkDbObjectId refId = drawing.appendToModelSpace(new ZkDbBlockReference({0, 7, 0}, outer));
    ZkDbObjectPointer<ZkDbBlockReference> r(refId, ZkDb::kForRead);
    ZkGiRecorder rec;
    ASSERT_TRUE(r->worldDraw(&rec));
    ASSERT_EQ(rec.primitives().size(), 1u);
    // The inner line's end (1, 0) moves by 5 in x through the outer block's reference, then by 7
    // in y through the one in model space.
    expectNear(rec.primitives()[0].worldPoints()[1], {6, 7, 0}, "nested end");
    EXPECT_EQ(rec.transformDepth(), 0u);
}

TEST(BlockReferences, BlocksShowingThemselvesAreDrawnToABoundedDepth) {
    struct Case {
        const char* what;
        int blocks; // a ring of this many blocks, each showing the next
    } cases[] = {{"directly", 1}, {"through another", 2}, {"through three others", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDrawing drawing;
        std::vector<ZkDbObjectId> ring;
        for (int i = 0; i < c.blocks; ++i)
            ring.push_back(makeBlock(drawing.db(), "Ring" + std::to_string(i), {0, 0, 0}));
        // The modulo closes the ring: with one block it shows itself, with two the second shows
        // the first again.
        for (int i = 0; i < c.blocks; ++i) {
            drawing.appendToBlock(ring[i], new ZkDbLine({0, 0, 0}, {1, 0, 0}));
            drawing.appendToBlock(ring[i],
                                  new ZkDbBlockReference({1, 0, 0}, ring[(i + 1) % c.blocks]));
        }
        const ZkDbObjectId refId =
            drawing.appendToModelSpace(new ZkDbBlockReference({0, 0, 0}, ring[0]));
        ZkDbObjectPointer<ZkDbBlockReference> r(refId, ZkDb::kForRead);
        ZkGiRecorder rec;
        // The expected count is the same for each ring length, so the bound is on nesting depth
        // and not on visits to one block: in the ring of four, each block's line is drawn eight
        // times.
        r->worldDraw(&rec);
        // One line per level down to the bound, every pushed transform popped.
        EXPECT_EQ(rec.primitives().size(), 32u);
        EXPECT_EQ(rec.transformDepth(), 0u);
        ZkDbExtents ext;
        // Drawing keeps what it reached down to the bound, but extents of such a ring are reported
        // as an error instead of a partial box.
        EXPECT_EQ(r->getGeomExtents(ext), Zkad::eInvalidInput);
        // The drawing is drawable again afterwards: the depth count came back to zero.
        rec.clear();
        r->worldDraw(&rec);
        EXPECT_EQ(rec.primitives().size(), 32u);
    }
}

TEST(BlockReferences, NoBlockOrAnErasedBlockDrawsNothing) {
    TestDrawing drawing;
    const ZkDbObjectId id = makeBlock(drawing.db(), "Gone", {0, 0, 0});
    drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    // The reference is made while the block is still there; the block is erased afterwards, and
    // the reference itself stays in the drawing and opens normally.
    const ZkDbObjectId toGone = drawing.appendToModelSpace(new ZkDbBlockReference({0, 0, 0}, id));
    const ZkDbObjectId toNone =
        drawing.appendToModelSpace(new ZkDbBlockReference({0, 0, 0}, ZkDbObjectId()));
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForWrite);
        ASSERT_EQ(block->erase(true), Zkad::eOk);
    }
    for (const ZkDbObjectId& refId : {toGone, toNone}) {
        ZkDbObjectPointer<ZkDbBlockReference> r(refId, ZkDb::kForRead);
        ZkGiRecorder rec;
        // A false result alone is not enough: the recorder must also hold no primitive and no
        // transform pushed before the block was found unusable.
        EXPECT_FALSE(r->worldDraw(&rec));
        EXPECT_TRUE(rec.primitives().empty());
        EXPECT_EQ(rec.transformDepth(), 0u);
    }
}

TEST(BlockReferences, MovingAReferenceMovesWhatItShows) {
    TestDrawing drawing;
    const ZkDbObjectId id = makeBlock(drawing.db(), "Tee", {1, 0, 0});
    drawing.appendToBlock(id, new ZkDbLine({0, 0, 0}, {2, 1, 0}));
    // Mirrors across the plane y = 3, so a point at y = 1 goes to y = 5. The turned mirror below
    // applies this first and the rotation after it.
    const ZkGeMatrix3d mirror =
        ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(0, 3, 0), ZkGeVector3d(0, 1, 0)));
    const struct {
        const char* name;
        ZkGeMatrix3d m;
    } matrices[] = {
        {"translation", ZkGeMatrix3d::translation({1, 2, 3})},
        {"rotation", ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 1, 2), ZkGePoint3d(4, 0, 0))},
        {"scale", ZkGeMatrix3d::scaling(3.0, ZkGePoint3d(1, 1, 1))},
        {"mirror", mirror},
        {"turned mirror", ZkGeMatrix3d::rotation(2.0, ZkGeVector3d::kZAxis) * mirror},
    };
    for (const auto& mat : matrices) {
        SCOPED_TRACE(mat.name);
        // A new reference for each matrix keeps the moves from adding up. Its rotation and unequal
        // scale factors make a wrong order of multiplication show.
        auto* ref = new ZkDbBlockReference({5, 1, 0}, id);
        ref->setRotation(0.3);
        ref->setScaleFactors(ZkGeScale3d(1.0, 2.0, 1.0));
        const ZkDbObjectId refId = drawing.appendToModelSpace(ref);
        ZkDbObjectPointer<ZkDbBlockReference> r(refId, ZkDb::kForWrite);
        const ZkGeMatrix3d before = r->blockTransform();
        ASSERT_EQ(r->transformBy(mat.m), Zkad::eOk);
        // The move applies after the block's own placement, hence the matrix on the left.
        // Comparing whole transforms covers position, rotation, scale and mirroring together.
        EXPECT_TRUE(r->blockTransform().isEqualTo(mat.m * before));
    }
    ZkGeMatrix3d squash;
    squash.setToScaling(ZkGeScale3d(1, 2, 1));
    ZkDbObjectPointer<ZkDbBlockReference> r(
        drawing.appendToModelSpace(new ZkDbBlockReference({0, 0, 0}, id)), ZkDb::kForWrite);
    // Scaling by 3 in all directions is accepted above, but stretching y alone is refused, even
    // for a reference with no rotation.
    EXPECT_EQ(r->transformBy(squash), Zkad::eTransformRefused);
    EXPECT_EQ(r->position(), ZkGePoint3d(0, 0, 0));
}

} // namespace db_blocks_test
