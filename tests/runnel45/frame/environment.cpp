/*
 * Starts the two linked modules on first demand and passes the host's per-drawing messages on to
 * them, Tessaly45 before Runnel45. One flag records the start: repeated calls send the init
 * messages once, and the teardown sends the unload messages, in reverse order, only after a start.
 */
#include "loaded_module.h"

#include "runnel45/frame/app.h"
#include "runnel45/frame/entry.h"
#include "tessaly45/frame/app.h"
#include "tessaly45/frame/entry.h"
#include "tevbase/app.h"

#include <gtest/gtest.h>

namespace {

bool gInitialised = false;

class RunnelEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!gInitialised) return;
        runnelEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
        tevAppDispatch(ZkRx::kUnloadAppMsg, nullptr, tevbApp());
        gInitialised = false;
    }
};

// googletest owns and deletes the environment; the constant is there so that the registration runs
// during static initialisation, before the tests start.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RunnelEnvironment);

} // namespace

RunnelApp* runnelLoadedApp() {
    if (!gInitialised) {
        EXPECT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, tevbApp()), ZkRx::kRetOK);
        EXPECT_EQ(runnelEntryPoint(ZkRx::kInitAppMsg, nullptr), ZkRx::kRetOK);
        gInitialised = true;
    }
    return runnelApp();
}

void runnelSetUpDrawingAsTheHost(ZkDbDatabase* db) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    EXPECT_EQ(tevAppDispatch(ZkRx::kLoadDwgMsg, db, tevbApp()), ZkRx::kRetOK);
    EXPECT_EQ(runnelEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
}

void runnelCloseDrawingAsTheHost(ZkDbDatabase* db) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    EXPECT_EQ(tevAppDispatch(ZkRx::kUnloadDwgMsg, db, tevbApp()), ZkRx::kRetOK);
    EXPECT_EQ(runnelEntryPoint(ZkRx::kUnloadDwgMsg, db), ZkRx::kRetOK);
}
