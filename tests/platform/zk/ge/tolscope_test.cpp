/*
 * Checks that a ZkGeTolScope replaces the global ZkGeContext::gTol while it lives and puts the
 * previous values back at a block's end or when an exception unwinds the stack.
 */
#include "zk/ge/tol.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(GeTolScope, SetsBothTolerancesAndRestoresThemOnEveryWayOut) {
    const ZkGeTol before = ZkGeContext::gTol;
    {
        ZkGeTolScope scope(1e-6, 2e-6);
        EXPECT_EQ(ZkGeContext::gTol.equalPoint(), 1e-6);
        EXPECT_EQ(ZkGeContext::gTol.equalVector(), 2e-6);
        {
            ZkGeTolScope inner(1e-3, 1e-3);
            EXPECT_EQ(ZkGeContext::gTol.equalPoint(), 1e-3);
        }
        // The inner scope puts back the outer scope's 1e-6, not the value from before both.
        EXPECT_EQ(ZkGeContext::gTol.equalPoint(), 1e-6);
    }
    EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint());
    EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector());
    try {
        ZkGeTolScope scope(1e-6, 1e-6);
        throw std::runtime_error("leaving early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint());
    EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector());
}
