#pragma once

// A unit conversion whose scale is mirrored (a negative x factor) converts a stored length by
// the size of the factor, as a plain one does, so that no length turns negative.

#include "tevbase/impobj.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// A length of 1.5 (or a path of length 1.5) given to one class, converted, and read back.
struct MirroredLengthCase {
    const char* what;
    std::function<double(const TevScaleData&)> convert;
};

// Each case reads back 3 after a conversion by 2 and after one by (-2, 2, 2).
inline void
expectLengthsScaleByTheSizeOfTheXFactor(std::initializer_list<MirroredLengthCase> cases) {
    TevScaleData mirrored;
    mirrored.scale = ZkGeScale3d(-2.0, 2.0, 2.0);
    TevScaleData plain(2.0);
    for (const MirroredLengthCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.convert(plain), 3.0) << c.what;
        EXPECT_DOUBLE_EQ(c.convert(mirrored), 3.0) << c.what << ", mirrored";
    }
}
