// Every sample drawing saved, changed by one thing a user does, and saved again, one change after
// another: each save writes what every object files at that moment (whatever a class's filing
// reads beyond its own fields, such as the connectivity graph, the working drawing or a drawing
// setting, included), and the file opens again listing the drawing as it was saved. A saved sample
// opened again draws as the drawing built, and the wiring sample's wires are joined to the devices
// they meet.

#include "samples.h"

#include "host/host.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/graph/connectorstyle.h"
#include "support/loadedhost.h"
#include "support/savedrows.h"
#include "tessaly45/base/settingsaccess.h"
#include "tevbase/dbobject.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/entity.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace savedsamples_test {

namespace {

// Every object as `vellumhost info` lists it: its handle and class (a proxy's stored class), and
// the base library's listing of its fields. The objects are listed where they lie, not opened:
// an open of every object between two saves would hide what a save could miss of an object
// nobody touched.
std::vector<std::string> listing(const ZkDbDatabase& db) {
    std::vector<std::string> lines;
    for (const ZkDbObject* obj : db.objectsInHandleOrder()) {
        const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj);
        lines.push_back(obj->objectId().asString() + " " +
                        (proxy ? proxy->originalClassName() : obj->isA()->name()));
        TevListWriter out;
        if (const TevDbObject* tev = TevDbObject::cast(obj)) tev->list(out);
        if (const TevDbEntity* tev = TevDbEntity::cast(obj)) tev->list(out);
        for (const std::string& line : out.lines())
            lines.push_back("  " + line);
    }
    return lines;
}

std::vector<ZkDbObjectId> modelSpaceEntities(ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    return space ? space->entityIds() : std::vector<ZkDbObjectId>();
}

// Every second one, from the first.
std::vector<ZkDbObjectId> everySecond(const std::vector<ZkDbObjectId>& ids) {
    std::vector<ZkDbObjectId> taken;
    for (size_t i = 0; i < ids.size(); i += 2)
        taken.push_back(ids[i]);
    return taken;
}

// Runs change on each entity opened for write (erased ones too); the entities that do not open
// (a member others hold open) are left.
void forEachForWrite(const std::vector<ZkDbObjectId>& ids,
                     const std::function<void(ZkDbEntity&)>& change) {
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite, true);
        if (entity) change(*entity.object());
    }
}

// The entity's DXF groups read back into it with its layer changed on the way, as an edit of its
// DXF would.
void editThroughDxf(ZkDbEntity& entity, const std::string& layer) {
    ZkDbDxfFiler out(ZkDb::kCopyFiler, entity.database());
    ASSERT_EQ(entity.dxfOutFields(&out), Zkad::eOk) << entity.isA()->name();
    ZkDbDxfFiler in(ZkDb::kCopyFiler, entity.database());
    bool edited = false;
    for (ZkDbDxfItem item : out.items()) {
        if (item.groupCode == 8 && !edited) {
            item.text = layer;
            edited = true;
        }
        ASSERT_EQ(in.writeItem(item), Zkad::eOk);
    }
    EXPECT_TRUE(edited) << entity.isA()->name() << " writes no layer";
    EXPECT_EQ(entity.dxfInFields(&in), Zkad::eOk) << entity.isA()->name();
    EXPECT_EQ(entity.layer(), layer) << entity.isA()->name();
}

class SavedSamples : public ::testing::TestWithParam<SampleDrawing> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("savedsamples_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        db_ = host_->newDrawing();
        GetParam().build(db_.get());
        // An open marks the drawing's settings (bit 19) as holding connections the next open
        // takes as filed; a drawing built here has not been opened. Marked as an opened one, its
        // reopen takes the connections filed, and files what the drawing saved filed.
        EXPECT_EQ(tevbSetSettingsBit19(db_.get(), true, false), Zkad::eOk);
    }
    void TearDown() override {
        if (other_) host_->closeDrawing(other_);
        if (db_) host_->closeDrawing(db_);
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Saves the drawing over its file and holds the file to the drawing: every row what its
    // object files now, and the file reopened lists as the drawing saved.
    void saveAndCheck(const std::string& after) {
        SCOPED_TRACE("the save after: " + after);
        ZkDbDatabase* working = zkdbWorkingDatabase();
        ASSERT_EQ(host_->saveDrawing(db_.get(), path("drawing.vdw")), Zkad::eOk)
            << host_->lastError();
        EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(path("drawing.vdw"), *db_));
        const std::vector<std::string> saved = listing(*db_);
        std::unique_ptr<ZkDbDatabase> reopened;
        ASSERT_EQ(zkdbOpenDrawingFile(path("drawing.vdw"), reopened), Zkad::eOk);
        EXPECT_EQ(listing(*reopened), saved);
        reopened.reset();
        zkdbSetWorkingDatabase(working);
        // Opened again as the host opens a drawing, it files, object by object, the bytes the
        // drawing saved filed: the open rebuilds nothing (a connection, its order, an object)
        // other than it was.
        expectReopenedAsSaved(path("drawing.vdw"), working == db_.get());
    }

    // savedWorking: whether the drawing saved was the working one at its save (what some
    // objects file depends on it, the cached graphics): the drawing opened is compared as the
    // working one or not alike.
    void expectReopenedAsSaved(const std::string& file, bool savedWorking) {
        ZkDbDatabase* working = zkdbWorkingDatabase();
        std::unique_ptr<ZkDbDatabase> reopened;
        ASSERT_EQ(host_->openDrawing(file, reopened), Zkad::eOk) << host_->lastError();
        if (!savedWorking) zkdbSetWorkingDatabase(working);
        EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(file, *reopened)) << file << " opened again";
        host_->closeDrawing(reopened);
        zkdbSetWorkingDatabase(working);
    }

    VhHost* host_ = nullptr;
    std::filesystem::path dir_;
    std::unique_ptr<ZkDbDatabase> db_;
    std::unique_ptr<ZkDbDatabase> other_; // a second drawing the steps make
};

TEST_P(SavedSamples, EachSaveAfterAChangeWritesWhatEveryObjectFilesThen) {
    ZkDbDatabase* db = db_.get();
    ASSERT_FALSE(modelSpaceEntities(db).empty());
    // The entities each step takes are those of model space at the step: an erase may take
    // others with the entity erased (a profile with its solid).
    auto half = [&] { return everySecond(modelSpaceEntities(db)); };
    auto few = [&] {
        std::vector<ZkDbObjectId> ids = modelSpaceEntities(db);
        ids.resize(std::min<size_t>(3, ids.size()));
        return ids;
    };
    std::vector<ZkDbObjectId> erased;
    saveAndCheck("the sample was built");
    db->setUndoRecording(true);

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps{
        {"erase",
         [&] {
             erased = half();
             forEachForWrite(erased, [](ZkDbEntity& e) {
                 if (!e.isErased()) EXPECT_EQ(e.erase(), Zkad::eOk);
             });
         }},
        {"undo", [&] { EXPECT_EQ(db->undo(), Zkad::eOk); }},
        {"redo", [&] { EXPECT_EQ(db->redo(), Zkad::eOk); }},
        {"un-erase",
         [&] {
             forEachForWrite(erased, [](ZkDbEntity& e) { EXPECT_EQ(e.erase(false), Zkad::eOk); });
         }},
        {"move",
         [&] {
             const ZkGeMatrix3d shift = ZkGeMatrix3d::translation(ZkGeVector3d(5.0, 3.0, 0.0));
             forEachForWrite(half(), [&](ZkDbEntity& e) { e.transformBy(shift); });
         }},
        {"DXF edit",
         [&] {
             forEachForWrite(modelSpaceEntities(db),
                             [](ZkDbEntity& e) { editThroughDxf(e, "DXF"); });
         }},
        {"the save-cached-graphics setting switched",
         [&] {
             EXPECT_EQ(tevbSetSaveCachedGraphics(db, !tevbGetSaveCachedGraphics(db), false),
                       Zkad::eOk);
         }},
        {"another drawing working", [&] { other_ = host_->newDrawing(); }},
        {"this drawing working again", [&] { zkdbSetWorkingDatabase(db); }},
        {"layer changes",
         [&] {
             ZkDbObjectId layer;
             {
                 ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForWrite);
                 ASSERT_TRUE(table);
                 auto* record = new ZkDbLayerTableRecord;
                 ASSERT_EQ(record->setName("Changed"), Zkad::eOk);
                 ASSERT_EQ(table->add(layer, record), Zkad::eOk);
                 record->setIsOff(true);
                 record->close();
             }
             forEachForWrite(half(),
                             [](ZkDbEntity& e) { EXPECT_EQ(e.setLayer("Changed"), Zkad::eOk); });
         }},
        {"clone",
         [&] {
             ZkDbIdMapping mapping;
             EXPECT_EQ(db->deepCloneObjects(few(), db->modelSpaceId(), mapping), Zkad::eOk);
         }},
        {"wblock",
         [&] {
             // The drawing written to is made the way the host makes one; this drawing stays the
             // working one.
             host_->closeDrawing(other_);
             other_ = host_->newDrawing();
             zkdbSetWorkingDatabase(db);
             ZkDbIdMapping mapping;
             EXPECT_EQ(db->wblockCloneObjects(few(), other_->modelSpaceId(), mapping), Zkad::eOk);
             // Saved as the host's new drawing is, unmarked: the open of that file connects
             // the members it finds meeting rather than take the connections filed.
             ASSERT_EQ(host_->saveDrawing(other_.get(), path("wblock-new.vdw")), Zkad::eOk);
             // Marked as an opened drawing, as this one is.
             EXPECT_EQ(tevbSetSettingsBit19(other_.get(), true, false), Zkad::eOk);
             // Saved while this drawing is the working one.
             ASSERT_EQ(host_->saveDrawing(other_.get(), path("wblock.vdw")), Zkad::eOk);
             EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(path("wblock.vdw"), *other_));
             expectReopenedAsSaved(path("wblock.vdw"), false);
             // The unmarked file opened, its members connected where they meet (and the
             // drawing marked by the open): it files what the drawing written to filed, so
             // the clones were connected in memory as a reopen connects them.
             ZkDbDatabase* working = zkdbWorkingDatabase();
             std::unique_ptr<ZkDbDatabase> reopened;
             ASSERT_EQ(host_->openDrawing(path("wblock-new.vdw"), reopened), Zkad::eOk)
                 << host_->lastError();
             zkdbSetWorkingDatabase(working);
             EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(path("wblock.vdw"), *reopened))
                 << "the write-block target's members connected by a reopen";
             EXPECT_EQ(listing(*reopened), listing(*other_));
             host_->closeDrawing(reopened);
             zkdbSetWorkingDatabase(working);
         }},
        {"insert",
         [&] {
             ZkDbIdMapping mapping;
             EXPECT_EQ(db->insert(other_.get(), mapping), Zkad::eOk);
         }},
        {"a move, then a refused save",
         [&] {
             forEachForWrite(few(), [](ZkDbEntity& e) {
                 e.transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0.0, -2.0, 0.0)));
             });
             zkdbFailNextDrawingFileWrite();
             EXPECT_EQ(host_->saveDrawing(db, path("drawing.vdw")), Zkad::eFileAccessError);
         }},
        // The undo goes back over every step since the redo (the clone and the insert
        // included): the members it erases leave the graph.
        {"model space's record erased (refused)",
         [&] {
             ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
             ASSERT_TRUE(space);
             EXPECT_EQ(space->erase(), Zkad::eCannotBeErased);
             EXPECT_FALSE(space->isErased());
         }},
        {"undo", [&] { EXPECT_EQ(db->undo(), Zkad::eOk); }},
        {"every other block's record erased",
         [&] {
             ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForRead);
             ASSERT_TRUE(table);
             for (const ZkDbObjectId& id : table->recordIds()) {
                 ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForWrite);
                 if (block && !block->isLayout()) EXPECT_EQ(block->erase(), Zkad::eOk);
             }
         }},
        {"undo", [&] { EXPECT_EQ(db->undo(), Zkad::eOk); }},
        // The members keep their connections while the style their connectors name is erased,
        // and after the undo brings it back.
        {"every connector style erased",
         [&] {
             for (const ZkDbObject* obj : db->objectsInHandleOrder()) {
                 if (!TevbDbConnectorStyle::cast(obj) || obj->isErased()) continue;
                 ZkDbObjectPointer<ZkDbObject> style(obj->objectId(), ZkDb::kForWrite);
                 ASSERT_TRUE(style);
                 EXPECT_EQ(style->erase(), Zkad::eOk);
             }
         }},
        {"undo", [&] { EXPECT_EQ(db->undo(), Zkad::eOk); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        saveAndCheck(step.name);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySample, SavedSamples, ::testing::ValuesIn(sampleDrawings()),
                         [](const ::testing::TestParamInfo<SampleDrawing>& info) {
                             return std::string(info.param.name);
                         });

std::string rendered(ZkDbDatabase* db, int kind) {
    std::ostringstream svg;
    EXPECT_EQ(vhRenderDrawing(db, kind, vhDefaultViewDirection(kind), svg), Zkad::eOk);
    return svg.str();
}

class ReadBackSamples : public ::testing::TestWithParam<SampleDrawing> {};

// A sample saved and opened again, plainly or for a command that only reads it (as `vellumhost
// render` and the samples program open it), draws as the drawing built in each of its view
// kinds. In the wiring sample the wires meeting at a device find the device among the objects
// connected there only when the opened drawing's members are joined as the built drawing's are:
// a device left out draws a junction dot inside its box and the wires run on into it.
TEST_P(ReadBackSamples, AnOpenedDrawingDrawsAsTheDrawingBuilt) {
    const SampleDrawing& sample = GetParam();
    if (sample.views.empty()) GTEST_SKIP() << "kept for the fuzz seeds only";
    VhHost& host = loadedHost();
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) /
        ("readback_" + std::string(sample.name) + "_" + std::to_string(::getpid()) + ".vdw");
    std::vector<std::string> drawn;
    {
        std::unique_ptr<ZkDbDatabase> built = host.newDrawing();
        sample.build(built.get());
        for (int kind : sample.views)
            drawn.push_back(rendered(built.get(), kind));
        ASSERT_EQ(host.saveDrawing(built.get(), file.string()), Zkad::eOk) << host.lastError();
        // Closed before the file is opened, as the samples program does: the opened drawing is
        // then the only one, as in a command of its own.
        host.closeDrawing(built);
    }
    for (bool toRead : {false, true}) {
        SCOPED_TRACE(toRead ? "opened to read" : "opened plainly");
        std::unique_ptr<ZkDbDatabase> opened;
        ASSERT_EQ(host.openDrawing(file.string(), opened, toRead), Zkad::eOk) << host.lastError();
        for (size_t k = 0; k < sample.views.size(); ++k) {
            SCOPED_TRACE("view kind " + std::to_string(sample.views[k]));
            EXPECT_EQ(rendered(opened.get(), sample.views[k]), drawn[k]);
        }
        host.closeDrawing(opened);
    }
    std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(EverySample, ReadBackSamples, ::testing::ValuesIn(sampleDrawings()),
                         [](const ::testing::TestParamInfo<SampleDrawing>& info) {
                             return std::string(info.param.name);
                         });

std::vector<uint64_t> connectedAt(ZkDbDatabase* db, uint64_t wire, const ZkGePoint3d& at) {
    std::vector<ZkDbObjectId> ids;
    ZkDbObjectPointer<TevbDbWire> open(db->getObjectId(wire), ZkDb::kForRead);
    EXPECT_TRUE(open);
    if (open) EXPECT_EQ(open->getObjectsConnectedAtPoint(at, ids), Zkad::eOk);
    std::vector<uint64_t> handles;
    for (const ZkDbObjectId& id : ids)
        handles.push_back(id.handle());
    std::sort(handles.begin(), handles.end());
    return handles;
}

// The wiring sample through the modules as the host loads them: the wire between the first two
// devices has, at each end, the device there and the other wire ending there among the objects
// connected (so it is trimmed at the device's box and draws no junction inside it), in the
// drawing built and in the file opened again to be read.
TEST(WiringSample, WiresMeetingAtADeviceAreConnectedToTheDevice) {
    VhHost& host = loadedHost();
    const std::string file = (std::filesystem::path(::testing::TempDir()) /
                              ("wiring_" + std::to_string(::getpid()) + ".vdw"))
                                 .string();
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    const SampleWiring sample = sampleBuildWiring(db.get());
    ASSERT_EQ(sample.devices.size(), 3u);
    const uint64_t between = sample.between.handle();
    struct End {
        ZkGePoint3d at;
        std::vector<uint64_t> expected;
    };
    std::vector<End> ends = {
        {{20, 0, 0}, {sample.devices[0].handle(), sample.home.handle()}},
        {{40, 0, 0}, {sample.devices[1].handle(), sample.feed.handle()}},
    };
    for (End& end : ends)
        std::sort(end.expected.begin(), end.expected.end());
    for (const End& end : ends)
        EXPECT_EQ(connectedAt(db.get(), between, end.at), end.expected) << "built, " << end.at.x;
    ASSERT_EQ(host.saveDrawing(db.get(), file), Zkad::eOk) << host.lastError();
    host.closeDrawing(db);
    ASSERT_EQ(host.openDrawing(file, db, true), Zkad::eOk) << host.lastError();
    for (const End& end : ends)
        EXPECT_EQ(connectedAt(db.get(), between, end.at), end.expected) << "opened, " << end.at.x;
    host.closeDrawing(db);
    std::filesystem::remove(file);
}

} // namespace

} // namespace savedsamples_test
