#pragma once

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// Bodies in tests are held by a deleter so that a failing assertion leaks nothing.
struct BodyDeleter {
    void operator()(BODY* body) const { api_del_entity(body); }
};
using BodyPtr = std::unique_ptr<BODY, BodyDeleter>;

inline double volumeOf(const BODY* body) {
    double volume = -1.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    outcome result = api_body_mass_pr(body, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), 0, 0.1, volume,
                                      centroid, accuracy);
    EXPECT_TRUE(result.ok());
    return volume;
}

inline BodyPtr makeBlock(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    return BodyPtr(body);
}

inline void expectPoint(const ZkGePoint3d& actual, const ZkGePoint3d& expected, double tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A closed polyline wire through the corners of an axis-aligned rectangle in the plane z = z0.
inline BodyPtr rectangleWire(double x0, double y0, double x1, double y1, double z0 = 0.0) {
    const ZkGePoint3d corners[] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, true, 4, corners, wire).ok());
    return BodyPtr(wire);
}

inline BodyPtr circleWire(const ZkGePoint3d& centre, double radius) {
    EDGE* edge = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(centre, ZkGeVector3d(0, 0, 1), ZkGeVector3d(radius, 0, 0), 1.0,
                                  0.0, 2 * M_PI, edge)
                    .ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &edge, wire).ok());
    return BodyPtr(wire);
}
