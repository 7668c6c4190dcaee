#pragma once

#include "objects_support.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ZelcorAcisBody;

// Parametric content for the modifier tests: work planes placed by a matrix, rectangles drawn
// as four plain lines and gathered into a profile, lines and arcs as paths, and the measure of
// a modifier's body.
namespace structure {

ZkDbObjectId addPlane(TestDrawing& d, const ZkGeMatrix3d& placement = ZkGeMatrix3d::kIdentity);
// The rectangle from corner to corner + (width, height) on the plane.
ZkDbObjectId addRectangle(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& corner,
                          double width, double height);
// The closed polygon through the corners, in order, on the plane, as a profile.
ZkDbObjectId addPolygon(TestDrawing& d, const ZkDbObjectId& plane,
                        const std::vector<ZkGePoint2d>& corners);
ZkDbObjectId addLine(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& from,
                     const ZkGePoint2d& to);
// The counter-clockwise arc about centre from angle a0 to a1 (radians).
ZkDbObjectId addArc(TestDrawing& d, const ZkDbObjectId& plane, const ZkGePoint2d& centre,
                    double radius, double a0, double a1);
ZkDbObjectId addExtrusion(TestDrawing& d, const ZkDbObjectId& profile, double length);

// A drawing whose graph exists before its first object (as in a drawing the host opened), with
// a 4 x 2 rectangle about the origin of a work plane extruded by 10 up the z axis.
struct ExtrudedRectangle : ParametricDrawing {
    TevbDatabaseDataZelcor* ready = data();
    ZkDbObjectId plane = addPlane(drawing);
    ZkDbObjectId profile = addRectangle(drawing, plane, {-2, -1}, 4, 2);
    ZkDbObjectId extrusion = addExtrusion(drawing, profile, 10);
};

// The plane whose x and y axes are the world's x and z (its normal is -y), through origin.
ZkGeMatrix3d uprightPlane(const ZkGePoint3d& origin);

struct Measure {
    bool built = false;
    double volume = 0.0;
    ZkGePoint3d lo, hi;
};
Measure measure(const ZelcorAcisBody* body);
// The body of any modifier, measured.
Measure measure(const ZkDbObjectId& modifier);
::testing::AssertionResult boxIs(const Measure& m, const ZkGePoint3d& lo, const ZkGePoint3d& hi,
                                 double tol = 1e-4);
int visibilityOf(const ZkDbObjectId& entity);

} // namespace structure
