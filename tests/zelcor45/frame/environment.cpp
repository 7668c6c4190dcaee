/*
 * Initialises the linked module when a test first asks for its application object and sends it the
 * unload message after the last test, with one flag shared by both steps so that neither is
 * repeated.
 */
#include "loaded_module.h"

#include "zelcor45/frame/app.h"
#include "zelcor45/frame/entry.h"

#include <gtest/gtest.h>

namespace {

bool gInitialised = false;

class ZelcorEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!gInitialised) return;
        zkrxEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
        gInitialised = false;
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ZelcorEnvironment);

} // namespace

ZelcorApp* zelcorLoadedApp() {
    if (!gInitialised) {
        EXPECT_EQ(zkrxEntryPoint(ZkRx::kInitAppMsg, nullptr), ZkRx::kRetOK);
        gInitialised = true;
    }
    return zelcorApp();
}
