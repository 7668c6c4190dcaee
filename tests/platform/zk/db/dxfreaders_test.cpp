// A DXF reader changes an object's fields: as a setter does, it writes only into an object open
// for write, and marks it modified so that the save and the modified notices see the change.

#include "support/drawing.h"
#include "support/filing.h"
#include "support/savedrows.h"

#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/text.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace db_dxfreaders_test {

namespace {

struct Kind {
    const char* name;
    std::function<ZkDbObject*()> plain;   // as the drawing holds it
    std::function<ZkDbObject*()> changed; // what its DXF read would make of it
};

ZkDbEntity* withLayer(ZkDbEntity* e, const char* layer) {
    EXPECT_EQ(e->setLayer(layer), Zkad::eOk);
    return e;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"line",
         [] {
             return new ZkDbLine({0, 0, 0}, {10, 0, 0});
         },
         [] {
             return withLayer(new ZkDbLine({1, 2, 3}, {4, 5, 6}), "Moved");
         }},
        {"circle",
         [] {
             return new ZkDbCircle({0, 0, 0}, ZkGeVector3d::kZAxis, 2.0);
         },
         [] {
             return withLayer(new ZkDbCircle({5, 5, 0}, ZkGeVector3d::kZAxis, 7.0), "Moved");
         }},
        {"point",
         [] {
             return new ZkDbPoint({0, 0, 0});
         },
         [] {
             return withLayer(new ZkDbPoint({3, 4, 5}), "Moved");
         }},
        {"text",
         [] {
             return new ZkDbText({0, 0, 0}, "A", 1.0, 0.0);
         },
         [] {
             return withLayer(new ZkDbText({1, 1, 0}, "B", 2.0, 0.0), "Moved");
         }},
    };
    return all;
}

// The DXF groups obj writes, ready to be read.
void dxfOf(const ZkDbObject& obj, ZkDbDxfFiler& filer) {
    ASSERT_EQ(obj.dxfOutFields(&filer), Zkad::eOk);
    filer.rewind();
}

} // namespace

TEST(DxfReaders, ChangeOnlyAnObjectOpenForWriteAndMarkIt) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        TestDrawing d;
        const ZkDbObjectId id = d.place(kind.plain(), kind.name);
        ASSERT_FALSE(id.isNull());
        ZkDbObject* kept = nullptr;
        {
            ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
            ASSERT_TRUE(obj);
            kept = obj.object();
        }
        std::unique_ptr<ZkDbObject> changed(kind.changed());
        const std::vector<uint8_t> changedBytes = dwgBytes(*changed);
        const std::vector<uint8_t> before = dwgBytesOf(id);
        ASSERT_FALSE(sameDwgBytes(before, changedBytes));
        d.db().clearModifiedMarks();

        struct Case {
            const char* name;
            ZkDb::OpenMode mode;
            bool open;
        } refused[] = {{"a pointer kept from an earlier open", ZkDb::kForRead, false},
                       {"open for read", ZkDb::kForRead, true},
                       {"open for notify", ZkDb::kForNotify, true}};
        for (const Case& c : refused) {
            SCOPED_TRACE(c.name);
            ZkDbObject* obj = kept;
            if (c.open) ASSERT_EQ(zkdbOpenObject(obj, id, c.mode), Zkad::eOk);
            ZkDbDxfFiler filer;
            dxfOf(*changed, filer);
            EXPECT_EQ(obj->dxfInFields(&filer), Zkad::eWasNotOpen);
            EXPECT_FALSE(obj->isModified());
            if (c.open) obj->close();
            EXPECT_TRUE(sameDwgBytes(before, dwgBytesOf(id)));
        }

        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
        ASSERT_TRUE(obj);
        ZkDbDxfFiler filer;
        dxfOf(*changed, filer);
        EXPECT_EQ(obj->dxfInFields(&filer), Zkad::eOk);
        EXPECT_TRUE(obj->isModified());
        obj.close();
        EXPECT_TRUE(sameDwgBytes(changedBytes, dwgBytesOf(id)));
    }
}

// A change made through a pointer kept without an open would reach the object behind undo's
// back and unmarked: the read is refused, and the next save writes the object as it was.
TEST(DxfReaders, AReadThroughAKeptPointerLeavesTheObjectAsTheFileHasIt) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("dxfreaders_kept_" + std::to_string(::getpid()) + ".vdw");
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new ZkDbLine({0, 0, 0}, {10, 0, 0}));
    ZkDbLine* kept = nullptr;
    {
        ZkDbObjectPointer<ZkDbLine> line(id, ZkDb::kForWrite);
        ASSERT_TRUE(line);
        kept = line.object();
    }
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file.string()), Zkad::eOk);
    ZkDbLine moved({1, 2, 3}, {4, 5, 6});
    ZkDbDxfFiler filer;
    dxfOf(moved, filer);
    EXPECT_EQ(kept->dxfInFields(&filer), Zkad::eWasNotOpen);
    EXPECT_EQ(kept->startPoint(), ZkGePoint3d(0, 0, 0));
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file.string()), Zkad::eOk);
    EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(file.string(), d.db()));
    std::filesystem::remove(file);
}

} // namespace db_dxfreaders_test
