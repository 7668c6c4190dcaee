/*
 * Loads two modules through the host, unloads them in either order, and checks after each step
 * which services, classes and modeler users remain. The work runs in a child process that gathers
 * failures as text, prints them to its error output and turns them into an exit code. The parent
 * accepts only exit code 0 together with empty error output.
 */
#include "class_order.h"
#include "vellum_test_paths.h"
#include "host/host.h"

#include "zk/rx/dictionary.h"
#include "zk/solidmodeler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace frame_moduleloading_test {

// The module is linked into this program and stays mapped after the host lets it go, so each
// order of loading and unloading runs in a fresh process of its own, in which the module has
// never been initialised. The child reports what went wrong on its error output and exits with
// 1; a clean run exits with 0.
namespace {

const std::string kTessaly = std::string(VELLUM_BIN_DIR) + "/tessaly45.qmx";
const std::string kZelcor = std::string(VELLUM_BIN_DIR) + "/zelcor45.qmx";

struct ChildChecks {
    std::string failures;
    void check(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
    // _Exit runs no destructors and no exit handlers, hence the explicit flush. It is also why the
    // host lives in an inner block of the caller: it has to be destroyed before this is reached.
    [[noreturn]] void finish() {
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
    }
};

bool hasService(const char* name) {
    return zkrxServiceDictionary()->at(name) != nullptr;
}

[[noreturn]] void loadBothAndUnload(const char* first, const char* second) {
    ChildChecks c;
    {
        VhHost host;
        for (const std::string& path : vhFindModules(VELLUM_BIN_DIR)) {
            if (path != kTessaly && path != kZelcor) continue;
            Zkad::ErrorStatus es = host.loadModule(path);
            c.check(es == Zkad::eOk, "load " + path + ": " + host.lastError());
        }
        c.check(host.modules().size() == 2, "two modules loaded");
        c.check(!host.modules().empty() && host.modules().front().name == "tessaly45",
                "Tessaly45 loads first");
        const VhModule* zelcor = host.findModule("zelcor45");
        c.check(zelcor && zelcor->classes == zelcorClassOrder(),
                "Zelcor45's classes in their order");
        c.check(zelcor && zelcor->services == std::vector<std::string>{"ZelcorServices"},
                "Zelcor45 enters its services");
        c.check(hasService("TessalyServices") && hasService("ZelcorServices"), "both services");
        c.check(zkdbModelerUsers() == 2, "both modules use the solid modeler");

        c.check(host.unloadModule(first) == Zkad::eOk, std::string("unload ") + first);
        // One pair of checks serves both orders. With "zelcor45" first the flag is true, so
        // ZelcorServices must be gone and TessalyServices present; with "tessaly45" first it is
        // false and both expectations turn round.
        bool zelcorFirst = std::string(first) == "zelcor45";
        c.check(hasService("ZelcorServices") != zelcorFirst, "first unload drops its services");
        c.check(hasService("TessalyServices") == zelcorFirst, "the other module keeps its own");
        c.check(zkdbModelerUsers() == 1, "one modeler user left");

        c.check(host.unloadModule(second) == Zkad::eOk, std::string("unload ") + second);
        c.check(!hasService("TessalyServices") && !hasService("ZelcorServices"), "no services");
        c.check(zkdbModelerUsers() == 0, "the modeler has no users");
        c.check(zkrxClassDictionary()->at("TessalyApp") == nullptr, "Tessaly45's classes gone");
        c.check(host.modules().empty(), "nothing loaded");
    }
    c.finish();
}

} // namespace

TEST(ZelcorModuleLoading, BothModulesLoadAndUnloadZelcorFirst) {
    // The threadsafe style starts the program afresh for the child, where a plain fork would
    // inherit a module that an earlier test had initialised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadBothAndUnload("zelcor45", "tessaly45"), ::testing::ExitedWithCode(0), "^$");
}

TEST(ZelcorModuleLoading, BothModulesLoadAndUnloadTessalyFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadBothAndUnload("tessaly45", "zelcor45"), ::testing::ExitedWithCode(0), "^$");
}

} // namespace frame_moduleloading_test
