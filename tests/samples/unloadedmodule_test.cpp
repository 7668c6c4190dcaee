// A drawing holding objects of a module the host does not load: the objects are kept as they were
// read, and passed over by everything that looks for members. The wiring sample with a Zelcor45
// sketch drawn before its members, or after them, opened by the host with a module folder that
// lacks zelcor45.qmx, schedules its wires and devices as it does with every module loaded: each
// wire on its circuit with its traced length, each device with its circuit's length.
#include "samples.h"

#include "host/host.h"
#include "support/loadedhost.h"
#include "vellum_test_paths.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace unloadedmodule_test {

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string said; // the standard error
};

// Runs the host with arguments, the standard error kept in said.
Ran host(const std::string& arguments, const fs::path& dir) {
    const fs::path errors = dir / "errors.txt";
    const std::string command = std::string(VELLUM_BIN_DIR) + "/vellumhost " + arguments + " 2>" +
                                errors.string() + " >/dev/null";
    Ran ran;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    ran.said = text.str();
    return ran;
}

std::string content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the built modules named, as a user's module folder holds them.
std::string moduleFolder(const fs::path& folder, const std::vector<std::string>& modules) {
    fs::create_directories(folder);
    for (const std::string& name : modules)
        fs::copy_file(fs::path(VELLUM_BIN_DIR) / (name + ".qmx"), folder / (name + ".qmx"),
                      fs::copy_options::overwrite_existing);
    return folder.string();
}

} // namespace

TEST(UnloadedModule, ItsObjectsArePassedOverAndTheMembersAfterThemScheduleAsWithIt) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("unloadedmodule_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string all = moduleFolder(dir / "all", {"tessaly45", "runnel45", "zelcor45"});
    const std::string without = moduleFolder(dir / "without", {"tessaly45", "runnel45"});
    struct Case {
        const char* name;
        bool sketchFirst;
    } cases[] = {{"sketch before the members", true}, {"sketch after the members", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drawing = (dir / "wiring.vdw").string();
        {
            VhHost& made = loadedHost();
            std::unique_ptr<ZkDbDatabase> db = made.newDrawing();
            if (c.sketchFirst) sampleBuildSketch(db.get());
            sampleBuildWiring(db.get());
            if (!c.sketchFirst) sampleBuildSketch(db.get());
            ASSERT_EQ(made.saveDrawing(db.get(), drawing), Zkad::eOk) << made.lastError();
            made.closeDrawing(db);
        }
        for (const char* query : {"TevbQueryTevbDbWire", "TevbQueryTevbDbDevice"}) {
            SCOPED_TRACE(query);
            const fs::path withAll = dir / "all.csv", withOut = dir / "without.csv";
            const std::string command =
                std::string(" schedule ") + drawing + " --query " + query + " --format csv -o ";
            const Ran reference = host("--modules " + all + command + withAll.string(), dir);
            ASSERT_EQ(reference.status, 0) << reference.said;
            const Ran ran = host("--modules " + without + command + withOut.string(), dir);
            EXPECT_EQ(ran.status, 0) << ran.said;
            // The sketch is said as an object no loaded module defines, and nothing else is.
            EXPECT_NE(ran.said.find("objects of classes no loaded module defines"),
                      std::string::npos)
                << ran.said;
            EXPECT_EQ(ran.said.find("collecting member paths"), std::string::npos) << ran.said;
            const std::string expected = content(withAll);
            // The reference shows what is compared: the circuit named (and, of the wires, its
            // run length: 78.5, as the traced lengths follow it).
            ASSERT_NE(expected.find(std::string(query) == "TevbQueryTevbDbWire" ? ",C1,78.5,"
                                                                               : ",C1,"),
                      std::string::npos)
                << expected;
            EXPECT_EQ(content(withOut), expected);
        }
    }
    fs::remove_all(dir);
}

} // namespace unloadedmodule_test
