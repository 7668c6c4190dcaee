#include "host/host.h"
#include "support/files.h"
#include "support/savedrows.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/rx/dictionary.h"
#include "vellum_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace commands_test {

namespace fs = std::filesystem;

// What vellumhost does with files it is not meant to change, with no modules to load, and with
// what the user gets wrong: each command run as a process, as a user runs it.

namespace {

struct Ran {
    int status = -1;  // the exit status; -1 when the process did not exit
    std::string said; // standard output and standard error
};

// Runs the host with arguments through the shell, behind a shell prefix (limits, traps).
Ran host(const std::string& arguments, const std::string& prefix = "") {
    const std::string command =
        prefix + std::string(VELLUM_BIN_DIR) + "/vellumhost " + arguments + " 2>&1";
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return ran;
    std::array<char, 512> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        ran.said.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    return ran;
}

// A folder of this test alone, emptied at the end.
class HostCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("host_commands_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        drawing = (dir / "plant.vdw").string();
        ASSERT_EQ(host("new " + drawing).status, 0);
        drawingBytes = fileContent(drawing);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file of the folder holding text, and the text.
    std::string keep(const std::string& name, const std::string& text = "kept as it was\n") {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The names in the folder: a command leaves nothing of its own behind.
    std::vector<std::string> names() const { return sortedNamesIn(dir); }

    fs::path dir;
    std::string drawing;
    std::string drawingBytes;
};

} // namespace

// `new` makes new files only: a drawing or any other file of that name stays as it was, and the
// command fails.
TEST_F(HostCommands, NewRefusesAnExistingFile) {
    const std::string notes = keep("notes.txt");
    for (const std::string& path : {drawing, notes}) {
        SCOPED_TRACE(path);
        const std::string before = fileContent(path);
        const Ran ran = host("new " + path);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find("exists already"), std::string::npos) << ran.said;
        EXPECT_EQ(fileContent(path), before);
    }
}

// A render or a schedule written over the drawing it reads, or over another drawing, is refused
// before anything is written, with the usage status.
TEST_F(HostCommands, AnOutputNamingADrawingIsRefused) {
    const std::string other = (dir / "other.vdw").string();
    ASSERT_EQ(host("new " + other).status, 0);
    const std::string otherBytes = fileContent(other);
    for (const std::string& out : {drawing, other}) {
        for (const std::string& command : {"render " + drawing + " --view plan -o " + out,
                                           "render " + drawing + " --view plan --output " + out,
                                           "schedule " + drawing + " --output " + out,
                                           "schedule " + drawing + " --format csv -o " + out}) {
            SCOPED_TRACE(command);
            const Ran ran = host(command);
            EXPECT_EQ(ran.status, 2) << ran.said;
            EXPECT_NE(ran.said.find("nothing was written"), std::string::npos) << ran.said;
        }
    }
    EXPECT_EQ(fileContent(drawing), drawingBytes);
    EXPECT_EQ(fileContent(other), otherBytes);
}

// A command that fails leaves an existing output byte for byte as it was and no file of its own
// beside it: an unknown query, a view kind the drawing does not have (refused with the kinds it
// has), and a disk that fills while the output is written (a file size limit stands in for it).
// A command that succeeds replaces the output.
TEST_F(HostCommands, AFailedCommandLeavesItsOutputAsItWas) {
    const std::string csv = keep("keep.csv"), svg = keep("keep.svg");
    const std::vector<std::string> before = names();
    // Files over 512 bytes cannot be written; the signal that would stop the process is ignored,
    // as writes then fail as on a full disk.
    const std::string fullDisk = "ulimit -f 1; trap '' XFSZ; ";
    struct Case {
        std::string command, prefix, says;
        int status;
        std::string output;
    } cases[] = {
        {"schedule " + drawing + " --query Nope --format csv --output " + csv, "",
         "no registered query Nope", 2, csv},
        {"render " + drawing + " --view 99 -o " + svg, "", "plan (1), model (2), reflected (4)", 2,
         svg},
        {"schedule " + drawing + " --format csv --output " + csv, fullDisk, "cannot be written", 1,
         csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Ran ran = host(c.command, c.prefix);
        EXPECT_EQ(ran.status, c.status) << ran.said;
        EXPECT_NE(ran.said.find(c.says), std::string::npos) << ran.said;
        EXPECT_EQ(ran.said.find("eFileNotFound"), std::string::npos) << ran.said;
        EXPECT_EQ(fileContent(c.output), "kept as it was\n");
        EXPECT_EQ(names(), before);
    }
    ASSERT_EQ(host("render " + drawing + " --view plan --output " + svg).status, 0);
    EXPECT_EQ(fileContent(svg).rfind("<?xml", 0), 0u) << fileContent(svg);
    ASSERT_EQ(host("schedule " + drawing + " --format csv -o " + csv).status, 0);
    EXPECT_EQ(fileContent(csv).rfind("TevbQuery", 0), 0u) << fileContent(csv);
    EXPECT_EQ(names(), before);
}

// An output in a folder that does not exist cannot be written, and the command says so.
TEST_F(HostCommands, AnOutputThatCannotBeMadeSaysSo) {
    const std::string out = (dir / "missing" / "plan.svg").string();
    for (const std::string& command : {"render " + drawing + " --view plan -o " + out,
                                       "schedule " + drawing + " --output " + out}) {
        SCOPED_TRACE(command);
        const Ran ran = host(command);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find(out + ": cannot be written (No such file or directory)"),
                  std::string::npos)
            << ran.said;
    }
}

// With no module to load (a folder without modules), render and schedule fail and every
// command says that no module was loaded.
TEST_F(HostCommands, NoModulesLoadedIsSaidAndFailsRenderAndSchedule) {
    const std::string empty = (dir / "nomodules").string();
    fs::create_directories(empty);
    const std::string out = (dir / "plan.svg").string();
    struct Case {
        std::string command;
        bool fails;
    } cases[] = {{"render " + drawing + " --view plan -o " + out, true},
                 {"schedule " + drawing, true},
                 {"info " + drawing, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Ran ran = host("--modules " + empty + " " + c.command);
        EXPECT_NE(ran.said.find("no module was loaded from " + empty), std::string::npos)
            << ran.said;
        if (c.fails) {
            EXPECT_EQ(ran.status, 1) << ran.said;
        }
    }
    EXPECT_FALSE(fs::exists(out));
}

// Usage errors exit 2, as a command's own bad values do; asking for help does not fail.
TEST_F(HostCommands, UsageErrorsExitTwo) {
    for (const std::string& arguments :
         {std::string(""), "render " + drawing, "render " + drawing + " --view plan --colour red",
          std::string("nosuchcommand"), "schedule " + drawing + " --format xml"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(host(arguments).status, 2);
    }
    EXPECT_EQ(host("render --help").status, 0);
}

// The names schedule --query takes are listed by the queries command, each once.
TEST_F(HostCommands, QueriesListsTheQueryNames) {
    const Ran ran = host("queries");
    EXPECT_EQ(ran.status, 0) << ran.said;
    const std::string listed = "\n" + ran.said;
    EXPECT_NE(listed.find("\nTevbQueryTevbDbDuct\n"), std::string::npos) << ran.said;
    EXPECT_NE(listed.find("\nTevbQueryTevbDbSchematicPipe\n"), std::string::npos) << ran.said;
    const Ran one = host("schedule " + drawing + " --query TevbQueryTevbDbDuct --format csv");
    EXPECT_EQ(one.status, 0) << one.said;
    EXPECT_EQ(one.said.rfind("Handle,", 0), 0u) << one.said;
}

namespace {

// A folder of module files: copies of the built modules named.
std::string moduleFolder(const fs::path& dir, const std::vector<std::string>& modules) {
    const fs::path folder = dir / "modules";
    fs::create_directories(folder);
    for (const std::string& name : modules)
        fs::copy_file(fs::path(VELLUM_BIN_DIR) / (name + ".qmx"), folder / (name + ".qmx"),
                      fs::copy_options::overwrite_existing);
    return folder.string();
}

// Writes a drawing holding an object of each module's class named (their vars objects), made in
// this process with the modules loaded as the host loads them.
void writeDrawingOfModules(const std::string& path, const std::vector<std::string>& classes) {
    VhHost host;
    for (const std::string& module : vhFindModules(VELLUM_BIN_DIR))
        ASSERT_EQ(host.loadModule(module), Zkad::eOk) << host.lastError();
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    for (const std::string& name : classes) {
        auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
        ASSERT_NE(cls, nullptr) << name;
        ZkDbObject* obj = ZkDbObject::cast(cls->create());
        ASSERT_NE(obj, nullptr) << name;
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_TRUE(nod);
        ZkDbObjectId id;
        ASSERT_EQ(nod->setAt(name, obj, id), Zkad::eOk);
        obj->close();
    }
    ASSERT_EQ(host.saveDrawing(db.get(), path), Zkad::eOk) << host.lastError();
    host.closeDrawing(db);
}

// Runs the command as a user who is not root (root may write any file), when run as root.
std::string asUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

} // namespace

// A module whose initialisation fails (Runnel45 without the Tessaly45 module it is built on:
// the library comes in through Runnel45's run path but is never initialised) leaves nothing of
// itself: the host says which module failed and why, and every command on a drawing holding
// the modules' objects answers with a message, never a crash.
TEST_F(HostCommands, AModuleThatFailsToInitialiseLeavesNothingBehind) {
    writeDrawingOfModules(drawing, {"TevbDbVarsTessaly", "TevbDbVarsRunnel"});
    drawingBytes = fileContent(drawing);
    const std::string folder = moduleFolder(dir, {"runnel45"});
    const std::string out = (dir / "plan.svg").string();
    for (const std::string& command :
         {"info " + drawing, "render " + drawing + " --view plan -o " + out, "schedule " + drawing,
          "resave " + drawing, std::string("modules"), std::string("queries")}) {
        SCOPED_TRACE(command);
        const Ran ran = host("--modules " + folder + " " + command);
        EXPECT_GE(ran.status, 0) << ran.said; // it exited, it did not crash
        EXPECT_LE(ran.status, 2) << ran.said;
        EXPECT_NE(ran.said.find("runnel45"), std::string::npos) << ran.said;
        EXPECT_NE(ran.said.find("runnel45: initialisation failed (it needs Tessaly45, and there "
                                "is no tessaly45.qmx beside it)"),
                  std::string::npos)
            << ran.said;
        if (command.rfind("modules", 0) != 0 && command.rfind("queries", 0) != 0) {
            EXPECT_EQ(ran.status, 1) << ran.said;
        }
    }
    // The drawing is refused by name when a module failed and the drawing holds objects no
    // loaded module defines.
    const Ran info = host("--modules " + folder + " info " + drawing);
    EXPECT_NE(info.said.find(drawing + ": not worked on, since runnel45 failed to load"),
              std::string::npos)
        << info.said;
    EXPECT_EQ(fileContent(drawing), drawingBytes);
    EXPECT_FALSE(fs::exists(out));
}

// With a module of the drawing's objects not loaded, the commands say how many objects of which
// classes no loaded module defines; a render or schedule that could draw or list none of the
// drawing's objects fails.
TEST_F(HostCommands, ObjectsOfClassesNoModuleDefinesAreSaidAndNothingDrawnFails) {
    writeDrawingOfModules(drawing, {"TevbDbVarsTessaly"});
    const std::string folder = moduleFolder(dir, {"zelcor45"});
    const std::string out = (dir / "plan.svg").string();
    struct Case {
        std::string command;
        int status;
    } cases[] = {{"render " + drawing + " --view plan -o " + out, 1},
                 {"schedule " + drawing + " --format csv", 1},
                 {"info " + drawing, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Ran ran = host("--modules " + folder + " " + c.command);
        EXPECT_EQ(ran.status, c.status) << ran.said;
        EXPECT_NE(ran.said.find("classes no loaded module defines: "), std::string::npos)
            << ran.said;
        EXPECT_NE(ran.said.find("TevbDbVarsTessaly ("), std::string::npos) << ran.said;
    }
    EXPECT_FALSE(fs::exists(out));
}

// An output file the user may not write, or one with other names (hard links), is refused and
// left as it was, as a drawing's save refuses it.
TEST_F(HostCommands, AReadOnlyOrHardLinkedOutputIsRefused) {
    fs::permissions(dir, fs::perms::all);
    const std::string readOnly = keep("readonly.svg"), linked = keep("linked.csv");
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(readOnly.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(drawing.c_str(), 65534, 65534), 0);
    }
    const std::string other = (dir / "other-name.csv").string();
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    struct Case {
        std::string command, prefix, says, output;
    } cases[] = {
        {"render " + drawing + " --view plan -o " + readOnly, asUser(), "read-only", readOnly},
        {"schedule " + drawing + " -o " + readOnly, asUser(), "read-only", readOnly},
        {"schedule " + drawing + " --format csv -o " + linked, "", "hard links", linked},
    };
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Ran ran = host(c.command, c.prefix);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find(c.output + ": cannot be written"), std::string::npos) << ran.said;
        EXPECT_NE(ran.said.find(c.says), std::string::npos) << ran.said;
        EXPECT_EQ(fileContent(c.output), "kept as it was\n");
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(fs::hard_link_count(linked), 2u);
}

// An output that is the standard output's own file (-o /dev/stdout with the output appended to
// a file) is written through the standard output: appended, not put in the file's place.
TEST_F(HostCommands, AnOutputThatIsTheStandardOutputsFileIsWrittenThroughIt) {
    const std::string log = keep("app.txt", "earlier lines\n");
    const Ran ran =
        host("schedule " + drawing + " --format csv -o /dev/stdout >> " + log + "; echo $? ; :");
    EXPECT_EQ(ran.said, "0\n");
    const std::string text = fileContent(log);
    EXPECT_EQ(text.rfind("earlier lines\nTevbQuery", 0), 0u) << text;
    const Ran again = host("render " + drawing + " --view plan -o " + log + " >> " + log);
    EXPECT_EQ(again.status, 0) << again.said;
    EXPECT_EQ(fileContent(log).rfind(text + "<?xml", 0), 0u) << fileContent(log);
}

// resave FILE OUT writes OUT only when it is new: an existing text file or drawing is refused
// and left as it was; the drawing read may be named again.
TEST_F(HostCommands, ResaveRefusesAnExistingOutput) {
    const std::string notes = keep("notes.txt");
    const std::string other = (dir / "other.vdw").string();
    ASSERT_EQ(host("new " + other).status, 0);
    for (const std::string& out : {notes, other}) {
        SCOPED_TRACE(out);
        const std::string before = fileContent(out);
        const Ran ran = host("resave " + drawing + " " + out);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find(out + ": exists already"), std::string::npos) << ran.said;
        EXPECT_EQ(fileContent(out), before);
    }
    const Ran same = host("resave " + drawing + " " + (dir / "." / "plant.vdw").string());
    EXPECT_EQ(same.status, 0) << same.said;
    const Ran fresh = host("resave " + drawing + " " + (dir / "copy.vdw").string());
    EXPECT_EQ(fresh.status, 0) << fresh.said;
}

// A killed render or schedule leaves its file beside the output: the next command on that
// output removes those of processes that are gone, and nothing else.
TEST_F(HostCommands, LeftoversOfKilledOutputsAreRemoved) {
    const std::string svg = (dir / "plan.svg").string();
    const std::string gone = "999999990"; // no process has this id
    const std::string live = std::to_string(::getpid());
    keep("plan.svg.writing-" + gone + "-0", "<svg");
    keep("plan.svg.writing-" + gone + "-7", "");
    keep("plan.svg.writing-" + live + "-0", "<svg");
    keep("plan.svg.writing-" + gone + "-0.bak", "<svg");
    const Ran ran = host("render " + drawing + " --view plan -o " + svg);
    EXPECT_EQ(ran.status, 0) << ran.said;
    std::vector<std::string> left{"plan.svg", "plan.svg.writing-" + gone + "-0.bak",
                                  "plan.svg.writing-" + live + "-0", "plant.vdw"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(), left);
}

// A shell's file size limit fails the write with its reason rather than stop the command with
// a signal: the command says why, and leaves no file of its own.
TEST_F(HostCommands, AFileSizeLimitFailsTheWriteWithItsReason) {
    const std::string csv = (dir / "table.csv").string();
    const std::string svg = (dir / "plan.svg").string();
    for (const std::string& command : {"schedule " + drawing + " --format csv -o " + csv,
                                       "render " + drawing + " --view plan -o " + svg}) {
        SCOPED_TRACE(command);
        const Ran ran = host(command, "ulimit -f 0; ");
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find("cannot be written (File too large)"), std::string::npos)
            << ran.said;
        EXPECT_EQ(names(), std::vector<std::string>{"plant.vdw"});
    }
}

// A save under the shell's file size limit says the system's reason as render and schedule do:
// a new drawing is not made, and a drawing saved over stays byte for byte as it was, with no
// file of the save's left beside it, wherever the limit cuts the file.
TEST_F(HostCommands, ASaveUnderAFileSizeLimitSaysWhyAndKeepsTheDrawing) {
    const std::string fresh = (dir / "fresh.vdw").string();
    for (const std::string limit : {"0", "8", "32"}) {
        for (const std::string& command : {"new " + fresh, "resave " + drawing}) {
            SCOPED_TRACE(command + " under ulimit -f " + limit);
            const Ran ran = host(command, "ulimit -f " + limit + "; ");
            EXPECT_EQ(ran.status, 1) << ran.said;
            EXPECT_NE(ran.said.find(": eFileAccessError (File too large: nothing was saved)"),
                      std::string::npos)
                << ran.said;
            EXPECT_EQ(fileContent(drawing), drawingBytes);
            EXPECT_EQ(names(), std::vector<std::string>{"plant.vdw"});
        }
    }
}

// A drawing may have any name a file may have (up to 255 bytes): it is made, saved in place and
// rendered to a picture of as long a name. A path longer than the 512 bytes SQLite takes is
// refused with that reason.
TEST_F(HostCommands, LongNamesAreSavedAndTooLongPathsSaySo) {
    const std::string name = std::string(251, 'd') + ".vdw";
    const std::string longDrawing = (dir / name).string();
    EXPECT_EQ(host("new " + longDrawing).status, 0);
    EXPECT_EQ(host("resave " + longDrawing).status, 0);
    const std::string svg = (dir / (std::string(251, 's') + ".svg")).string();
    EXPECT_EQ(host("render " + longDrawing + " --view plan -o " + svg).status, 0);
    EXPECT_EQ(fileContent(svg).rfind("<?xml", 0), 0u);
    fs::path deep = dir;
    while (deep.string().size() < 520)
        deep /= std::string(60, 'f');
    fs::create_directories(deep);
    const std::string far = (deep / "plant.vdw").string();
    const Ran made = host("new " + far);
    EXPECT_EQ(made.status, 1) << made.said;
    EXPECT_NE(made.said.find("bytes a drawing file's path may have"), std::string::npos)
        << made.said;
    fs::copy_file(drawing, far);
    const Ran read = host("info " + far);
    EXPECT_EQ(read.status, 1) << read.said;
    EXPECT_NE(read.said.find("bytes a drawing file's path may have"), std::string::npos)
        << read.said;
}

// A drawing that does not open is named with the cause in words.
TEST_F(HostCommands, OpenFailuresNameTheirCause) {
    const std::string text = keep("notes.vdw");
    const std::string folder = (dir / "folder.vdw").string();
    fs::create_directories(folder);
    const std::string newer = (dir / "newer.vdw").string();
    fs::copy_file(drawing, newer);
    {
        using namespace ZkDbDrawingLayout;
        ASSERT_NO_FATAL_FAILURE(
            runSqlOn(newer, updateSql({{kFormat, nameOf(kFormat) + std::string(" + 1")}})));
    }
    struct Case {
        std::string path, says;
    } cases[] = {{(dir / "missing.vdw").string(), "no such file"},
                 {folder, "a folder, not a drawing"},
                 {text, "not a drawing file"},
                 {(dir / "empty.vdw").string(), "an empty file, not a drawing"}};
    keep("empty.vdw", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Ran ran = host("info " + c.path);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find(c.path + ": " + c.says), std::string::npos) << ran.said;
    }
    const Ran newerRan = host("info " + newer);
    EXPECT_EQ(newerRan.status, 1) << newerRan.said;
    EXPECT_NE(newerRan.said.find("newer than the format"), std::string::npos) << newerRan.said;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(drawing.c_str(), 0600), 0);
        const Ran ran = host("info " + drawing, asUser());
        EXPECT_NE(ran.said.find(drawing + ": Permission denied"), std::string::npos) << ran.said;
    }
}

// A drawing name that reads nothing (a link to no file) is said as missing by every command:
// resave too, whether OUT is left out, names the link again, names a new file or an existing
// one. Nothing is written and the link stays a link to nothing.
TEST_F(HostCommands, ALinkToNoFileIsSaidMissingByResaveAsByTheOtherCommands) {
    const std::string link = (dir / "link.vdw").string();
    ASSERT_EQ(::symlink((dir / "gone.vdw").c_str(), link.c_str()), 0);
    const std::string fresh = (dir / "fresh.vdw").string();
    const std::string kept = keep("kept.vdw");
    for (const std::string& command :
         {"info " + link, "schedule " + link, "resave " + link, "resave " + link + " " + link,
          "resave " + link + " " + fresh, "resave " + link + " " + kept}) {
        SCOPED_TRACE(command);
        const Ran ran = host(command);
        EXPECT_EQ(ran.status, 1) << ran.said;
        EXPECT_NE(ran.said.find(link + ": no such file"), std::string::npos) << ran.said;
        EXPECT_EQ(ran.said.find("exists already"), std::string::npos) << ran.said;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(link));
    EXPECT_EQ(fileContent(kept), "kept as it was\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"kept.vdw", "link.vdw", "plant.vdw"}));
}

// A save never puts a drawing in the place of a device or a pipe, and a folder that cannot be
// written is named with the system's reason, an empty name with its own.
TEST_F(HostCommands, SavesOverDevicesOrIntoMissingFoldersSayWhy) {
    const std::string fifo = (dir / "pipe.vdw").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Ran ran = host("resave " + drawing + " " + (dir / "missing" / "a.vdw").string());
    EXPECT_EQ(ran.status, 1) << ran.said;
    EXPECT_NE(ran.said.find("No such file or directory"), std::string::npos) << ran.said;
    const Ran overFifo = host("resave " + fifo + " " + fifo);
    EXPECT_EQ(overFifo.status, 1) << overFifo.said;
    EXPECT_TRUE(fs::is_fifo(fifo));
    // An empty name is refused with its cause in words.
    const Ran unnamed = host("new \"\"");
    EXPECT_EQ(unnamed.status, 1) << unnamed.said;
    EXPECT_NE(unnamed.said.find("\"\": eInvalidInput (the file name is empty: nothing was saved)"),
              std::string::npos)
        << unnamed.said;
}

// Every command that writes its result to the standard output ends it alike: with the standard
// output on a full device, or sent to a file under the shell's file size limit, it fails and
// says why, where a listing cut short once exited 0. A command that makes a file (new, resave)
// makes it, and fails when its line saying so is lost; a file size limit would stop the file
// itself, so those are run against a full device only.
TEST_F(HostCommands, AFullStandardOutputIsSaidByEveryCommand) {
    const std::string listed = (dir / "listed.txt").string();
    const std::string made = (dir / "made.vdw").string();
    struct Case {
        std::string redirect, says;
    } const outputs[] = {{" >/dev/full; }", "(No space left on device)"},
                         {" >" + listed + "; }", "(File too large)"}};
    struct Command {
        std::string line;
        std::string makes; // the file the command makes, removed before each run; empty if none
    } const commands[] = {{"render " + drawing + " --view plan", ""},
                          {"schedule " + drawing + " --format csv", ""},
                          {"schedule " + drawing, ""},
                          {"info " + drawing, ""},
                          {"modules", ""},
                          {"queries", ""},
                          {"new " + made, made},
                          {"resave " + drawing + " " + made, made},
                          {"resave " + drawing, drawing}};
    for (const Command& command : commands) {
        const auto clear = [&] {
            if (!command.makes.empty() && command.makes != drawing) fs::remove(command.makes);
        };
        // The command writes something when its output can take it.
        clear();
        const Ran whole = host(command.line + " >" + listed + "; }", "{ ");
        ASSERT_EQ(whole.status, 0) << command.line << ": " << whole.said;
        ASSERT_FALSE(fileContent(listed).empty()) << command.line;
        for (const Case& output : outputs) {
            if (!command.makes.empty() && output.redirect != outputs[0].redirect) continue;
            SCOPED_TRACE(command.line + output.redirect);
            clear();
            const Ran ran = host(command.line + output.redirect,
                                 command.makes.empty() ? "{ ulimit -f 0; " : "{ ");
            EXPECT_EQ(ran.status, 1) << ran.said;
            EXPECT_NE(ran.said.find("the standard output: cannot be written " + output.says),
                      std::string::npos)
                << ran.said;
            if (!command.makes.empty()) EXPECT_TRUE(fs::exists(command.makes));
        }
    }
}

// Option values compare alike in any case; an unknown command is named; a direction of huge
// numbers is still a direction.
TEST_F(HostCommands, OptionsAndCommandsAreTakenAsAUserWritesThem) {
    const Ran csv = host("schedule " + drawing + " --format CSV");
    EXPECT_EQ(csv.status, 0) << csv.said;
    const Ran unknown = host("frobnicate " + drawing);
    EXPECT_EQ(unknown.status, 2) << unknown.said;
    EXPECT_NE(unknown.said.find("unknown command frobnicate"), std::string::npos) << unknown.said;
    const Ran huge = host("render " + drawing + " --view plan --direction 1e308,1e308,1e308");
    EXPECT_EQ(huge.status, 0) << huge.said;
    EXPECT_EQ(huge.said.find("eInvalidInput"), std::string::npos) << huge.said;
}

} // namespace commands_test
