#pragma once

// A drawing's haloed view (view kind 13) as the host renders it, for the tests that compare what
// a drawing draws before and after a change.
//
// Header-only, so that only the programs that link the host see it.

#include "host/host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

constexpr int kHaloedViewKind = 13;

// The SVG the host writes of the drawing's haloed view, looked at from its default direction;
// the number of primitives drawn goes to primitives when given.
inline std::string haloedView(ZkDbDatabase* db, std::size_t* primitives = nullptr) {
    std::ostringstream svg;
    EXPECT_EQ(vhRenderDrawing(db, kHaloedViewKind, vhDefaultViewDirection(kHaloedViewKind), svg,
                              primitives),
              Zkad::eOk);
    return svg.str();
}
