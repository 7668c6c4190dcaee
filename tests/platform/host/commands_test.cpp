#include "support/files.h"
#include "vellum_test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
