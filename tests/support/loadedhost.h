#pragma once

// The modules, loaded once for a test program from beside it, as the host loads them: for the
// programs that build the sample drawings through the host.
//
// Header-only, so that only the programs that link the host see it.

#include "host/host.h"

#include <gtest/gtest.h>

#include <string>

inline VhHost& loadedHost() {
    static VhHost* host = [] {
        auto* made = new VhHost;
        for (const std::string& path : vhFindModules(vhExecutableFolder()))
            EXPECT_EQ(made->loadModule(path), Zkad::eOk) << made->lastError();
        return made;
    }();
    return *host;
}
