/*
 * Checks what a drawing keeps when it is saved, reopened, resaved or refused. The HostDrawings
 * tests call VhHost in this process and watch the working database and the reactor notices. The
 * Vellumhost tests start the vellumhost program through a shell and judge it by its printed text
 * and by the state of the files on disk. The file is the link between the steps: one step writes
 * it, and a later open or a separate process reads it back.
 */
#include "host/host.h"
#include "support/referrerscan.h"
#include "vellum_test_paths.h"

#include "tevbase/drawingsetup.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace drawings_test {

namespace {

// A drawing path in the test folder of this process alone: test programs of several builds may
// run at once on one machine.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".vdwg";
}

// Keeps all notices in one list, so a single comparison checks both which ones came and in what
// order. Only the opened notice records its name argument, which lets the test check the path as
// well.
struct OpenLog : ZkRxEventReactor {
    std::vector<std::string> events;
    void dwgFileOpened(ZkDbDatabase*, const std::string& name) override {
        events.push_back("opened " + name);
    }
    void initialDwgFileOpenComplete(ZkDbDatabase*) override { events.push_back("complete"); }
    void beginSave(ZkDbDatabase*, const std::string&) override { events.push_back("beginSave"); }
    void saveComplete(ZkDbDatabase*, const std::string&) override {
        events.push_back("saveComplete");
    }
};

// Runs a command and answers what it printed on standard output.
std::string run(const std::string& command) {
    std::string output;
    // The deleter is pclose, so the child process is waited for on return. Its exit status is
    // dropped, so callers can judge a command only by its text.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 512> buffer{};
    // fgets takes at most 511 characters at a time here; a longer line comes in pieces that the
    // appends join again.
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

} // namespace

TEST(HostDrawings, ANewDrawingSavesOpensAsTheWorkingDrawingWithItsNotices) {
    std::string path = tempPath("host_roundtrip");
    OpenLog log;
    // The reactor is registered by the address of a local, so it has to be removed before the test
    // returns. It is added before the save so that the save notices are logged too.
    zkrxEvent()->addReactor(&log);
    VhHost host;
    {
        std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
        EXPECT_EQ(zkdbWorkingDatabase(), db.get());
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        // 24 is the value that must come back from the file below. The setup is closed before the
        // save, so it is no longer open for write when the drawing is written.
        setup->setUnitCode(24);
        setup.close();
        ASSERT_EQ(host.saveDrawing(db.get(), path), Zkad::eOk);
        host.closeDrawing(db);
        // With no working database left here, the check after openDrawing can pass only if opening
        // sets it again.
        EXPECT_EQ(zkdbWorkingDatabase(), nullptr);
    }
    std::unique_ptr<ZkDbDatabase> opened;
    ASSERT_EQ(host.openDrawing(path, opened), Zkad::eOk) << host.lastError();
    EXPECT_EQ(zkdbWorkingDatabase(), opened.get());
    int code = 0;
    EXPECT_TRUE(tevDrawingUnitCode(opened.get(), code));
    EXPECT_EQ(code, 24);
    // The index of who refers to whom is built at the first question, and answers as a scan.
    expectReferrersAsScanned(*opened, "opened by the host");
    // Compared before the drawing is closed. Equality of the whole list also shows that newDrawing
    // and the questions asked above added no notice of these four kinds.
    EXPECT_EQ(log.events, (std::vector<std::string>{"beginSave", "saveComplete", "opened " + path,
                                                    "complete"}));
    host.closeDrawing(opened);
    zkrxEvent()->removeReactor(&log);
    std::remove(path.c_str());
}

TEST(HostDrawings, ABadFileLeavesNoDrawing) {
    std::string path = tempPath("host_bad");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the host reads it.
    std::ofstream(path) << "random bytes, not a drawing";
    VhHost host;
    std::unique_ptr<ZkDbDatabase> db;
    EXPECT_EQ(host.openDrawing(path, db), Zkad::eNotADrawingFile);
    EXPECT_EQ(db, nullptr);
    EXPECT_NE(host.lastError().find("eNotADrawingFile"), std::string::npos);
    std::remove(path.c_str());
}

TEST(Vellumhost, NewInfoAndResaveRunInFreshProcesses) {
    std::string bin = std::string(VELLUM_BIN_DIR) + "/vellumhost";
    std::string a = tempPath("cli_a"), b = tempPath("cli_b");
    const std::string missing = tempPath("missing");
    // Standard error is discarded, so the word must come on standard output. Each command is its
    // own process: what `info` tells of the second file can come only from disk.
    EXPECT_NE(run(bin + " new " + a + " 2>/dev/null").find("created"), std::string::npos);
    EXPECT_NE(run(bin + " resave " + a + " " + b + " 2>/dev/null").find("saved"),
              std::string::npos);
    std::string info = run(bin + " info " + b + " 2>/dev/null");
    EXPECT_NE(info.find("7 objects"), std::string::npos) << info;
    EXPECT_NE(info.find("ZkDbTextStyleTableRecord"), std::string::npos) << info;
    EXPECT_NE(info.find("ZkDbBlockTableRecord"), std::string::npos) << info;
    // Nothing creates this path. Standard error is merged in, and the whole output is compared, so
    // an extra line would fail the test.
    EXPECT_EQ(run(bin + " info " + missing + " 2>&1"),
              missing + ": no such file (eFileNotFound)\n");
    std::remove(a.c_str());
    std::remove(b.c_str());
}

// A saved drawing keeps what the user erased, and `info` counts only what is in the drawing: of
// two lines drawn and one erased, one line and the new drawing's seven objects.
TEST(Vellumhost, InfoCountsNoErasedObject) {
    const std::string path = tempPath("cli_erased");
    {
        VhHost host;
        std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
        ZkDbObjectId kept, erased;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            ASSERT_TRUE(space);
            // The loop goes over the addresses of the two ids, so each append fills in the
            // matching variable.
            for (ZkDbObjectId* id : {&kept, &erased}) {
                auto* line = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
                ASSERT_EQ(space->appendZkDbEntity(*id, line), Zkad::eOk);
                // An appended entity is still open; it must be closed before the next block can
                // open one of the lines for write.
                line->close();
            }
        }
        {
            ZkDbObjectPointer<ZkDbLine> line(erased, ZkDb::kForWrite);
            ASSERT_TRUE(line);
            ASSERT_EQ(line->erase(), Zkad::eOk);
        }
        ASSERT_EQ(host.saveDrawing(db.get(), path), Zkad::eOk) << host.lastError();
        host.closeDrawing(db);
    }
    const std::string info =
        run(std::string(VELLUM_BIN_DIR) + "/vellumhost info " + path + " 2>/dev/null");
    // The path before the number and the line end after it pin the count: 7 + 1 = 8, where
    // counting the erased line would give 9.
    EXPECT_NE(info.find(path + ": 8 objects\n"), std::string::npos) << info;
    const size_t line = info.find("ZkDbLine");
    ASSERT_NE(line, std::string::npos) << info;
    const size_t end = info.find('\n', line);
    // Cuts from the class name to the end of its line, whose last character is the count. The cut
    // begins with the name just found, so it is not empty and back() is valid.
    EXPECT_EQ(info.substr(line, end - line).back(), '1') << info;
    std::remove(path.c_str());
}

TEST(Vellumhost, ResaveRefusesADrawingItCannotReplaceSafelyAndSaysWhy) {
    std::string bin = std::string(VELLUM_BIN_DIR) + "/vellumhost";
    const std::string a = tempPath("cli_linked"), other = tempPath("cli_linked_other");
    ASSERT_NE(run(bin + " new " + a + " 2>/dev/null").find("created"), std::string::npos);
    // A second name for the same file raises its link count to 2, which makes the resave refuse.
    // Once that name is removed, the same command succeeds, so the link was the only obstacle.
    ASSERT_EQ(::link(a.c_str(), other.c_str()), 0);
    const std::string said = run(bin + " resave " + a + " 2>&1");
    EXPECT_NE(said.find("eFileHasHardLinks"), std::string::npos) << said;
    EXPECT_NE(said.find("nothing was saved"), std::string::npos) << said;
    std::remove(other.c_str());
    EXPECT_NE(run(bin + " resave " + a + " 2>&1").find("saved"), std::string::npos);

    // A read-only drawing, for a user who may not write it (root may write any file).
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    const std::string asUser =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The file is given to the user the command will run as, so the refusal comes from the 0444
    // mode and not from another user's ownership.
    if (::geteuid() == 0) ASSERT_EQ(::chown(a.c_str(), 65534, 65534), 0);
    const std::string refused = run(asUser + bin + " resave " + a + " 2>&1");
    EXPECT_NE(refused.find("eFileReadOnly"), std::string::npos) << refused;
    struct stat info {};
    ASSERT_EQ(::stat(a.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permission bits, which a refused resave
    // must not have changed.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    std::remove(a.c_str());
}

} // namespace drawings_test
