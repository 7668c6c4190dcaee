// The runtime's classes are all entered before a drawing is read: a damaged row of any of them
// is refused in a fresh process as it is later in the same one (a class entered only when first
// used would make the row a proxy in a fresh process).

#include "zk/db/drawingfile.h"

#include "platform/zk/drawingfile/drawingrows.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace drawingfile_registration_test {

namespace fs = std::filesystem;

namespace {

// The runtime's classes that make objects, which a fresh process may not have used yet.
const char* const kClasses[] = {
    "ZkDbRay",
    "ZkDbXline",
    "ZkDbLeader",
    "ZkDbRotatedDimension",
    "ZkDb3PointAngularDimension",
    "ZkDbRadialDimension",
    "ZkDbLinetypeTable",
    "ZkDbLinetypeTableRecord",
    "ZkDbSortentsTable",
    "ZkDbExtensionDictionary",
    "ZkDbHatch",
    "ZkDbMText",
};

constexpr const char* kFolderVariable = "VELLUM_FRESH_OPEN_FOLDER";

// Opens every drawing of the folder and expects each refused as damaged.
void expectEveryDrawingRefused(const fs::path& folder) {
    for (const char* cls : kClasses) {
        SCOPED_TRACE(cls);
        std::unique_ptr<ZkDbDatabase> read;
        EXPECT_EQ(zkdbOpenDrawingFile((folder / (std::string(cls) + ".vdwg")).string(), read),
                  Zkad::eCorruptDrawingFile);
    }
}

} // namespace

// Run by the test below in a process of its own.
TEST(RuntimeClasses, FreshProcessOpensTheDamagedDrawings) {
    const char* folder = std::getenv(kFolderVariable);
    if (!folder) GTEST_SKIP() << "run by RuntimeClasses.ADamagedRowIsRefusedInAFreshProcessAsLater";
    expectEveryDrawingRefused(folder);
}

TEST(RuntimeClasses, ADamagedRowIsRefusedInAFreshProcessAsLater) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("zk_fresh_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* cls : kClasses) {
        ZkDbDatabase db(false);
        ZkDbObjectId id;
        auto* dict = new ZkDbDictionary;
        ASSERT_EQ(db.addZkDbObject(id, dict), Zkad::eOk);
        dict->close();
        const std::string file = (folder / (std::string(cls) + ".vdwg")).string();
        ASSERT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
        // A row of the class whose data is empty: no class reads its fields from nothing.
        setRowDataOf(file, id.handle(), {});
        runSqlOn(file, updateSql({{ZkDbDrawingLayout::kClass, "'" + std::string(cls) + "'"}}));
    }

    // This program again, running only the case above, with no sharding.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("GTEST_", 0) != 0) env.push_back(*e);
    env.push_back(std::string(kFolderVariable) + "=" + folder.string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=RuntimeClasses.FreshProcessOpensTheDamagedDrawings";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the fresh process opened a damaged drawing";

    expectEveryDrawingRefused(folder);
    fs::remove_all(folder);
}

} // namespace drawingfile_registration_test
