// What a save leaves on the disk: the permissions and links of the drawing it replaces, no
// leftovers of killed saves, the old drawing whole when a save is killed, nothing it could not
// read back.

#include "zk/db/drawingfile.h"

#include "platform/zk/drawingfile/drawingrows.h"
#include "platform/zk/filer/testfiledobject.h"
#include "support/files.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <chrono>
#include <random>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drawingfile_savehygiene_test {

namespace fs = std::filesystem;

namespace {

class SavedDrawings : public DrawingFolderTest {
protected:
    SavedDrawings() : DrawingFolderTest("zk_saved_") {}
    std::vector<std::string> files() const { return sortedNamesIn(dir_); }
};

// Adds `count` entities to model space.
void addEntities(ZkDbDatabase& db, int count) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        auto* ent = new ZkDbEntity;
        ZkDbObjectId id;
        ASSERT_EQ(space->appendZkDbEntity(id, ent), Zkad::eOk);
        ent->close();
    }
}

// The number of objects of the drawing at path; -1 when it does not open.
long objectsIn(const std::string& path) {
    std::unique_ptr<ZkDbDatabase> db;
    if (zkdbOpenDrawingFile(path, db) != Zkad::eOk) return -1;
    return static_cast<long>(db->numObjects());
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// A process id that no process has: a child that has ended and been waited for.
pid_t goneProcess() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

ZkDbSaveStage gKillAt = ZkDbSaveStage::kFileSynced;
void killAtStage(ZkDbSaveStage stage) {
    if (stage == gKillAt) ::raise(SIGKILL);
}

} // namespace

TEST_F(SavedDrawings, ADrawingSavedOverAnotherKeepsItsPermissions) {
    for (mode_t mode : {0600, 0640, 0664, 0400}) {
        SCOPED_TRACE(mode);
        ZkDbDatabase db;
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        ASSERT_EQ(::chmod(path("a.vdwg").c_str(), mode), 0);
        addEntities(db, 3);
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        EXPECT_EQ(modeOf(path("a.vdwg")) & 07777, mode);
        EXPECT_EQ(objectsIn(path("a.vdwg")), static_cast<long>(db.numObjects()));
        fs::remove(path("a.vdwg"));
    }
    // A new drawing is made as any new file of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ZkDbDatabase db;
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("new.vdwg")), Zkad::eOk);
    EXPECT_EQ(modeOf(path("new.vdwg")) & 07777, 0666 & ~mask);
}

TEST_F(SavedDrawings, ASaveThroughASymbolicLinkReplacesTheFileItNamesAndKeepsTheLink) {
    fs::create_directories(path("store"));
    struct Case {
        const char* link;
        const char* linkTarget; // as the link holds it
        const char* file;       // the file the save must write
    };
    const Case cases[] = {
        {"relative.vdwg", "store/r.vdwg", "store/r.vdwg"},
        {"absolute.vdwg", nullptr, "store/abs.vdwg"}, // made absolute below
        {"chain.vdwg", "relative.vdwg", "store/r.vdwg"},
        {"store/up.vdwg", "../u.vdwg", "u.vdwg"},
        {"dangling.vdwg", "store/not-yet.vdwg", "store/not-yet.vdwg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string target = c.linkTarget ? c.linkTarget : path(c.file);
        fs::create_symlink(target, path(c.link));
        ZkDbDatabase db;
        addEntities(db, 2);
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path(c.link)), Zkad::eOk);
        EXPECT_TRUE(S_ISLNK(modeOf(path(c.link))));
        EXPECT_TRUE(S_ISREG(modeOf(path(c.file))));
        EXPECT_EQ(objectsIn(path(c.file)), static_cast<long>(db.numObjects()));
        EXPECT_EQ(db.fileName(), path(c.link));
    }
    // Links that name each other lead nowhere: refused, nothing written.
    fs::create_symlink("loop-b.vdwg", path("loop-a.vdwg"));
    fs::create_symlink("loop-a.vdwg", path("loop-b.vdwg"));
    const std::vector<std::string> before = files();
    ZkDbDatabase db;
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("loop-a.vdwg")), Zkad::eFileAccessError);
    EXPECT_EQ(files(), before);
}

TEST_F(SavedDrawings, LeftoversOfKilledSavesOfTheDrawingAreRemovedAndNothingElse) {
    // What a save leaves when killed: its drawing file under way (a drawing file's header), an
    // empty file (killed before its first write) or, from earlier versions, a journal.
    ZkDbDatabase saved;
    ASSERT_EQ(zkdbSaveDrawingFile(&saved, path("model.vdwg")), Zkad::eOk);
    std::string drawingHead;
    {
        std::ifstream in(path("model.vdwg"), std::ios::binary);
        drawingHead.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(path("model.vdwg"));
    const std::string journalHead("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7\0\0\0\0", 12);

    for (const char* how : {"save", "open"}) {
        SCOPED_TRACE(how);
        const std::string gone = std::to_string(goneProcess());
        const std::string alive = std::to_string(::getppid());
        const std::string self = std::to_string(::getpid());
        struct File {
            std::string name;
            const std::string* content; // null: empty
        };
        const std::vector<File> leftovers = {
            {"a.vdwg.saving-" + gone + "-0", &drawingHead},
            {"a.vdwg.saving-" + gone + "-3", nullptr},
            {"a.vdwg.saving-" + gone + "-17-journal", &journalHead},
            // this process's, but no save of it is under way
            {"a.vdwg.saving-" + self + "-123456", &drawingHead},
        };
        const std::string foreign = "not ours to remove";
        const std::vector<File> kept = {
            {"a.vdwg.saving-" + alive + "-0", &drawingHead}, // a live process may be saving it
            {"a.vdwg.saving-" + gone + "-4", &foreign},      // the name fits, the content not
            {"a.vdwg.saving-" + gone + "-5-journal", &drawingHead}, // no journal's header
            {"a.vdwg.saving-" + gone + "-0.bak", &drawingHead},     // not a name a save makes
            {"a.vdwg.saving-" + gone, &drawingHead},                // nor this
            {"a.vdwg.saving-x" + gone + "-0", &drawingHead},        // nor this
            {"b.vdwg.saving-" + gone + "-0", &drawingHead},         // another drawing's
            {"a.vdwg.savings-" + gone + "-0", &drawingHead},        // another name
            {"notes.txt", &foreign},
        };
        for (const auto* list : {&leftovers, &kept})
            for (const File& f : *list) {
                std::ofstream out(path(f.name), std::ios::binary);
                if (f.content) out << *f.content;
            }
        // Neither a folder nor a link of the right name is a leftover.
        fs::create_directories(path("a.vdwg.saving-" + gone + "-1"));
        fs::create_symlink("model.vdwg", path("a.vdwg.saving-" + gone + "-2"));

        ZkDbDatabase db;
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path(std::string(how) == "save" ? "a.vdwg" : "x.vdwg")),
                  Zkad::eOk);
        if (std::string(how) == "open") {
            fs::rename(path("x.vdwg"), path("a.vdwg"));
            std::unique_ptr<ZkDbDatabase> read;
            ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        }
        std::vector<std::string> expected;
        for (const File& f : kept)
            expected.push_back(f.name);
        expected.push_back("a.vdwg");
        expected.push_back("a.vdwg.saving-" + gone + "-1");
        expected.push_back("a.vdwg.saving-" + gone + "-2");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files(), expected);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

TEST_F(SavedDrawings, ASaveKilledMidwayLeavesTheOldDrawingAndTheNextOpenClearsUp) {
    for (ZkDbSaveStage stage : {ZkDbSaveStage::kHalfTheRowsWritten, ZkDbSaveStage::kFileSynced}) {
        SCOPED_TRACE(static_cast<int>(stage));
        ZkDbDatabase db;
        addEntities(db, 400);
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        const long saved = static_cast<long>(db.numObjects());
        addEntities(db, 100);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60); // ends the child should the hook never fire
            gKillAt = stage;
            zkdbSetDrawingFileSaveHook(killAtStage);
            zkdbSaveDrawingFile(&db, path("a.vdwg"));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const std::string leftover = "a.vdwg.saving-" + std::to_string(child) + "-";
        std::vector<std::string> names = files();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1].rfind(leftover, 0), 0u) << names[1];
        // The next open finds the old drawing and clears up.
        EXPECT_EQ(objectsIn(path("a.vdwg")), saved);
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));

        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
        EXPECT_EQ(objectsIn(path("a.vdwg")), static_cast<long>(db.numObjects()));
        fs::remove(path("a.vdwg"));
    }
}

TEST_F(SavedDrawings, SavesKilledAtRandomMomentsLeaveTheOldDrawingAndNothingAfterTheNextOpen) {
    ZkDbDatabase db;
    addEntities(db, 300);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const long saved = static_cast<long>(db.numObjects());
    addEntities(db, 100);
    const long newer = static_cast<long>(db.numObjects());
    // How long a whole save takes here, so that the kills fall from its start to its end.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("timing.vdwg")), Zkad::eOk);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    fs::remove(path("timing.vdwg"));

    std::mt19937 rng(55);
    std::uniform_int_distribution<long> moment(0, span + span / 4);
    int killed = 0;
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            zkdbSaveDrawingFile(&db, path("a.vdwg"));
            ::pause(); // waits for its kill, so that every run ends the same way
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(moment(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The drawing is the old one or the new one, whole; the open clears up.
        const long found = objectsIn(path("a.vdwg"));
        EXPECT_TRUE(found == saved || found == newer) << found;
        if (found == saved) ++killed;
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
        // Back to the old drawing for the next run.
        if (found == newer) {
            ZkDbDatabase old;
            addEntities(old, 300);
            ASSERT_EQ(zkdbSaveDrawingFile(&old, path("a.vdwg")), Zkad::eOk);
        }
    }
    // Most kills fall within the save.
    EXPECT_GT(killed, 10);
}

TEST_F(SavedDrawings, ADrawingItsUserMayNotWriteIsNotReplaced) {
    // Root may write any file: the refusal is seen by a user without that right.
    fs::permissions(dir_, fs::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        ZkDbDatabase db;
        if (zkdbSaveDrawingFile(&db, path("a.vdwg")) != Zkad::eOk) ::_exit(11);
        if (::chmod(path("a.vdwg").c_str(), 0444) != 0) ::_exit(12);
        addEntities(db, 2);
        const Zkad::ErrorStatus es = zkdbSaveDrawingFile(&db, path("a.vdwg"));
        if (es != Zkad::eFileReadOnly) ::_exit(13);
        if (objectsIn(path("a.vdwg")) != static_cast<long>(db.numObjects()) - 2) ::_exit(14);
        // Saved under another name it is written as usual.
        if (zkdbSaveDrawingFile(&db, path("b.vdwg")) != Zkad::eOk) ::_exit(15);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(modeOf(path("a.vdwg")) & 07777, 0444u);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg", "b.vdwg"}));
}

TEST_F(SavedDrawings, ADrawingWithOtherNamesIsRefusedAndKeepsThemOneFile) {
    ZkDbDatabase db;
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const long saved = static_cast<long>(db.numObjects());
    fs::create_hard_link(path("a.vdwg"), path("other-name.vdwg"));
    addEntities(db, 3);
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eFileHasHardLinks);
    EXPECT_EQ(fs::hard_link_count(path("a.vdwg")), 2u);
    EXPECT_EQ(objectsIn(path("a.vdwg")), saved);
    EXPECT_EQ(objectsIn(path("other-name.vdwg")), saved);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg", "other-name.vdwg"}));
    // With one name left it saves again.
    fs::remove(path("other-name.vdwg"));
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    EXPECT_EQ(objectsIn(path("a.vdwg")), static_cast<long>(db.numObjects()));
}

// A save whose file grows past the process's file size limit (a full disk behaves alike) fails
// with the system's reason, wherever the limit falls: on the file's first page, among the rows,
// or on the last pages. The drawing saved before stays, and the save leaves no file of its own.
TEST_F(SavedDrawings, ASaveOverTheFileSizeLimitSaysWhyAndReplacesNothing) {
    ZkDbDatabase db;
    addEntities(db, 2);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const long saved = static_cast<long>(db.numObjects());
    addEntities(db, 300);
    const std::string whole = path("whole.vdwg");
    ASSERT_EQ(zkdbSaveDrawingFile(&db, whole), Zkad::eOk);
    const auto size = static_cast<rlim_t>(fs::file_size(whole));
    fs::remove(whole);
    for (rlim_t limit : {rlim_t(0), rlim_t(4096), size / 2, size - 1}) {
        SCOPED_TRACE(limit);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            // The signal the limit raises would end the process: ignored, the write fails.
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit cap = {limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(10);
            const Zkad::ErrorStatus es = zkdbSaveDrawingFile(&db, path("a.vdwg"));
            const std::string said = zkdbDrawingFileFailure();
            if (::write(pipe[1], said.data(), said.size()) < 0) ::_exit(11);
            ::_exit(es == Zkad::eFileAccessError ? 0 : 12);
        }
        ::close(pipe[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(said, "File too large");
        EXPECT_EQ(objectsIn(path("a.vdwg")), saved);
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
    }
}

// An object whose writer puts one item more than its reader takes: a file holding one would not
// open (its reader leaves an item unread).
class ItemLeftUnread : public ZkTestFiledSubclass<ItemLeftUnread> {
public:
    static constexpr const char* kClassName = "ZkTestItemLeftUnread";
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = ZkTestFiledObject::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeInt16(7);
        return filer->filerStatus();
    }
};

ZkDbObjectId addObject(ZkDbDatabase& db, ZkDbObject* obj) {
    ZkDbObjectId id;
    EXPECT_EQ(db.addZkDbObject(id, obj), Zkad::eOk);
    obj->close();
    return id;
}

// Saves a drawing of two entities at file, adds one and damages the drawing, and expects the
// next save over file to answer `refused` and leave the drawing saved first.
void expectDamageRefused(const std::string& file, void (*damage)(ZkDbDatabase&),
                         Zkad::ErrorStatus refused) {
    ZkDbDatabase db;
    addEntities(db, 2);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
    const long saved = static_cast<long>(db.numObjects());
    addEntities(db, 1);
    damage(db);
    EXPECT_EQ(zkdbSaveDrawingFile(&db, file), refused);
    EXPECT_EQ(objectsIn(file), saved);
}

TEST_F(SavedDrawings, ASaveWhoseFileWouldNotReadBackReplacesNothing) {
    ASSERT_NE(ItemLeftUnread::registerClass(), nullptr);
    ZkDbDatabase whole(false);
    ZkDbDwgFiler stream(ZkDb::kFileFiler, &whole);
    stream.writeInt16(45);
    const std::vector<uint8_t> wholeStream = stream.bytes();
    struct Case {
        const char* what;
        ZkDbObject* (*make)(const std::vector<uint8_t>& wholeStream);
    };
    const Case cases[] = {
        // A proxy's bytes are the open's to read when its class is loaded.
        {"a proxy of a loaded class whose bytes that class refuses",
         [](const std::vector<uint8_t>&) -> ZkDbObject* {
             return new ZkDbProxyObject("ZkDbDictionary", {1, 2, 3, 4});
         }},
        {"a proxy without a class name",
         [](const std::vector<uint8_t>& bytes) -> ZkDbObject* {
             return new ZkDbProxyObject("", bytes);
         }},
        {"a proxy of a data format no file holds",
         [](const std::vector<uint8_t>& bytes) -> ZkDbObject* {
             return new ZkDbProxyObject("NoSuchClass", bytes, ZkDb::kCurrentDataFormat + 1);
         }},
        {"an object whose reader leaves an item its writer wrote",
         [](const std::vector<uint8_t>&) -> ZkDbObject* { return new ItemLeftUnread; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ZkDbDatabase db;
            addEntities(db, 3);
            ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
            const long saved = static_cast<long>(db.numObjects());
            // Objects after it as well: the save reads on to the end.
            addObject(db, c.make(wholeStream));
            addEntities(db, 2);
            EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eSavedFileUnreadable);
            EXPECT_EQ(objectsIn(path("a.vdwg")), saved);
            EXPECT_EQ(zkdbSaveDrawingFile(&db, path("b.vdwg")), Zkad::eSavedFileUnreadable);
            EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
        }
        fs::remove(path("a.vdwg"));
    }
    // The same drawing without the object saves and opens.
    ZkDbDatabase db;
    addEntities(db, 3);
    addObject(db, new ZkTestFiledObject);
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    EXPECT_EQ(objectsIn(path("a.vdwg")), static_cast<long>(db.numObjects()));
    ItemLeftUnread::unregisterClass();
}

TEST_F(SavedDrawings, TheLastHandlesAreRefusedBeforeAFileCouldNotHoldThem) {
    ZkDbDatabase db;
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const long saved = static_cast<long>(db.numObjects());

    // Handles up to 2^63-2 are given; the next handle then is 2^63-1 and none is left.
    db.setNextHandle(ZkDbDatabase::kMaxHandle);
    auto* last = new ZkDbDictionary;
    ZkDbObjectId lastId;
    ASSERT_EQ(db.addZkDbObject(lastId, last), Zkad::eOk);
    EXPECT_EQ(lastId.handle(), uint64_t(INT64_MAX) - 1);
    last->close();
    auto* beyond = new ZkDbDictionary;
    ZkDbObjectId beyondId;
    EXPECT_EQ(db.addZkDbObject(beyondId, beyond), Zkad::eIndexOutOfRange);
    EXPECT_TRUE(beyondId.isNull());
    delete beyond;
    auto* entered = new ZkDbDictionary;
    EXPECT_EQ(db.addZkDbObjectWithHandle(entered, uint64_t(INT64_MAX), ZkDbObjectId()),
              Zkad::eIndexOutOfRange);
    delete entered;

    // The drawing with the last handle saves and opens again.
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("b.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("b.vdwg"), read), Zkad::eOk);
    EXPECT_EQ(read->nextHandle(), uint64_t(INT64_MAX));
    EXPECT_TRUE(read->hasHandle(uint64_t(INT64_MAX) - 1));

    // A next handle the file cannot hold is refused, and the old file stays.
    db.setNextHandle(uint64_t(1) << 63);
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eIndexOutOfRange);
    EXPECT_EQ(objectsIn(path("a.vdwg")), saved);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg", "b.vdwg"}));
}

TEST_F(SavedDrawings, OwnershipThatWouldNotOpenAgainIsRefusedBeforeAnythingIsReplaced) {
    struct Case {
        const char* what;
        void (*damage)(ZkDbDatabase& db);
    };
    const Case cases[] = {
        {"an entity list naming a missing object",
         [](ZkDbDatabase& db) {
             ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
             space->enterEntity(ZkDbObjectId(&db, 4242));
         }},
        {"owners that own each other",
         [](ZkDbDatabase& db) {
             ZkDbObjectId ent =
                 ZkDbObjectPointer<ZkDbBlockTableRecord>(db.modelSpaceId(), ZkDb::kForRead)
                     ->entityIds()
                     .front();
             ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
             space->setOwnerId(ent);
         }},
        {"an owner that is missing",
         [](ZkDbDatabase& db) {
             ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
             space->setOwnerId(ZkDbObjectId(&db, 777));
         }},
        // The ownership is told first, whatever else the file would refuse, and rows after one
        // the open refuses still have their ownership checked.
        {"a row the open refuses, then an entity list naming a missing object",
         [](ZkDbDatabase& db) {
             addObject(db, new ZkDbProxyObject("ZkDbDictionary", {1, 2, 3, 4}));
             ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForWrite);
             auto* block = new ZkDbBlockTableRecord;
             block->setName("B1");
             ZkDbObjectId id;
             ASSERT_EQ(blocks->add(id, block), Zkad::eOk);
             block->enterEntity(ZkDbObjectId(&db, 4242));
             block->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectDamageRefused(path("a.vdwg"), c.damage, Zkad::eReferenceInvalid);
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
        fs::remove(path("a.vdwg"));
    }
}

TEST_F(SavedDrawings, RootsThatWouldNotOpenAgainAreRefusedBeforeAnythingIsReplaced) {
    // The save's check keeps no object once read: the roots are checked by the classes of the
    // objects their rows made.
    struct Case {
        const char* what;
        void (*damage)(ZkDbDatabase& db);
    };
    const Case cases[] = {
        {"a named-object dictionary that is an entity",
         [](ZkDbDatabase& db) {
             const ZkDbObjectId ent =
                 ZkDbObjectPointer<ZkDbBlockTableRecord>(db.modelSpaceId(), ZkDb::kForRead)
                     ->entityIds()
                     .front();
             db.setRootIds(ent, db.blockTableId(), db.layerTableId());
         }},
        {"a block table that is the layer table",
         [](ZkDbDatabase& db) {
             db.setRootIds(db.namedObjectsDictionaryId(), db.layerTableId(), db.layerTableId());
         }},
        {"a layer table kept as a proxy",
         [](ZkDbDatabase& db) {
             const ZkDbObjectId proxy = addObject(db, new ZkDbProxyObject("NoSuchClass", {}));
             db.setRootIds(db.namedObjectsDictionaryId(), db.blockTableId(), proxy);
         }},
        {"a layer table that names no object",
         [](ZkDbDatabase& db) {
             db.setRootIds(db.namedObjectsDictionaryId(), db.blockTableId(),
                           ZkDbObjectId(&db, 4242));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectDamageRefused(path("a.vdwg"), c.damage, Zkad::eSavedFileUnreadable);
        EXPECT_EQ(files(), (std::vector<std::string>{"a.vdwg"}));
        fs::remove(path("a.vdwg"));
    }
}

// An object that counts the objects of its class alive.
class CountedObject : public ZkTestFiledSubclass<CountedObject> {
public:
    static constexpr const char* kClassName = "ZkTestCountedObject";
    static int alive;
    CountedObject() { ++alive; }
    ~CountedObject() override { --alive; }
};
int CountedObject::alive = 0;
int gAliveAtHalf = -1;

TEST_F(SavedDrawings, TheSavesCheckHoldsNoObjectOnceItsRowIsRead) {
    ASSERT_NE(CountedObject::registerClass(), nullptr);
    {
        ZkDbDatabase db;
        for (int i = 0; i < 40; ++i)
            addObject(db, new CountedObject);
        ASSERT_EQ(CountedObject::alive, 40);
        // Halfway through the rows the check has read about twenty of them.
        zkdbSetDrawingFileSaveHook([](ZkDbSaveStage stage) {
            if (stage == ZkDbSaveStage::kHalfTheRowsWritten) gAliveAtHalf = CountedObject::alive;
        });
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        EXPECT_EQ(gAliveAtHalf, 40);
        EXPECT_EQ(CountedObject::alive, 40);
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        EXPECT_EQ(CountedObject::alive, 80);
    }
    EXPECT_EQ(CountedObject::alive, 0);
    CountedObject::unregisterClass();
}

// An object that counts the reads and the writes of its class, and writes an item its reader
// leaves unread while leaveAnItemUnread is set.
class ReadCounted : public ZkTestFiledSubclass<ReadCounted> {
public:
    static constexpr const char* kClassName = "ZkTestReadCounted";
    static int reads;
    static int writes;
    static bool leaveAnItemUnread;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        ++reads;
        return ZkTestFiledObject::dwgInFields(filer);
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        ++writes;
        Zkad::ErrorStatus es = ZkTestFiledObject::dwgOutFields(filer);
        if (es == Zkad::eOk && leaveAnItemUnread) filer->writeInt16(7);
        return es == Zkad::eOk ? filer->filerStatus() : es;
    }
};
int ReadCounted::reads = 0;
int ReadCounted::writes = 0;
bool ReadCounted::leaveAnItemUnread = false;

// Ten counted objects added to db.
std::vector<ZkDbObjectId> addTenReadCounted(ZkDbDatabase& db) {
    std::vector<ZkDbObjectId> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(addObject(db, new ReadCounted));
    return ids;
}

TEST_F(SavedDrawings, ASaveReadsBackOnlyTheRowsOfObjectsChangedSinceTheirDataWasReadBack) {
    ASSERT_NE(ReadCounted::registerClass(), nullptr);
    {
        ZkDbDatabase db;
        const std::vector<ZkDbObjectId> ids = addTenReadCounted(db);
        auto readsOfSave = [&](const std::string& file, Zkad::ErrorStatus expected = Zkad::eOk) {
            ReadCounted::reads = 0;
            EXPECT_EQ(zkdbSaveDrawingFile(&db, path(file)), expected);
            return ReadCounted::reads;
        };
        auto change = [&](size_t i, ZkDb::OpenMode mode, void (*how)(ZkTestFiledObject*)) {
            ZkDbObjectPointer<ZkTestFiledObject> obj(ids[i], mode);
            ASSERT_TRUE(obj);
            how(obj.object());
        };
        // Objects made anew are read back each; once read back whole, their rows are not.
        EXPECT_EQ(readsOfSave("a.vdwg"), 10);
        EXPECT_EQ(readsOfSave("a.vdwg"), 0);
        EXPECT_EQ(readsOfSave("b.vdwg"), 0);
        // Changed and marked, marked only, changed without a mark: each is read back again.
        change(1, ZkDb::kForWrite, [](ZkTestFiledObject* obj) {
            obj->count = 7;
            obj->recordModified();
        });
        EXPECT_EQ(readsOfSave("a.vdwg"), 1);
        change(2, ZkDb::kForWrite, [](ZkTestFiledObject* obj) { obj->recordModified(); });
        EXPECT_EQ(readsOfSave("a.vdwg"), 1);
        change(3, ZkDb::kForRead, [](ZkTestFiledObject* obj) { obj->label = "unmarked"; });
        EXPECT_EQ(readsOfSave("a.vdwg"), 1);
        EXPECT_EQ(readsOfSave("a.vdwg"), 0);
        // Data its reader would refuse, though no object bears a mark, replaces nothing.
        ReadCounted::leaveAnItemUnread = true;
        EXPECT_GT(readsOfSave("a.vdwg", Zkad::eSavedFileUnreadable), 0);
        ReadCounted::leaveAnItemUnread = false;
        EXPECT_EQ(readsOfSave("a.vdwg"), 0);

        // An open reads every row; a save of the drawing opened reads none of them again, and
        // what it writes opens with the values changed above.
        std::unique_ptr<ZkDbDatabase> read;
        ReadCounted::reads = 0;
        ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        EXPECT_EQ(ReadCounted::reads, 10);
        ReadCounted::reads = 0;
        ASSERT_EQ(zkdbSaveDrawingFile(read.get(), path("c.vdwg")), Zkad::eOk);
        EXPECT_EQ(ReadCounted::reads, 0);
        read.reset();
        ASSERT_EQ(zkdbOpenDrawingFile(path("c.vdwg"), read), Zkad::eOk);
        ZkDbObjectPointer<ZkTestFiledObject> one(ZkDbObjectId(read.get(), ids[1].handle()),
                                                 ZkDb::kForRead);
        ZkDbObjectPointer<ZkTestFiledObject> three(ZkDbObjectId(read.get(), ids[3].handle()),
                                                   ZkDb::kForRead);
        ASSERT_TRUE(one && three);
        EXPECT_EQ(one->count, 7);
        EXPECT_EQ(three->label, "unmarked");
    }
    ReadCounted::unregisterClass();
}

// The rows of a saved drawing's objects table, each as handle, data and checksum.
std::vector<std::tuple<int64_t, std::vector<uint8_t>, int64_t>>
objectRows(const std::string& file) {
    std::vector<std::tuple<int64_t, std::vector<uint8_t>, int64_t>> rows;
    std::vector<SavedRow> saved;
    readSavedRows(file, saved);
    for (SavedRow& row : saved)
        rows.emplace_back(static_cast<int64_t>(row.handle), std::move(row.data), row.checksum);
    return rows;
}

// What a class files may change with no open of its object (the graph's connections, the
// working drawing, a drawing setting): every save files out every object, unchanged ones giving
// the same rows, and every change reaches the file, however it was made.
TEST_F(SavedDrawings, EverySaveFilesOutEveryObject) {
    ASSERT_NE(ReadCounted::registerClass(), nullptr);
    {
        ZkDbDatabase db;
        const std::vector<ZkDbObjectId> ids = addTenReadCounted(db);
        auto writesOfSave = [&](const std::string& file) {
            ReadCounted::writes = 0;
            EXPECT_EQ(zkdbSaveDrawingFile(&db, path(file)), Zkad::eOk);
            return ReadCounted::writes;
        };
        EXPECT_EQ(writesOfSave("a.vdwg"), 10);
        EXPECT_EQ(writesOfSave("b.vdwg"), 10);
        EXPECT_EQ(objectRows(path("b.vdwg")), objectRows(path("a.vdwg")));
        // Through a switch of its class's, with no open of the object at all.
        ReadCounted::leaveAnItemUnread = true;
        EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eSavedFileUnreadable);
        ReadCounted::leaveAnItemUnread = false;
        EXPECT_EQ(objectRows(path("a.vdwg")), objectRows(path("b.vdwg")));
        {
            ZkDbObjectPointer<ZkTestFiledObject> obj(ids[5], ZkDb::kForRead);
            ASSERT_TRUE(obj);
            obj->label = "changed while open for read, unmarked";
        }
        ZkDbObject* raw = nullptr;
        ASSERT_EQ(zkdbOpenObject(raw, ids[6], ZkDb::kForRead), Zkad::eOk);
        ASSERT_EQ(raw->upgradeOpen(), Zkad::eOk);
        static_cast<ZkTestFiledObject*>(raw)->count = 11;
        raw->close();
        EXPECT_EQ(writesOfSave("a.vdwg"), 10);
        // Changed by its opener after a save while it stayed open.
        {
            ZkDbObjectPointer<ZkTestFiledObject> obj(ids[7], ZkDb::kForWrite);
            ASSERT_TRUE(obj);
            EXPECT_EQ(writesOfSave("a.vdwg"), 10);
            obj->count = 21;
        }
        EXPECT_EQ(writesOfSave("a.vdwg"), 10);
        // Undo puts an object's state back.
        db.setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkTestFiledObject> obj(ids[8], ZkDb::kForWrite);
            ASSERT_TRUE(obj);
            obj->count = 31;
            obj->recordModified();
        }
        EXPECT_EQ(writesOfSave("a.vdwg"), 10);
        ASSERT_EQ(db.undo(), Zkad::eOk);
        EXPECT_EQ(writesOfSave("a.vdwg"), 10);

        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        auto countOf = [&](size_t i) {
            ZkDbObjectPointer<ZkTestFiledObject> obj(ZkDbObjectId(read.get(), ids[i].handle()),
                                                     ZkDb::kForRead);
            return obj ? obj->count : -1;
        };
        EXPECT_EQ(countOf(6), 11);
        EXPECT_EQ(countOf(7), 21);
        EXPECT_EQ(countOf(8), 0);
        ZkDbObjectPointer<ZkTestFiledObject> five(ZkDbObjectId(read.get(), ids[5].handle()),
                                                  ZkDb::kForRead);
        ASSERT_TRUE(five);
        EXPECT_EQ(five->label, "changed while open for read, unmarked");
    }
    ReadCounted::unregisterClass();
}

// An object whose filing adds a dictionary to its drawing while `armed`, as a setting read
// through an accessor that makes the settings on first use would; the status of the last add is
// kept.
class AddsWhenFiled : public ZkTestFiledSubclass<AddsWhenFiled> {
public:
    static constexpr const char* kClassName = "ZkTestAddsWhenFiled";
    static bool armed;
    static Zkad::ErrorStatus added;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        ZkDbDatabase* db = database();
        if (armed && db) {
            auto* dict = new ZkDbDictionary;
            ZkDbObjectId id;
            added = db->addZkDbObject(id, dict);
            if (added == Zkad::eOk)
                dict->close();
            else
                delete dict;
        }
        return ZkTestFiledObject::dwgOutFields(filer);
    }
};
bool AddsWhenFiled::armed = false;
Zkad::ErrorStatus AddsWhenFiled::added = Zkad::eOk;

// The save writes the objects it lists as it begins: one added meanwhile would be left out of
// the file, and the file would not hold the drawing. The drawing takes none while it is saved.
TEST_F(SavedDrawings, ASaveAddsNoObjectToTheDrawingItWrites) {
    ASSERT_NE(AddsWhenFiled::registerClass(), nullptr);
    {
        ZkDbDatabase db;
        addObject(db, new AddsWhenFiled);
        const size_t objects = db.numObjects();
        AddsWhenFiled::armed = true;
        AddsWhenFiled::added = Zkad::eOk;
        const Zkad::ErrorStatus saved = zkdbSaveDrawingFile(&db, path("a.vdwg"));
        AddsWhenFiled::armed = false;
        ASSERT_EQ(saved, Zkad::eOk);
        EXPECT_EQ(AddsWhenFiled::added, Zkad::eDrawingBeingSaved);
        EXPECT_EQ(db.numObjects(), objects);
        EXPECT_FALSE(db.isBeingSaved());
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        EXPECT_EQ(read->numObjects(), objects);
        // Outside a save the drawing takes objects again, a refused save included.
        zkdbFailNextDrawingFileWrite();
        EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eFileAccessError);
        EXPECT_FALSE(db.isBeingSaved());
        EXPECT_EQ(db.numObjects(), objects);
        ZkDbObjectId id;
        auto* dict = new ZkDbDictionary;
        ASSERT_EQ(db.addZkDbObject(id, dict), Zkad::eOk);
        dict->close();
    }
    AddsWhenFiled::unregisterClass();
}

TEST_F(SavedDrawings, EachRowCarriesTheCrc32OfItsDataWhateverItsLength) {
    ZkTestFiledObject::registerClass();
    ZkDbDatabase db(false);
    std::vector<ZkDbObjectId> ids;
    for (int length = 0; length < 300; ++length) {
        auto* obj = new ZkTestFiledObject;
        obj->label.assign(static_cast<size_t>(length), static_cast<char>('a' + length % 26));
        ZkDbObjectId id;
        ASSERT_EQ(db.addZkDbObject(id, obj), Zkad::eOk);
        obj->close();
    }
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    std::vector<SavedRow> rows;
    ASSERT_TRUE(readSavedRows(path("a.vdwg"), rows));
    for (const SavedRow& row : rows) {
        const size_t size = row.data.size();
        EXPECT_EQ(row.checksum, rowCrc32(row.data)) << size;
        EXPECT_EQ(zkdbDrawingDataChecksum(row.data.data(), size), rowCrc32(row.data)) << size;
    }
    EXPECT_EQ(rows.size(), 300u);
    EXPECT_EQ(objectsIn(path("a.vdwg")), 300);
}

TEST(DwgFilerForDrawings, BorrowedBytesAreReadInPlaceAndCheckedItemByItem) {
    ZkDbDatabase db(false);
    ZkDbDwgFiler out(ZkDb::kFileFiler, &db);
    out.writeString("door");
    out.writeHardOwnershipId(ZkDbObjectId(&db, 0x2A));
    out.writeSoftPointerId(ZkDbObjectId(&db, 0x2B));
    out.writeSoftOwnershipId(ZkDbObjectId(&db, 0x2C));
    out.writeHardOwnershipId(ZkDbObjectId());
    EXPECT_EQ(out.ownershipHandles(), (std::vector<uint64_t>{0x2A, 0x2C}));
    const std::vector<uint8_t> bytes = out.bytes();

    ZkDbDwgFiler in(ZkDb::kFileFiler, &db);
    in.setBorrowedBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(in.bytes().empty());
    std::string name;
    ZkDbObjectId a, b, c, d;
    EXPECT_EQ(in.readString(&name), Zkad::eOk);
    EXPECT_EQ(in.readHardOwnershipId(&a), Zkad::eOk);
    EXPECT_EQ(in.readSoftPointerId(&b), Zkad::eOk);
    EXPECT_EQ(in.readSoftOwnershipId(&c), Zkad::eOk);
    EXPECT_EQ(in.readHardOwnershipId(&d), Zkad::eOk);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(name, "door");
    EXPECT_EQ(c, ZkDbObjectId(&db, 0x2C));
    EXPECT_EQ(in.ownershipHandles(), (std::vector<uint64_t>{0x2A, 0x2C}));
    std::vector<uint64_t> scanned;
    EXPECT_TRUE(zkdbDwgOwnershipHandles(bytes.data(), bytes.size(), scanned));
    EXPECT_EQ(scanned, (std::vector<uint64_t>{0x2A, 0x2C}));

    // Cut short: the item that runs past the end fails when it is read, and every read after.
    in.setBorrowedBytes(bytes.data(), 12);
    EXPECT_EQ(in.filerStatus(), Zkad::eOk);
    EXPECT_EQ(in.readString(&name), Zkad::eOk);
    EXPECT_EQ(in.readHardOwnershipId(&a), Zkad::eFilerError);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(in.readSoftPointerId(&b), Zkad::eFilerError);
    EXPECT_TRUE(in.ownershipHandles().empty());
    EXPECT_FALSE(ZkDbDwgFiler::isWholeStream(bytes.data(), 12));
    scanned.clear();
    EXPECT_FALSE(zkdbDwgOwnershipHandles(bytes.data(), 12, scanned));
}

} // namespace drawingfile_savehygiene_test
