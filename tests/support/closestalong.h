#pragma once

// One table for the closest point seen along a direction, asked of every entity whose path is a
// chain of pieces (a fitting's definition segments, a multi-segment member's segments, a
// schematic line's pieces, a schematic pipe's segments): the same three pieces give the same
// answers whichever entity carries them.
//
// The pieces: a line from (0,0,0) to (10,0,0), a line on to (10,10,0), and a quarter arc of
// radius 5 about (5,10,0) on to (5,15,0), all in the XY plane.

#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

inline std::vector<std::unique_ptr<ZkGeCurve3d>> closestAlongPieces() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> out;
    out.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    out.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0)));
    out.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(5, 10, 0), ZkGeVector3d::kZAxis,
                                                  ZkGeVector3d(1, 0, 0), 5.0, 0.0, M_PI / 2));
    return out;
}

// Seen along a direction the depth of the given point means nothing: the piece whose answer is
// seen nearest (across the direction) answers, wherever along the direction the point lies. A
// piece that cannot be seen along the direction (the arc, seen at a slant: an ellipse) leaves
// the answer unknown: its status, the output untouched; so does a direction of zero length.
inline void expectClosestPointAlongRule(const ZkDbCurve& curve) {
    const ZkGePoint3d untouched(99, 99, 99);
    struct Case {
        const char* name;
        ZkGePoint3d given;
        ZkGeVector3d direction;
        Zkad::ErrorStatus status;
        ZkGePoint3d want;
    } cases[] = {
        // In space the upright line's end (40.8 away) and the arc's top (35.1) lie nearer than
        // the first line's point (50 away), but seen along Y the point lies on the first line.
        {"far along +Y, over the first line", {2, 50, 0}, {0, 1, 0}, Zkad::eOk, {2, 0, 0}},
        {"far along -Y, over the first line", {2, -50, 0}, {0, 1, 0}, Zkad::eOk, {2, 0, 0}},
        {"the direction turned round", {2, 50, 0}, {0, -1, 0}, Zkad::eOk, {2, 0, 0}},
        // From high above, 2 beside the upright line: it is seen nearest.
        {"high above, beside the upright line", {12, 5, 40}, {0, 0, 1}, Zkad::eOk, {10, 5, 0}},
        {"below, by the first line", {4, 1, -30}, {0, 0, 1}, Zkad::eOk, {4, 0, 0}},
        // Straight down onto the arc.
        {"above the arc",
         {5 + 5 * std::sqrt(0.5), 10 + 5 * std::sqrt(0.5), 70},
         {0, 0, 1},
         Zkad::eOk,
         {5 + 5 * std::sqrt(0.5), 10 + 5 * std::sqrt(0.5), 0}},
        {"at a slant the arc cannot be seen",
         {4, 7, 7},
         {0, 1, 1},
         Zkad::eNotApplicable,
         untouched},
        {"a direction of zero length", {4, 7, 7}, {0, 0, 0}, Zkad::eInvalidInput, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d got = untouched;
        EXPECT_EQ(curve.getClosestPointTo(c.given, c.direction, got, false), c.status);
        EXPECT_NEAR(got.distanceTo(c.want), 0.0, 1e-9)
            << "(" << got.x << "," << got.y << "," << got.z << ")";
    }
}
