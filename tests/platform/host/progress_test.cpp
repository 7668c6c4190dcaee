#include "host/progress.h"
#include "host/schedule.h"
#include "vellum_test_paths.h"

#include "support/drawing.h"
#include "support/files.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace progress_test {

namespace {

std::string tempPath(const std::string& name, const char* ext) {
    return ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ext;
}

// What a progress shows: the updates given, written to a file and read back.
std::string shownBy(bool shown, const std::vector<std::pair<size_t, size_t>>& updates) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return "";
    {
        VhProgress progress("walk", file, shown);
        for (auto [done, total] : updates)
            progress.update(done, total);
    }
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// Runs the command with its standard output and standard error on a terminal of its own (a
// pseudo-terminal) and answers what the terminal showed; status gets the exit status.
std::string runOnTerminal(const std::string& command, int& status) {
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    if (child < 0) return shown;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break; // the terminal reports an error once the child has gone
        shown.append(buffer, static_cast<size_t>(n));
    }
    int rc = 0;
    ::waitpid(child, &rc, 0);
    ::close(master);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return shown;
}

} // namespace

// A shown progress rewrites its line only when the percentage changes and ends the line once,
// when all is done; one not shown writes nothing at all.
TEST(HostProgress, RewritesItsLineByPercentAndEndsItOnce) {
    const std::vector<std::pair<size_t, size_t>> updates = {
        {0, 200}, {1, 200}, {2, 200}, {100, 200}, {101, 200}, {200, 200}, {200, 200}};
    EXPECT_EQ(shownBy(true, updates),
              "\rwalk: 0% (0 of 200)\rwalk: 1% (2 of 200)\rwalk: 50% (100 of 200)"
              "\rwalk: 100% (200 of 200)\n");
    EXPECT_EQ(shownBy(false, updates), "");
    // Nothing to do shows nothing; a count past the total shows the total.
    EXPECT_EQ(shownBy(true, {{0, 0}}), "");
    EXPECT_EQ(shownBy(true, {{5, 4}}), "\rwalk: 100% (4 of 4)\n");
    // Work cut short still ends its line.
    EXPECT_EQ(shownBy(true, {{1, 4}}), "\rwalk: 25% (1 of 4)\n");
}

// A small drawing shows no progress, whatever standard error is.
TEST(HostProgress, SmallDrawingsShowNone) {
    EXPECT_FALSE(VhProgress::onStandardError("x", VhProgress::kShownAbove).shown());
    EXPECT_FALSE(VhProgress::onStandardError("x", 10).shown());
}

// Form names are taken in any case, as view kinds are.
TEST(HostSchedule, FormatsByName) {
    struct Case {
        const char* text;
        bool known;
        TevScheduleFormat format;
    } cases[] = {
        {"text", true, TevScheduleFormat::kText}, {"csv", true, TevScheduleFormat::kCsv},
        {"tsv", true, TevScheduleFormat::kTsv},   {"CSV", true, TevScheduleFormat::kCsv},
        {"Tsv", true, TevScheduleFormat::kTsv},   {"csvx", false, TevScheduleFormat::kText},
        {"", false, TevScheduleFormat::kText},    {"xlsx", false, TevScheduleFormat::kText}};
    for (const Case& c : cases) {
        TevScheduleFormat format = TevScheduleFormat::kText;
        EXPECT_EQ(vhParseScheduleFormat(c.text, format), c.known) << c.text;
        EXPECT_EQ(format, c.format) << c.text;
    }
}

// `schedule` and `render` of a drawing of more objects than kShownAbove show their progress on
// a terminal, ending at 100%, and write nothing of it when standard error is a file; what they
// write to their output files is the same either way.
TEST(Vellumhost, LargeDrawingsShowProgressOnATerminalOnly) {
    TestDrawing drawing;
    for (size_t i = 0; i <= VhProgress::kShownAbove; ++i) {
        const double y = static_cast<double>(i);
        drawing.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, y, 0), ZkGePoint3d(5, y, 0)));
    }
    const std::string path = tempPath("progress", ".vdwg");
    const std::string out = tempPath("progress", ".out");
    const std::string errors = tempPath("progress", ".err");
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    const std::string bin = std::string(VELLUM_BIN_DIR) + "/vellumhost";
    struct Case {
        std::string command;
        const char* shown;
    } cases[] = {{bin + " schedule " + path + " --format csv --output " + out, "schedule: 100% ("},
                 {bin + " render " + path + " --view plan -o " + out, "render: 100% ("}};
    for (const Case& c : cases) {
        int status = -1;
        const std::string terminal = runOnTerminal(c.command, status);
        EXPECT_EQ(status, 0) << c.command << terminal;
        EXPECT_NE(terminal.find(c.shown), std::string::npos) << terminal;
        const std::string written = fileContent(out);
        EXPECT_FALSE(written.empty());

        const std::string redirected = c.command + " 2>" + errors + " >/dev/null";
        const int rc = std::system(redirected.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << redirected;
        EXPECT_EQ(fileContent(errors).find('%'), std::string::npos) << fileContent(errors);
        EXPECT_EQ(fileContent(out), written);
    }
    std::remove(path.c_str());
    std::remove(out.c_str());
    std::remove(errors.c_str());
}

} // namespace progress_test
