#pragma once

// The plain profiles the body tests sweep, made by the profile's own makers.

#include "tevbase/profile.h"

#include <gtest/gtest.h>

#include <memory>

inline std::unique_ptr<TevProfile> circleProfile(double r) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeCircle(r), Zkad::eOk);
    return p;
}

inline std::unique_ptr<TevProfile> rectangleProfile(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeRectangle(w, h), Zkad::eOk);
    return p;
}
