#include "tessaly45/frame/entry.h"

#include <gtest/gtest.h>

namespace {

// The module is linked into this test program, so its library entry has run before main; the
// environment sends it the host's initialisation and, at the end, unload messages once.
class TessalyEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(zkrxEntryPoint(ZkRx::kInitAppMsg, nullptr), ZkRx::kRetOK); }
    void TearDown() override { zkrxEntryPoint(ZkRx::kUnloadAppMsg, nullptr); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TessalyEnvironment);

} // namespace
