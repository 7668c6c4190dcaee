/*
 * Checks which hooks of an application are called, in what order and with which drawings, when
 * objects are copied between drawings or external references change. A logging application turns
 * each hook call into one line of text; the fixture loads it through tevAppDispatch(), the tests
 * run real clone, insert and reference operations, and the log is compared with the expected
 * lines. Ids are kept beside the text, since they are not known when the expected lines are
 * written.
 */
#include "tevbase/app.h"

#include "zk/db/clone.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace dispatch_test {

namespace fs = std::filesystem;

namespace {

// An application that logs the copy and external-reference operations the dispatcher calls,
// with the drawings by the names the test gave them.
class NoticeLoggingApp : public TevAppZor {
public:
    explicit NoticeLoggingApp(void* const* handle)
        : TevAppZor("TestNoticeApp", "TestNoticeApp", handle, nullptr) {}

    void processCopiedDrawings(ZkDbDatabase* db, const std::vector<ZkDbDatabase*>& databases,
                               bool keepPending, void*, void*) override {
        // The braces hold the drawings copied from, the name before them is the drawing that
        // received the copies, and the last word tells the flag: "keep" for true, "settle" for
        // false.
        std::string line = "processCopiedDrawings " + name(db) + " {";
        for (ZkDbDatabase* d : databases)
            line += name(d);
        calls.push_back(line + "} " + (keepPending ? "keep" : "settle"));
    }
    void mergeDuplicateDefinitions(ZkDbDatabase* db) override {
        calls.push_back("mergeDuplicateDefinitions " + name(db));
    }
    void flagWorkingDrawingXrefChange(int activity, void*, void*, void*) override {
        calls.push_back("flagWorkingDrawingXrefChange " + std::to_string(activity));
    }
    void flagDrawingXrefChange(ZkDbDatabase* db, int activity, void*) override {
        calls.push_back("flagDrawingXrefChange " + name(db) + " " + std::to_string(activity));
    }
    void onXrefItemNotice(ZkDbDatabase* db, int activity, const ZkDbObjectId& blockId) override {
        calls.push_back("onXrefItemNotice " + name(db) + " " + std::to_string(activity));
        // Kept apart from the line, because the expected lines are built before the attach has
        // made the block.
        blocks.push_back(blockId);
    }
    void relinkCopiedMembers(ZkDbDatabase* first, ZkDbDatabase* second,
                             const std::vector<ZkDbObjectId>& ids) override {
        calls.push_back("relinkCopiedMembers " + name(first) + " " + name(second) + " " +
                        std::to_string(ids.size()));
        // Replaces the earlier ids, so the list belongs to the latest call; after an aborted clone
        // it is empty. The line itself carries just their number.
        relinked = ids;
    }
    void markCopiedDefinitions(ZkDbDatabase* first, ZkDbDatabase* second) override {
        calls.push_back("markCopiedDefinitions " + name(first) + " " + name(second));
    }
    void processCopyPair(ZkDbDatabase* first, ZkDbDatabase* second) override {
        calls.push_back("processCopyPair " + name(first) + " " + name(second));
    }

    std::string name(ZkDbDatabase* db) const {
        // A drawing the test did not name is logged as "?", so an unexpected one shows up as a
        // difference in the text.
        auto it = names.find(db);
        return it == names.end() ? "?" : it->second;
    }

    std::map<ZkDbDatabase*, std::string> names;
    std::vector<std::string> calls;
    std::vector<ZkDbObjectId> relinked;
    std::vector<ZkDbObjectId> blocks;
};

void* gNoticeAppHandle = reinterpret_cast<void*>(0x9abc);

ZkDbObjectId addPolyline(ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    auto* line = new ZkDbPolyline;
    ZkDbObjectId id;
    EXPECT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
    // Closed before the id is returned, so that the clone can open the object. The polyline has no
    // vertices; the tests need just an entity to copy.
    line->close();
    return id;
}

} // namespace

class AppNotices : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<NoticeLoggingApp>(&gNoticeAppHandle);
        ASSERT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, app.get()), ZkRx::kRetOK);
        // The drawings are members and exist before SetUp() runs, so their addresses can serve as
        // keys here.
        app->names = {{&source, "source"}, {&target, "target"}};
    }
    void TearDown() override {
        // The failure set by a test would outlast it; 0 clears it so that clones in later tests go
        // through.
        zkdbFailCloneAt(0);
        EXPECT_EQ(tevAppDispatch(ZkRx::kUnloadAppMsg, nullptr, app.get()), ZkRx::kRetOK);
    }

    ZkDbDatabase source;
    ZkDbDatabase target;
    // Declared after the two drawings and so destroyed before them, which keeps the addresses in
    // its name map valid for its whole life.
    std::unique_ptr<NoticeLoggingApp> app;
};

TEST_F(AppNotices, ACloneBetweenTwoDrawingsCallsTheCopyHooksInOrder) {
    // The count of 2 stands for the two polylines cloned below. The merge and the processing
    // concern the target alone, while the other hooks get both drawings.
    const std::vector<std::string> want = {
        "markCopiedDefinitions source target", "relinkCopiedMembers source target 2",
        "mergeDuplicateDefinitions target",    "processCopiedDrawings target {source} settle",
        "processCopyPair source target",
    };
    const ZkDbObjectId a = addPolyline(&source);
    const ZkDbObjectId b = addPolyline(&source);

    ZkDbIdMapping mapping;
    ASSERT_EQ(source.deepCloneObjects({a, b}, target.modelSpaceId(), mapping), Zkad::eOk);
    EXPECT_EQ(app->calls, want);
    // The relinked ids are the clones in the target, in the order of their sources.
    ZkDbIdPair pa(a, ZkDbObjectId(), false);
    ZkDbIdPair pb(b, ZkDbObjectId(), false);
    // compute() looks up the pair by its key and fills in the clone's id; both pairs start with a
    // null id as their value.
    ASSERT_TRUE(mapping.compute(pa));
    ASSERT_TRUE(mapping.compute(pb));
    EXPECT_EQ(app->relinked, (std::vector<ZkDbObjectId>{pa.value(), pb.value()}));
    for (const ZkDbObjectId& id : app->relinked)
        EXPECT_EQ(id.database(), &target);

    // An insert of a whole drawing is a clone between two drawings as well.
    app->calls.clear();
    ZkDbIdMapping inserted;
    ASSERT_EQ(target.insert(&source, inserted), Zkad::eOk);
    // Asserted before the entries are used, since the indexes and the "+ 2" below need a log of at
    // least two lines.
    ASSERT_EQ(app->calls.size(), want.size());
    EXPECT_EQ(app->calls[0], want[0]);
    // A whole drawing brings its own number of objects, so the count at the end of the line is
    // left open. rfind() with position 0 matches at the start of the text or not at all.
    EXPECT_EQ(app->calls[1].rfind("relinkCopiedMembers source target ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(app->calls.begin() + 2, app->calls.end()),
              std::vector<std::string>(want.begin() + 2, want.end()));
    EXPECT_FALSE(app->relinked.empty());
}

TEST_F(AppNotices, AnAbortedCloneRelinksWithNoIds) {
    const ZkDbObjectId a = addPolyline(&source);
    zkdbFailCloneAt(1);
    ZkDbIdMapping mapping;
    EXPECT_NE(source.deepCloneObjects({a}, target.modelSpaceId(), mapping), Zkad::eOk);
    // The relink hook is still called after the failure, with a count of 0, so it has to cope with
    // an empty list. The merge, processing and pair hooks are not called.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"markCopiedDefinitions source target",
                                                    "relinkCopiedMembers source target 0"}));
    EXPECT_TRUE(app->relinked.empty());
}

TEST_F(AppNotices, ACloneWithinOneDrawingCallsNothing) {
    const ZkDbObjectId a = addPolyline(&source);
    ZkDbIdMapping mapping;
    // The clone succeeds like the others; having the same drawing on both sides is what keeps the
    // hooks silent.
    ASSERT_EQ(source.deepCloneObjects({a}, source.modelSpaceId(), mapping), Zkad::eOk);
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(AppNotices, NoNoticeReachesTheApplicationAfterItUnloads) {
    EXPECT_EQ(tevAppDispatch(ZkRx::kUnloadAppMsg, nullptr, app.get()), ZkRx::kRetOK);
    const ZkDbObjectId a = addPolyline(&source);
    ZkDbIdMapping mapping;
    ASSERT_EQ(source.deepCloneObjects({a}, target.modelSpaceId(), mapping), Zkad::eOk);
    EXPECT_TRUE(app->calls.empty());
    // Loaded again so that the unload in TearDown() finds a loaded application.
    ASSERT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, app.get()), ZkRx::kRetOK);
}

TEST_F(AppNotices, EveryXrefItemNoticeReachesTheThreeXrefHooks) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("tev_dispatch_xref_" + std::to_string(::getpid()));
    // The process id in the directory's name keeps test processes that run at the same time out of
    // each other's files.
    fs::create_directories(dir);
    const std::string file = (dir / "part.vdw").string();
    {
        ZkDbDatabase part;
        // The block ends the drawing before the file is attached. An empty drawing is enough, as
        // the hooks report the reference and not its content.
        ASSERT_EQ(zkdbSaveDrawingFile(&part, file), Zkad::eOk);
    }
    // Builds the three lines that one notice gives, from the item to the drawing to the working
    // drawing. The last hook is not passed a drawing, so its line has no host name.
    auto notices = [](const std::string& host, int activity) {
        const std::string a = std::to_string(activity);
        return std::vector<std::string>{"onXrefItemNotice " + host + " " + a,
                                        "flagDrawingXrefChange " + host + " " + a,
                                        "flagWorkingDrawingXrefChange " + a};
    };
    // Takes the first list by value and appends to that copy, so the caller's list stays as it
    // was.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<std::string> want;
    };
    // A reload is a release followed by a load and so gives six lines, where an attach or an
    // unload gives three.
    const Case cases[] = {
        {"attach", notices("target", ZkRx::kXrefItemLoaded)},
        {"reload", join(notices("target", ZkRx::kXrefItemReleasing),
                        notices("target", ZkRx::kXrefItemLoaded))},
        {"unload", notices("target", ZkRx::kXrefItemReleasing)},
    };
    // Shared by the cases, which must run in this order: the attach fills in the id, and the
    // reload and the unload then work on that block.
    ZkDbObjectId block;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->calls.clear();
        app->blocks.clear();
        const std::string what = c.what;
        Zkad::ErrorStatus es = Zkad::eOk;
        if (what == "attach") es = zkdbAttachXref(block, &target, file, "PART");
        if (what == "reload") es = zkdbReloadXref(block);
        if (what == "unload") es = zkdbUnloadXref(block);
        ASSERT_EQ(es, Zkad::eOk);
        EXPECT_EQ(app->calls, c.want);
        // The expected list takes its size from the logged one, so this checks that each logged id
        // is the block, however many there are. An empty log would pass, which is why the next
        // line is needed.
        EXPECT_EQ(app->blocks, std::vector<ZkDbObjectId>(app->blocks.size(), block));
        EXPECT_FALSE(app->blocks.empty());
    }
    fs::remove_all(dir);
}

} // namespace dispatch_test
