/*
 * Checks block references from the geometry they compute to the drawing file they are saved in.
 * Tests that need a drawing build a Drawing, which owns a database with a block "B", and place
 * entities in it through append. That helper closes what it adds, so from then on a test holds ids
 * and opens the objects again for read or write. Geometry is checked against hand-computed points,
 * and filing is checked by reading the fields back into a fresh reference or a newly opened
 * database.
 */
#include "zk/db/blockreference.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace blockreference_test {

namespace {

// An entity that is a box: what a block holds so that its references have extents.
class RefTestBox : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(RefTestBox);

public:
    // The corners are handed on by getGeomExtents as given, so lo must hold the smaller value on
    // each axis; this class does no sorting.
    RefTestBox(const ZkGePoint3d& lo, const ZkGePoint3d& hi) : lo_(lo), hi_(hi) {}
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& ext) const override {
        ext = ZkDbExtents(lo_, hi_);
        return Zkad::eOk;
    }

private:
    ZkGePoint3d lo_, hi_;
};
ZK_RX_DEFINE_MEMBERS(RefTestBox, ZkDbEntity)

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    // A tolerance is needed because a turn by M_PI / 2 is not exact in doubles: its cosine comes
    // out near 6e-17, not 0.
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// A drawing with a block "B" holding one box, and helpers to place references.
struct Drawing {
    ZkDbDatabase db;
    ZkDbObjectId blockId;

    // db is declared before blockId, so it is already built when addBlock uses it here.
    Drawing() { blockId = addBlock("B"); }

    ZkDbObjectId addBlock(const std::string& name) {
        ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForWrite);
        auto* rec = new ZkDbBlockTableRecord;
        rec->setName(name);
        ZkDbObjectId id;
        blocks->add(id, rec);
        // The new record is still open after add; it must be closed before append can open it for
        // write by its id.
        rec->close();
        return id;
    }
    // Takes a newly made entity, gives it to the block and closes it. The caller goes on with the
    // returned id, not with the pointer.
    ZkDbObjectId append(const ZkDbObjectId& block, ZkDbEntity* ent) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> rec(block, ZkDb::kForWrite);
        ZkDbObjectId id;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns an id.
        EXPECT_EQ(rec->appendZkDbEntity(id, ent), Zkad::eOk);
        ent->close();
        return id;
    }
    // Owner and block are independent: the same id for both puts a reference to a block inside
    // that block.
    ZkDbObjectId addReference(const ZkDbObjectId& owner, const ZkDbObjectId& block,
                              const ZkGePoint3d& at) {
        return append(owner, new ZkDbBlockReference(at, block));
    }
};

} // namespace

TEST(BlockReference, TransformScalesThenTurnsThenPlaces) {
    ZkDbBlockReference ref(ZkGePoint3d(10, 0, 0), ZkDbObjectId());
    ASSERT_EQ(ref.setRotation(M_PI / 2), Zkad::eOk);
    ASSERT_EQ(ref.setScaleFactors(ZkGeScale3d(2, 3, 1)), Zkad::eOk);
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0).
    // Turning first would apply the y factor and give (10, 3, 0), so the unequal factors reveal
    // the order.
    expectNear(ref.blockTransform() * ZkGePoint3d(1, 0, 0), ZkGePoint3d(10, 2, 0));
    // Here (0, 1, 0) becomes (0, 3, 0), then (-3, 0, 0), then (7, 0, 0).
    expectNear(ref.blockTransform() * ZkGePoint3d(0, 1, 0), ZkGePoint3d(7, 0, 0));
    // A normal along -Z flips the block's plane: its x axis stays in the world XY plane.
    ASSERT_EQ(ref.setRotation(0.0), Zkad::eOk);
    // The normal is given with length 5 and read back with length 1, so the setter keeps the
    // direction only.
    ASSERT_EQ(ref.setNormal(ZkGeVector3d(0, 0, -5)), Zkad::eOk);
    EXPECT_EQ(ref.normal(), ZkGeVector3d(0, 0, -1));
    expectNear(ref.blockTransform() * ZkGePoint3d(0, 0, 1), ZkGePoint3d(10, 0, -1));
}

TEST(BlockReference, SettersRefuseWhatWouldBreakTheReference) {
    Drawing d;
    ZkDbObjectId refId = d.addReference(d.db.modelSpaceId(), d.blockId, {});
    ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForWrite);
    // A factor of zero would flatten the block and leave a transform that has no inverse.
    EXPECT_EQ(ref->setScaleFactors(ZkGeScale3d(1, 0, 1)), Zkad::eInvalidInput);
    // A zero vector has no direction to normalise.
    EXPECT_EQ(ref->setNormal(ZkGeVector3d()), Zkad::eInvalidInput);
    // Model space is a block of this drawing, but it also owns this reference, so accepting it
    // would make the block contain itself.
    EXPECT_EQ(ref->setBlockTableRecord(d.db.modelSpaceId()), Zkad::eInvalidInput);
    EXPECT_EQ(ref->setBlockTableRecord(d.db.layerTableId()), Zkad::eWrongObjectType);
    ZkDbDatabase other;
    EXPECT_EQ(ref->setBlockTableRecord(other.modelSpaceId()), Zkad::eWrongDatabase);
    // The refused ids left the first block in place.
    EXPECT_EQ(ref->blockTableRecord(), d.blockId);
    // A null id is accepted, unlike the wrong ids above: a reference may be without a block.
    EXPECT_EQ(ref->setBlockTableRecord(ZkDbObjectId()), Zkad::eOk);
    EXPECT_TRUE(ref->blockTableRecord().isNull());
}

TEST(BlockReference, ExtentsAreTheBlocksEntitiesCarriedThroughNestedReferences) {
    Drawing d;
    d.append(d.blockId, new RefTestBox({0, 0, 0}, {1, 2, 3}));
    ZkDbObjectId outer = d.addBlock("Outer");
    d.addReference(outer, d.blockId, {5, 0, 0});
    ZkDbObjectId refId = d.addReference(d.db.modelSpaceId(), outer, {100, 0, 0});

    ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForRead);
    ZkDbExtents ext;
    ASSERT_EQ(ref->getGeomExtents(ext), Zkad::eOk);
    // The box spans x 0 to 1; the inner reference moves it to 5 to 6 and the outer one to 105 to
    // 106, while y and z keep the box's own size.
    expectNear(ext.minPoint, {105, 0, 0});
    expectNear(ext.maxPoint, {106, 2, 3});

    // An empty block, or no block, has nothing to measure.
    ZkDbObjectId empty = d.addBlock("Empty");
    ZkDbBlockReference none(ZkGePoint3d(), empty);
    EXPECT_EQ(none.getGeomExtents(ext), Zkad::eNotApplicable);
    ZkDbBlockReference unset;
    EXPECT_EQ(unset.getGeomExtents(ext), Zkad::eNotApplicable);
}

TEST(BlockReference, ABlockThatShowsItselfEndsTheMeasurementWithAStatus) {
    Drawing d;
    d.append(d.blockId, new RefTestBox({0, 0, 0}, {1, 1, 1}));
    // The self-reference goes in through the constructor and append. Following it without a check
    // would never end; the expected result is a status, not the extents of the box alone.
    d.addReference(d.blockId, d.blockId, {1, 0, 0});
    ZkDbObjectId refId = d.addReference(d.db.modelSpaceId(), d.blockId, {});
    ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForRead);
    ZkDbExtents ext;
    EXPECT_EQ(ref->getGeomExtents(ext), Zkad::eInvalidInput);
}

TEST(BlockReference, ABlockFindsItsDirectAndNestedReferencesButNotErasedOnes) {
    Drawing d;
    ZkDbObjectId outer = d.addBlock("Outer");
    ZkDbObjectId inOuter = d.addReference(outer, d.blockId, {});
    ZkDbObjectId direct = d.addReference(d.db.modelSpaceId(), d.blockId, {});
    ZkDbObjectId ofOuter = d.addReference(d.db.modelSpaceId(), outer, {});
    // This one refers to the block directly, so erasure alone keeps it out of both lists below.
    ZkDbObjectId erased = d.addReference(d.db.modelSpaceId(), d.blockId, {});
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(erased, ZkDb::kForWrite);
        ASSERT_EQ(ref->erase(), Zkad::eOk);
    }
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(d.blockId, ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids;
    ASSERT_EQ(block->getBlockReferenceIds(ids), Zkad::eOk);
    // By default only references that name the block itself are listed, whichever block they sit
    // in.
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{inOuter, direct}));
    // With false, references to blocks that contain this one count too: ofOuter shows "B" through
    // inOuter. The vector still holds two ids from the first call and ends with three, so the call
    // replaces its content.
    ASSERT_EQ(block->getBlockReferenceIds(ids, false), Zkad::eOk);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{inOuter, direct, ofOuter}));
}

TEST(BlockReference, FieldsRoundTripThroughDwgAndDxfFilers) {
    Drawing d;
    ZkDbObjectId refId = d.addReference(d.db.modelSpaceId(), d.blockId, {1, 2, 3});
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForWrite);
        // The values suit exact comparison: the normal already has unit length, 0.25 is exact in
        // binary, and the negative y factor shows that the sign is kept.
        ref->setNormal({0, 1, 0});
        ref->setRotation(0.25);
        ref->setScaleFactors({2, -1, 4});
        ref->setLayer("Pipes");
    }
    ZkDbObjectPointer<ZkDbBlockReference> ref(refId, ZkDb::kForRead);
    auto check = [&](const ZkDbBlockReference& copy) {
        EXPECT_EQ(copy.blockTableRecord(), d.blockId);
        EXPECT_EQ(copy.position(), ZkGePoint3d(1, 2, 3));
        EXPECT_EQ(copy.normal(), ZkGeVector3d(0, 1, 0));
        EXPECT_EQ(copy.rotation(), 0.25);
        EXPECT_EQ(copy.scaleFactors().sy, -1.0);
        EXPECT_EQ(copy.scaleFactors().sz, 4.0);
        EXPECT_EQ(copy.layer(), "Pipes");
    };
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &d.db);
    ASSERT_EQ(ref->dwgOutFields(&dwg), Zkad::eOk);
    // The same filer is written and then read, so it must go back to the start before the fields
    // are read.
    dwg.rewind();
    ZkDbBlockReference fromDwg;
    ASSERT_EQ(fromDwg.dwgInFields(&dwg), Zkad::eOk);
    check(fromDwg);

    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &d.db);
    ASSERT_EQ(ref->dxfOutFields(&dxf), Zkad::eOk);
    dxf.rewind();
    ZkDbBlockReference fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    check(fromDxf);

    // A stream that ends after the entity part sets a status and leaves the reference as it
    // was.
    ZkDbEntity plain;
    // A plain entity files only the part that a reference shares with it, so the data runs out
    // where the reference's own fields should begin.
    ZkDbDwgFiler cut(ZkDb::kFileFiler, &d.db);
    ASSERT_EQ(plain.dwgOutFields(&cut), Zkad::eOk);
    cut.rewind();
    // The position is unlike the default, so a partial read that overwrote it would show.
    ZkDbBlockReference fromCut(ZkGePoint3d(7, 7, 7), ZkDbObjectId());
    EXPECT_NE(fromCut.dwgInFields(&cut), Zkad::eOk);
    EXPECT_EQ(fromCut.position(), ZkGePoint3d(7, 7, 7));
}

TEST(BlockReference, ADrawingKeepsItsReferencesThroughSaveAndOpen) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array, not a
    // pointer to a literal.
    char dir[] = "/tmp/blockrefXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/refs.vdwg";
    // The ids end with the first database, but the handle is stored in the file and finds the same
    // object in the database opened from it.
    uint64_t refHandle = 0;
    {
        Drawing d;
        ZkDbObjectId refId = d.addReference(d.db.modelSpaceId(), d.blockId, {4, 5, 6});
        refHandle = refId.handle();
        ASSERT_EQ(zkdbSaveDrawingFile(&d.db, path), Zkad::eOk);
    }
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path, read), Zkad::eOk);
    ZkDbObjectPointer<ZkDbBlockReference> ref(read->getObjectId(refHandle), ZkDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position(), ZkGePoint3d(4, 5, 6));
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(ref->blockTableRecord(), ZkDb::kForRead);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->getName(), "B");
    std::vector<ZkDbObjectId> ids;
    ASSERT_EQ(block->getBlockReferenceIds(ids), Zkad::eOk);
    EXPECT_EQ(ids, std::vector<ZkDbObjectId>{ref->objectId()});
    // Both objects are closed before the database that holds them is destroyed. The file goes
    // before the directory because rmdir removes only an empty one.
    ref.close();
    block.close();
    read.reset();
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace blockreference_test
