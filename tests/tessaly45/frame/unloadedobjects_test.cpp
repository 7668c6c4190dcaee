// A drawing opened with objects of a class no loaded module defines (a module not loaded): the
// objects are kept as they were read, and the open's registration passes them over wherever they
// lie (first or last in model space, in a block a reference shows before the members), placing
// every member after them in the member index as the drawing without them does; nothing is
// reported.
#include "samples.h"

#include "host/host.h"
#include "support/savedrows.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/run/runs.h"
#include "tevbase/registries.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/drawinglayout.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace frame_unloadedobjects_test {

namespace {

enum class Where { kFirst, kLast, kInABlockShownFirst };

ZkDbObjectId append(ZkDbDatabase* db, const ZkDbObjectId& block, ZkDbEntity* entity) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> owner(block, ZkDb::kForWrite);
    ZkDbObjectId id;
    EXPECT_EQ(owner->appendZkDbEntity(id, entity), Zkad::eOk);
    entity->close();
    return id;
}

// The wiring sample with a line where asked: alone in model space first or last, or first in a
// block, after which the block holds a duct, the block's reference drawn before the sample.
// Saved to path; answers the line's handle.
uint64_t writeDrawing(const std::string& path, Where where) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    ZkDbObjectId line;
    auto* drawn = new ZkDbLine(ZkGePoint3d(0, -50, 0), ZkGePoint3d(40, -50, 0));
    if (where == Where::kFirst) line = append(db.get(), db->modelSpaceId(), drawn);
    if (where == Where::kInABlockShownFirst) {
        ZkDbObjectId block;
        {
            ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
            auto* record = new ZkDbBlockTableRecord;
            record->setName("Held");
            EXPECT_EQ(table->add(block, record), Zkad::eOk);
            record->close();
        }
        line = append(db.get(), block, drawn);
        auto* duct = new TevbDbDuct;
        duct->setDatabaseDefaults(db.get());
        EXPECT_EQ(duct->getImpForWrite()->setPathDirection(ZkGeVector3d::kXAxis), Zkad::eOk);
        EXPECT_EQ(duct->getImpForWrite()->setLineLength(30.0), Zkad::eOk);
        append(db.get(), block, duct);
        append(db.get(), db->modelSpaceId(), new ZkDbBlockReference(ZkGePoint3d(0, -80, 0), block));
    }
    sampleBuildWiring(db.get());
    if (where == Where::kLast) line = append(db.get(), db->modelSpaceId(), drawn);
    EXPECT_EQ(host.saveDrawing(db.get(), path), Zkad::eOk) << host.lastError();
    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
    host.closeDrawing(db);
    return line.handle();
}

// The number of member paths the open of the drawing at path places in its member index, and
// the number of objects kept as they were read.
void open(const std::string& path, size_t& placed, size_t& kept) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> db;
    tevClearReportedError();
    ASSERT_EQ(host.openDrawing(path, db), Zkad::eOk) << host.lastError();
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    EXPECT_EQ(tevLastReportedError(), Zkad::eOk);
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db.get());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->getMemberIndex(), nullptr);
    placed = data->getMemberIndex()->size();
    kept = 0;
    for (const ZkDbObject* obj : db->objectsInHandleOrder())
        if (ZkDbProxyObject::cast(obj)) ++kept;
    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
    host.closeDrawing(db);
}

} // namespace

TEST(UnloadedObjects, TheOpenPassesThemOverAndPlacesEveryMemberAfterThem) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("unloadedobjects_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        Where where;
    } cases[] = {{"first in model space", Where::kFirst},
                 {"last in model space", Where::kLast},
                 {"in a block shown before the members", Where::kInABlockShownFirst}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "drawing.vdw").string();
        const uint64_t line = writeDrawing(path, c.where);
        size_t expected = 0, kept = 0;
        open(path, expected, kept);
        ASSERT_GT(expected, 10u) << "the sample's members are placed";
        ASSERT_EQ(kept, 0u);
        {
            using namespace ZkDbDrawingLayout;
            runSqlOn(path, updateSql({{kClass, "'ZelcorColDbGone'"}}, rowOf(line)));
        }
        size_t placed = 0;
        open(path, placed, kept);
        EXPECT_EQ(kept, 1u) << "the line is kept as it was read";
        EXPECT_EQ(placed, expected);
    }
    std::filesystem::remove_all(dir);
}

// Members that cannot be read while the drawing's members are collected (open for write
// elsewhere) are left out, and said once, in words, with the first status: the collection goes
// on past them.
TEST(UnloadedObjects, ObjectsThatCannotBeReadAreSaidOnceInWords) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    const SampleWiring wiring = sampleBuildWiring(db.get());
    ASSERT_GE(wiring.devices.size(), 2u);
    tevClearReportedError();
    {
        ZkDbObjectPointer<ZkDbEntity> first(wiring.devices[0], ZkDb::kForWrite);
        ZkDbObjectPointer<ZkDbEntity> second(wiring.devices[1], ZkDb::kForWrite);
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        ::testing::internal::CaptureStderr();
        TessalyServices::instance()->processMemberUpdates(db.get(), 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string line = "TessalyServices: collecting member paths: 2 objects could not be "
                                 "read and are left out (was opened for write): "
                                 "eWasOpenedForWrite (83)\n";
        EXPECT_EQ(said, line);
    }
    EXPECT_EQ(tevLastReportedError(), Zkad::eWasOpenedForWrite);
    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
    host.closeDrawing(db);
}

} // namespace frame_unloadedobjects_test
