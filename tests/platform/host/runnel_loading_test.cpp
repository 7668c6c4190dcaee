/*
 * Checks how the host loads and unloads two modules, one of which depends on the other, and what
 * each registers. Modules are loaded into the test process through VhHost, and the results are
 * read from the host's module list and from the service and class dictionaries, which are reached
 * without the host. Each test that loads in process therefore ends by unloading and checking that
 * nothing is left, so that the next one starts clean. One test runs the vellumhost command instead
 * and reads its listing.
 */
#include "host/host.h"
#include "vellum_test_paths.h"

#include "tevbase/app.h"
#include "tevbase/registries.h"
#include "zk/trace.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace runnel_loading_test {

// Runnel45 is built on Tessaly45: the host loads Tessaly45 first, also when asked for Runnel45
// alone, and unloads it only after Runnel45.
namespace {

const std::string kTessaly = std::string(VELLUM_BIN_DIR) + "/tessaly45.qmx";
const std::string kRunnel = std::string(VELLUM_BIN_DIR) + "/runnel45.qmx";

// A service that isn't registered is looked up as null, so this tells presence without touching
// the service.
bool hasService(const char* name) {
    return zkrxServiceDictionary()->at(name) != nullptr;
}

// The cast is unchecked and relies on this dictionary holding class objects; a name that isn't
// there stays null through it.
ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// Builds the expected class list from the module's own class list file, so a class added there is
// expected here without editing the test.
std::vector<std::string> runnelClassOrder() {
    std::vector<std::string> names;
// Each kind of entry is made to push its first argument as text and drop the rest, so all three
// kinds land in one list in the order of the file.
#define TEV_PERSISTENT_CLASS(CLASS, ...) names.push_back(#CLASS);
#define TEV_FILED_CLASS(CLASS, ...) names.push_back(#CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) names.push_back(#CLASS);
#include "runnel45/frame/classes.def"
    return names;
}

// Checks the full state after a successful load. A failed ASSERT in here leaves only this helper
// and not the test that called it.
void expectRunnelLoadedAfterTessaly(const VhHost& host) {
    ASSERT_EQ(host.modules().size(), 2u);
    EXPECT_EQ(host.modules()[0].name, "tessaly45");
    EXPECT_EQ(host.modules()[1].name, "runnel45");
    const VhModule* runnel = host.findModule("runnel45");
    ASSERT_NE(runnel, nullptr);
    // Compared as whole lists, so a class registered out of order, twice or not at all fails.
    EXPECT_EQ(runnel->classes, runnelClassOrder());
    EXPECT_EQ(runnel->services, std::vector<std::string>{"RunnelServices"});
    EXPECT_EQ(runnel->dependencies, std::vector<std::string>{"tessaly45"});
    EXPECT_TRUE(hasService("TessalyServices"));
    EXPECT_TRUE(hasService("RunnelServices"));
    ZkRxClass* vars = classNamed("TevbDbVarsRunnel");
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars->appName(), "Runnel45|Custom Application");
    const char* const idClasses[] = {"TevbImpSchematicPipeStyle", "TevbImpSchematicPipe",
                                     "TevbImpFixtureUnitTableDef",
                                     "TevbImpSanitaryPipeTableDef", "TevbImpSupplyPipeTableDef"};
    // Paired by position with idClasses: 15000 belongs to the first name, 15009 to the last. Both
    // arrays and the loop bound of 5 have to change together.
    const int ids[] = {15000, 15001, 15006, 15008, 15009};
    for (size_t i = 0; i < 5; ++i) {
        if (ZkRxClass* cls = classNamed(idClasses[i])) {
            EXPECT_EQ(tevPersistentIdOf(cls), ids[i]) << idClasses[i];
        }
    }
}

void expectNothingLoaded(const VhHost& host) {
    EXPECT_TRUE(host.modules().empty());
    EXPECT_FALSE(hasService("RunnelServices"));
    EXPECT_FALSE(hasService("TessalyServices"));
    EXPECT_EQ(classNamed("RunnelApp"), nullptr);
    EXPECT_EQ(classNamed("TessalyApp"), nullptr);
}

// pclose is the pointer's deleter, so the pipe is closed on each way out; a null pipe is never
// passed to it. The exit code is dropped, as the one caller only reads the text.
std::string run(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

} // namespace

TEST(RunnelLoading, LoadedAloneItBringsTessalyInFirst) {
    VhHost host;
    ASSERT_EQ(host.loadModule(kRunnel), Zkad::eOk) << host.lastError();
    expectRunnelLoadedAfterTessaly(host);
    // Tessaly45 came in as a module in its own right, so asking for it afterwards is answered as a
    // repeat and not loaded twice.
    EXPECT_EQ(host.loadModule(kTessaly), Zkad::eAlreadyLoaded);
    host.unloadAll();
    expectNothingLoaded(host);
}

TEST(RunnelLoading, BothUnloadInEitherOrderAndLoadAgainFresh) {
    // With runnel45 first, two unload calls are needed; with tessaly45 first, a single call has to
    // take both out. Both ways meet in the same empty state.
    for (const char* first : {"runnel45", "tessaly45"}) {
        SCOPED_TRACE(first);
        VhHost host;
        ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
        ASSERT_EQ(host.loadModule(kRunnel), Zkad::eOk) << host.lastError();
        expectRunnelLoadedAfterTessaly(host);
        ASSERT_EQ(host.unloadModule(first), Zkad::eOk);
        if (std::string(first) == "runnel45") {
            // Tessaly45 stays with its services; Runnel45's are gone.
            ASSERT_EQ(host.modules().size(), 1u);
            EXPECT_TRUE(hasService("TessalyServices"));
            EXPECT_FALSE(hasService("RunnelServices"));
            EXPECT_EQ(classNamed("RunnelApp"), nullptr);
            ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
        }
        // Unloading Tessaly45 took Runnel45, which needs it, out first.
        expectNothingLoaded(host);
        // A fresh start: both load again, Runnel45's services made anew.
        ASSERT_EQ(host.loadModule(kRunnel), Zkad::eOk) << host.lastError();
        expectRunnelLoadedAfterTessaly(host);
        // Leaves nothing behind for the next round, which loads both modules into a new host.
        host.unloadAll();
        expectNothingLoaded(host);
    }
}

TEST(RunnelLoading, TheListingShowsRunnelAfterTessaly) {
    const std::string listing =
        run(std::string(VELLUM_BIN_DIR) + "/vellumhost modules 2>/dev/null");
    // The two spaces belong to the searched text, so a mention of the name followed by anything
    // else doesn't count as the module's entry.
    size_t tessaly = listing.find("tessaly45  ");
    size_t runnel = listing.find("runnel45  ");
    ASSERT_NE(tessaly, std::string::npos);
    ASSERT_NE(runnel, std::string::npos);
    EXPECT_LT(tessaly, runnel);
    // Cut from Runnel45's entry onwards, so that text found only in Tessaly45's part above can't
    // satisfy the checks.
    const std::string part = listing.substr(runnel);
    EXPECT_NE(part.find("TevbDbVarsRunnel : TevDbVars  \"TEV_VARS_RUNNEL\""), std::string::npos);
    EXPECT_NE(part.find("    RunnelServices\n"), std::string::npos);
}

// A service that fails while a module loads stops that module's set-up where it fails: nothing
// after it is registered and the load fails. Tessaly45 failing keeps Runnel45 from loading at
// all; Runnel45 failing leaves Tessaly45 loaded with its services, and Runnel45's set-up made
// neither its services nor its queries and took no hold on Tessaly45's services (unloading
// Tessaly45 then takes them away). Cleared, both load again.
TEST(RunnelLoading, AServiceFailingAtLoadStopsTheSetUp) {
    struct Case {
        const char* failing;
        // Modules still loaded after the failure: none when Tessaly45 fails, one when Runnel45
        // does.
        size_t loadedAfter;
    };
    const Case cases[] = {{"Tessaly45", 0u}, {"Runnel45", 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        VhHost host;
        // Trace events pile up across tests, so the count before the load marks where this case's
        // own events begin.
        const size_t from = zkTraceEvents().size();
        tevSetScheduleInitFailure(c.failing, Zkad::eNotImplementedYet);
        EXPECT_EQ(host.loadModule(kRunnel), Zkad::eModuleInitFailed);
        // The failure stays set until eOk replaces it. It is cleared straight after the load,
        // before any ASSERT can leave the test and pass the failure on to later ones.
        tevSetScheduleInitFailure(c.failing, Zkad::eOk);
        ASSERT_EQ(host.modules().size(), c.loadedAfter);
        EXPECT_FALSE(hasService("RunnelServices"));
        EXPECT_EQ(hasService("TessalyServices"), c.loadedAfter == 1u);
        // Works on a copy of the events added since the mark; the cast turns the unsigned count
        // into the signed offset an iterator takes.
        for (const std::string& e : std::vector<std::string>(
                 zkTraceEvents().begin() + static_cast<long>(from), zkTraceEvents().end()))
            EXPECT_EQ(e.find("TevbQueryTevbDbSchematicPipe"), std::string::npos) << e;
        // In the second case this takes out the Tessaly45 that stayed loaded; in the first there
        // is nothing to unload.
        host.unloadAll();
        expectNothingLoaded(host);
        ASSERT_EQ(host.loadModule(kRunnel), Zkad::eOk) << host.lastError();
        expectRunnelLoadedAfterTessaly(host);
        host.unloadAll();
        expectNothingLoaded(host);
    }
}

} // namespace runnel_loading_test
