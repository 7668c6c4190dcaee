// The one rule of kept values: a cell's value stands only while what its build read stands
// (objects, the drawing's settings, values it was made from), and a value read from a file only
// until its drawing's first change.
#include "tevbase/cachecell.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace cachecell_test {

namespace {

// A kept value: any runtime object does.
ZkRxObject* someValue() {
    return new ZkRxObject();
}

// Each test gets a fresh drawing holding two lines, a and b. The member order matters: a and b are
// made by add(), which uses db, so db has to be declared before them.
struct KeptValue : ::testing::Test {
    ZkDbDatabase db;
    ZkDbObjectId a = add({0, 0, 0});
    ZkDbObjectId b = add({5, 0, 0});
    TevCacheKey key;

    ZkDbObjectId add(const ZkGePoint3d& at) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        // The line is 1 unit long in X. It is still open after the append, so it is closed here;
        // the tests open it again by its id.
        auto* line = new ZkDbLine(at, at + ZkGeVector3d(1, 0, 0));
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        return id;
    }
    void move(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbLine> line(id, ZkDb::kForWrite);
        // The new start (9, 9, 9) differs from both fixture starts, (0, 0, 0) and (5, 0, 0), so
        // the first move of either line is a real change.
        ASSERT_EQ(line->setStartPoint({9, 9, 9}), Zkad::eOk);
    }
    // Fills cell with a value whose build runs build.
    void fill(TevCacheCell& cell, const std::function<void()>& build) {
        // The order is the point: reads made between reset() and store() become the value's
        // record. A read before the reset or after the store would not belong to this build.
        cell.reset(key);
        build();
        cell.store(someValue());
        // A failed check here ends only this helper, not the calling test.
        ASSERT_EQ(cell.getState(), TevCacheCell::kCurrent);
    }
    // Opening for read is the whole act; nothing is taken from the line. The pointer closes it
    // when the body ends, so move() can open it for write afterwards.
    void readLine(const ZkDbObjectId& id) { ZkDbObjectPointer<ZkDbLine> line(id, ZkDb::kForRead); }
};

TEST_F(KeptValue, StandsUntilAnObjectItsBuildOpenedChanges) {
    TevCacheCell cell;
    fill(cell, [&] { readLine(a); });
    move(b);
    EXPECT_EQ(cell.getState(), TevCacheCell::kCurrent) << "b was not read";
    move(a);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    // Once the state is empty the value itself is no longer handed out either.
    EXPECT_EQ(cell.get(), nullptr);
}

TEST_F(KeptValue, EndsWhenAnObjectItReadIsErasedOrUnerased) {
    TevCacheCell cell;
    fill(cell, [&] { readLine(a); });
    {
        // The inner block closes the line before the cell is asked, so the erase is complete by
        // then.
        ZkDbObjectPointer<ZkDbLine> line(a, ZkDb::kForWrite);
        ASSERT_EQ(line->erase(), Zkad::eOk);
    }
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
}

TEST_F(KeptValue, EndsWhenADrawingSettingItReadChanges) {
    // One row per setting: read serves as the build of the value, and change then gives that same
    // setting another value.
    struct Case {
        const char* setting;
        std::function<double()> read;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"annotation scale", [&] { return db.annotationScale(); },
         [&] { ASSERT_EQ(db.setAnnotationScale(4.0), Zkad::eOk); }},
        {"MIRRTEXT", [&] { return double(db.mirrText()); },
         [&] { ASSERT_EQ(db.setMirrText(db.mirrText() ? 0 : 1), Zkad::eOk); }},
        {"text size", [&] { return db.textsize(); },
         [&] { ASSERT_EQ(db.setTextsize(db.textsize() + 1.0), Zkad::eOk); }},
        {"USERR1", [&] { return db.userReal(1); },
         [&] { ASSERT_EQ(db.setUserReal(1, db.userReal(1) + 1.0), Zkad::eOk); }},
    };
    // Each setting gets a cell of its own. Moving a first shows that a value which read only a
    // setting survives a change to an object; only then is the setting changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        TevCacheCell cell;
        fill(cell, [&] { c.read(); });
        move(a);
        EXPECT_EQ(cell.getState(), TevCacheCell::kCurrent) << "only an object changed";
        c.change();
        EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    }
}

TEST_F(KeptValue, ASettingPutBackByUndoEndsItToo) {
    // Recording is on before the text size is set, so that there is a step to undo.
    db.setUndoRecording(true);
    TevCacheCell cell;
    ASSERT_EQ(db.setTextsize(3.0), Zkad::eOk);
    // Filled while the size is 3.0. The undo brings back the earlier size without any call to
    // setTextsize, and that must end the value too.
    fill(cell, [&] { db.textsize(); });
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    // The first value is gone, so the cell is filled again at the restored size; the redo then
    // puts 3.0 back and ends this one.
    fill(cell, [&] { db.textsize(); });
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    db.setUndoRecording(false);
}

TEST_F(KeptValue, AValueMadeFromAnotherFollowsWhatThatOneWasMadeFrom) {
    TevCacheCell inner, outer;
    fill(inner, [&] { readLine(a); });
    // The outer build takes the inner value as it stands, reading nothing itself.
    fill(outer, [&] { ASSERT_EQ(inner.getState(), TevCacheCell::kCurrent); });
    // The outer build opened no line itself. Asking the inner cell for its state was enough to
    // make the outer value depend on a.
    move(a);
    EXPECT_EQ(outer.getState(), TevCacheCell::kEmpty);
}

TEST_F(KeptValue, AResetWithoutAStoreKeepsNothing) {
    TevCacheCell cell;
    fill(cell, [&] { readLine(a); });
    // Nothing in the drawing has changed, so it is the reset alone that drops the stored value. It
    // also begins a recording that no store() closes, which the invalidate below has to end.
    cell.reset(key);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    cell.invalidate();
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    EXPECT_FALSE(cell.sources().isRecording());
}

TEST_F(KeptValue, AValueReadFromAFileStandsUntilTheFirstChangeInItsDrawing) {
    const std::string path = ::testing::TempDir() + "keptvalue-filed.vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> opened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, opened), Zkad::eOk);
    // What follows uses only the opened drawing, so the file can go now, and a later failed check
    // leaves nothing behind in the temporary directory.
    std::remove(path.c_str());
    TevCacheCell cell;
    // No reset and no build come before this store: the value is tied to the opened drawing as a
    // whole instead of to a list of reads.
    cell.storeFiled(someValue(), opened.get());
    EXPECT_EQ(cell.getState(), TevCacheCell::kCurrent) << "nothing changed since the open";
    // A change in another drawing does not touch it.
    move(a);
    EXPECT_EQ(cell.getState(), TevCacheCell::kCurrent);
    // The lambda lets the block table record close before one of its lines is opened for write.
    const std::vector<ZkDbObjectId> lines = [&] {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(opened->modelSpaceId(), ZkDb::kForRead);
        return space->entityIds();
    }();
    // Calling back() on an empty vector below would be undefined.
    ASSERT_FALSE(lines.empty());
    {
        ZkDbObjectPointer<ZkDbLine> line(lines.back(), ZkDb::kForWrite);
        ASSERT_EQ(line->setStartPoint({7, 7, 7}), Zkad::eOk);
    }
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
}

TEST_F(KeptValue, AFiledValueEndsWithASettingOfItsDrawing) {
    TevCacheCell cell;
    // The fixture appended its two lines before this store, and the value still counts as current:
    // only changes made after the store end it.
    cell.storeFiled(someValue(), &db);
    ASSERT_EQ(cell.getState(), TevCacheCell::kCurrent);
    ASSERT_EQ(db.setAnnotationScale(db.annotationScale() * 2), Zkad::eOk);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
}

TEST_F(KeptValue, AValueThatNoLongerStandsGoesWhileItsKeyStaysUntilTheCellIsInvalidated) {
    TevCacheCell cell;
    key.values = {TevCacheKeyValue::of(7LL)};
    fill(cell, [&] { readLine(a); });
    ASSERT_TRUE(cell.hasKey(key));
    ASSERT_FALSE(cell.sources().reads().empty()) << "the build's read of the line is its record";
    move(a);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
    EXPECT_EQ(cell.get(), nullptr);
    EXPECT_TRUE(cell.sources().reads().empty()) << "the record went with the value";
    EXPECT_TRUE(cell.hasKey(key)) << "the key is the last reset's";
    cell.invalidate();
    EXPECT_FALSE(cell.hasKey(key));
    EXPECT_TRUE(cell.sources().reads().empty());
    // Filled again after the invalidation, it keeps a value and its record as before.
    fill(cell, [&] { readLine(b); });
    EXPECT_TRUE(cell.hasKey(key));
    // One entry, for b: the read of a from the first fill has not been carried over into the new
    // record.
    ASSERT_EQ(cell.sources().reads().size(), 1u);
    EXPECT_EQ(cell.sources().reads().front().first, b);
    move(b);
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
}

// A member keeps dozens of cells (a run 38), most of them never filled: a cell that holds
// nothing takes the room of a pointer and its flag, its key, value and record only once it is
// reset or given a value.
TEST(KeptValueRoom, ACellThatHoldsNothingTakesTwoWords) {
    // With 8-byte pointers the limit is 16 bytes: 8 for the pointer, and the flag padded up to the
    // next 8. One more pointer-sized member would make it 24 and fail.
    EXPECT_LE(sizeof(TevCacheCell), 2 * sizeof(void*));
}

TEST(KeptValuePlacement, APlacementAndAViewAreKeyValues) {
    std::vector<TevCacheKeyValue> moved, turned;
    tevPlacementKeyValues(moved, ZkGeMatrix3d::translation({100, 0, 0}));
    tevPlacementKeyValues(turned, ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis));
    EXPECT_EQ(moved.size(), 12u);
    EXPECT_FALSE(moved == turned);
    std::vector<TevCacheKeyValue> fromAbove, fromSide;
    // Both calls use the same identity placement, so the two keys can differ only by the view
    // direction, which adds 3 values to the 12 of the placement: 15.
    tevPlacementKeyValues(fromAbove, ZkGeMatrix3d(), ZkGeVector3d::kZAxis);
    tevPlacementKeyValues(fromSide, ZkGeMatrix3d(), ZkGeVector3d::kXAxis);
    EXPECT_EQ(fromAbove.size(), 15u);
    EXPECT_FALSE(fromAbove == fromSide);
}

} // namespace

} // namespace cachecell_test
