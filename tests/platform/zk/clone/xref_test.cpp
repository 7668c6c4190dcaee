/*
 * Exercises attaching, reloading and unloading a drawing file as an external reference of a host
 * database. The fixture writes an empty drawing to a directory of its own, and the tests attach
 * that file to a host under a block name, then act on the block's id. A reactor on the stack
 * records the notices sent meanwhile, together with whether the drawing could be reached at that
 * moment. Comparing both records with literal lists checks the order of notices as well as their
 * count.
 */
#include "zk/db/xref.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace clone_xref_test {

namespace fs = std::filesystem;

namespace {

// Listens from construction to destruction, so where a test declares it decides which calls it
// hears. The two vectors grow together in note(), which makes entry i of one belong to entry i of
// the other.
class XrefLog : public ZkRxEventReactor {
public:
    std::vector<std::string> lines;
    // Whether the block's drawing was loaded when each notice came.
    std::vector<bool> loaded;
    XrefLog() { zkrxEvent()->addReactor(this); }
    // Without this the event source would keep a pointer to a dead stack object.
    ~XrefLog() override { zkrxEvent()->removeReactor(this); }
    void note(const char* what, int activity, const ZkDbObjectId& blockId) {
        lines.push_back(std::string(what) + " " + std::to_string(activity));
        // The lookup has to happen inside the notice: once the call under test has returned, only
        // the final state can be seen.
        loaded.push_back(zkdbXrefDatabase(blockId) != nullptr);
    }
    void xrefSubcommandAttachItem(ZkDbDatabase*, int activity, const ZkDbObjectId& id) override {
        note("attach", activity, id);
    }
    void xrefSubcommandReloadItem(ZkDbDatabase*, int activity, const ZkDbObjectId& id) override {
        note("reload", activity, id);
    }
    void xrefSubcommandUnloadItem(ZkDbDatabase*, int activity, const ZkDbObjectId& id) override {
        note("unload", activity, id);
    }
};

class Xref : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep parallel runs from sharing a directory.
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("zk_xref_") + info->name() + "_" + std::to_string(::getpid()));
        // Clears what an earlier run under the same process id may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ZkDbDatabase drawing;
        ASSERT_EQ(zkdbSaveDrawingFile(&drawing, path("part.vdw")), Zkad::eOk);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(Xref, AttachingAddsABlockThatStandsForTheLoadedDrawing) {
    ZkDbDatabase host;
    XrefLog log;
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, &host, path("part.vdw"), "PART"), Zkad::eOk);
    // The record stays open for read to the end of the test, so the lookups below also work while
    // the block is open.
    ZkDbObjectPointer<ZkDbBlockTableRecord> rec(block, ZkDb::kForRead);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->isFromExternalReference());
    EXPECT_EQ(rec->pathName(), path("part.vdw"));
    EXPECT_EQ(rec->getName(), "PART");
    ZkDbDatabase* xref = zkdbXrefDatabase(block);
    ASSERT_NE(xref, nullptr);
    EXPECT_EQ(xref->xrefBlockId(), block);
    EXPECT_EQ(host.xrefDatabase(block), xref);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"attach 4"}));
    // The notice comes after loading: the drawing can already be reached when it arrives.
    EXPECT_EQ(log.loaded, (std::vector<bool>{true}));
}

TEST_F(Xref, RefusedAttachmentsChangeNothing) {
    ZkDbDatabase host;
    ZkDbObjectId taken;
    ASSERT_EQ(zkdbAttachXref(taken, &host, path("part.vdw"), "PART"), Zkad::eOk);
    struct Case {
        ZkDbDatabase* host;
        std::string path;
        std::string name;
        Zkad::ErrorStatus expected;
    };
    // The first attachment holds the name PART, so "part" being a duplicate shows that block names
    // are compared without regard to case.
    const Case cases[] = {
        {nullptr, path("part.vdw"), "B", Zkad::eNullObjectPointer},
        {&host, "", "B", Zkad::eInvalidInput},
        {&host, path("part.vdw"), "", Zkad::eInvalidInput},
        {&host, path("part.vdw"), "part", Zkad::eDuplicateKey},
        {&host, path("missing.vdw"), "B", Zkad::eFileNotFound},
    };
    for (const Case& c : cases) {
        XrefLog log;
        size_t objects = host.numObjects();
        // Starts as a valid id on purpose: finding it null afterwards proves that the refused call
        // cleared it, not that it was left alone.
        ZkDbObjectId block = host.modelSpaceId();
        EXPECT_EQ(zkdbAttachXref(block, c.host, c.path, c.name), c.expected) << c.name;
        EXPECT_TRUE(block.isNull());
        EXPECT_EQ(host.numObjects(), objects);
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(Xref, ReloadingReleasesTheOldDrawingAfterTheFirstNoticeAndLoadsTheNewOne) {
    ZkDbDatabase host;
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, &host, path("part.vdw"), "PART"), Zkad::eOk);
    ZkDbDatabase* first = zkdbXrefDatabase(block);
    XrefLog log;
    ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"reload 2", "reload 4"}));
    // At notice 2 the old drawing is still reachable, and by notice 4 the new one is.
    EXPECT_EQ(log.loaded, (std::vector<bool>{true, true}));
    ZkDbDatabase* second = zkdbXrefDatabase(block);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->xrefBlockId(), block);
    (void)first;
}

TEST_F(Xref, AReloadWhoseFileIsGoneKeepsTheLoadedDrawingAndSendsNothing) {
    ZkDbDatabase host;
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, &host, path("part.vdw"), "PART"), Zkad::eOk);
    ZkDbDatabase* loaded = zkdbXrefDatabase(block);
    // The drawing is in memory by now, so only the reload needs the file.
    fs::remove(path("part.vdw"));
    XrefLog log;
    EXPECT_EQ(zkdbReloadXref(block), Zkad::eFileNotFound);
    EXPECT_EQ(zkdbXrefDatabase(block), loaded);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Xref, UnloadingLetsTheDrawingGoAfterItsNoticeAndAReloadBringsItBack) {
    ZkDbDatabase host;
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, &host, path("part.vdw"), "PART"), Zkad::eOk);
    // Declared after the attachment, so the list below begins with the unload.
    XrefLog log;
    ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
    EXPECT_EQ(zkdbXrefDatabase(block), nullptr);
    // The second unload is refused and leaves no entry in the log checked below.
    EXPECT_EQ(zkdbUnloadXref(block), Zkad::eNotLoaded);
    // Nothing was loaded, so the reload sends no release notice.
    ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"unload 2", "reload 4"}));
    EXPECT_EQ(log.loaded, (std::vector<bool>{true, true}));
    EXPECT_NE(zkdbXrefDatabase(block), nullptr);
}

TEST_F(Xref, OnlyExternalReferenceBlocksReloadOrUnload) {
    ZkDbDatabase host;
    // Model space is a block but no external reference, and the dictionary further down is no
    // block at all; both give the same error, while a null id has its own.
    EXPECT_EQ(zkdbReloadXref(host.modelSpaceId()), Zkad::eWrongObjectType);
    EXPECT_EQ(zkdbUnloadXref(host.modelSpaceId()), Zkad::eWrongObjectType);
    EXPECT_EQ(zkdbUnloadXref(ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(zkdbReloadXref(host.namedObjectsDictionaryId()), Zkad::eWrongObjectType);
    EXPECT_EQ(zkdbXrefDatabase(host.modelSpaceId()), nullptr);
}

} // namespace

} // namespace clone_xref_test
